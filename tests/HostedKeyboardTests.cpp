// The built bundle's editor, hosted as a host hosts it, driven by pointer and keys sent through
// the X server, with the host's window holding the keyboard: what a click does to the host's
// keys, and how the keyboard enters the plug-in and leaves it again.
#include "tests/hosted/HostedEditor.h"
#include "tools/common/Pictures.h"
#include "tools/editorshot/X11Host.h"

#include "ember/plugin/ParameterLayout.h"

#include <set>

namespace
{
using Key = juce::KeyPress;
using tundra::hosting::dispatchMessagesUntil;

class HostedKeyboard : public tundra::test::HostedEditor
{
protected:
    /** A spot of the editor where a click finds no control: the window's own surface. */
    juce::Point<int> background()
    {
        auto& editor = layout.getEditor();
        const std::set<juce::Component*> surfaces { &editor, &editor.getContent(), &editor.getHeader(),
                                                    &editor.getFooter() };
        for (int y = 4; y < editor.getHeight(); y += 4)
            for (int x = 4; x < editor.getWidth(); x += 4)
                if (surfaces.count (editor.getComponentAt (x, y)) > 0)
                    return screenPositionOf ({ x, y });
        ADD_FAILURE() << "the editor shows no background";
        return {};
    }

    /** Clicks the background and waits for the plug-in to have the keyboard. */
    bool bringTheKeyboardIn()
    {
        click (background());
        return dispatchMessagesUntil ([this] { return pluginHasTheKeyboard(); });
    }

    /** Waits for a parameter of the hosted plug-in to leave the value it had. */
    bool moves (const juce::String& name, float from)
    {
        return dispatchMessagesUntil ([&] { return parameterNamed (name).getValue() != from; });
    }

    /** What the screen shows in the area once it stays the same for a tenth of a second (the
        focus ring and the values' glides have landed). */
    static juce::Image settledLook (juce::Rectangle<int> area)
    {
        auto last = tundra::x11::capture (area);
        auto since = juce::Time::getMillisecondCounter();
        dispatchMessagesUntil (
            [&]
            {
                auto now = tundra::x11::capture (area);
                if (! tundra::sameImages (now, last))
                {
                    last = now;
                    since = juce::Time::getMillisecondCounter();
                }
                return juce::Time::getMillisecondCounter() - since >= 100;
            });
        return last;
    }

