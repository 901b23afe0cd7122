/*
 * Turns keyboard and accessibility input into changes of one parameter and draws a focus ring
 * round the item. Key presses and accessibility edits both end in setValue, which limits the value
 * and wraps it in a host gesture unless one is already held. beginGesture and endGesture share the
 * gestureHeld flag with it, so a drag and a key press can overlap. setOutline must supply a
 * non-empty outline before paint shows anything.
 */
#include "ember/gui/EmberScreenItem.h"

#include "atlas/gui/Drawing.h"
#include "atlas/gui/Help.h"
#include "atlas/gui/Palette.h"
#include "atlas/gui/SliderKeys.h"

#include <cmath>

namespace ember
{
namespace
{
/** The item as assistive technology sees it: the parameter's normalised value and its text. */
class ValueInterface : public juce::AccessibilityValueInterface
{
public:
    explicit ValueInterface (EmberScreenItem& i) : item (i) {}

    bool isReadOnly() const override { return false; }
    double getCurrentValue() const override { return item.getParameter().getValue(); }
    juce::String getCurrentValueAsString() const override { return item.getParameter().getCurrentValueAsText(); }
    void setValue (double newValue) override { item.setValue ((float) newValue); }
    void setValueAsString (const juce::String& text) override
    {
        // The text becomes a normalised value first, so typed input gets the same limits and
        // gesture as the keys.
        item.setValue (item.getParameter().getValueForText (text));
    }
    AccessibleValueRange getRange() const override { return { { 0.0, 1.0 }, atlas::smallKeyStep }; }

private:
    EmberScreenItem& item;
};
} // namespace

EmberScreenItem::EmberScreenItem (juce::RangedAudioParameter& p, const juce::String& title, const juce::String& help)
    : parameter (p)
{
    setTitle (title);
    atlas::setHelp (*this, help);
    setInterceptsMouseClicks (false, false); // the screen handles the mouse for all its items
}

// Closes a gesture still held when the item goes, so the host gets its end; the parameter must
// therefore outlive the item.
EmberScreenItem::~EmberScreenItem() { endGesture(); }

void EmberScreenItem::setValue (float normalised)
{
    const auto value = juce::jlimit (0.0f, 1.0f, normalised);
    // A key pressed during a drag lands here; a second begin inside the held gesture would break
    // the pairing hosts expect.
    if (gestureHeld)
    {
        parameter.setValueNotifyingHost (value);
        return;
    }
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (value);
    parameter.endChangeGesture();
}

void EmberScreenItem::beginGesture()
{
    // Repeated calls send the host a single begin, and endGesture without a held gesture sends
    // nothing.
    if (! gestureHeld)
        parameter.beginChangeGesture();
    gestureHeld = true;
}

void EmberScreenItem::endGesture()
{
    if (gestureHeld)
        parameter.endChangeGesture();
    gestureHeld = false;
}

void EmberScreenItem::setOutline (juce::Rectangle<float> outline)
{
    // Room for the ring's stroke, which the other skins draw 3 units outside their area.
    const auto bounds = outline.expanded (2.0f).getSmallestIntegerContainer();
    // The bounds are whole units, so the ring keeps the fraction: an outline at x = 10.4 gives
    // bounds at 8 and a ring at 2.4.
    ring = outline - bounds.getPosition().toFloat();
    if (bounds != getBounds())
        setBounds (bounds);
}

void EmberScreenItem::paint (juce::Graphics& g)
{
    if (! focusShown() || ring.isEmpty())
        return;
    const auto corner = 0.5f * std::min (ring.getWidth(), ring.getHeight());
    if (atlas::palette().skin != atlas::Skin::onyx)
    {
        // Shrinking by 3 cancels the distance these skins add; a ring 30 wide goes in as 24, its
        // corner as 12.
        atlas::drawFocusRing (g, ring.reduced (3.0f), corner - 3.0f);
        return;
    }
    // The onyx ring takes whole units: the fraction goes into the transform so it stays round the item.
    const juce::Point<float> whole { std::floor (ring.getX()), std::floor (ring.getY()) };
    // For a ring at 2.4 the whole part is 2 and the transform shifts by the remaining 0.4.
    g.addTransform (juce::AffineTransform::translation (ring.getPosition() - whole));
    atlas::drawOnyxFocusRing (
        g, { (int) whole.x, (int) whole.y, juce::roundToInt (ring.getWidth()), juce::roundToInt (ring.getHeight()) },
        corner);
}

void EmberScreenItem::focusGained (FocusChangeType cause)
{
    Control::focusGained (cause);
    if (onFocusChange)
        onFocusChange();
}

void EmberScreenItem::focusLost (FocusChangeType cause)
{
    Control::focusLost (cause);
    if (onFocusChange)
        onFocusChange();
}

bool EmberScreenItem::keyPressed (const juce::KeyPress& key)
{
    if (! isEnabled())
        return false;

    const auto code = key.getKeyCode();
    // With a modifier held, delete and backspace skip the reset and go to keyedValue like other
    // keys.
    if (! key.getModifiers().isAnyModifierKeyDown()
        && (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey))
        setValue (parameter.getDefaultValue());
    else if (const auto target = atlas::keyedValue (key, parameter.getValue()))
        setValue (*target);
    else
        return false;
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> EmberScreenItem::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::slider, juce::AccessibilityActions(),
        juce::AccessibilityHandler::Interfaces { std::make_unique<ValueInterface> (*this) });
}
} // namespace ember
