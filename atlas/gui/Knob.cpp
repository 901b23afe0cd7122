/*
 * Turns drags, wheel notches, keys, menu choices and typed text into changes of one parameter.
 * These edits meet in setValue(), which sends them through the attachment; the new value comes
 * back to parameterChanged(), which stores it and starts the display animation, so a change made
 * by the host takes the same way in. The knob keeps its value as 0 to 1 and converts to the
 * parameter's own units at the attachment. A drag holds one gesture open from startDrag() to
 * endDrag(). The text field is a temporary child that notes who had the keyboard and hands it back
 * on closing.
 */
#include "atlas/gui/Knob.h"

#include "atlas/gui/Announce.h"
#include "atlas/gui/Fonts.h"

#include <cstdlib>

namespace atlas
{
namespace
{
// Keeps the small shake of a click or double-click from opening a gesture.
constexpr float dragThresholdPixels = 3.0f;
// Upward travel for the whole range; sideways movement counts a quarter, so it takes 880 pixels.
constexpr float pixelsForFullRange = 220.0f;
constexpr float notchDelta = 0.234375f; // one wheel notch as JUCE reports it
// Shared by all steps of one wheel event, so a mapping that creeps forward cannot hold up the
// message thread.
constexpr int maxMappingCallsPerEvent = 64;
} // namespace

Knob::Knob (juce::RangedAudioParameter& p, juce::UndoManager*, const juce::String& labelText, Style s)
    : parameter (&p),
      attachment (p, [this] (float plain) { parameterChanged (plain); }),
      label (labelText),
      style (s),
      frames (*this, [this] (double now) { return onFrame (now); })
{
    setTitle (label);
    // Hover is drawn by the animation's frames, which repaint by themselves.
    setRepaintsOnMouseActivity (false);
    wheelMapping = wheel::defaultFor (p);
    // Fills value through parameterChanged(), so it must come before the jump to that value.
    attachment.sendInitialUpdate();
    displayAnim.jumpTo (value); // an opening editor shows its values at once
}

Knob::~Knob()
{
    // A gesture begun by startDrag() must be ended, or the host would go on seeing the parameter
    // as held.
    if (dragging)
        attachment.endGesture();
    watcher.unregister();
    if (textEntry != nullptr)
    {
        // Deleting a focused editor can report the loss of focus, which must not call back into a
        // knob being destroyed.
        textEntry->onFocusLost = nullptr;
        textEntry.reset();
    }
}

void Knob::parameterChanged (float plainValue)
{
    const auto previous = value;
    value = parameter->convertTo0to1 (plainValue);
    // A repeated or unchanged value is not announced to screen readers again.
    if (value != previous)
        announce (*this, juce::AccessibilityEvent::valueChanged);
    displayAnim.target = value;
    frames.wake();
    if (dragging)
        displayAnim.current = value; // the dial follows the mouse without lag
    repaint();
}

// Takes a value from 0 to 1. Pass withinGesture only between beginGesture() and endGesture();
// otherwise the attachment wraps the change in a gesture of its own.
void Knob::setValue (float normalised, bool withinGesture)
{
    auto v = juce::jlimit (0.0f, 1.0f, normalised);
    // The filter gets the wanted and the current value, both 0 to 1, and its answer is limited
    // again because it may lie outside.
    if (valueFilter)
        v = juce::jlimit (0.0f, 1.0f, valueFilter (v, parameter->getValue()));
    const auto plain = parameter->convertFrom0to1 (v);
    if (withinGesture)
        attachment.setValueAsPartOfGesture (plain);
    else
        attachment.setValueAsCompleteGesture (plain);
    // Runs after edits made through the knob, not after changes that arrive from the host.
    if (onChange)
        onChange();
}

void Knob::resetToDefault()
{
    // defaultValue() answers in the parameter's units and needs converting; getDefaultValue() is
    // already 0 to 1.
    const auto target = defaultValue ? parameter->convertTo0to1 (defaultValue()) : parameter->getDefaultValue();
    setValue (target, false);
}

// An empty displayText() falls back to the parameter's own text.
juce::String Knob::currentText() const
{
    if (displayText)
        if (auto text = displayText(); text.isNotEmpty())
            return text;
    return parameter->getText (value, 32);
}

// Returns whether the text was taken; refused text leaves the value as it was.
bool Knob::applyText (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! isEnabled())
        return false;
    // A float parameter needs a digit, "inf" or the infinity sign, so "abc" is refused before it
    // is read as some number. Other parameters may have words as values and pass.
    if (dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr && ! trimmed.containsAnyOf ("0123456789")
        && ! trimmed.containsIgnoreCase ("inf") && ! trimmed.containsChar ((juce::juce_wchar) 0x221e))
        return false;
    setValue (parameter->getValueForText (trimmed), false);
    return true;
}

