/*
 * Opens a bare shell, one panel in an 820 x 620 design, over a real processor and checks its
 * scaling, its answer to host resizes, its footer help, its switches and its skins. The stored
 * scale and the forced skin have to be in place before open(), because the editor takes them up as
 * it opens. Work that a timer would start, such as settleResize(), checkParentSize() and
 * refreshMatch(), is called by hand, so no test waits for a clock. The forced skin is static and
 * outlasts an editor, so the fixture clears it.
 */
#include "atlas/gui/Help.h"
#include "atlas/gui/Palette.h"
#include "atlas/gui/StoredSkin.h"
#include "atlas/gui/shell/AtlasEditor.h"
#include "ember/plugin/EmberProcessor.h"
#include "ember/gui/EmberEditor.h"
#include "tools/common/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
/** The shell with one panel in its body: the panel has help, its child has none. */
class ShellWithPanel : public atlas::AtlasEditor
{
public:
    explicit ShellWithPanel (atlas::AtlasProcessor& owner)
        : atlas::AtlasEditor (owner, ember::EmberEditor::identity(), ember::EmberEditor::accentColours(), 820, 620)
    {
        atlas::setHelp (panel, "Panel help");
        atlas::setHelp (helpedChild, "Child help");
        panel.addAndMakeVisible (quietChild);
        panel.addAndMakeVisible (helpedChild);
        getContent().addAndMakeVisible (panel);
        // Comes last, when the children are in place and virtual calls such as layoutBody()
        // already land in this class; from the base constructor they would not.
        finishSetup();
    }

    void layoutBody (juce::Rectangle<int> area) override
    {
        panel.setBounds (area);
        quietChild.setBounds (10, 10, 50, 50);
        helpedChild.setBounds (100, 10, 50, 50);
    }

    // These are destroyed before the base class, and a JUCE component leaves its parent as it
    // goes, so the content keeps no dangling child.
    juce::Component panel, quietChild, helpedChild;
};

// Asks both ways round, since one check alone would accept a rectangle much smaller than the
// other. Together they hold each edge to a difference of at most 1: (1, 0, 819, 620) agrees with
// (0, 0, 820, 620), but (2, 0, 818, 620) does not, as its expansion only reaches x 1.
bool within1Pixel (juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    return a.expanded (1).contains (b) && b.expanded (1).contains (a);
}

class EditorShellTest : public ::testing::Test
{
protected:
    // Forced before an editor opens, so that a stored skin, which can move the layout, does not
    // change the sizes measured here.
    EditorShellTest() { atlas::AtlasEditor::forcedSkin() = atlas::Skin::onyx; }
    ~EditorShellTest() override { atlas::AtlasEditor::forcedSkin().reset(); }

    ShellWithPanel& open()
    {
        // Assignment builds the new editor before it destroys an old one, so a test that opens
        // twice resets the editor first; otherwise two would be alive for a moment.
        editor = std::make_unique<ShellWithPanel> (processor);
        return *editor;
    }

    void setStoredScale (juce::var scale)
    {
        processor.getValueTreeState().state.setProperty ("uiScale", scale, nullptr);
    }

    /** Where the content appears in the editor's coordinates. */
    juce::Rectangle<int> shownContent() const
    {
        // Follows the content's position and any transform on it, so scale and letterbox offset
        // both show in the result.
        return editor->getLocalArea (&editor->getContent(), editor->getContent().getLocalBounds());
    }

    juce::MouseEvent mouseOver (juce::Component& c) { return tundra::mouseEventAt (c, {}, {}, 0); }

    // Declared before the editor, so that it is built first and destroyed last.
    ember::EmberProcessor processor;
    std::unique_ptr<ShellWithPanel> editor;
};

