#pragma once

#include "atlas/gui/Help.h"
#include "atlas/gui/RenderScale.h"
#include "atlas/gui/Palette.h"
#include "atlas/gui/TimedCallback.h"
#include "atlas/gui/ToggleChip.h"
#include "atlas/gui/shell/FooterBar.h"
#include "atlas/gui/shell/HeaderBar.h"
#include "atlas/processor/LevelMeterSource.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <vector>

namespace atlas
{
class AtlasProcessor;
class LookAndFeel;

/** The window every product's editor derives from. Everything is laid out once at the design
    size on one child, the content, which the window scales uniformly to whatever size the host
    gives it; the shell owns the header, the footer with its help line and chips, the skin and
    the logic that keeps the design's aspect ratio while hosts resize freely. */
class AtlasEditor : public juce::AudioProcessorEditor, public RenderScaleAnchor, private LevelMeterSource::Listener
{
public:
    /** The design-size child that holds everything else. */
    class Content : public juce::Component
    {
    public:
        Content();

        std::function<void (juce::Rectangle<int>)> layout;
        /** Where the instrument skin's raised plate lies; empty in the other skins. */
        juce::Rectangle<float> instrumentFrame;
        juce::Image grain;

        void resized() override;
        void paint (juce::Graphics&) override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    };

    /** Size limits and the aspect ratio; a host's resize obeys only the limits and is put back
        to the ratio once it has settled, while the editor's own corner keeps the ratio throughout. */
    class Constrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        std::function<bool()> isCornerDragged;

        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                          const juce::Rectangle<int>& limits, bool stretchingTop, bool stretchingLeft,
                          bool stretchingBottom, bool stretchingRight) override;
    };

    AtlasEditor (AtlasProcessor& processor, ProductIdentity product, Accent accent, int baseWidth, int baseHeight);
    ~AtlasEditor() override;

    /** Places the product's panels in what the header and footer leave (content coordinates). */
    virtual void layoutBody (juce::Rectangle<int> area) = 0;

    /** The body's controls in reading order, for Tab between the header's and the footer's. */
    virtual std::vector<juce::Component*> bodyFocusOrder() { return {}; }

    /** Every control Tab walks, in reading order: header, body, footer. */
    std::vector<juce::Component*> focusOrder();

    /** A product that sets this fixes the skin of every editor and hides the skin choice. */
    static std::optional<Skin>& forcedSkin();

    /** Sets the window to the design size times the scale (0.6 ... 3.0). */
    void setScale (float scale);
    /** Stores the user's skin and recolours every open editor (a forced skin still wins). */
    void setSkin (Skin skin);

    /** The skin in force: the forced one, else the stored choice. */
    static Skin effectiveSkin();

    /** Whether a mouse button is held now; the live state unless a test replaces it. */
    std::function<bool()> mouseButtonState;

    /** The timers' work, also reachable directly so that tests need not wait. */
    void settleResize();
    void checkParentSize();
    void refreshMatch();
    /** Whether the Match chip looks at the matching gain, four times a second: while matching,
        until the gain has stood still for two seconds; sound restarts it. */
    bool isWatchingMatchGain() const noexcept { return matchRefresh.isTimerRunning(); }

    Content& getContent() noexcept { return content; }
    HeaderBar& getHeader() noexcept { return header; }
    FooterBar& getFooter() noexcept { return footer; }
    ToggleChip& getBypassChip() noexcept { return bypassChip; }
    ToggleChip& getDeltaChip() noexcept { return deltaChip; }
    ToggleChip& getMatchChip() noexcept { return matchChip; }
    const juce::Timer& getResizeSettleTimer() const noexcept { return resizeSettle; }
    const juce::Timer& getParentCheckTimer() const noexcept { return parentCheck; }

    /** How many editors are open in this process. */
    static int liveEditorCount();

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentSizeChanged() override;
    void parentHierarchyChanged() override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    std::unique_ptr<juce::ComponentTraverser> createFocusTraverser() override;

    /** What a screen reader walks, in the Tab order: an open prompt, then every control, with
        the preset browser's contents after the preset field while it is open. */
    std::vector<juce::Component*> readingOrder();

protected:
    /** The product's constructor calls this last, after adding its panels to the content. */
    void finishSetup();

    AtlasProcessor& atlasProcessor;
    const int baseWidth, baseHeight;
    const Accent accent;

private:
    /** Under a host's wrapper the keys of a window with no control focused reach the wrapper,
        not the editor: this hears them there. */
    struct WindowKeys : juce::KeyListener
    {
        explicit WindowKeys (AtlasEditor& e) : editor (e) {}
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override { return editor.handleWindowKey (key); }
        AtlasEditor& editor;
    };

    /** Tab and Shift+Tab with no control focused enter the controls at either end; Escape with
        nothing open hands the keyboard back to the host. */
    bool handleWindowKey (const juce::KeyPress& key);
    void watchWindowKeys();

    void applyEffectiveSkin();
    bool isMouseButtonDown() const;
    void layoutContent (juce::Rectangle<int> area);
    void beginLiveResize();
    void endLiveResize();
    void storeScale (float scale);
    float savedScale() const;
    void setScaledSize (float scale);

    void lookAtMatchGain();
    void soundArrived() override;

    std::shared_ptr<LookAndFeel> lookAndFeel;
    Content content;
    HeaderBar header;
    FooterBar footer;
    Constrainer constrainer;
    ToggleChip bypassChip, deltaChip, matchChip;
    TimedCallback matchRefresh, resizeSettle, parentCheck;
    WindowKeys windowKeys { *this };
    juce::Component::SafePointer<juce::Component> windowKeysSource;
    int lastWidth = 0, lastHeight = 0;
    int correctedWidth = 0, correctedHeight = 0;
    bool correctionPending = false;
    int savedRenderer = -1;
    int lastParentWidth = 0, lastParentHeight = 0;
    int quietMatchLooks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AtlasEditor)
};

/** The Match chip's caption: "Match" while off, else the gain to the nearest 0.5 dB ("Match -2.5"). */
juce::String matchLabel (bool matching, float gainDb);
} // namespace atlas
