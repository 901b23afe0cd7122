/*
 * Runs a built plug-in bundle in a host window and operates it through the X server, with real
 * pointer and key input. Positions come from `layout`, a twin of the editor built in this process,
 * and are shifted to where the hosted editor lies on screen. Keys that reach the host's window are
 * collected in `heard`, which shows what the plug-in let through. Input arrives in its own time,
 * so the waiting methods dispatch messages until the expected state is there.
 */
#include "tests/hosted/HostedEditor.h"

#include <algorithm>

namespace tundra::test
{
namespace
{
/** The sentinel: a key the plug-in leaves alone. */
int sentinelKey() { return juce::KeyPress::F12Key; }
} // namespace

// The steps build on each other: the bundle is loaded and prepared, its editor shown, the
// plug-in's window found, and only then the keyboard given to the host and tested. A failed
// assertion leaves at once, so TearDown may meet a half-built fixture.
void HostedEditor::SetUp()
{
    if (! input.isAvailable())
        GTEST_SKIP() << "no X display with the XTest extension";
    keyboardTurn = std::make_unique<tundra::WindowKeyboardTurn>();

    loaded = hosting::loadBundle (juce::File (GetParam()), 48000.0, 512);
    ASSERT_TRUE (loaded) << loaded.error;
    // First all buses on, then all but the main ones off, which leaves the main buses enabled
    // whatever the plug-in started with.
    loaded.instance->enableAllBuses();
    loaded.instance->disableNonMainBuses();
    loaded.instance->prepareToPlay (48000.0, 512);

    window = std::make_unique<hosting::EditorWindow> (*loaded.instance);
    auto* hosted = window->getEditor();
    ASSERT_NE (hosted, nullptr) << "the plug-in made no editor";
    ASSERT_EQ (hosted->getLocalBounds(), layout.getEditor().getLocalBounds())
        << "the twin has another size than the hosted editor";

    // In a corner the other test programs' windows leave alone, on top.
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    // 16 pixels from the right and bottom edges. The lower limit of 0 keeps the top left corner
    // visible on a small screen: 1280 - 1300 - 16 = -36 becomes 0.
    window->setTopLeftPosition (juce::jmax (0, screen.getRight() - window->getWidth() - 16),
                                juce::jmax (0, screen.getBottom() - window->getHeight() - 16));
    window->toFront (false);
    window->addKeyListener (this);
    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    // Editor pixels are added to screen positions as they are, so with any other scale clicks
    // would miss their controls.
    ASSERT_EQ (peer->getPlatformScaleFactor(), 1.0) << "screen pixels are taken for the editor's own";
    hostWindow = (unsigned long) peer->getNativeHandle();

    // The plug-in's window is mapped inside the host's once it is what the server shows there.
    const auto middle = screenPositionOf (layout.getEditor().getLocalBounds().getCentre());
    // Until the plug-in's window is mapped, the server reports the host's own window at this
    // point, or one of another program lying on top. Both are ruled out: the window must differ
    // from the host's and lie within it.
    ASSERT_TRUE (hosting::dispatchMessagesUntil (
        [&]
        {
            const auto shown = input.windowAt (middle);
            return shown != hostWindow && input.isWithin (shown, hostWindow);
        }))
        << "the plug-in's window never showed in the host's";
    pluginWindow = input.windowAt (middle);
    ASSERT_TRUE (giveTheHostTheKeyboard()) << "the host's window never got the keyboard";
    moveOffThePlugin();
    ASSERT_TRUE (keysBeforeAreHandled()) << "the host hears no keys";
}

// The middle of the title bar belongs to the host's window but lies outside the editor, so the
// pointer rests on neither a control nor the plug-in's window.
void HostedEditor::moveOffThePlugin()
{
    // X hands a key to the window under the pointer when the focus is on a window around it.
    input.moveTo (window->getScreenPosition()
                  + juce::Point<int> (window->getWidth() / 2, window->getTitleBarHeight() / 2));
}

// Takes down in reverse order: the window with the editor goes before the instance that made the
// editor. The checks cover a SetUp that stopped early.
void HostedEditor::TearDown()
{
    if (window != nullptr)
    {
        window->removeKeyListener (this);
        window.reset();
    }
    if (loaded.instance != nullptr)
    {
        loaded.instance->releaseResources();
        loaded.instance.reset();
    }
    keyboardTurn.reset();
}

juce::Point<int> HostedEditor::screenPositionOf (juce::Component& control)
{
    return screenPositionOf (layout.boundsOf (control).getCentre());
}

juce::Point<int> HostedEditor::screenPositionOf (juce::Point<int> inEditor)
{
    return window->getEditor()->getScreenPosition() + inEditor;
}

void HostedEditor::click (juce::Point<int> onScreen)
{
    // Stops before the click is sent, so it cannot land in another program's window that covers
    // the spot.
    ASSERT_TRUE (input.isWithin (input.windowAt (onScreen), pluginWindow))
        << "the plug-in's window is not at " << onScreen.toString();
    input.click (onScreen);
}

void HostedEditor::press (const juce::String& keyName, bool withShift)
{
    EXPECT_TRUE (input.tap (keyName, withShift)) << "the keyboard has no key " << keyName;
}

// Keys arrive in the order they were sent, so once the host has heard this F12, the ones sent
// before it have been delivered too. Sentinels are counted against the number heard earlier: with
// one already in the list, it waits for the second. Gives false if none arrives.
bool HostedEditor::keysBeforeAreHandled()
{
    const auto sentinels = [this] { return std::count (heard.begin(), heard.end(), sentinelKey()); };
    const auto before = sentinels();
    input.tap ("F12");
    return hosting::dispatchMessagesUntil ([&] { return sentinels() > before; });
}

bool HostedEditor::giveTheHostTheKeyboard()
{
    input.giveFocusTo (hostWindow);
    // Both views have to agree: the server's focus window and the framework's own idea of it,
    // which follows only when the focus event has been dispatched.
    return hosting::dispatchMessagesUntil ([this] { return hostHasTheKeyboard() && window->getPeer()->isFocused(); });
}

bool HostedEditor::hostHasTheKeyboard() const
{
    const auto focus = input.focusWindow();
    // The plug-in's window lies inside the host's, so the first test alone would also hold while
    // the plug-in has the keyboard.
    return input.isWithin (focus, hostWindow) && ! input.isWithin (focus, pluginWindow);
}

bool HostedEditor::pluginHasTheKeyboard() const { return input.isWithin (input.focusWindow(), pluginWindow); }

std::vector<int> HostedEditor::heardKeys() const
{
    std::vector<int> keys;
    std::copy_if (heard.begin(), heard.end(), std::back_inserter (keys), [] (int key) { return key != sentinelKey(); });
    return keys;
}

// Records the key code without its modifiers, so Tab and Shift+Tab look the same in `heard`.
bool HostedEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    heard.push_back (key.getKeyCode());
    return true; // the host's shortcut takes it
}