TEST_F (EditorShellTest, OpensAtTheSavedScaleWithinItsLimits)
{
    struct Case
    {
        juce::var stored;
        int width, height;
    };
    // Stored scales are held between 0.6 and 3: 0.4 opens at 0.6 x 820 = 492 by 0.6 x 620 = 372.
    // NaN needs its own case because it compares false with either limit and can slip through a
    // clamp; like a missing value, it opens at scale 1.
    const Case cases[] {
        { {}, 820, 620 },
        { 1.25, 1025, 775 },
        { 0.4, 492, 372 },
        { 5.0, 2460, 1860 },
        { std::numeric_limits<double>::quiet_NaN(), 820, 620 },
    };
    for (const auto& c : cases)
    {
        if (c.stored.isVoid())
            processor.getValueTreeState().state.removeProperty ("uiScale", nullptr);
        else
            setStoredScale (c.stored);
        open();
        EXPECT_EQ (editor->getWidth(), c.width) << c.stored.toString();
        EXPECT_EQ (editor->getHeight(), c.height) << c.stored.toString();
        EXPECT_TRUE (within1Pixel (shownContent(), editor->getLocalBounds()))
            << "the content fills a window of the design's shape";
        editor.reset();
    }
}

TEST_F (EditorShellTest, AHostResizeIsLetterboxedThenSettlesToTheDesignShape)
{
    open();
    editor->stableScale = 1.0f; // a cache has been drawn, so resizes are live
    // The smaller ratio decides: 1000 / 820 is 1.22 but 620 / 620 is 1, so the scale stays 1 and
    // the 180 spare pixels are split between the sides.
    editor->setSize (1000, 620);

    EXPECT_EQ (shownContent(), juce::Rectangle<int> (90, 0, 820, 620)) << "scale 1, centred between 90 pixel bands";
    EXPECT_TRUE (editor->liveResizing);
    EXPECT_FLOAT_EQ ((float) processor.getValueTreeState().state["uiScale"], 1.0f);
    // Shows that settling would come by itself; from here on the test stands in for the timer.
    ASSERT_TRUE (editor->getResizeSettleTimer().isTimerRunning());
    EXPECT_EQ (editor->getResizeSettleTimer().getTimerInterval(), 180);

    // The width moved by 180 and the height by 0, so the height follows the width: 1000 x 620 /
    // 820 = 756.1, rounded to 756.
    editor->settleResize();
    EXPECT_EQ (editor->getBounds().getWidth(), 1000) << "the width changed more, so it leads";
    EXPECT_EQ (editor->getHeight(), 756);
    EXPECT_TRUE (editor->liveResizing) << "the correction itself settles first";

    editor->settleResize();
    EXPECT_FALSE (editor->liveResizing);
    EXPECT_TRUE (within1Pixel (shownContent(), editor->getLocalBounds()));
    EXPECT_NEAR ((float) processor.getValueTreeState().state["uiScale"], 1000.0f / 820.0f, 1.0e-3f);
}

TEST_F (EditorShellTest, WhileAButtonIsHeldTheSizeWaitsWhateverTheLastEventSaid)
{
    open();
    bool held = true;
    // Stands in for the real mouse button. The capture by reference lets the later change of held
    // reach the shell.
    editor->mouseButtonState = [&held] { return held; };
    // The last event this window saw had no button down: a host's window edge is not ours.
    juce::ModifierKeys::currentModifiers = {};
    editor->stableScale = 1.0f;
    editor->setSize (1000, 620);

    editor->settleResize();
    EXPECT_EQ (editor->getHeight(), 620) << "no correction in the middle of a drag";
    EXPECT_TRUE (editor->liveResizing);
    EXPECT_TRUE (editor->getResizeSettleTimer().isTimerRunning()) << "it looks again later";

    held = false;
    editor->settleResize();
    EXPECT_EQ (editor->getHeight(), 756);
}

