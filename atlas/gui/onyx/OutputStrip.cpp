/*
 * Shows a stereo peak meter with a readout, a scale and clip lamps above a column of knobs. Each
 * frame collects levels from the source, runs them through the ballistics, compares the result
 * with what was last shown and repaints just the areas that differ. paint copies the fixed parts
 * from a cached image and draws the moving ones over it. The two sides share the pixel scale:
 * paint records it and onFrame uses it to compare whole pixel rows. When nothing moves the frames
 * stop, and soundArrived starts them again.
 */
#include "atlas/gui/onyx/OutputStrip.h"

#include "atlas/gui/Animated.h"
#include "atlas/gui/Drawing.h"
#include "atlas/gui/Fonts.h"
#include "atlas/gui/Help.h"
#include "atlas/gui/PressHandler.h"
#include "atlas/gui/onyx/Elements.h"

namespace atlas::onyx
{
namespace
{
constexpr float floorDb = MeterBallistics::floorDb;
constexpr float clipDb = MeterBallistics::clipDb;
constexpr float barWidth = 14.4f;
constexpr float barX[2] { 30.4f, 50.4f };
constexpr float lampX[2] { 37.6f, 57.6f };
constexpr float lampY = 68.8f;
constexpr int panelTexture = 37; // the texture variant of the strip's panel
constexpr float lampRadius = 2.6f;
const juce::Colour red { 0xffff3b30 };
const juce::Colour shade { juce::Colour::fromRGB (16, 14, 24) };

// Rounds to the nearest physical pixel edge: at scale 2, 10.3 becomes 20.6, then 21, then 10.5.
float snap (float y, float pixelScale) { return std::round (y * pixelScale) / pixelScale; }
} // namespace

OutputStrip::OutputStrip (LevelMeterSource& meterSource, std::vector<juce::Component*> knobComponents,
                          const juce::String& captionText)
    : source (meterSource),
      knobs (std::move (knobComponents)),
      caption (captionText),
      frames (*this,
              [this] (double now)
              {
                  onFrame (now);
                  if (moving)
                      return true;
                  // Asleep: the next frame counts from its own start, and sound wakes the meter.
                  lastFrameTime = 0.0;
                  source.tellWhenSoundArrives();
                  return false;
              })
{
    source.addListener (this);
    // The first frame runs even in silence; it then finds nothing moving and asks the source to
    // report sound.
    frames.wake();
    for (auto* knob : knobs)
        addAndMakeVisible (knob);
    addAndMakeVisible (meterAccess);
    setHelp (*this, "Output: peak meter. Click it, or press Return on it, to reset the peak and the clip lamps");
    // Must follow the line above, as it copies the help text just set on the strip.
    setHelp (meterAccess, helpOf (*this));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setMouseClickGrabsKeyboardFocus (false); // a click resets the peak and leaves the keys to the host
}

// The source is held by reference and must still exist here; unregistering keeps it from calling a
// strip that is gone.
OutputStrip::~OutputStrip() { source.removeListener (this); }

void OutputStrip::soundArrived() { frames.wake(); }

std::unique_ptr<juce::AccessibilityHandler> OutputStrip::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this); // the meter and the knobs stand for themselves
}

// Gives the meter a component of its own for keyboard focus and screen readers. Clicks pass
// through it to the strip, whose mouseDown resets the peak.
OutputStrip::MeterAccess::MeterAccess (OutputStrip& owner) : strip (owner)
{
    setInterceptsMouseClicks (false, false);
    setTitle ("Output meter");
}

bool OutputStrip::MeterAccess::keyPressed (const juce::KeyPress& key)
{
    return pressByKey (key, [this] { strip.resetPeak(); });
}

void OutputStrip::MeterAccess::paint (juce::Graphics& g)
{
    // Round the readout and the bars, clear of the scale's numbers between them.
    if (focusShown())
        for (const auto& area : { strip.getReadoutBox(), strip.getBarWell() })
            drawOnyxFocusRing (g, getLocalArea (&strip, area.toNearestInt()), 4.0f);
}