//==============================================================================
bool Knob::onFrame (double nowSeconds)
{
    const auto dt = frameInterval (lastFrameTime, nowSeconds);
    // Each animation is stepped in a statement of its own: inside the || below, the first that
    // moved would keep the others from stepping.
    const bool displayMoved = displayAnim.step (dt);
    const bool hoverMoved = hoverAnim.step (dt);
    const bool dragMoved = dragAnim.step (dt);
    if (displayMoved || hoverMoved || dragMoved)
    {
        repaint();
        return true;
    }
    lastFrameTime = 0.0; // the next animation's first frame counts from its own start
    return false;
}

void Knob::setVisualState (float hover, float drag, bool focused)
{
    hoverAnim.jumpTo (hover);
    dragAnim.jumpTo (drag);
    setFocusRingForced (focused);
}

//==============================================================================
void Knob::mouseEnter (const juce::MouseEvent&)
{
    if (isEnabled())
    {
        hoverAnim.target = 1.0f;
        frames.wake();
    }
}

void Knob::mouseExit (const juce::MouseEvent&)
{
    if (isEnabled())
    {
        hoverAnim.target = 0.0f;
        frames.wake();
    }
}

void Knob::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    pressArmed = false;
    // The menu comes first because on macOS a Ctrl-click counts as a menu click; elsewhere Ctrl
    // resets.
    if (e.mods.isPopupMenu())
        showMenu();
    else if (e.mods.isAltDown() || e.mods.isCtrlDown())
        resetToDefault();
    else
        pressArmed = e.getNumberOfClicks() == 1; // the second press of a double-click never drags
}

void Knob::startDrag (const juce::MouseEvent& e)
{
    dragging = true;
    // Anchored where the threshold was passed, not where the button went down, so the value does
    // not jump by those first pixels.
    dragAnchor = e.getPosition();
    valueAtAnchor = value;
    fineMode = e.mods.isShiftDown();
    dragAnim.target = 1.0f;
    frames.wake();
    attachment.beginGesture();
    // Lets the drag go on past the screen's edge; endDrag() must switch it off again.
    e.source.enableUnboundedMouseMovement (true);
}

void Knob::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    if (! dragging)
    {
        if (pressArmed && e.position.getDistanceFrom (e.mouseDownPosition) >= dragThresholdPixels)
            startDrag (e);
        return;
    }

    const auto shift = e.mods.isShiftDown();
    const auto moved = e.getPosition() - dragAnchor;
    // 22 pixels up give 0.1, or 0.01 with Shift; 44 pixels to the right give 0.05.
    const auto delta = ((float) moved.x * 0.25f - (float) moved.y) / pixelsForFullRange * (shift ? 0.1f : 1.0f);
    if (shift != fineMode)
    {
        // The new speed continues from where the value is now.
        fineMode = shift;
        // From 0.5, 22 pixels up reach 0.6. Pressing Shift there shrinks delta to 0.01, so the
        // anchor becomes 0.59 and the sum stays 0.6.
        valueAtAnchor = value - delta;
    }
    // Measured from the anchor rather than the last event, so slow movement adds up even on a
    // coarsely stepped parameter. Past an end the pointer must first come back: from 0.9, 44
    // pixels up ask for 1.1 and give 1.0, and the first 22 pixels down change nothing.
    setValue (valueAtAnchor + delta, true);
}

void Knob::endDrag (const juce::MouseInputSource& source)
{
    dragging = false;
    dragAnim.target = 0.0f;
    frames.wake();
    attachment.endGesture();
    source.enableUnboundedMouseMovement (false);
}

void Knob::mouseUp (const juce::MouseEvent& e)
{
    // If the knob was disabled during a drag, enablementChanged() has already ended it.
    if (! isEnabled())
        return;
    pressArmed = false;
    if (! dragging)
        return;
    endDrag (e.source);
    // The hidden pointer reappears on the dial; only a knob on screen can place it.
    if (getPeer() != nullptr)
    {
        const auto centre = dialBounds.isEmpty() ? getLocalBounds().toFloat().getCentre() : dialBounds.getCentre();
        auto source = e.source;
        source.setScreenPosition (localPointToGlobal (centre));
    }
}

void Knob::mouseDoubleClick (const juce::MouseEvent& e)
{
    // With these modifiers the press has already reset the value or opened the menu.
    if (isEnabled() && ! e.mods.isPopupMenu() && ! e.mods.isAltDown() && ! e.mods.isCtrlDown())
        showTextEntry();
}

