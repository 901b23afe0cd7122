/*
 * Runs an on/off switch whose state changes in one place, showState, whether a click, a key, a
 * screen reader, the owner or the parameter asked for it. With an attachment, toggle writes the
 * parameter and the state comes back through the attachment's callback; without one, toggle calls
 * showState itself. A change sets an animation target and wakes the display frames, and onFrame
 * then steps the hover and on amounts until both rest. Painting reads these gliding amounts, so
 * the picture can trail isOn() for a moment.
 */
#include "atlas/gui/ToggleChip.h"

#include "atlas/gui/Announce.h"

#include "atlas/gui/Drawing.h"
#include "atlas/gui/Fonts.h"
#include "atlas/gui/Help.h"
#include "atlas/gui/Palette.h"
#include "atlas/gui/PressHandler.h"

namespace atlas
{
ToggleChip::ToggleChip (const juce::String& labelText, juce::RangedAudioParameter* parameter, juce::UndoManager*)
    : label (labelText),
      frames (*this, [this] (double now) { return onFrame (now); })
{
    setTitle (label);

    if (parameter != nullptr)
    {
        attachment =
            std::make_unique<ParameterAttachment> (*parameter, [this] (float value) { showState (value >= 0.5f); });
        // Brings in the parameter's present value through the callback above; the jump after it
        // makes a chip created on an active parameter appear on at once instead of gliding there.
        attachment->sendInitialUpdate();
        onAnim.jumpTo (on ? 1.0f : 0.0f);
    }
}

ToggleChip::~ToggleChip() = default;

void ToggleChip::toggle()
{
    // Taken before the parameter is written, because the attachment's callback may change `on`
    // during that call; onToggle must still get the state this toggle asked for.
    const auto newState = ! on;
    if (attachment != nullptr)
    {
        attachment->setValueAsCompleteGesture (newState ? 1.0f : 0.0f);
    }
    else
    {
        showState (newState);
    }
    if (onToggle)
        onToggle (newState);
}

void ToggleChip::setOn (bool newState, bool jump)
{
    showState (newState);
    if (jump)
        onAnim.jumpTo (onAnim.target);
}

void ToggleChip::showState (bool newState)
{
    // A parameter can report values that do not cross 0.5, such as 0.6 then 0.9; these stop here
    // without a repaint or an announcement.
    if (on == newState)
        return;
    on = newState;
    onAnim.target = on ? 1.0f : 0.0f;
    frames.wake();
    repaint();
    announce (*this, juce::AccessibilityEvent::valueChanged);
}

void ToggleChip::setLabel (const juce::String& newLabel)
{
    if (label == newLabel)
        return;
    label = newLabel;
    setTitle (label);
    repaint();
    announce (*this, juce::AccessibilityEvent::titleChanged);
}

// Measures with weight 2, the one painted when on, so that toggling does not outgrow the width.
// For a caption 50 wide, the instrument skin gives 102 with an icon and 90 without; the others
// give 90 and 76.
int ToggleChip::idealWidth() const
{
    const auto caption = displayCaps (label);
    if (palette().skin == Skin::instrument)
        return (int) std::ceil (uiFont (13.0f, 2).getStringWidthFloat (caption) + 52.0f - (hasIcon ? 0.0f : 12.0f));
    return (int) std::ceil (uiFont (12.0f, 2).getStringWidthFloat (caption) + 40.0f - (hasIcon ? 0.0f : 14.0f));
}

bool ToggleChip::onFrame (double nowSeconds)
{
    const auto dt = frameInterval (lastFrameTime, nowSeconds);
    // Stepped into a variable first: inside the condition, || would skip the hover step whenever
    // the on animation moved, and the hover would stand still meanwhile.
    const auto hoverMoved = hoverAnim.step (dt);
    if (onAnim.step (dt) || hoverMoved)
    {
        repaint();
        return true;
    }
    lastFrameTime = 0.0; // the next animation's first frame counts from its own start
    return false;
}

void ToggleChip::setAnimationState (float hover, float onAmount)
{
    hoverAnim.jumpTo (hover);
    onAnim.jumpTo (onAmount);
    repaint();
}

void ToggleChip::mouseEnter (const juce::MouseEvent&)
{
    hoverAnim.target = isEnabled() ? 1.0f : 0.0f;
    frames.wake();
}

void ToggleChip::mouseExit (const juce::MouseEvent&)
{
    hoverAnim.target = 0.0f;
    frames.wake();
}

void ToggleChip::mouseUp (const juce::MouseEvent& e)
{
    // Releasing outside the chip cancels the click, so a press can be taken back by dragging away.
    if (! isEnabled() || ! getLocalBounds().contains (e.getEventRelativeTo (this).getPosition()))
        return;
    if (e.mods.isAltDown() && onAltClick)
        onAltClick();
    else
        toggle();
}

bool ToggleChip::keyPressed (const juce::KeyPress& key)
{
    return pressByKey (
        key, [this] { toggle(); }, onAltClick);
}

void ToggleChip::enablementChanged()
{
    hoverAnim.target = 0.0f;
    frames.wake();
    Control::enablementChanged();
}

std::unique_ptr<juce::AccessibilityHandler> ToggleChip::createAccessibilityHandler()
{
    return pressHandler (
        *this, juce::AccessibilityRole::toggleButton, [this] { toggle(); },
        [this] { return checkableState (*this, on); });
}

void ToggleChip::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const auto onColour = dangerWhenOn ? p.danger : p.skin == Skin::instrument ? activeAccent() : p.accent.primary;