    /** How many Tabs from the window reach the control, going forwards. */
    int tabsTo (juce::Component& control)
    {
        const auto order = layout.reachable();
        const auto found = std::find (order.begin(), order.end(), &control);
        EXPECT_NE (found, order.end()) << control.getTitle() << " is not reached by Tab";
        return (int) (found - order.begin()) + 1;
    }
};

TEST_P (HostedKeyboard, AClickOnAnyKindOfControlLeavesTheKeysToTheHost)
{
    auto& editor = layout.getEditor();
    auto& screen = editor.getScreen();
    auto& strip = editor.getOutputStrip();
    const auto handle =
        editor.getLocalPoint (&screen, screen.itemPosition (ember::EmberScreen::midHandle)).roundToInt();
    const auto meter = editor.getLocalArea (&strip, strip.getBarWell().toNearestInt()).getCentre();
    constexpr auto anyParameter = "*";
    struct Case
    {
        const char* name;
        juce::Point<int> at;
        const char* clickMoves; // the parameter the click itself changes, if any
    };
    const Case cases[] {
        { "a knob", screenPositionOf (*editor.getPlates().findKnob (ember::ids::size)), "" },
        { "a decay-screen handle", screenPositionOf (handle), "" },
        { "the output meter", screenPositionOf (meter), "" },
        { "a toggle chip (Bypass)", screenPositionOf (editor.getBypassChip()), "Bypass" },
        { "a pearl key (Freeze)", screenPositionOf (editor.getPlates().getFreezeKey()), "Freeze" },
        { "a header icon button (Next preset)", screenPositionOf (editor.getHeader().getNextButton()), anyParameter },
    };
    const std::pair<const char*, int> keys[] { { "space", Key::spaceKey },
                                               { "Return", Key::returnKey },
                                               { "KP_Enter", Key::returnKey },
                                               { "Up", Key::upKey },
                                               { "Delete", Key::deleteKey } };
    std::vector<int> expectedKeys;
    for (const auto& key : keys)
        expectedKeys.push_back (key.second);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (giveTheHostTheKeyboard());
        const auto beforeClick = parameterValues();
        const auto named = *c.clickMoves != 0 && juce::String (c.clickMoves) != anyParameter;
        const auto namedBefore = named ? parameterNamed (c.clickMoves).getValue() : 0.0f;
        click (c.at);
        if (juce::String (c.clickMoves) == anyParameter)
        {
            ASSERT_TRUE (dispatchMessagesUntil ([&] { return parameterValues() != beforeClick; }))
                << "the click did nothing";
        }
        else if (named)
        {
            ASSERT_TRUE (moves (c.clickMoves, namedBefore)) << "the click missed: mapped wrongly?";
        }
        // The pointer stays on the control, as a user's does: X hands the keys to the plug-in's
        // window under it, which must pass on what it does not use.
        if (! keysBeforeAreHandled() || ! hostHasTheKeyboard())
        {
            ADD_FAILURE() << "the click took the keyboard";
            continue;
        }

        forgetHeardKeys();
        const auto afterClick = parameterValues();
        for (const auto& key : keys)
            press (key.first);
        EXPECT_TRUE (keysBeforeAreHandled()) << "the host no longer hears keys";
        EXPECT_EQ (changesSince (afterClick), "");
        EXPECT_EQ (heardKeys(), expectedKeys);
    }
}

/** From either end of the Tab order to the first control Up moves, whose parameter it moves. */
TEST_P (HostedKeyboard, AClickOnTheBackgroundLetsTabReachTheControlsFromEitherEnd)
{
    const auto order = layout.reachable();
    for (const auto backwards : { false, true })
    {
        SCOPED_TRACE (backwards ? "Shift+Tab" : "Tab");
        ASSERT_TRUE (giveTheHostTheKeyboard());
        ASSERT_TRUE (bringTheKeyboardIn()) << "a click on the background left the keyboard with the host";
        juce::String moved;
        for (size_t step = 0; step < order.size() && moved.isEmpty(); ++step)
        {
            press ("Tab", backwards);
            moved = layout.parameterMovedByUp (*order[backwards ? order.size() - 1 - step : step]);
        }
        ASSERT_TRUE (moved.isNotEmpty()) << "no control that Up moves";
        const auto before = parameterNamed (moved).getValue();
        press ("Up");
        EXPECT_TRUE (moves (moved, before)) << "Up did not move " << moved;
        // Handed back, so that the window coming back does not return the keyboard to this control.
        press ("Escape");
        ASSERT_TRUE (dispatchMessagesUntil ([this] { return hostHasTheKeyboard(); }));
    }
}

/** While the plug-in has the keyboard, a key its focused control does not use reaches the host. */
TEST_P (HostedKeyboard, KeysTheFocusedControlDoesNotUseReachTheHost)
{
    auto& decay = *layout.getEditor().getPlates().findKnob (ember::ids::decay);
    ASSERT_TRUE (bringTheKeyboardIn());
    for (int i = tabsTo (decay); --i >= 0;)
        press ("Tab");
    const auto name = layout.parameterMovedByUp (decay);
    const auto before = parameterNamed (name).getValue();
    press ("Up");
    ASSERT_TRUE (moves (name, before)) << "the knob never had the keyboard";
    const auto afterUp = parameterValues();
    forgetHeardKeys();
    press ("space");
    press ("F5");
    ASSERT_TRUE (keysBeforeAreHandled()) << "the host no longer hears keys";
    EXPECT_EQ (heardKeys(), (std::vector<int> { Key::spaceKey, Key::F5Key }));
    EXPECT_EQ (changesSince (afterUp), "");
    EXPECT_TRUE (pluginHasTheKeyboard()) << "passing keys on gave the keyboard away";
}