std::unique_ptr<juce::AccessibilityHandler> OutputStrip::MeterAccess::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::progressBar,
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [this] { strip.resetPeak(); }),
        juce::AccessibilityHandler::Interfaces {
            std::make_unique<TextValue> ([this] { return strip.spokenReadout(); }) });
}

// A null component detaches the current one, and the index -1 then matches no knob in resized. The
// old component is removed from the strip but not deleted.
void OutputStrip::setAttachedComponent (juce::Component* component, int knobIndex)
{
    if (attachedComponent != nullptr && attachedComponent != component)
        removeChildComponent (attachedComponent);
    attachedComponent = component;
    attachedIndex = component != nullptr ? knobIndex : -1;
    if (component != nullptr)
        addAndMakeVisible (component);
    // Called by hand because the strip's own size has not changed, so JUCE would not lay it out
    // again.
    resized();
}

// Returns the bounds of what it asked to repaint, or an empty rectangle when nothing changed or
// the frame came too soon.
juce::Rectangle<int> OutputStrip::onFrame (double nowSeconds)
{
    const auto dt = frameInterval (lastFrameTime, nowSeconds);
    const auto reading = source.collect();
    std::array<std::optional<float>, 2> peaks;
    bool heardSound = false;
    for (size_t c = 0; c < peaks.size(); ++c)
    {
        // A mono source shows the same signal on both bars.
        const auto from = reading.numChannels < 2 ? 0 : (int) c;
        // Without new samples the peak stays empty, which tells the ballistics "nothing arrived"
        // rather than "silence".
        if (reading.count[from] > 0)
            peaks[c] = reading.peak[from];
        heardSound = heardSound || (reading.count[from] > 0 && reading.peak[from] > LevelMeterSource::silentPeak);
    }
    // Runs on each frame, before the repaint limit below, so peaks collected in a skipped frame
    // still count.
    ballistics.process (dt, peaks);
    maxPeak = readout ? readout() : ballistics.loudestPeak();
    const auto now = shownNow();
    // Frames go on until both bars and both hold markers have dropped out of sight, so their fall
    // is shown to the end. A lit clip lamp or a standing readout does not keep them running.
    moving = heardSound || now.barTop[0] >= 0 || now.barTop[1] >= 0 || now.holdY[0] >= 0 || now.holdY[1] >= 0;

    // Every repaint costs the host a paint, an image upload and wake-ups; beyond 60 Hz the eye
    // gains nothing from a meter. Displays without a rate make JUCE tick at 100 Hz.
    repainted.clear();
    // Frames less than 12.5 ms after the last repaint are skipped. At 120 Hz they come every 8.3
    // ms, so every second one passes, while at 60 Hz they all do. A skipped frame leaves "shown"
    // untouched, so its changes are picked up by the next one that passes. The last test lets a
    // clock that jumped back through.
    if (lastRepaintTime >= 0.0 && nowSeconds - lastRepaintTime < 0.0125 && nowSeconds >= lastRepaintTime)
        return {};

    // Most frames move a bar by a pixel or none: the readout and the lamps change far less often.
    // A bar is drawn against fixed colours, so only the rows its top passed change, and those of a
    // hold marker that moved or turned red.
    auto& changed = repainted;
    const auto bottomRow = juce::roundToInt (dbToY (-60.0f) * paintedPixelScale);
    const auto rows = [this] (int c, int fromRow, int toRow)
    {
        // The 2 units above and below cover the height of a hold marker and the bright edge on a
        // bar. At scale 2, a top moving from row 200 to row 190 repaints from 93 to 102.
        const auto top = (float) juce::jmin (fromRow, toRow) / paintedPixelScale - 2.0f;
        const auto bottom = (float) juce::jmax (fromRow, toRow) / paintedPixelScale + 2.0f;
        return juce::Rectangle<float>::leftTopRightBottom (barX[c] - 2.0f, top, barX[c] + barWidth + 2.0f, bottom)
            .getSmallestIntegerContainer();
    };
    for (int c = 0; c < 2; ++c)
    {
        // A hidden bar counts as ending at the bottom row, so one that appears or vanishes
        // repaints its full former or new height.
        const auto was = shown.barTop[c] >= 0 ? shown.barTop[c] : bottomRow;
        const auto is = now.barTop[c] >= 0 ? now.barTop[c] : bottomRow;
        if (was != is)
            changed.add (rows (c, was, is));
        if (now.holdY[c] != shown.holdY[c] || now.holdRed[c] != shown.holdRed[c])
            for (const auto row : { shown.holdY[c], now.holdY[c] })
                if (row >= 0)
                    changed.add (rows (c, row, row));
    }
    if (maxPeak != shownPeak) // the text is only worked out when the peak moved
    {
        // The suffix makes a change of colour count even if the digits stay the same. Going from
        // -12.34 to -12.31 reads -12.3 both times and repaints nothing.
        const auto text = readoutText() + (maxPeak >= clipDb ? " red" : "");
        if (text != shownReadout)
            changed.add (readoutBox.expanded (2.0f).getSmallestIntegerContainer());
        shownReadout = text;
        shownPeak = maxPeak;
    }
    if (now.clip[0] != shown.clip[0] || now.clip[1] != shown.clip[1])
        changed.add (
            juce::Rectangle<float>::leftTopRightBottom (lampX[0] - 4.0f * lampRadius, lampY - 4.0f * lampRadius,
                                                        lampX[1] + 4.0f * lampRadius, lampY + 4.0f * lampRadius)
                .getSmallestIntegerContainer());
    shown = now;
    for (const auto& area : changed)
        repaint (area);
    // The time moves on only after a real repaint, so the first movement after a still spell is
    // drawn without delay.
    if (! changed.isEmpty())
        lastRepaintTime = nowSeconds;
    return changed.getBounds();
}