// Works out where the steps lead without setting anything. A mapping works in the parameter's
// units; without one, each step adds wheelStep, or an eighth of it when fine.
float Knob::wheelTarget (int steps, bool fine) const
{
    const int direction = steps > 0 ? 1 : -1;
    const auto& range = parameter->getNormalisableRange();
    auto v = value;
    int calls = 0;
    for (int i = 0; i < std::abs (steps); ++i)
    {
        if (wheelMapping)
        {
            // A step too small for the parameter's resolution is taken again from where it landed.
            const auto start = parameter->convertFrom0to1 (v);
            auto from = start;
            bool moved = false;
            // On a whole-number parameter at 10, a mapping that adds 0.4 gives 10.4, which snaps
            // back to 10; the next call starts from 10.4, gives 10.8 and lands on 11.
            while (calls < maxMappingCallsPerEvent)
            {
                ++calls;
                const auto next = juce::jlimit (range.start, range.end, wheelMapping (from, direction, fine));
                // The mapping has nowhere further to go, for example at the end of the range.
                if (next == from)
                    break;
                const auto normalised = parameter->convertTo0to1 (next);
                if (std::abs (normalised - v) >= 1.0e-6f)
                {
                    v = normalised;
                    moved = true;
                    break;
                }
                from = next;
            }
            // Further steps would start from the same value and get no further.
            if (! moved)
                break;
        }
        else
        {
            v += (float) direction * wheelStep * (fine ? 0.125f : 1.0f);
        }
        v = juce::jlimit (0.0f, 1.0f, v);
    }
    return v;
}

void Knob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! isEnabled())
    {
        Component::mouseWheelMove (e, wheel); // the parent may scroll
        return;
    }

    auto delta = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
    if (wheel.isReversed)
        delta = -delta;
    if (delta == 0.0f)
        return;

    // Turning back drops the part notch left from the other direction, so the knob answers without
    // first working it off.
    if (wheelRemainder * delta < 0.0f)
        wheelRemainder = 0.0f;
    // Smooth wheels send parts of a notch: three deltas of 0.1 add up to 1.28 notches, which gives
    // one step and leaves 0.28. The cast rounds towards zero, so both directions behave alike.
    const auto movement = delta / notchDelta + wheelRemainder;
    const auto steps = (int) movement;
    wheelRemainder = movement - (float) steps;
    if (steps == 0)
        return;

    const auto target = wheelTarget (steps, e.mods.isShiftDown());
    // At the end of the range no empty gesture is sent to the host.
    if (target != value)
        setValue (target, false);
}

bool Knob::keyPressed (const juce::KeyPress& key)
{
    // Returning false passes the key on, so it is not swallowed by a knob that did nothing with
    // it.
    if (! isEnabled())
        return false;

    const auto code = key.getKeyCode();
    const bool plain = ! key.getModifiers().isAnyModifierKeyDown();
    if (plain && (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey))
        resetToDefault();
    else if (plain && code == juce::KeyPress::returnKey)
        showTextEntry();
    else if (isMenuKey (key))
        showMenu();
    else if (const auto target = keyedValue (key, value))
        setValue (*target, false);
    else
        return false;
    return true;
}

void Knob::enablementChanged()
{
    Control::enablementChanged(); // hands the keyboard on first, the text entry's too
    if (! isEnabled())
    {
        // No mouse event is at hand here, so the main mouse stands in for the one that dragged.
        if (dragging)
            endDrag (juce::Desktop::getInstance().getMainMouseSource());
        pressArmed = false;
        dragging = false;
        hoverAnim.target = 0.0f;
        dragAnim.target = 0.0f;
        frames.wake();
        hideTextEntry();
    }
}

//==============================================================================
bool Knob::canPasteValue (const juce::String& clipboardText)
{
    const auto trimmed = clipboardText.trim();
    // "-6.5 dB" passes; text without a digit, or with 24 characters or more, does not.
    return trimmed.length() < 24 && trimmed.containsAnyOf ("0123456789");
}

void Knob::showMenu()
{
    if (! isEnabled())
        return;

    juce::PopupMenu menu;
    menu.addSectionHeader (parameter->getName (64));
    menu.addItem (resetItem, defaultValue ? "Reset" : "Reset to default");
    menu.addItem (enterValueItem, "Enter value...");
    menu.addSeparator();
    menu.addItem (copyValueItem, "Copy value");
    menu.addItem (pasteValueItem, "Paste value", canPasteValue (juce::SystemClipboard::getTextFromClipboard()));
    // The call returns at once and the knob may be gone when the choice arrives, hence the
    // SafePointer.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [safe = juce::Component::SafePointer<Knob> (this)] (int result)
                        {
                            if (safe != nullptr)
                                safe->handleMenuResult (result);
                        });
}

