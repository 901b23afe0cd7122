/*
 * Checks what each skin makes of the shared palette, the fonts, the JUCE widget colours, the icon
 * strokes and the tooltip placement. applySkin() changes one palette for the whole process, and
 * the font, accent and typeface calls answer for the skin applied last, so a test applies a skin
 * before it asks for anything. Widget colours take a further step: loadColours() has to follow
 * each change of skin. Because the palette outlives a test, the tests that switch skins share a
 * fixture that puts the dark one back.
 */
#include "atlas/gui/Drawing.h"
#include "atlas/gui/Fonts.h"
#include "atlas/gui/LookAndFeel.h"
#include "atlas/gui/Palette.h"

#include <gtest/gtest.h>

namespace
{
using atlas::Skin;

// The four colours all differ, so a check can tell which one a skin picked. The instrument skin's
// active accent is the third, while onyx puts its own colours in place of the first and the last.
const atlas::Accent productAccent { juce::Colour (0xff40a0ff), juce::Colour (0xff2060c0), juce::Colour (0xff208060),
                                    juce::Colour (0xff101010) };

/** Restores the dark skin after a test that changes the process-wide palette. */
struct SkinTest : ::testing::Test
{
    // GoogleTest runs this after a failed check too, so a failing test does not leave its skin to
    // the next one.
    void TearDown() override { atlas::applySkin (Skin::dark, productAccent); }
};

TEST (DisplayCaps, CapitalisesWordsButKeepsUnitsAndAbbreviations)
{
    // Units are recognised as whole words: "dB" and "kHz" keep their case, but "dBfs" is a word of
    // its own and becomes "DBFS". The two blanks have to survive, so the text may not be split and
    // joined again with single ones.
    const std::pair<const char*, const char*> cases[] {
        { "Low Cut", "LOW CUT" },
        { "Gain dB", "GAIN dB" },
        { "A/B", "A/B" },
        { "High kHz", "HIGH kHz" },
        { "Ext SC", "EXT SC" },
        { "Mix", "MIX" },
        { "ABCDE", "ABCDE" },
        { "Two  blanks", "TWO  BLANKS" },
        { "", "" },
        { "Level LUFS", "LEVEL LUFS" },
        { "dBfs", "DBFS" },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ (atlas::displayCaps (in), juce::String (out)) << in;
}

TEST_F (SkinTest, FontSizesFollowEachSkinsRules)
{
    struct Case
    {
        // The skin, then true for valueFont() or false for uiFont(), the size asked for, and the
        // height the font must report.
        Skin skin;
        bool value;
        float size;
        float height;
    };
    // Small sizes grow in some skins before the face's own factor applies. Onyx interface text
    // goes from 11.5 to 12.5 but stays at 14, and the value fonts of onyx and dark gain 1 at sizes
    // 10 and 12. So a dark value font of 12 gives 13 * 1.08 = 14.04, while the instrument one of
    // 14 gives 14 * 1.08 = 15.12.
    const Case cases[] {
        { Skin::onyx, false, 11.5f, 12.5f },
        { Skin::dark, false, 11.5f, 11.5f * 1.12f },
        { Skin::instrument, false, 20.0f, 22.4f },
        { Skin::onyx, false, 14.0f, 14.0f },
        { Skin::onyx, true, 12.0f, 13.0f * 1.355f },
        { Skin::onyx, true, 10.0f, 11.0f * 1.355f },
        { Skin::dark, true, 12.0f, 13.0f * 1.08f },
        { Skin::dark, true, 10.0f, 11.0f * 1.08f },
        { Skin::instrument, true, 14.0f, 14.0f * 1.08f },
    };
    for (const auto& c : cases)
    {
        atlas::applySkin (c.skin, productAccent);
        // Made after applySkin(), because neither font call is told the skin.
        const auto font = c.value ? atlas::valueFont (c.size, 2) : atlas::uiFont (c.size, 0);
        EXPECT_NEAR (font.getHeight(), c.height, 1.0e-4f) << (int) c.skin << " size " << c.size;
    }
}

TEST_F (SkinTest, FacesAndWeightsComeFromTheEmbeddedFamilies)
{
    atlas::applySkin (Skin::onyx, productAccent);
    EXPECT_TRUE (atlas::uiFont (13, 9).getTypefacePtr()->getName().startsWith ("Inter"));
    EXPECT_TRUE (atlas::valueFont (13, 4).getTypefacePtr()->getName().startsWith ("Roboto Condensed"));
    // Different pointers mean that the two weights are separate typefaces.
    EXPECT_NE (atlas::valueFont (13, 4).getTypefacePtr(), atlas::valueFont (13, 2).getTypefacePtr());
    // JUCE counts extra kerning as a fraction of the font height: at the 17.6 pixels of an onyx
    // value font of size 12, 0.02 adds about 0.35 pixels per character.
    EXPECT_NEAR (atlas::valueFont (13, 2).getExtraKerningFactor(), 0.02f, 1.0e-6f);

    atlas::applySkin (Skin::dark, productAccent);
    EXPECT_TRUE (atlas::uiFont (13, 0).getTypefacePtr()->getName().startsWith ("Geist"));
    // The same pointer for 9 and 4 shows that a weight beyond the range is limited, not refused.
    // The next check makes sure that 3 and 4 still differ, or this one would pass with a single
    // face for all weights.
    EXPECT_EQ (atlas::uiFont (13, 9).getTypefacePtr(), atlas::uiFont (13, 4).getTypefacePtr()) << "weights stop at 4";
    EXPECT_NE (atlas::uiFont (13, 3).getTypefacePtr(), atlas::uiFont (13, 4).getTypefacePtr());
}

TEST_F (SkinTest, ValueFontsGiveEveryDigitTheSameAdvance)
{
    for (auto skin : { Skin::dark, Skin::onyx, Skin::instrument })
    {
        atlas::applySkin (skin, productAccent);
        for (int weight : { 0, 2, 4 })
        {
            const auto font = atlas::valueFont (14, weight);
            const auto reference = font.getStringWidthFloat ("0000");
            // Strings with a point are measured against "0.00", since the point may be narrower
            // than a digit. The others have four digits, like the reference.
            for (auto digits : { "1111", "7777", "1.11", "8.88" })
                EXPECT_NEAR (font.getStringWidthFloat (digits),
                             juce::String (digits).contains (".") ? font.getStringWidthFloat ("0.00") : reference,
                             1.0e-3f)
                    << digits << " skin " << (int) skin << " weight " << weight;
        }
    }

    // Geist's own figures are proportional, which is why the value font needs its own.
    atlas::applySkin (Skin::dark, productAccent);
    const auto plain = atlas::uiFont (14, 2);
    // The margin of half a pixel keeps rounding from passing as a real difference in width.
    EXPECT_LT (plain.getStringWidthFloat ("1111"), plain.getStringWidthFloat ("0000") - 0.5f);
}

TEST_F (SkinTest, TabularDigitsStillDrawTheirGlyphs)
{
    atlas::applySkin (Skin::dark, productAccent);
    juce::Image image (juce::Image::ARGB, 120, 30, true);
    {
        // The Graphics ends with this block, so that all drawing has reached the image before its
        // pixels are read.
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (atlas::valueFont (16, 2));
        g.drawText ("-12.5", image.getBounds(), juce::Justification::centred);
    }
    int inked = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            inked += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
    // The width test would also pass for digits with empty outlines. Here more than 60 of the 3600
    // pixels must be over half opaque, which asks for more than a minus sign and a point.
    EXPECT_GT (inked, 60);
}

TEST_F (SkinTest, ApplySkinFillsTheTableAndTheOnyxAccent)
{
    atlas::applySkin (Skin::instrument, productAccent);
    EXPECT_EQ (atlas::palette().bgWindow, juce::Colour (0xffd4d4ce));
    EXPECT_EQ (atlas::palette().bright, juce::Colour (0xffdcdcd6));
    EXPECT_FALSE (atlas::palette().dark);
    EXPECT_EQ (atlas::palette().accent.primary, productAccent.primary);
    // This skin stores the product's accent unchanged and differs only in which of its colours
    // counts as active.
    EXPECT_EQ (atlas::activeAccent(), productAccent.tertiary);

    atlas::applySkin (Skin::onyx, productAccent);
    EXPECT_TRUE (atlas::palette().dark);
    EXPECT_EQ (atlas::palette().skin, Skin::onyx);
    EXPECT_EQ (atlas::palette().good, juce::Colour (0xff8db8ff));
    // The product's accent was passed in, yet onyx fills the table with its own.
    EXPECT_EQ (atlas::palette().accent.primary, juce::Colour (0xffd8ccff));
    EXPECT_EQ (atlas::palette().accent.quaternary, juce::Colour (0xff1b1834));
    EXPECT_EQ (atlas::activeAccent(), juce::Colour (0xffd8ccff));
}

TEST_F (SkinTest, InstrumentSkinDerivesItsActiveAccentWhenTertiaryIsTransparent)
{
    auto accent = productAccent;
    // A fully transparent tertiary stands for "not given" and makes the skin derive a colour from
    // the primary one.
    accent.tertiary = juce::Colours::transparentBlack;
    atlas::applySkin (Skin::instrument, accent);
    const auto derived = atlas::activeAccent();
    EXPECT_NEAR (derived.getHue(), accent.primary.getHue(), 2.0e-3f);
    // For the primary 40a0ff the saturation is (255 - 64) / 255 = 0.749, so about 0.637 is
    // expected, and the brightness goes from 1.0 to 0.82. The tolerance is a little more than one
    // 8-bit step, 1 / 255 = 0.0039.
    EXPECT_NEAR (derived.getSaturation(), accent.primary.getSaturation() * 0.85f, 5.0e-3f);
    EXPECT_NEAR (derived.getBrightness(), accent.primary.getBrightness() * 0.82f, 5.0e-3f);

    atlas::applySkin (Skin::dark, accent);
    EXPECT_EQ (atlas::activeAccent(), accent.primary);
}

TEST_F (SkinTest, JuceWidgetsTakeTheirColoursFromThePalette)
{
    atlas::LookAndFeel lookAndFeel;
    for (auto skin : { Skin::instrument, Skin::dark, Skin::onyx })
    {
        atlas::applySkin (skin, productAccent);
        // Has to come after applySkin(), since it takes the colours from the palette in force.
        atlas::loadColours (lookAndFeel);
        juce::Component editor;
        editor.setLookAndFeel (&lookAndFeel);
        juce::TextEditor text;
        // The text editor has no look of its own and finds this one through its parent.
        editor.addAndMakeVisible (text);
        const auto& p = atlas::palette();
        EXPECT_EQ (text.findColour (juce::TextEditor::backgroundColourId), p.bgDeep);
        EXPECT_EQ (text.findColour (juce::TextEditor::textColourId), p.text);
        EXPECT_EQ (text.findColour (juce::TextEditor::focusedOutlineColourId), atlas::activeAccent());
        EXPECT_EQ (text.findColour (juce::CaretComponent::caretColourId),
                   skin == Skin::instrument ? p.text : p.accent.primary);
        // The light skin gets dark tooltips with light text.
        EXPECT_EQ (lookAndFeel.findColour (juce::TooltipWindow::backgroundColourId),
                   skin == Skin::instrument ? p.text : p.bgRaised);
        EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId), atlas::menuHighlight());
        // The look serves the next skin as well, so it is detached before this pass destroys the
        // components that used it.
        editor.setLookAndFeel (nullptr);
    }
}