// Normalised values in the order of the parameter list, the form changesSince expects as its
// snapshot.
std::vector<float> HostedEditor::parameterValues() const
{
    std::vector<float> values;
    for (auto* p : loaded.instance->getParameters())
        values.push_back (p->getValue());
    return values;
}

// Gives the first parameter of that name. It throws because a reference cannot say "none", and the
// test ends there with the name in its message.
juce::AudioProcessorParameter& HostedEditor::parameterNamed (const juce::String& name) const
{
    for (auto* p : loaded.instance->getParameters())
        if (p->getName (64) == name)
            return *p;
    throw std::runtime_error (("the plug-in has no parameter " + name).toStdString());
}

// Matches the snapshot to the parameters by position and reports each difference on a line of its
// own, so an empty text means that no compared value moved. The comparison is exact, and stops at
// the shorter of the two lists.
juce::String HostedEditor::changesSince (const std::vector<float>& before) const
{
    juce::String changes;
    const auto& parameters = loaded.instance->getParameters();
    for (int i = 0; i < parameters.size() && i < (int) before.size(); ++i)
        if (parameters[i]->getValue() != before[(size_t) i])
            changes << parameters[i]->getName (64) << ": " << before[(size_t) i] << " -> " << parameters[i]->getValue()
                    << "\n";
    return changes;
}
} // namespace tundra::test