TEST_F (EditorShellTest, AHostThatInsistsOnItsSizeIsAnsweredOnce)
{
    open();
    editor->stableScale = 1.0f;
    editor->setSize (1000, 620);
    editor->settleResize();      // asks for 1000 x 756
    editor->setSize (1000, 620); // the host says no
    // The size is back where the correction had already tried to change it. Asking again would
    // have shell and host resize each other without end.
    editor->settleResize();
    editor->settleResize();
    EXPECT_EQ (editor->getHeight(), 620);
    EXPECT_FALSE (editor->liveResizing);
}

TEST_F (EditorShellTest, SizesCloseToTheDesignShapeAreLeftAlone)
{
    open();
    editor->stableScale = 1.0f;
    // A correction would raise the height to 622, only to remove bands 1.5 pixels wide.
    editor->setSize (823, 620); // 0.37 % wider than the design's shape
    editor->settleResize();
    EXPECT_EQ (editor->getWidth(), 823);
    EXPECT_EQ (editor->getHeight(), 620);
    EXPECT_FALSE (editor->liveResizing);
}

// Unlike the tests above, this one leaves stableScale alone: setting it is what makes a resize
// live and starts the timer, while scaling and centring work without it.
TEST_F (EditorShellTest, ResizesBeforeAnyCacheIsDrawnAreScaledButNotCorrected)
{
    open();
    editor->setSize (1000, 620);
    EXPECT_EQ (shownContent(), juce::Rectangle<int> (90, 0, 820, 620));
    EXPECT_FALSE (editor->liveResizing);
    EXPECT_FALSE (editor->getResizeSettleTimer().isTimerRunning());
}

TEST_F (EditorShellTest, TheCornerKeepsTheRatioWhileAHostResizeKeepsOnlyTheLimits)
{
    open();
    auto* constrainer = dynamic_cast<atlas::AtlasEditor::Constrainer*> (editor->getConstrainer());
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 492);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1860);

    const juce::Rectangle<int> previous (0, 0, 820, 620), limits (0, 0, 10000, 10000);
    auto dragged = juce::Rectangle<int> (0, 0, 1000, 620);
    constrainer->isCornerDragged = [] { return true; };
    // The last two flags say that the bottom and right edges are stretched, as in a corner drag.
    // 1000 / 620 is 1.61, so a side has to give to return to 1.32; the tolerance leaves room for
    // whole pixels.
    constrainer->checkBounds (dragged, previous, limits, false, false, true, true);
    EXPECT_NEAR ((double) dragged.getWidth() / dragged.getHeight(), 820.0 / 620.0, 0.01);

    auto hosted = juce::Rectangle<int> (0, 0, 1000, 620);
    constrainer->isCornerDragged = [] { return false; };
    // The flags are as before, so only isCornerDragged tells the two cases apart. A host's shape
    // is let through here and left for settleResize().
    constrainer->checkBounds (hosted, previous, limits, false, false, true, true);
    EXPECT_EQ (hosted, juce::Rectangle<int> (0, 0, 1000, 620));

    auto tiny = juce::Rectangle<int> (0, 0, 100, 100);
    constrainer->checkBounds (tiny, previous, limits, false, false, true, true);
    EXPECT_EQ (tiny.getWidth(), 492);
    EXPECT_EQ (tiny.getHeight(), 372);
}

