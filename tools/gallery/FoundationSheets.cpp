/*
 * Provides the board that gallery sheets are painted on, the icons they share, and the sheets for
 * the look and feel, the onyx drawing functions and the logo. A sheet builds a Board, which
 * applies its skin to palette state shared by the process, then sets a painter and passes the
 * board to snapshot(), which paints it at once. Since that state is shared, a board has to be
 * painted before another one with a different skin is made. Painters capture locals by reference,
 * which works because the snapshot is taken before the sheet function returns.
 */
#include "gallery/Gallery.h"
#include "gallery/GallerySheets.h"
#include "gallery/Logo.h"

#include "atlas/gui/Drawing.h"
#include "atlas/gui/Fonts.h"
#include "atlas/gui/LookAndFeel.h"
#include "atlas/gui/onyx/Elements.h"
#include "atlas/gui/onyx/Panel.h"

namespace tundra
{
namespace
{
/** The accent the reverb passes to its editor; the onyx skin replaces it with its own. */
const atlas::Accent galleryAccent { juce::Colour (0xff5aa9ff), juce::Colour (0xff7b6cff), juce::Colour (0xff2f7fd8),
                                    juce::Colour (0xffb8d8ff) };

atlas::LookAndFeel& sharedLookAndFeel()
{
    // Made on first use and kept until the process ends, so it outlives the boards that point to
    // it; each new board reloads its colours.
    static atlas::LookAndFeel lookAndFeel;
    return lookAndFeel;
}

juce::Path gearIcon()
{
    juce::Path p;
    p.addEllipse (8.0f, 8.0f, 8.0f, 8.0f);
    // Eight teeth, 45 degrees apart, run from radius 6 to radius 9 around (12, 12), outside the
    // hub's radius of 4. For i = 2 the tooth goes from (12, 18) to (12, 21).
    for (int i = 0; i < 8; ++i)
    {
        const auto a = (float) i * juce::MathConstants<float>::pi / 4.0f;
        p.startNewSubPath (12.0f + 6.0f * std::cos (a), 12.0f + 6.0f * std::sin (a));
        p.lineTo (12.0f + 9.0f * std::cos (a), 12.0f + 9.0f * std::sin (a));
    }
    return p;
}
} // namespace

juce::Path snowflakeIcon()
{
    juce::Path p;
    // Three full diameters, 60 degrees apart, make six arms. For i = 0 the line runs from (20, 12)
    // to (4, 12).
    for (int i = 0; i < 3; ++i)
    {
        const auto a = (float) i * juce::MathConstants<float>::pi / 3.0f;
        p.startNewSubPath (12.0f + 8.0f * std::cos (a), 12.0f + 8.0f * std::sin (a));
        p.lineTo (12.0f - 8.0f * std::cos (a), 12.0f - 8.0f * std::sin (a));
    }
    return p;
}

juce::Path saveIcon()
{
    juce::Path p;
    p.addRoundedRectangle (5.0f, 5.0f, 14.0f, 14.0f, 2.0f);
    // An open line hanging from the top edge: it starts and ends at y = 5 and is left unclosed, as
    // the rectangle's edge already closes the shape.
    p.startNewSubPath (9.0f, 5.0f);
    p.lineTo (9.0f, 9.0f);
    p.lineTo (15.0f, 9.0f);
    p.lineTo (15.0f, 5.0f);
    return p;
}

juce::String skinName (atlas::Skin skin)
{
    // The result becomes part of the sheets' names; any skin other than instrument and dark gives
    // "onyx".
    return skin == atlas::Skin::instrument ? "instrument" : skin == atlas::Skin::dark ? "dark" : "onyx";
}

Board::Board (atlas::Skin skin, int width, int height)
{
    // The order matters: the skin sets the palette, the look and feel then loads its colours, and
    // only after that is it attached to the board, whose children inherit it.
    atlas::applySkin (skin, galleryAccent);
    atlas::loadColours (sharedLookAndFeel());
    setLookAndFeel (&sharedLookAndFeel());
    setSize (width, height);
}

// Detaches the look and feel, which the board does not own, before the component itself is taken
// down.
Board::~Board() { setLookAndFeel (nullptr); }

void Board::paint (juce::Graphics& g)
{
    g.fillAll (atlas::palette().bgWindow);
    // The panel goes over the window colour and under whatever the painter draws; it is inset by 6
    // on each side. Child components are painted after all of this.
    if (panel.has_value())
        panelCache.drawPanel (g, *this, getLocalBounds().reduced (6), *panel, 7);
    if (painter)
        painter (g);
}

juce::Image lookAndFeelSheet (atlas::Skin skin, float scale)
{
    Board board (skin, 560, 300);
    auto& laf = sharedLookAndFeel();
    board.painter = [&laf] (juce::Graphics& g)
    {
        const auto& p = atlas::palette();
        g.setColour (p.text);
        float y = 26.0f;
        // Baselines run from 26 to 114 in steps of 22, and y leaves the loop at 136, from which
        // the lines below are placed.
        for (int weight = 0; weight <= 4; ++weight, y += 22.0f)
        {
            g.setFont (atlas::uiFont (13.0f, weight));
            atlas::drawSingleLineText (
                g, atlas::displayCaps ("Low Cut") + " weight " + juce::String (weight) + "  Gain dB  A/B", 16.0f, y);
        }
        g.setFont (atlas::valueFont (15.0f, 2));
        // Narrow and wide digits stand one above the other, so that any difference in their widths
        // shows.
        atlas::drawSingleLineText (g, "1111.1 ms", 16.0f, y + 4.0f);
        atlas::drawSingleLineText (g, "8888.8 ms", 16.0f, y + 26.0f);
        g.setFont (atlas::uiFont (13.0f, 1));
        atlas::drawText (g, "A caption far too long for its little box", { 16.0f, y + 40.0f, 150.0f, 20.0f },
                         juce::Justification::centredLeft, true);

        atlas::drawIcon (g, gearIcon(), { 180.0f, 160.0f, 28.0f, 28.0f }, p.textDim, 1.7f);
        atlas::drawFocusRing (g, { 230.0f, 164.0f, 60.0f, 22.0f }, 5.0f);
        g.setColour (p.bgButton);
        g.fillRoundedRectangle ({ 230.0f, 164.0f, 60.0f, 22.0f }, 5.0f);

        // A pop-up menu as JUCE would draw it with this look and feel.
        juce::Graphics::ScopedSaveState state (g);
        // Moves the origin to the menu's corner and clips to its size, so the calls below use the
        // menu's own coordinates. The rows follow without gaps: the header ends at 30, two items
        // of 30 reach 90, the separator of 9 reaches 99, and three more items end at 189.
        g.setOrigin (320, 12);
        g.reduceClipRegion (0, 0, 220, 196);
        laf.drawPopupMenuBackground (g, 220, 196);
        laf.drawPopupMenuSectionHeader (g, { 0, 6, 220, 24 }, "Decay");
        // The five flags are, in order, separator, active, highlighted, ticked and has a submenu;
        // the items below each vary them.
        laf.drawPopupMenuItem (g, { 6, 30, 208, 30 }, false, true, false, false, false, "Reset to default", {}, nullptr,
                               nullptr);
        laf.drawPopupMenuItem (g, { 6, 60, 208, 30 }, false, true, true, false, false, "Enter value...", {}, nullptr,
                               nullptr);
        laf.drawPopupMenuItem (g, { 6, 90, 208, 9 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
        laf.drawPopupMenuItem (g, { 6, 99, 208, 30 }, false, true, false, true, false, "Plate", {}, nullptr, nullptr);
        laf.drawPopupMenuItem (g, { 6, 129, 208, 30 }, false, false, false, false, false, "Paste value", "Ctrl+V",
                               nullptr, nullptr);
        laf.drawPopupMenuItem (g, { 6, 159, 208, 30 }, false, true, false, false, true, "Colour", {}, nullptr, nullptr);
    };
    // Wraps the first painter: the capture copies it before the assignment replaces it, so the new
    // painter can call the old one without calling itself.
    board.painter = [paintMenu = board.painter, &laf] (juce::Graphics& g)
    {
        {
            juce::Graphics::ScopedSaveState state (g);
            paintMenu (g);
        }
        g.setOrigin (0, 214);
        laf.drawTooltip (g, "Decay: time for the tail to fall by 60 dB", 300, 26);
        // setOrigin is relative to the current origin, so this lands at (530, 270) on the board,
        // and the 24 pixel resizer ends at (554, 294), inside 560 x 300.
        g.setOrigin (530, 56);
        laf.drawCornerResizer (g, 24, 24, true, false);
    };

    juce::TextButton button ("Save");
    button.setBounds (16, 250, 90, 30);
    board.addAndMakeVisible (button);
    juce::TextEditor editor;
    editor.setBounds (120, 250, 120, 28);
    board.addAndMakeVisible (editor);
    editor.setText ("2.40 s");
    return snapshot (board, scale);
}

juce::Image onyxKitSheet (atlas::onyx::Finish finish, float scale)
{
    Board board (atlas::Skin::onyx, 420, 240);
    // The two panels differ in size and in their last argument, so each has its own cache.
    atlas::onyx::PanelCache wide, narrow;
    board.painter = [&] (juce::Graphics& g)
    {
        wide.drawPanel (g, board, { 20, 20, 270, 200 }, finish, 1);
        narrow.drawPanel (g, board, { 310, 20, 96, 200 }, finish, 37);

        // Labels are placed by their centre: 90 is the middle of the box below, 58 + 64 / 2.
        atlas::onyx::drawEngravedLabel (g, "Decay", 90.0f, 58.0f, 11.5f, 0.92f, 0.0f);
        atlas::onyx::drawGlassBox (g, { 58.0f, 70.0f, 64.0f, 21.0f }, finish);
        atlas::onyx::drawValueAndUnit (g, { 58.0f, 70.0f, 64.0f, 21.0f }, "2.40", 13.0f, "s", 1.0f, false,
                                       juce::Colour (0xfff4f4f7));

        atlas::onyx::drawEngravedLabel (g, "Early Reflections", 210.0f, 58.0f, 11.5f, 0.92f, 80.0f);
        atlas::onyx::drawGlassBox (g, { 170.0f, 70.0f, 80.0f, 21.0f }, finish);
        atlas::onyx::drawValueAndUnit (g, { 170.0f, 70.0f, 80.0f, 21.0f }, "12000", 13.0f, "Hz", 1.0f, false,
                                       juce::Colour (0xfff4f4f7));

        atlas::onyx::drawGlassBox (g, { 58.0f, 120.0f, 192.0f, 26.0f }, finish);
        // The text area is the glass box inset by 8 at both ends: 58 + 8 = 66, and 192 - 16 = 176.
        atlas::onyx::drawValueAndUnit (g, { 66.0f, 120.0f, 176.0f, 26.0f }, "Plate", 14.0f, {}, 0.95f, true,
                                       juce::Colour (0xfff4f4f7));

        // Sockets sit at x = 80, 120, 160 and 200, and the second and fourth get the true flag.
        for (int i = 0; i < 4; ++i)
            atlas::onyx::drawSocket (g, { 80.0f + 40.0f * (float) i, 180.0f }, i % 2 == 1, 2.6f);
        atlas::onyx::drawEngravedLabel (g, "Peak", 358.0f, 47.0f, 11.5f, 0.92f, 65.6f);
        atlas::onyx::drawGlassBox (g, { 332.0f, 53.0f, 52.8f, 20.8f }, finish);
        // The literal is split because a hex escape takes in every hex digit after it: joined up,
        // the 3 would become part of the escape.
        atlas::onyx::drawValueAndUnit (g, { 332.0f, 53.0f, 52.8f, 20.8f },
                                       juce::CharPointer_UTF8 ("\xe2\x88\x92"
                                                               "3.2"),
                                       13.5f, {}, 1.0f, false, juce::Colour (0xfff4f4f7));
    };
    return snapshot (board, scale);
}

juce::Image logoSheet (float scale)
{
    Board board (atlas::Skin::onyx, 200, 260);
    board.painter = [] (juce::Graphics& g)
    {
        const auto logo = renderMakerLogo();
        g.drawImageAt (logo, 10, 10);
        // The second copy is fitted into the box with its proportions kept, to show the logo at a
        // small size.
        g.drawImage (logo, { 120.0f, 20.0f, 46.0f, 42.0f }, juce::RectanglePlacement::centred);
    };
    return snapshot (board, scale);
}
} // namespace tundra
