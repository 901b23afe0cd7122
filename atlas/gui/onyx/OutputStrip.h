#pragma once

#include "atlas/gui/Control.h"
#include "atlas/gui/DisplayFrames.h"
#include "atlas/gui/MeterBallistics.h"
#include "atlas/processor/LevelMeterSource.h"
#include "atlas/gui/onyx/Finish.h"
#include "atlas/gui/onyx/Panel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <type_traits>

namespace atlas::onyx
{
/** The vertical output section of an onyx editor: a stereo peak meter with peak readout, hold
    markers, latched clip lamps and a dB scale, with the output knobs stacked below. It owns the
    meter ballistics; the audio thread only accumulates into the source. Pictures feed it by
    adding a block to the source and calling onFrame. Frames run while the meter shows movement
    or sound arrives; a meter fallen below its bars sleeps until the source hears sound again. */
class OutputStrip : public juce::Component, private LevelMeterSource::Listener
{
public:
    /** Takes knobs owned elsewhere (for example atlas::Knob) and makes them visible children. */
    template <typename KnobType>
    OutputStrip (LevelMeterSource& meterSource, const std::vector<KnobType*>& knobList, const juce::String& captionText)
        : OutputStrip (meterSource, std::vector<juce::Component*> (knobList.begin(), knobList.end()), captionText)
    {
        static_assert (std::is_base_of_v<juce::Component, KnobType>, "knobs are components");
    }

    OutputStrip (LevelMeterSource& meterSource, std::vector<juce::Component*> knobList,
                 const juce::String& captionText);
    ~OutputStrip() override;

    /** Optional; the panel finish; purple without it. */
    std::function<Finish()> finish;
    /** Optional; when set the numeric readout shows its value instead of the held maximum. */
    std::function<float()> readout;
    /** Optional; called when the user resets the peak. */
    std::function<void()> onPeakReset;

    /** Places a component (owned elsewhere) under the knob at knobIndex. */
    void setAttachedComponent (juce::Component* component, int knobIndex);

    /** One display frame at the given time: collects the source, moves the ballistics and
        repaints what now looks different (the bars, the readout, the lamps), returning that area:
        empty when the meter shows the same pixels as before, or when the last repaint was less
        than 12.5 ms ago (on displays faster than 60 Hz the meter moves on every other frame). */
    juce::Rectangle<int> onFrame (double nowSeconds);
    /** The areas the last frame repainted, of which onFrame returns the bounds. */
    const juce::RectangleList<int>& lastRepainted() const noexcept { return repainted; }

    /** Whether the last frame heard sound or showed a bar or hold marker, which later frames move. */
    bool isMoving() const noexcept { return moving; }
    /** Whether display frames currently drive the meter. */
    bool isAwake() const noexcept { return frames.isAwake(); }

    /** Forgets the peak: holds go to the current levels, clip lamps go out, the readout empties. */
    void resetPeak();

    /** The vertical position of a level on the bars, hold markers and scale. */
    float dbToY (float dB) const;

    using Channel = MeterBallistics::Channel;
    const Channel& getChannel (int index) const { return ballistics.channel (index); }
    float getMaxPeak() const noexcept { return maxPeak; }

    /** The readout's text: one decimal with a real minus sign, "-" at or below -100 dB. */
    juce::String readoutText() const;
    /** The readout as a screen reader says it: with its unit, or that there is no signal. */
    juce::String spokenReadout() const;

    /** The most a frame repaints: the readout and the bars, not the knobs. */
    juce::Rectangle<int> meterRegion() const;

    juce::Rectangle<float> getBarWell() const noexcept { return barWell; }
    juce::Rectangle<float> getReadoutBox() const noexcept { return readoutBox; }

    /** The meter as a screen reader and the keyboard find it: a level whose value is the readout's
        text, and whose press (Return, Space) resets the peak. */
    Control& getMeterAccess() noexcept { return meterAccess; }
    const Control& getMeterAccess() const noexcept { return meterAccess; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    /** Lies over the bars and the readout, lets the mouse through and paints only its focus ring. */
    class MeterAccess : public Control
    {
    public:
        explicit MeterAccess (OutputStrip& strip);
        bool keyPressed (const juce::KeyPress&) override;
        void paint (juce::Graphics&) override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    private:
        OutputStrip& strip;
    };

    Finish currentFinish() const { return finish ? finish() : Finish::purple; }
    /** Everything that does not move with the meter, drawn once per size, pixel scale and finish. */
    void paintStill (juce::Graphics&, float pixelScale);
    void paintScale (juce::Graphics&);
    void paintBar (juce::Graphics&, float x, float top, float bottom, float alpha, float pixelScale);
    void paintClipLamp (juce::Graphics&, juce::Point<float> centre);

    /** What the meter shows, in device pixels: frames compare it to repaint only what changed. */
    struct Shown
    {
        int barTop[2] { -1, -1 }, holdY[2] { -1, -1 }; // device rows; -1 where nothing shows
        bool holdRed[2] {}, clip[2] {};

        bool sameBars (const Shown& o) const
        {
            return std::equal (std::begin (barTop), std::end (barTop), std::begin (o.barTop))
                   && std::equal (std::begin (holdY), std::end (holdY), std::begin (o.holdY))
                   && std::equal (std::begin (holdRed), std::end (holdRed), std::begin (o.holdRed));
        }
    };
    Shown shownNow() const;
    void soundArrived() override;

    LevelMeterSource& source;
    std::vector<juce::Component*> knobs;
    juce::String caption;
    juce::Component* attachedComponent = nullptr;
    int attachedIndex = -1;
    MeterBallistics ballistics;
    /** The peak the readout shows: the ballistics' loudest, or what readout gives. */
    float maxPeak = MeterBallistics::floorDb;
    juce::Rectangle<float> barWell, readoutBox;
    PanelCache panelCache;
    juce::Image still;
    float stillScale = 0.0f;
    Finish stillFinish = Finish::purple;
    double lastFrameTime = 0.0;
    Shown shown;
    MeterAccess meterAccess { *this };
    double lastRepaintTime = -1.0;
    float shownPeak = std::numeric_limits<float>::quiet_NaN();
    juce::String shownReadout;
    float paintedPixelScale = 1.0f;
    bool moving = true;
    juce::RectangleList<int> repainted;
    DisplayFrames frames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputStrip)
};
} // namespace atlas::onyx