TEST_P (HostedKeyboard, EscapeWithNothingOpenHandsTheKeyboardBack)
{
    ASSERT_TRUE (bringTheKeyboardIn()) << "a click on the background left the keyboard with the host";
    press ("Escape");
    EXPECT_TRUE (dispatchMessagesUntil ([this] { return hostHasTheKeyboard(); })) << "the plug-in kept the keyboard";
    forgetHeardKeys();
    press ("space");
    ASSERT_TRUE (keysBeforeAreHandled()) << "the host no longer hears keys";
    EXPECT_EQ (heardKeys(), std::vector<int> { Key::spaceKey });
}

TEST_P (HostedKeyboard, AKnobKeepsTheKeyboardAfterAValueIsTypedIn)
{
    auto& decay = *layout.getEditor().getPlates().findKnob (ember::ids::decay);
    const auto name = layout.parameterMovedByUp (decay);
    ASSERT_TRUE (bringTheKeyboardIn()) << "a click on the background left the keyboard with the host";
    for (int i = tabsTo (decay); --i >= 0;)
        press ("Tab");
    const auto before = parameterNamed (name).getValue();
    for (const auto* key : { "Return", "3", "period", "7", "Return" })
        press (key);
    ASSERT_TRUE (moves (name, before)) << "the typed value was not taken";
    const auto typed = parameterNamed (name).getValue();
    press ("Up");
    EXPECT_TRUE (moves (name, typed)) << "the knob lost the keyboard with its text entry";
}

TEST_P (HostedKeyboard, DisablingTheFocusedKnobMovesTheKeyboardOnToTheNextControl)
{
    auto& plates = layout.getEditor().getPlates();
    auto& decay = *plates.findKnob (ember::ids::decay);
    const auto decayName = layout.parameterMovedByUp (decay);
    ASSERT_TRUE (bringTheKeyboardIn()) << "a click on the background left the keyboard with the host";
    for (int i = tabsTo (decay); --i >= 0;)
        press ("Tab");

    // The twin, frozen too, tells which control comes next and what Up moves there.
    auto& freezeInTwin = *layout.getProcessor().getValueTreeState().getParameter (ember::ids::freeze);
    freezeInTwin.setValueNotifyingHost (1.0f);
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return ! decay.isEnabled(); }));
    auto* next =
        atlas::OrderedFocusTraverser ([&] { return layout.getEditor().focusOrder(); }).getNextComponent (&decay);
    ASSERT_NE (next, nullptr);
    const auto nextName = layout.parameterMovedByUp (*next);
    ASSERT_TRUE (nextName.isNotEmpty()) << next->getTitle() << " moves nothing on Up";

    // The host freezes the plug-in; the knob shows it is disabled once the editor has heard.
    const auto knobArea = juce::Rectangle<int> (screenPositionOf (layout.boundsOf (decay).getTopLeft()),
                                                screenPositionOf (layout.boundsOf (decay).getBottomRight()));
    const auto enabledLook = settledLook (knobArea);
    parameterNamed ("Freeze").setValueNotifyingHost (1.0f);
    ASSERT_TRUE (
        dispatchMessagesUntil ([&] { return ! tundra::sameImages (tundra::x11::capture (knobArea), enabledLook); }))
        << "the Decay knob never looked disabled";

    const auto decayBefore = parameterNamed (decayName).getValue();
    const auto nextBefore = parameterNamed (nextName).getValue();
    press ("Up");
    EXPECT_TRUE (moves (nextName, nextBefore)) << "Up did not reach " << next->getTitle();
    EXPECT_EQ (parameterNamed (decayName).getValue(), decayBefore);
}

// VST3 only: JUCE's LV2 hosting hears of the editor's changes only through the audio it plays.
INSTANTIATE_TEST_SUITE_P (Bundles, HostedKeyboard, ::testing::Values (TUNDRA_VST3_BUNDLE),
                          [] (const auto&) { return "Vst3"; });
} // namespace
