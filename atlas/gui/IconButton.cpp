/*
 * Runs an action from an icon, whichever way it is pressed. A mouse release inside the bounds, a
 * press key and the accessibility press meet in click(), which checks the flags before it calls
 * onClick. The mouse handlers keep hovered and pressed, and paint() turns these and the owner's
 * flags into a plate, a focus ring and an icon colour.
 */
#include "atlas/gui/IconButton.h"

#include "atlas/gui/Drawing.h"
#include "atlas/gui/Help.h"
#include "atlas/gui/Palette.h"
#include "atlas/gui/PressHandler.h"

namespace atlas
{
IconButton::IconButton (juce::Path iconPath, const juce::String& help) : icon (std::move (iconPath))
{
    setHelp (*this, help);
    // Help without a ":" becomes the title whole.
    setTitle (help.upToFirstOccurrenceOf (":", false, false));
}

void IconButton::click()
{
    // An empty onClick must not be called: std::function would throw.
    if (onClick && clickable && isEnabled())
        onClick();
}

void IconButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = isEnabled();
    repaint();
}

void IconButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void IconButton::mouseDown (const juce::MouseEvent&)
{
    pressed = isEnabled();
    repaint();
}

void IconButton::mouseUp (const juce::MouseEvent& e)
{
    pressed = false;
    repaint();
    // Letting go outside the button cancels the press.
    if (getLocalBounds().contains (e.getEventRelativeTo (this).getPosition()))
        click();
}

bool IconButton::keyPressed (const juce::KeyPress& key)
{
    return pressByKey (key,
                       [this]
                       {
                           click();
                           repaint();
                       });
}

void IconButton::enablementChanged()
{
    // A button disabled under the pointer would otherwise keep its lit look; after enabling, hover
    // returns with the next mouseEnter.
    hovered = pressed = false;
    Control::enablementChanged();
}

std::unique_ptr<juce::AccessibilityHandler> IconButton::createAccessibilityHandler()
{
    return pressHandler (*this, juce::AccessibilityRole::button, [this] { click(); });
}

void IconButton::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const bool instrument = p.skin == Skin::instrument;
    const auto area = getLocalBounds().toFloat().reduced (1.0f);
    // The margin follows the height: a button 32 pixels square has a 30 pixel plate, 6 pixels of
    // margin and an 18 pixel icon.
    const auto iconArea = area.reduced (0.2f * area.getHeight());

    const bool dimmed = ! isEnabled();
    // The layer fades plate, ring and icon together, and must be closed at the end of paint().
    if (dimmed)
        g.beginTransparencyLayer (0.4f);

    if (instrument && onDark)
    {
        if (hovered)
        {
            g.setColour (juce::Colours::white.withAlpha (pressed ? 0.22f : 0.12f));
            g.fillRoundedRectangle (area, 5.0f);
        }
        if (focusShown())
            drawFocusRing (g, area.reduced (3.0f), 2.0f);
        drawIcon (g, icon, iconArea, juce::Colours::white.withAlpha (hovered ? 1.0f : 0.8f), 1.7f);
    }
    else
    {
        // An active button keeps its plate without the pointer.
        if ((hovered && clickable) || active)
        {
            if (instrument)
                g.setColour (active ? activeAccent().withAlpha (0.18f)
                                    : juce::Colours::black.withAlpha (pressed ? 0.12f : 0.06f));
            else
                g.setColour (active ? p.accent.primary.withAlpha (0.16f)
                                    : p.bgButton.withAlpha (pressed ? 1.0f : 0.7f));
            g.fillRoundedRectangle (area, 5.0f);
        }
        // The ring sits 3 pixels outside what it is given: on the plate's own edge here.
        if (focusShown())
            drawFocusRing (g, area.reduced (3.0f), 2.0f);

        // The order matters: an active button that is not clickable still gets the off colour.
        const auto colour = ! clickable ? p.textOff
                            : ! active  ? (hovered ? p.text : p.textDim)
                                        : (instrument ? activeAccent() : p.accent.primary);
        drawIcon (g, icon, iconArea, colour, 1.7f);
    }

    if (dimmed)
        g.endTransparencyLayer();
}
} // namespace atlas
