/*
 * Turns a mouse press, a key press and a screen reader's action into one callback, and draws the
 * keycap that shows the result. The three inputs meet in press(), so the enabled check sits in one
 * place. The lit state is asked of isLit at each paint rather than stored, so an owner whose state
 * changes by another route has to call litChanged().
 */
#include "atlas/gui/onyx/PearlKey.h"

#include "atlas/gui/Announce.h"
#include "atlas/gui/Drawing.h"
#include "atlas/gui/PressHandler.h"
#include "atlas/gui/onyx/Shadows.h"

namespace atlas::onyx
{
PearlKey::PearlKey (juce::Path iconPath, const juce::String& title) : icon (std::move (iconPath)) { setTitle (title); }

void PearlKey::press()
{
    if (onPress && isEnabled())
        onPress();
    // The callback may have changed the lit state. It must leave this key alive, because this line
    // still runs after it.
    repaint();
}

void PearlKey::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void PearlKey::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void PearlKey::mouseDown (const juce::MouseEvent&) { press(); }

void PearlKey::litChanged()
{
    repaint();
    announce (*this, juce::AccessibilityEvent::valueChanged);
}

bool PearlKey::keyPressed (const juce::KeyPress& key)
{
    return pressByKey (key, [this] { press(); });
}

std::unique_ptr<juce::AccessibilityHandler> PearlKey::createAccessibilityHandler()
{
    // The role is chosen when the handler is created, so isLit has to be assigned before then for
    // the key to be a toggle.
    if (! isLit)
        return std::make_unique<PressHandler> (*this, juce::AccessibilityRole::button, [this] { press(); });
    return std::make_unique<PressHandler> (
        *this, juce::AccessibilityRole::toggleButton, [this] { press(); },
        [this] { return checkableState (*this, lit()); });
}

void PearlKey::paint (juce::Graphics& g)
{
    const bool isOn = lit();
    const auto hover = hovered ? 1.0f : 0.0f;
    const auto key = getLocalBounds().toFloat().reduced (2.5f);
    constexpr float radius = 2.5f;

    const bool dimmed = ! isEnabled();
    if (dimmed)
        g.beginTransparencyLayer (0.4f);

    juce::Path outline;
    outline.addRoundedRectangle (key, radius);
    drawShadow (g, outline, juce::Colours::black.withAlpha (isOn ? 0.4f : 0.8f), 4, { 0, 2 }, "key");

    g.setColour (juce::Colour (0xff0b0b0d));
    // Reaches 1.5 into the 2.5 kept free around the key, so the recess ends 1 pixel inside the
    // bounds.
    g.fillRoundedRectangle (key.expanded (1.5f), radius + 1.5f);

    // A lit key sits pressed into its recess.
    const auto cap = isOn ? key.reduced (0.5f).translated (0.0f, 0.8f) : key;
    juce::ColourGradient body (juce::Colour (isOn ? 0xffd0d0d6 : 0xffffffff), 0.0f, cap.getY(),
                               juce::Colour (isOn ? 0xff8a8a92 : 0xffa6a6ae), 0.0f, cap.getBottom(), false);
    // Hover brightens only this middle stop; the end colours stay put.
    body.addColour (0.5, juce::Colour (isOn ? 0xffc4c4ca : 0xffe8e8ec).brighter (0.08f * hover));
    g.setGradientFill (body);
    g.fillRoundedRectangle (cap, radius);

    // Insets the line ends by 1.25, keeping the straight edges off the rounded corners.
    const auto bevel = cap.reduced (radius * 0.5f);
    g.setColour (juce::Colours::white.withAlpha (isOn ? 0.4f : 0.9f));
    g.drawLine (bevel.getX(), cap.getY() + 0.5f, bevel.getRight(), cap.getY() + 0.5f, 1.0f);
    g.drawLine (cap.getX() + 0.5f, bevel.getY(), cap.getX() + 0.5f, bevel.getBottom(), 1.0f);
    g.setColour (juce::Colour (60, 60, 70).withAlpha (0.6f));
    g.drawLine (bevel.getX(), cap.getBottom() - 0.5f, bevel.getRight(), cap.getBottom() - 0.5f, 1.0f);
    g.drawLine (cap.getRight() - 0.5f, bevel.getY(), cap.getRight() - 0.5f, bevel.getBottom(), 1.0f);

    drawIcon (g, icon, cap.reduced (0.2f * cap.getHeight()), juce::Colour (0xff141416), 2.0f);

    if (focusShown())
        drawOnyxFocusRing (g, getLocalBounds(), 2.0f);

    // Must pair with the begin above; the focus ring falls inside the layer and is dimmed too.
    if (dimmed)
        g.endTransparencyLayer();
}
} // namespace atlas::onyx