void Knob::handleMenuResult (int result)
{
    // A menu closed without a choice gives 0, which matches no item.
    if (result == resetItem)
        resetToDefault();
    else if (result == enterValueItem)
        showTextEntry();
    else if (result == copyValueItem)
        juce::SystemClipboard::copyTextToClipboard (parameter->getText (value, 32));
    else if (result == pasteValueItem)
    {
        // The clipboard may have changed while the menu was open.
        const auto text = juce::SystemClipboard::getTextFromClipboard();
        if (canPasteValue (text))
            applyText (text);
    }
}

//==============================================================================
void Knob::showTextEntry()
{
    // A second request while the field is open leaves the typed text alone.
    if (! isEnabled() || textEntry != nullptr)
        return;

    textEntry = std::make_unique<juce::TextEditor>();
    auto& editor = *textEntry;
    // A text editor colours its text when the text is inserted: it must already sit under the editor's look and feel.
    addChildComponent (editor);
    editor.setFont (valueFont (13.0f, 2));
    editor.setJustification (juce::Justification::centred);
    // The parameter's own text, not displayText(), because applyText() has the parameter read it
    // back.
    editor.setText (parameter->getText (value, 32), false);
    editor.selectAll();
    editor.setTitle (label);
    editor.setBounds (juce::Rectangle<int> (juce::jmin (getWidth(), 84), 20).withCentre (valueBounds.getCentre()));

    // A click on something that does not take the keyboard leaves the field focused, so
    // onFocusLost alone would miss it. Clicks inside the field do not close it.
    watcher.onMouseDown = [this] (const juce::MouseEvent& e)
    {
        auto* clicked = e.eventComponent;
        if (textEntry != nullptr && clicked != textEntry.get() && ! textEntry->isParentOf (clicked))
            closeTextEntrySoon();
    };
    watcher.registerGlobally();

    editor.onReturnKey = [this]
    {
        // Text that applyText() refuses is dropped and the field still closes.
        applyText (textEntry->getText());
        closeTextEntrySoon();
    };
    editor.onEscapeKey = [this] { closeTextEntrySoon(); };
    editor.onFocusLost = [this] { closeTextEntrySoon(); };

    editor.setVisible (true);
    // Once the field has the keyboard, it would be noted as its own predecessor.
    afterTextEntry.capture (*this);
    if (editor.isShowing()) // only a knob on screen can hand out the keyboard focus
        editor.grabKeyboardFocus();
    repaint();
}

void Knob::closeTextEntrySoon()
{
    // Posted, because the request comes from inside the editor's own callbacks.
    juce::MessageManager::callAsync (
        [knob = juce::Component::SafePointer<Knob> (this),
         editor = juce::Component::SafePointer<juce::TextEditor> (textEntry.get())]
        {
            // Return and the loss of focus may each post a close. The comparison makes the later
            // one do nothing, even if a new field has opened since.
            if (knob != nullptr && editor != nullptr && knob->textEntry.get() == editor)
                knob->hideTextEntry();
        });
}

void Knob::hideTextEntry()
{
    watcher.unregister();
    if (textEntry != nullptr)
    {
        // Taken out of textEntry first, so a call that arrives during closing finds no field. The
        // field lives until the end of this block.
        auto closing = std::move (textEntry);
        closing->onFocusLost = nullptr;
        // Must come before the removal: restore() looks at the field's window and parents to tell
        // whether it had the keyboard.
        afterTextEntry.restore (*closing);
        removeChildComponent (closing.get());
    }
    repaint();
}

//==============================================================================
void Knob::OutsideClickWatcher::registerGlobally()
{
    if (! registered)
        juce::Desktop::getInstance().addGlobalMouseListener (this);
    registered = true;
}

// The flag lets the destructor and hideTextEntry() call this when no field was opened.
void Knob::OutsideClickWatcher::unregister()
{
    if (registered)
        juce::Desktop::getInstance().removeGlobalMouseListener (this);
    registered = false;
}

void Knob::OutsideClickWatcher::mouseDown (const juce::MouseEvent& e)
{
    if (onMouseDown)
        onMouseDown (e);
}

void Knob::ValueInterface::setValueAsString (const juce::String& text)
{
    knob.applyText (text); // the text entry's rule: enabled, and a number where one is due
}

// Screen readers meet a slider with the same menu as the mouse; text they set goes through
// applyText().
std::unique_ptr<juce::AccessibilityHandler> Knob::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::slider,
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::showMenu, [this] { showMenu(); }),
        juce::AccessibilityHandler::Interfaces { std::make_unique<ValueInterface> (*this) });
}
} // namespace atlas
