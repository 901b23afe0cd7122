/*
 * Draws toggle chips and icon buttons side by side, each fixed in one state, so that a single
 * picture shows them all. Two local lambdas turn a row of arguments into a component, place it on
 * the board and keep it in one shared list until snapshot() has painted everything. States are set
 * directly on the components, so no pointer, focus or running animation is involved.
 */
#include "gallery/Gallery.h"
#include "gallery/GallerySheets.h"

#include "atlas/gui/IconButton.h"
#include "atlas/gui/ToggleChip.h"

namespace tundra
{
juce::Image chipAndButtonSheet (atlas::Skin skin, float scale)
{
    // Comes before any control, because the board's constructor applies the skin and the controls
    // are made under it.
    Board board (skin, 520, 150);

    // Chips: off, hovered, on, on with danger, focused, disabled; then with an icon.
    std::vector<std::unique_ptr<juce::Component>> owned;
    // The on argument serves twice: above 0.5 it switches the chip on, and as a number it sets the
    // animation's position, so the picture shows a finished transition.
    const auto addChip =
        [&] (const char* label, float hover, float on, bool danger, bool focus, bool enabled, bool icon, int x, int y)
    {
        auto chip = std::make_unique<atlas::ToggleChip> (label, nullptr, nullptr);
        chip->setOn (on > 0.5f);
        chip->setAnimationState (hover, on);
        chip->dangerWhenOn = danger;
        chip->hasIcon = icon;
        chip->icon = snowflakeIcon();
        chip->setFocusRingForced (focus);
        chip->setEnabled (enabled);
        chip->setBounds (x, y, chip->idealWidth(), skin == atlas::Skin::instrument ? 30 : 26);
        board.addAndMakeVisible (*chip);
        // The board does not own its children; this list does. Being declared after the board, it
        // is destroyed first, and each component leaves its parent as it goes.
        owned.push_back (std::move (chip));
    };
    addChip ("Delta", 0.0f, 0.0f, false, false, true, false, 12, 14);
    addChip ("Match", 1.0f, 0.0f, false, false, true, false, 100, 14);
    addChip ("Ext SC", 0.0f, 1.0f, false, false, true, false, 190, 14);
    addChip ("Bypass", 0.0f, 1.0f, true, false, true, false, 280, 14);
    addChip ("A/B", 0.0f, 0.0f, false, true, true, false, 380, 14);
    addChip ("Equal Power", 0.0f, 1.0f, false, false, false, false, 12, 58);
    addChip ("Freeze", 0.0f, 1.0f, false, false, true, true, 160, 58);
    addChip ("Freeze", 1.0f, 0.0f, false, false, true, true, 290, 58);

    // Icon buttons: idle, hovered, pressed, active, not clickable, focused; then on a dark bar.
    const auto addButton = [&] (bool hovered, bool pressed, bool active, bool clickable, bool focus, bool onDark, int x)
    {
        auto button =
            std::make_unique<atlas::IconButton> (saveIcon(), "Save: store the current settings as a user preset");
        button->hovered = hovered;
        button->pressed = pressed;
        button->active = active;
        button->clickable = clickable;
        button->onDark = onDark;
        button->setFocusRingForced (focus);
        button->setBounds (x, 106, 32, 32);
        board.addAndMakeVisible (*button);
        owned.push_back (std::move (button));
    };
    // The painter runs in the board's own paint, before the children are painted, so the bar ends
    // up behind the buttons. It spans x 300 to 500 and y 100 to 144, which holds the three onDark
    // buttons: the last runs from 408 to 440.
    board.painter = [] (juce::Graphics& g)
    {
        g.setColour (juce::Colour (0xff202428));
        g.fillRect (300, 100, 200, 44);
    };
    addButton (false, false, false, true, false, false, 12);
    addButton (true, false, false, true, false, false, 56);
    addButton (true, true, false, true, false, false, 100);
    addButton (false, false, true, true, false, false, 144);
    addButton (true, false, false, false, false, false, 188);
    addButton (false, false, false, true, true, false, 236);
    addButton (false, false, false, true, false, true, 320);
    addButton (true, false, false, true, false, true, 364);
    addButton (true, true, false, true, false, true, 408);
    return snapshot (board, scale);
}
} // namespace tundra