    const bool dimmed = ! isEnabled();
    // The layer fades the finished chip as one picture; fading each colour instead would let
    // overlapping fills show through one another. It must be ended on the same condition.
    if (dimmed)
        g.beginTransparencyLayer (0.4f);
    if (p.skin == Skin::instrument)
        paintKey (g, onColour);
    else
        paintPill (g, onColour);
    if (dimmed)
        g.endTransparencyLayer();
}

void ToggleChip::paintPill (juce::Graphics& g, juce::Colour onColour)
{
    const auto& p = palette();
    const auto hover = hoverAnim.current, onAmount = onAnim.current;
    // The half-pixel inset keeps the 1-pixel outline, which is centred on this edge, inside the
    // component's bounds.
    const auto pill = getLocalBounds().toFloat().reduced (0.5f);
    const auto radius = pill.getHeight() * 0.5f;

    g.setColour (p.bgButton.interpolatedWith (p.bgHover, hover));
    g.fillRoundedRectangle (pill, radius);
    // Both branches leave their last colour set for the outline below. Halfway through the glide,
    // the tint has alpha 0.08 and the outline 0.275.
    if (onAmount > 0.001f)
    {
        g.setColour (onColour.withAlpha (0.16f * onAmount));
        g.fillRoundedRectangle (pill, radius);
        g.setColour (onColour.withAlpha (0.55f * onAmount));
    }
    else
    {
        g.setColour (p.line);
    }
    g.drawRoundedRectangle (pill, radius, 1.0f);

    // Drawn on the pill's own edge: a ring outside would fall outside the chip and be cut off.
    if (focusShown())
        drawFocusRing (g, pill.reduced (3.0f), juce::jmax (0.0f, radius - 3.0f));

    auto content = pill.reduced (10.0f, 0.0f);
    const auto captionColour =
        p.textDim.interpolatedWith (p.text, 0.5f * hover).interpolatedWith (onColour.brighter (0.2f), onAmount);
    if (hasIcon)
    {
        const auto side = juce::jmin (content.getWidth(), 0.62f * pill.getHeight());
        drawIcon (g, icon, content.removeFromLeft (side), captionColour, 1.8f);
        content.removeFromLeft (juce::jmin (4.0f, content.getWidth()));
    }
    g.setColour (captionColour);
    g.setFont (uiFont (12.0f, onAmount > 0.5f ? 2 : 1));
    drawText (g, displayCaps (label), content,
              hasIcon ? juce::Justification::centredLeft : juce::Justification::centred, true);
}

void ToggleChip::paintKey (juce::Graphics& g, juce::Colour onColour)
{
    const auto& p = palette();
    const auto hover = hoverAnim.current, onAmount = onAnim.current;
    const auto keyColour = p.bgButton.interpolatedWith (p.bgHover, hover).interpolatedWith (onColour, onAmount);
    const auto key = getLocalBounds().toFloat().reduced (1.5f);
    const auto face = drawKey (g, key, keyColour, 4.0f, 3.0f, onAmount);

    // The hover outline gives way to the on colour: at full hover its alpha falls from 0.16 when
    // off to 0.08 halfway and 0 when on.
    g.setColour (juce::Colours::black.withAlpha (0.16f * hover * (1.0f - onAmount)));
    g.drawRoundedRectangle (face, 4.0f, 1.0f);

    const auto lampCentre = juce::Point<float> (face.getRight() - 8.5f, face.getY() + 8.5f);
    const auto dot = [lampCentre] (float diameter)
    { return juce::Rectangle<float> (diameter, diameter).withCentre (lampCentre); };
    if (onAmount > 0.5f)
    {
        // Picks a lamp that stands out from the key: pale on a darker key, the accent on a bright
        // one. The instrument skin's danger colour 0xffd93b2b has brightness 217/255, about 0.85,
        // so a fully on danger key gets the accent lamp.
        const auto lamp = keyColour.getBrightness() < 0.75f ? juce::Colour (0xfffff8e6) : activeAccent();
        g.setColour (lamp.withAlpha (0.35f));
        g.fillEllipse (dot (9.0f));
        g.setColour (lamp);
        g.fillEllipse (dot (5.0f));
    }
    else
    {
        g.setColour (p.textOff.darker (0.1f));
        g.fillEllipse (dot (5.0f));
        g.setColour (juce::Colours::black.withAlpha (0.18f));
        g.drawEllipse (dot (4.5f), 1.0f);
    }

    // Takes 11 from the left and 19 from the right, so a face 80 wide leaves 50. The lamp's glow
    // reaches 13 in from the right edge, which keeps 6 free between it and the caption.
    auto area = face.withX (face.getX() + 11.0f).withWidth (juce::jmax (0.0f, face.getWidth() - 30.0f));
    if (hasIcon)
    {
        const auto side = juce::jmin (area.getWidth(), 0.55f * key.getHeight());
        drawIcon (g, icon, area.removeFromLeft (side), p.text, 1.8f);
        area.removeFromLeft (juce::jmin (4.0f, area.getWidth()));
    }
    g.setColour (p.text);
    g.setFont (uiFont (13.0f, onAmount > 0.5f ? 2 : 1));
    drawFittedText (g, displayCaps (label), area.toNearestInt(), juce::Justification::centredLeft, 1, 0.85f);

    if (focusShown())
        drawFocusRing (g, face.reduced (3.0f), 1.0f);
}
} // namespace atlas
