#pragma once

#include "ember/gui/DecayModel.h"
#include "ember/gui/EmberScreenItem.h"
#include "atlas/gui/DisplayFrames.h"
#include "atlas/gui/ParameterWatch.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <future>

namespace ember
{
class EmberProcessor;

/** The decay spectrum at the top of the reverb's window: the reverberation time from 20 Hz to
    20 kHz as the engine realises it, with handles L, M and H that set "lowDecay", "decay" and
    "highDecay" so the curve passes where they are dragged, and dashed lines for the wet cuts.
    It talks to the processor through the parameters alone and rebuilds its model only when
    one of the values it is drawn from changes. While a handle is dragged the time axis steps to
    keep the whole curve in the plot, and a release leaves it as the drag left it, so the handle
    stays under the pointer; each item is also a focusable slider for the keyboard and screen readers. */
class EmberScreen : public juce::Component
{
public:
    using Snapshot = DecaySnapshot;

    /** What the mouse and the keyboard can take hold of; the handles first, in the order L, M, H. */
    enum Item
    {
        none = -1,
        lowHandle,
        midHandle,
        highHandle,
        lowCutLine,
        highCutLine
    };

    explicit EmberScreen (EmberProcessor& reverbProcessor);
    ~EmberScreen() override;

    /** Where the plot goes, in the screen's coordinates; the editor sets it in its layout. */
    void setPlotArea (juce::Rectangle<int> area);
    juce::Rectangle<int> getPlotArea() const noexcept { return plotArea; }

    /** Takes a new snapshot and redraws the plot when any value changed, saying whether it did;
        once per display frame from a parameter's change until a frame finds nothing new. */
    bool refresh();

    /** Whether display frames currently look for changes. */
    bool isFollowing() const noexcept { return frames.isAwake(); }

    const Snapshot& getSnapshot() const noexcept { return snapshot; }
    const DecayModel& getModel() const noexcept { return model; }
    /** The top of the time axis in seconds. */
    float getTimeAxisTop() const noexcept { return yMax; }
    int getHoverItem() const noexcept { return hoverItem; }
    int getDragItem() const noexcept { return dragItem; }

    /** An item's focusable slider, placed over it; the editor puts them in its Tab order. */
    atlas::Control& getItemControl (int item) const;

    /** Where an item can be taken hold of, in the screen's coordinates: a handle's centre, or a
        cut line where its readout is shown, 20 pixels below the plot's top. */
    juce::Point<float> itemPosition (int item) const;

    /** Where the screen puts the pointer, in its own coordinates, to keep it on a dragged handle as
        the time axis steps. Unset, the window system's pointer moves, where the screen has a window
        and the pointer is shown; a screen without a window (under test) hands the move here. */
    std::function<void (juce::Point<float>)> movePointerTo;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    std::unique_ptr<juce::ComponentTraverser> createFocusTraverser() override;

private:
    /** The plot's mapping of frequency to x and time to y, in plot coordinates. */
    struct Geometry
    {
        float width, height, yMax;

        static constexpr float bottomMargin = 22.0f; // the frequency labels sit below 0 s
        static constexpr float topMargin = 18.0f;

        float baseline() const noexcept { return height - bottomMargin; }
        float xOf (double frequency) const noexcept;
        float yOf (double seconds) const noexcept;
        double frequencyAt (float x) const noexcept;
        /** Seconds per pixel of height. */
        double secondsPerPixel() const noexcept;
    };

    /** What an item sets and says: its parameter, a handle's place on the curve (0 Hz for a cut
        line), its name and its help line. */
    struct ItemTraits
    {
        const juce::String& parameterId;
        double frequency;
        const char* title;
        const char* help;
    };
    static const ItemTraits& traitsOf (int item);
    /** The help line for an item, or for the screen with none. */
    static juce::String helpFor (int item);
    /** The value an item sets, as a snapshot holds it. */
    static float& valueIn (Snapshot& s, int item);

    Geometry geometry() const noexcept;
    static bool isHandle (int item) noexcept { return item >= lowHandle && item <= highHandle; }
    juce::RangedAudioParameter& parameterOf (int item) const;
    juce::Point<float> handlePosition (int item) const;
    int itemAt (juce::Point<float> position) const;
    void updateHover (juce::Point<float> position);
    double setFromReverbTime (int item, double target);
    void keepDraggedHandleInView (const juce::MouseEvent&);
    bool movePointer (const juce::MouseEvent&, juce::Point<float> to);
    juce::String readoutText (int item) const;
    int focusedItem() const;
    int activeItem() const;
    void placeItems();
    void repaintPlot();

    // Painting, in EmberScreenPainting.cpp.
    juce::String backgroundKeyFor (float scale) const;
    juce::String plotKeyFor (const juce::String& backgroundKeyToUse) const;
    void renderPlot (float scale);
    void paintGrid (juce::Graphics&, const Geometry&) const;
    void paintCurve (juce::Graphics&, const Geometry&) const;
    void paintHandlesAndReadout (juce::Graphics&, const Geometry&) const;
    void drawAligned (juce::Graphics&, const juce::Image&, juce::Point<int> at, float scale) const;

    EmberProcessor& processor;
    std::array<std::unique_ptr<EmberScreenItem>, 5> items;
    atlas::DisplayFrames frames;
    /** Automation and other views change the parameters: the next frame looks. */
    atlas::ParameterWatch parameterChanges;
    juce::Rectangle<int> plotArea;
    Snapshot snapshot;
    DecayModel model;
    float yMax = 4.0f;
    int hoverItem = none, dragItem = none;
    bool mouseInside = false;
    double dragValue = 0.0;
    juce::Point<float> lastMouse;
    juce::Image background, plot;
    juce::String backgroundKey, plotKey;
    /** The background rendered ahead of the first paint, on a thread of its own, and its key. */
    std::future<juce::Image> nextBackground;
    juce::String nextBackgroundKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmberScreen)
};
} // namespace ember