TEST_F (EditorShellTest, SetScaleClampsAndTheParentCheckMakesTheHostLookAgain)
{
    open();
    editor->setScale (2.0f);
    EXPECT_EQ (editor->getWidth(), 1640);
    editor->setScale (9.0f);
    EXPECT_EQ (editor->getWidth(), 2460);
    editor->setScale (0.75f);
    EXPECT_EQ (editor->getWidth(), 615);
    EXPECT_EQ (editor->getHeight(), 465);

    juce::Component host;
    host.setSize (700, 465);
    host.addAndMakeVisible (*editor);
    editor->parentSizeChanged();
    EXPECT_EQ (editor->getParentCheckTimer().getTimerInterval(), 250);
    int resizes = 0;
    struct Counter : juce::ComponentListener
    {
        int& count;
        explicit Counter (int& c) : count (c) {}
        // The callback also comes for moves, which must not count.
        void componentMovedOrResized (juce::Component&, bool, bool resized) override { count += resized ? 1 : 0; }
    } counter (resizes);
    editor->addComponentListener (&counter);
    // The editor is 615 wide in a parent of 700. The nudge is two resizes, away and back, so the
    // host sees a change although the size ends as it was; repeating it for the same parent size
    // would never end.
    editor->checkParentSize();
    EXPECT_EQ (resizes, 2) << "a size that changes and comes back";
    editor->checkParentSize();
    EXPECT_EQ (resizes, 2) << "once per parent size";
    // The editor belongs to the fixture and outlives the counter and the host, so it is detached
    // before they go out of scope.
    editor->removeComponentListener (&counter);
    host.removeChildComponent (editor.get());
}

TEST_F (EditorShellTest, TheFooterShowsTheHelpOfTheNearestHelpedComponent)
{
    auto& shell = open();
    auto& footer = shell.getFooter();
    EXPECT_EQ (footer.shownText(), atlas::FooterBar::idleHint);

    // The footer receives events whose source is another component, as a mouse listener does, and
    // looks for help from that source upwards.
    footer.mouseEnter (mouseOver (shell.quietChild));
    EXPECT_EQ (footer.shownText(), "Panel help");
    footer.mouseMove (mouseOver (shell.helpedChild));
    EXPECT_EQ (footer.shownText(), "Child help");
    footer.mouseMove (mouseOver (shell.getBypassChip()));
    EXPECT_TRUE (footer.shownText().startsWith ("Bypass: effect off"));
    footer.mouseExit (mouseOver (shell.getContent()));
    EXPECT_EQ (footer.shownText(), atlas::FooterBar::idleHint);
}

TEST (FooterBar, ShortensItsHintAndShowsNothingWhenCramped)
{
    juce::Component content, chip;
    atlas::FooterBar footer (content);
    footer.addItem (chip, 100);
    struct Case
    {
        int footerWidth;
        juce::String shown;
    };
    // At 224 the text area is just wide enough for the short hint; at 223 it is 89 pixels and the
    // text goes altogether. The chip keeps its 8 pixel margin either way.
    const Case cases[] {
        { 1000, atlas::FooterBar::idleHint },
        { 300, atlas::FooterBar::shortHint },
        { 224, atlas::FooterBar::shortHint }, // a text area of 90 pixels
        { 223, {} },
    };
    for (const auto& c : cases)
    {
        footer.setSize (c.footerWidth, 32);
        EXPECT_EQ (footer.shownText(), c.shown) << c.footerWidth;
        EXPECT_EQ (chip.getRight(), c.footerWidth - 8);
    }
}

TEST_F (EditorShellTest, TheFooterLaysItsChipsOutFromTheRight)
{
    auto& shell = open();
    EXPECT_EQ (shell.getFooter().getBounds(), juce::Rectangle<int> (0, 588, 820, 32));
    // Chips are placed from the right with gaps of 8: 820 - 8 - 96 = 716, then 716 - 8 - 84 = 624,
    // then 624 - 8 - 104 = 512.
    EXPECT_EQ (shell.getBypassChip().getBounds(), juce::Rectangle<int> (716, 6, 96, 22));
    EXPECT_EQ (shell.getDeltaChip().getBounds(), juce::Rectangle<int> (624, 6, 84, 22));
    EXPECT_EQ (shell.getMatchChip().getBounds(), juce::Rectangle<int> (512, 6, 104, 22));
    EXPECT_EQ (shell.getHeader().getBounds(), juce::Rectangle<int> (0, 0, 820, 52));
}

