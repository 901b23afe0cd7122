#pragma once

#include "ember/plugin/EmberProcessor.h"
#include "ember/gui/EmberEditor.h"
#include "tools/common/WindowKeyboardTurn.h"
#include "tools/hosting/BundleHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tundra::test
{
using hosting::dispatchMessagesFor;
using hosting::dispatchMessagesUntil;

/** The reverb's editor in a window of its own that has the keyboard: keys and clicks go in as
    the window system hands them over, through the window's peer and the whole component tree. */
class OpenEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        keyboardTurn = std::make_unique<tundra::WindowKeyboardTurn>();
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        editor.reset (dynamic_cast<ember::EmberEditor*> (processor.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display to open a window on";
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);
        ASSERT_TRUE (takeTheKeyboard()) << "the window never got the keyboard";
        processor.getUndoManager().clearUndoHistory();
    }

    /** A new window is mapped in its own time, and another program's window may take the keyboard
        for a while: the window takes it (back), and with it the control that had it. */
    bool takeTheKeyboard()
    {
        if (! peer->isFocused())
            peer->grabFocus();
        // Asked again while waiting: a window not mapped yet refuses the focus.
        return dispatchMessagesUntil (
            [this]
            {
                if (! peer->isFocused())
                    peer->grabFocus();
                return peer->isFocused();
            });
    }

    void TearDown() override
    {
        if (editor != nullptr)
        {
            editor->getHeader().closePresetBrowser();
            juce::PopupMenu::dismissAllActiveMenus();
            editor->removeFromDesktop();
            processor.editorBeingDeleted (editor.get());
            editor.reset();
        }
        atlas::AtlasEditor::forcedSkin().reset();
        keyboardTurn.reset();
    }

    /** A key as the window system delivers it: down, pressed, up. */
    bool press (const juce::KeyPress& key)
    {
        takeTheKeyboard();
        peer->handleKeyUpOrDown (true);
        const auto used = peer->handleKeyPress (key);
        if (peer != nullptr)
            peer->handleKeyUpOrDown (false);
        return used;
    }
    bool press (int keyCode, juce::ModifierKeys mods = {}) { return press (juce::KeyPress (keyCode, mods, 0)); }

    /** A left click at the middle of a component, through the window. */
    void click (juce::Component& c, juce::ModifierKeys extra = {})
    {
        clickAt (c, c.getLocalBounds().getCentre(), extra);
    }

    /** A left click at a point of a component (its own coordinates), through the window. */
    void clickAt (juce::Component& c, juce::Point<int> local, juce::ModifierKeys extra = {})
    {
        const auto at = editor->getLocalPoint (&c, local).toFloat();
        const auto time = juce::Time::getMillisecondCounter() + (juce::int64) (clicks += 1000); // never a double-click
        takeTheKeyboard();
        const auto down = extra.withFlags (juce::ModifierKeys::leftButtonModifier);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, down, 1.0f, 0.0f, time);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, extra, 1.0f, 0.0f, time + 50);
    }

    static juce::Component* focused() { return juce::Component::getCurrentlyFocusedComponent(); }

    /** Gives a control the keyboard as code does (not a click); whether it has it now. */
    bool focusOn (juce::Component& c)
    {
        takeTheKeyboard();
        c.grabKeyboardFocus();
        return focused() == &c;
    }

    float plain (const juce::String& id)
    {
        auto* p = processor.getValueTreeState().getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }

    int undoSteps() { return processor.getUndoManager().getUndoDescriptions().size(); }

    ember::EmberProcessor processor;
    std::unique_ptr<ember::EmberEditor> editor;
    juce::ComponentPeer* peer = nullptr;

private:
    std::unique_ptr<tundra::WindowKeyboardTurn> keyboardTurn;
    juce::int64 clicks = 0;
};
} // namespace tundra::test