// Reduces the meter's state to whole pixel rows and flags, so movements smaller than a pixel
// compare as equal. -1 stands for nothing to draw, with the same -60 dB limit that paint uses.
OutputStrip::Shown OutputStrip::shownNow() const
{
    const auto pixelRow = [this] (float dB) { return juce::roundToInt (dbToY (dB) * paintedPixelScale); };
    Shown now;
    for (int c = 0; c < 2; ++c)
    {
        const auto& ch = ballistics.channel (c);
        now.barTop[c] = ch.level > -60.0f ? pixelRow (ch.level) : -1;
        now.holdY[c] = ch.hold > -60.0f ? pixelRow (ch.hold) : -1;
        now.holdRed[c] = ch.hold >= clipDb;
        now.clip[c] = ch.clip;
    }
    return now;
}

// Repaints the whole strip directly, since the frames may be asleep. onPeakReset lets an outside
// source of the readout clear its own peak; otherwise the next frame would bring the old value
// back.
void OutputStrip::resetPeak()
{
    ballistics.reset();
    maxPeak = floorDb;
    if (onPeakReset)
        onPeakReset();
    repaint();
}

void OutputStrip::mouseDown (const juce::MouseEvent&) { resetPeak(); }

float OutputStrip::dbToY (float dB) const
{
    // The upper 24 dB take 62 % of the height: that is where mixing decisions happen.
    const auto t = dB > -24.0f ? (-dB / 24.0f) * 0.62f : 0.62f + ((-dB - 24.0f) / 36.0f) * 0.38f;
    // 0 dB gives t = 0, -12 dB 0.31, -24 dB 0.62, -42 dB 0.81 and -60 dB 1. Levels outside that
    // range stop at the ends, which lie 4.8 inside the well.
    return barWell.getY() + 4.8f + (barWell.getHeight() - 9.6f) * juce::jlimit (0.0f, 1.0f, t);
}