TEST_F (SkinTest, DefaultFontRequestsGetTheFrameworkTypeface)
{
    atlas::LookAndFeel lookAndFeel;
    atlas::applySkin (Skin::dark, productAccent);
    const juce::Font bold (juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::bold);
    // Bold maps to weight 2 and plain to 0. The comparison is by pointer, so both calls must hand
    // out the same shared typeface.
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (bold), atlas::typefaceFor (atlas::Face::interface, 2));
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (14.0f)), atlas::typefaceFor (atlas::Face::interface, 0));
    atlas::applySkin (Skin::onyx, productAccent);
    // No call tells the look about the new skin: it has to consult the palette at each request. In
    // onyx the same bold request gets another face.
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (bold), atlas::typefaceFor (atlas::Face::number, 0));
}

TEST_F (SkinTest, TooWideTextLosesKerningThenSqueezesNoFurtherThanEightyPercent)
{
    atlas::applySkin (Skin::dark, productAccent);
    // The added kerning gives the fitting something to take away first.
    const auto font = atlas::uiFont (13, 1).withExtraKerningFactor (0.05f);
    const juce::String text ("RESONANCE");
    const auto natural = font.getStringWidthFloat (text);
    const auto unkerned = font.withExtraKerningFactor (0.0f).getStringWidthFloat (text);

    EXPECT_EQ (atlas::fitFontToWidth (font, text, natural + 1.0f).getExtraKerningFactor(), 0.05f);
    // This width lies between the unkerned and the natural one, so dropping the kerning is enough
    // and the letters keep their shape.
    const auto tight = atlas::fitFontToWidth (font, text, unkerned + 0.5f);
    EXPECT_EQ (tight.getExtraKerningFactor(), 0.0f);
    EXPECT_EQ (tight.getHorizontalScale(), 1.0f);

    const auto squeezed = atlas::fitFontToWidth (font, text, unkerned * 0.9f);
    EXPECT_NEAR (squeezed.getStringWidthFloat (text), unkerned * 0.9f, 0.5f);
    // Half the width would need a scale of 0.5, but squeezing stops at 0.8. The text then stays
    // wider than the space, and the caller has to cope with that.
    EXPECT_NEAR (atlas::fitFontToWidth (font, text, unkerned * 0.5f).getHorizontalScale(), 0.8f, 1.0e-4f);
}