TEST (MatchLabel, RoundsToHalfDecibelsWithASign)
{
    struct Case
    {
        bool matching;
        float gainDb;
        const char* label;
    };
    // The nearest half decibel counts: -0.2 becomes 0 and must lose its minus sign, while 1.26 is
    // just past the midpoint 1.25 and becomes 1.5. NaN reads as 0.0.
    const Case cases[] {
        { false, -3.0f, "Match" },
        { true, 0.0f, "Match 0.0" },
        { true, -0.2f, "Match 0.0" },
        { true, -0.3f, "Match -0.5" },
        { true, 1.26f, "Match +1.5" },
        { true, -2.26f, "Match -2.5" },
        { true, std::numeric_limits<float>::quiet_NaN(), "Match 0.0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (atlas::matchLabel (c.matching, c.gainDb), juce::String (c.label)) << c.gainDb;
}

TEST_F (EditorShellTest, TheChipsDriveTheFramesSwitches)
{
    auto& shell = open();
    shell.getDeltaChip().toggle();
    EXPECT_TRUE (processor.deltaEnabled.load());

    shell.getMatchChip().toggle();
    EXPECT_TRUE (processor.matchEnabled.load());
    EXPECT_EQ (shell.getMatchChip().getLabel(), "Match 0.0");

    processor.matchEnabled.store (false); // from elsewhere: the 4 Hz refresh follows
    shell.refreshMatch();
    EXPECT_FALSE (shell.getMatchChip().isOn());
    EXPECT_EQ (shell.getMatchChip().getLabel(), "Match");

    // One call sets the bypass parameter and turns matching on; the next takes both back. Matching
    // was off before the first, so it ends off.
    shell.getBypassChip().onAltClick();
    EXPECT_TRUE (processor.getValueTreeState().getRawParameterValue ("bypass")->load() > 0.5f);
    EXPECT_TRUE (shell.getMatchChip().isOn()) << "a matched bypass shows Match at once";
    shell.getBypassChip().onAltClick();
    EXPECT_FALSE (processor.getValueTreeState().getRawParameterValue ("bypass")->load() > 0.5f);
    EXPECT_FALSE (shell.getMatchChip().isOn());
}

TEST_F (EditorShellTest, AForcedSkinWinsOverTheStoredChoice)
{
    atlas::storeSkin (atlas::Skin::dark);
    open();
    EXPECT_EQ (atlas::palette().skin, atlas::Skin::onyx);

    // Both steps come before the second open(), because the skin is chosen when an editor opens.
    editor.reset();
    atlas::AtlasEditor::forcedSkin().reset();
    open();
    EXPECT_EQ (atlas::palette().skin, atlas::Skin::dark);
    editor->setSkin (atlas::Skin::instrument);
    EXPECT_EQ (atlas::palette().skin, atlas::Skin::instrument);
    EXPECT_EQ (atlas::readStoredSkin(), atlas::Skin::instrument);
    EXPECT_FALSE (editor->getContent().instrumentFrame.isEmpty());
    EXPECT_EQ (editor->getHeader().getBounds().getX(), 26) << "inside the instrument's raised plate";
}

TEST_F (EditorShellTest, EditorsShareOneLookAndFeelAndReleaseItWithTheLast)
{
    auto& first = open();
    ShellWithPanel second (processor);
    EXPECT_EQ (atlas::AtlasEditor::liveEditorCount(), 2);
    EXPECT_EQ (&first.getLookAndFeel(), &second.getLookAndFeel());
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &first.getLookAndFeel()) << "menus and dialogs use it too";
    // Destroys the editor that first refers to, so first must not be used from here on.
    editor.reset();
    EXPECT_EQ (atlas::AtlasEditor::liveEditorCount(), 1);
}

TEST_F (EditorShellTest, OpeningGivesNoControlTheKeyboardFocus)
{
    auto& shell = open();
    auto traverser = shell.createKeyboardFocusTraverser();
    EXPECT_EQ (traverser->getDefaultComponent (&shell), nullptr);
    EXPECT_TRUE (shell.isKeyboardFocusContainer());
}
} // namespace