juce::String OutputStrip::readoutText() const
{
    if (maxPeak <= -100.0f)
        return "-";
    // The drawn text swaps the hyphen for another character; spokenReadout keeps the plain one.
    return juce::String (maxPeak, 1).replace ("-", juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")));
}

juce::String OutputStrip::spokenReadout() const
{
    return maxPeak <= -100.0f ? juce::String ("No signal") : juce::String (maxPeak, 1) + " dB";
}

// Covers the readout, the lamps and the bars but not the scale's numbers. It needs both boxes, so
// resized must set them before it asks for this area.
juce::Rectangle<int> OutputStrip::meterRegion() const
{
    const auto meter = readoutBox.getUnion (barWell);
    return juce::Rectangle<float>::leftTopRightBottom (meter.getX() - 4.0f, 0.0f, meter.getRight() + 4.0f,
                                                       meter.getBottom() + 4.0f)
        .getSmallestIntegerContainer();
}

void OutputStrip::resized()
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    const auto n = (int) knobs.size();
    const auto extra = attachedComponent != nullptr ? 40.0f : 0.0f;
    // The stack is in design units, which are scaled by 0.8 below: 127 becomes the knob spacing of
    // 101.6 used in the loop, and 40 the 32 kept for an attached component. The figures in both
    // places must change together. Two knobs make 298, or 238.4 scaled, so a strip 600 high leaves
    // 278.4 for the bars.
    const auto stack = n == 0 ? 40.0f : (float) (n - 1) * 127.0f + 171.0f + extra;

    panelCache.prefetch (*this, getLocalBounds(), currentFinish(), panelTexture);
    readoutBox = { width / 2.0f - 26.4f, 32.8f, 52.8f, 20.8f };
    barWell = { 25.6f, 83.2f, 44.0f, juce::jmax (0.0f, height - 83.2f - 0.8f * stack) };
    meterAccess.setBounds (meterRegion());

    // Places the knobs from the bottom up, with "a" as the lower edge of the current one. At
    // height 600 the last knob starts at 500 and the one above it at 398. If the last has an
    // attached component, it moves up to 468 and the component sits below it at 563.
    auto a = height - 14.4f;
    for (int i = n - 1; i >= 0; --i)
    {
        if (i == attachedIndex)
            a -= 32.0f;
        knobs[(size_t) i]->setBounds (juce::roundToInt (width / 2.0f - 30.0f), juce::roundToInt (a - 85.6f), 60, 86);
        if (i == attachedIndex && attachedComponent != nullptr)
            attachedComponent->setBounds (juce::roundToInt (width / 2.0f - 25.6f), juce::roundToInt (a + 9.6f), 51, 22);
        a -= 101.6f;
    }
}