TEST (Icons, AreStrokedOnTheTwentyFourGridCentredInTheArea)
{
    // A single line across the whole grid at half its height, so its ends show where the grid
    // begins and stops.
    juce::Path cross;
    cross.startNewSubPath (0.0f, 12.0f);
    cross.lineTo (24.0f, 12.0f);
    juce::Image image (juce::Image::ARGB, 96, 48, true);
    {
        juce::Graphics g (image);
        atlas::drawIcon (g, cross, image.getBounds().toFloat(), juce::Colours::white, 2.0f);
    }
    // 48 pixels high: the grid is 48 wide, centred from x = 24 to 72, on the middle row.
    EXPECT_GT (image.getPixelAt (48, 24).getAlpha(), 200);
    EXPECT_GT (image.getPixelAt (26, 24).getAlpha(), 100);
    // Columns 10 and 86 lie outside the 48 pixel square, so an icon stretched to the full 96
    // pixels would be caught here.
    EXPECT_EQ (image.getPixelAt (10, 24).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (86, 24).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (48, 30).getAlpha(), 0) << "stroked, never filled or scaled in width";
}
} // namespace

namespace
{
TEST (Tooltips, SitBesideTheMouseAwayFromTheNearerEdgesAndStayInside)
{
    // The dark skin is the one the fixture above restores, so this test can do without it.
    atlas::applySkin (Skin::dark, productAccent);
    atlas::LookAndFeel lookAndFeel;
    const juce::Rectangle<int> parent (0, 0, 800, 600);
    const juce::String tip ("Mix: dry and wet balance");
    const auto font = atlas::uiFont (12.5f, 0);
    const auto width = juce::roundToInt (font.getStringWidthFloat (tip)) + 24;
    const auto textHeight = juce::roundToInt (font.getHeight());

    const auto topLeft = lookAndFeel.getTooltipBounds (tip, { 100, 100 }, parent);
    // Near the top left corner the tip goes 24 right of the mouse and 6 below it, and its height
    // is the text plus 14.
    EXPECT_EQ (topLeft, juce::Rectangle<int> (124, 106, width, textHeight + 14));

    const auto bottomRight = lookAndFeel.getTooltipBounds (tip, { 700, 500 }, parent);
    EXPECT_EQ (bottomRight.getX(), 700 - (width + 12));
    // In the opposite corner the tip ends 12 left of the mouse and 6 above it: the height of
    // textHeight + 14, plus 6, makes the 20.
    EXPECT_EQ (bottomRight.getY(), 500 - (textHeight + 20));

    // 400 characters do not fit in one line of 360 pixels, so the tip has to wrap and grow in
    // height, with the mouse only 10 pixels above the parent's lower edge.
    const auto longTip = lookAndFeel.getTooltipBounds (juce::String::repeatedString ("long ", 80), { 10, 590 }, parent);
    EXPECT_EQ (longTip.getWidth(), 360);
    EXPECT_TRUE (parent.contains (longTip));
}
} // namespace
