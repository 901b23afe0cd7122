#pragma once

#include "tests/hosted/EditorLayout.h"
#include "tools/editorshot/XTestInput.h"
#include "tools/common/WindowKeyboardTurn.h"
#include "tools/hosting/BundleHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tundra::test
{
/** The built bundle loaded as a host loads it, its editor open in the host's window on the X
    display with the host holding the keyboard, driven by pointer and keys sent through the X
    server. The host's own shortcut handling is a key listener on its window: every key it
    hears is kept, in order. Parameterised by the bundle's path. */
class HostedEditor : public ::testing::TestWithParam<const char*>, private juce::KeyListener
{
protected:
    void SetUp() override;
    void TearDown() override;

    /** Where a control of the twin lies on the screen, in the hosted editor. */
    juce::Point<int> screenPositionOf (juce::Component& control);
    juce::Point<int> screenPositionOf (juce::Point<int> inEditor);

    void click (juce::Component& control) { click (screenPositionOf (control)); }
    void click (juce::Point<int> onScreen);
    /** Onto the host's title bar, as a user reaching for the host's own controls. */
    void moveOffThePlugin();
    /** A key through the X server, by its X name. */
    void press (const juce::String& keyName, bool withShift = false);

    /** Sends a key the plug-in never takes and waits for the host to hear it: keys are handled in
        the order sent, so every key before it has been handled by then. */
    bool keysBeforeAreHandled();

    /** Gives the host's window the X keyboard focus, as a window manager does, and waits for it. */
    bool giveTheHostTheKeyboard();
    bool hostHasTheKeyboard() const;
    bool pluginHasTheKeyboard() const;

    /** The key codes the host heard, as JUCE names them, the sentinel left out. */
    std::vector<int> heardKeys() const;
    void forgetHeardKeys() { heard.clear(); }

    std::vector<float> parameterValues() const;
    juce::AudioProcessorParameter& parameterNamed (const juce::String& name) const;
    /** Every parameter that differs from before, by name and value, one a line. */
    juce::String changesSince (const std::vector<float>& before) const;

    x11::XTestInput input;
    EditorLayout layout;
    hosting::LoadedPlugin loaded;
    std::unique_ptr<hosting::EditorWindow> window;
    unsigned long hostWindow = 0, pluginWindow = 0;

private:
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override;

    std::unique_ptr<tundra::WindowKeyboardTurn> keyboardTurn;
    std::vector<int> heard;
};
} // namespace tundra::test