void OutputStrip::paint (juce::Graphics& g)
{
    const auto pixelScale = juce::jmax (0.5f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // onFrame turns levels into pixel rows with this value, so it has to match the scale really
    // painted.
    paintedPixelScale = pixelScale;

    // The meter repaints up to 60 times a second: what stands still is copied, not drawn again.
    const auto stillWidth = juce::jmax (1, juce::roundToInt ((float) getWidth() * pixelScale));
    const auto stillHeight = juce::jmax (1, juce::roundToInt ((float) getHeight() * pixelScale));
    // Redraws the cached image when the size, the pixel scale or the finish changes. Anything else
    // that paintStill comes to depend on needs a test here, or the old picture stays.
    if (! still.isValid() || still.getWidth() != stillWidth || still.getHeight() != stillHeight
        || std::abs (stillScale - pixelScale) > 0.01f || stillFinish != currentFinish())
    {
        still = juce::Image (juce::Image::ARGB, stillWidth, stillHeight, true);
        juce::Graphics stillGraphics (still);
        stillGraphics.addTransform (juce::AffineTransform::scale (pixelScale));
        paintStill (stillGraphics, pixelScale);
        stillScale = pixelScale;
        stillFinish = currentFinish();
    }
    // Scales by the real image size and not by 1 / pixelScale, because the image was rounded to
    // whole pixels: 95 wide at 1.25 gives 119 pixels, which must fill exactly 95 again.
    g.drawImageTransformed (still, juce::AffineTransform::scale ((float) getWidth() / (float) stillWidth,
                                                                 (float) getHeight() / (float) stillHeight));

    const auto bottom = snap (dbToY (-60.0f), pixelScale);
    // Most frames repaint a few rows of the bars: the text and the lamps are left out of those.
    if (g.clipRegionIntersects (readoutBox.expanded (2.0f).getSmallestIntegerContainer()))
        drawValueAndUnit (g, readoutBox, readoutText(), 13.5f, {}, 1.0f, false,
                          maxPeak >= clipDb ? red : juce::Colour (0xfff4f4f7));

    for (int c = 0; c < 2; ++c)
        if (ballistics.channel (c).clip
            && g.clipRegionIntersects (juce::Rectangle<float> (8.0f * lampRadius, 8.0f * lampRadius)
                                           .withCentre ({ lampX[c], lampY })
                                           .getSmallestIntegerContainer()))
            paintClipLamp (g, { lampX[c], lampY });

    for (int c = 0; c < 2; ++c)
        if (ballistics.channel (c).level > -60.0f)
            paintBar (g, barX[c], snap (dbToY (ballistics.channel (c).level), pixelScale), bottom, 1.0f, pixelScale);

    // The hold markers come after both bars so that they stay visible on top of them.
    for (int c = 0; c < 2; ++c)
    {
        const auto hold = ballistics.channel (c).hold;
        if (hold <= -60.0f)
            continue;
        g.setColour (hold >= clipDb ? red : juce::Colours::white.withAlpha (0.95f));
        g.fillRect (juce::Rectangle<float> (barX[c], snap (dbToY (hold), pixelScale) - 0.75f, barWidth, 1.5f));
    }
}

// Draws what does not depend on the level, in the strip's own units; the caller has already set
// the scale.
void OutputStrip::paintStill (juce::Graphics& g, float pixelScale)
{
    const auto width = (float) getWidth();
    panelCache.drawPanel (g, *this, getLocalBounds(), currentFinish(), panelTexture);

    g.setGradientFill ({ juce::Colours::black.withAlpha (0.45f), width / 2.0f, 24.0f, juce::Colours::transparentBlack,
                         width / 2.0f + 32.0f, 24.0f, true });
    g.fillRect (juce::Rectangle<float> (width / 2.0f - 32.0f, 14.4f, 64.0f, 17.6f));
    drawEngravedLabel (g, caption, width / 2.0f, 27.2f, 11.5f, 0.92f, 65.6f);

    drawGlassBox (g, readoutBox, currentFinish());
    drawGlassBox (g, barWell, currentFinish());
    // The sockets are drawn dark here, and paint puts a red lamp over them when a channel clips.
    for (auto x : lampX)
        drawSocket (g, { x, lampY }, false, lampRadius);

    paintScale (g);

    const auto top = snap (dbToY (0.0f), pixelScale);
    const auto bottom = snap (dbToY (-60.0f), pixelScale);
    // Faint bars over the full range show the unlit part of the meter behind the live ones.
    for (auto x : barX)
        paintBar (g, x, top, bottom, 0.07f, pixelScale);

    drawEngravedLabel (g, "L", lampX[0], barWell.getBottom() + 14.4f, 9.0f, 0.7f, 0.0f);
    drawEngravedLabel (g, "R", lampX[1], barWell.getBottom() + 14.4f, 9.0f, 0.7f, 0.0f);
}

void OutputStrip::paintScale (juce::Graphics& g)
{
    static const std::vector<int> tall { 0, 3, 6, 9, 12, 18, 24, 36, 48, 60 };
    static const std::vector<int> medium { 0, 3, 6, 12, 18, 24, 36, 60 };
    static const std::vector<int> small { 0, 6, 12, 24, 60 };
    // Undoes the 0.8 scaling to choose how many marks fit. A well 278.4 high counts as 348 and
    // gets the longest list, 220 counts as 275 and gets the middle one.
    const auto designHeight = barWell.getHeight() / 0.8f;
    const auto& marks = designHeight > 300.0f ? tall : designHeight > 260.0f ? medium : small;

    const juce::Colour ink (0xfff2f2f5);
    g.setFont (valueFont (11.0f, 3));
    for (auto mark : marks)
    {
        // Uses the same mapping as the bars, so the marks line up with them on the uneven scale.
        const auto y = dbToY ((float) -mark);
        const auto box = juce::Rectangle<float>::leftTopRightBottom (0.0f, y - 5.5f, barWell.getX() - 5.0f, y + 5.5f);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        drawText (g, juce::String (mark), box.translated (0.0f, 0.6f), juce::Justification::centredRight, false);
        g.setColour (ink.withAlpha (mark == 0 ? 0.9f : 0.6f));
        drawText (g, juce::String (mark), box, juce::Justification::centredRight, false);
        g.setColour (ink.withAlpha (0.35f));
        g.fillRect (juce::Rectangle<float> (barWell.getX() - 3.5f, y - 0.4f, 2.5f, 0.8f));
    }
}

void OutputStrip::paintBar (juce::Graphics& g, float x, float top, float bottom, float alpha, float pixelScale)
{
    if (bottom <= top)
        return;
    const auto bar = juce::Rectangle<float>::leftTopRightBottom (x, top, x + barWidth, bottom);

    const auto y60 = dbToY (-60.0f), y0 = dbToY (0.0f);
    // The gradient spans the full scale and not the bar, so a row has the same colour however high
    // the bar is. onFrame relies on this when it repaints only the rows a bar's top has passed.
    juce::ColourGradient meter (juce::Colour (0xff6e6a80).withMultipliedAlpha (alpha), 0.0f, y60,
                                juce::Colour (0xfff6f4fa).withMultipliedAlpha (alpha), 0.0f, y0, false);
    // In a well too low for its margins the two ends meet or swap, and the stops could not be
    // computed. Otherwise -24 dB lands at 0.38 and -9 dB at about 0.77 from the bottom.
    if (y60 > y0)
    {
        meter.addColour ((y60 - dbToY (-24.0f)) / (y60 - y0), juce::Colour (0xffa6a2b6).withMultipliedAlpha (alpha));
        meter.addColour ((y60 - dbToY (-9.0f)) / (y60 - y0), juce::Colour (0xffd6d3e0).withMultipliedAlpha (alpha));
    }
    g.setGradientFill (meter);
    g.fillRect (bar);

    // A horizontal sheen rounds the bar; the faint background bars get half of it.
    const auto sheenAlpha = alpha >= 1.0f ? 1.0f : 0.5f;
    juce::ColourGradient sheen (shade.withAlpha (0.34f * sheenAlpha), x, 0.0f, shade.withAlpha (0.42f * sheenAlpha),
                                x + barWidth, 0.0f, false);
    sheen.addColour (0.16, shade.withAlpha (0.08f * sheenAlpha));
    sheen.addColour (0.36, juce::Colours::white.withAlpha (0.16f * sheenAlpha));
    sheen.addColour (0.58, shade.withAlpha (0.0f));
    sheen.addColour (0.84, shade.withAlpha (0.18f * sheenAlpha));
    g.setGradientFill (sheen);
    g.fillRect (bar);

    if (alpha >= 1.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (0.55f));
        // One physical pixel high at any scale, 0.5 units at scale 2, and left out for the faint
        // bars.
        g.fillRect (bar.withHeight (1.0f / pixelScale));
    }
}

void OutputStrip::paintClipLamp (juce::Graphics& g, juce::Point<float> centre)
{
    drawLamp (g, centre, lampRadius, { red.withAlpha (0.5f), red.brighter (0.6f), red, red.darker (0.4f) });
}
} // namespace atlas::onyx
