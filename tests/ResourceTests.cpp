/*
 * Checks that the fonts and the logo built into the binary can be found by resource name, decoded
 * from memory and used for drawing. The fonts are compared by family and style and must draw the
 * multiplication sign; the logo is checked for size and transparency.
 */
#include "AtlasTypefaces.h"
#include "TundraBinary.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace
{
TEST (EmbeddedTypefaces, EveryFaceLoadsAsItsFamilyAndStyleAndDrawsTheMultiplicationSign)
{
    struct Face
    {
        const char *resource, *family, *style;
    };
    // The resource name is the key for the lookup, while family and style are what the font data
    // must report about itself.
    const Face faces[] {
        { "GeistRegular_ttf", "Geist", "Regular" },
        { "GeistMedium_ttf", "Geist", "Medium" },
        { "GeistSemiBold_ttf", "Geist", "SemiBold" },
        { "GeistBold_ttf", "Geist", "Bold" },
        { "GeistExtraBold_ttf", "Geist", "ExtraBold" },
        { "InterRegular_ttf", "Inter", "Regular" },
        { "InterMedium_ttf", "Inter", "Medium" },
        { "InterSemiBold_ttf", "Inter", "SemiBold" },
        { "InterBold_ttf", "Inter", "Bold" },
        { "RobotoCondensedMedium_ttf", "Roboto Condensed", "Medium" },
        { "RobotoCondensedBold_ttf", "Roboto Condensed", "Bold" },
        { "SedgwickAveRegular_ttf", "Sedgwick Ave", "Regular" },
        { "SedgwickAveDisplayRegular_ttf", "Sedgwick Ave Display", "Regular" },
    };
    for (const auto& [resource, family, style] : faces)
    {
        // Filled in by the lookup; the font data is passed on as a pointer and this length.
        int size = 0;
        const auto* data = AtlasTypefaces::getNamedResource (resource, size);
        ASSERT_NE (data, nullptr) << resource;
        const auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
        ASSERT_NE (typeface, nullptr) << resource;
        // Windows reports the full face name and no style; Linux the family and the style.
        const auto described = typeface->getName() + " " + typeface->getStyle();
        EXPECT_TRUE (described.startsWith (family) && described.contains (style)) << resource << ": " << described;
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        // 0x00d7 is the multiplication sign. One character must give exactly one glyph, whose
        // number then fetches the outline.
        typeface->getGlyphPositions (juce::String::charToString ((juce::juce_wchar) 0x00d7), glyphs, offsets);
        ASSERT_EQ (glyphs.size(), 1) << resource;
        juce::Path glyph;
        typeface->getOutlineForGlyph (glyphs[0], glyph);
        // A glyph number alone does not show that anything is drawn, so the outline must hold a
        // shape as well.
        EXPECT_FALSE (glyph.isEmpty()) << resource << " has the sign the multiplier values use";
    }
}
} // namespace

namespace
{
TEST (EmbeddedLogo, IsANinetyByTwoHundredFortyPictureWithTransparency)
{
    int size = 0;
    const auto* data = TundraBinary::getNamedResource ("CorvaneLogo_png", size);
    ASSERT_NE (data, nullptr);
    const auto logo = juce::ImageFileFormat::loadFrom (data, (size_t) size);
    // Stops the test here if decoding failed, since the size and pixel checks need a real picture.
    ASSERT_TRUE (logo.isValid());
    EXPECT_EQ (logo.getWidth(), 90);
    EXPECT_EQ (logo.getHeight(), 240);
    EXPECT_TRUE (logo.hasAlphaChannel());
    EXPECT_EQ (logo.getPixelAt (0, 0).getAlpha(), 0) << "the mark stands free on any background";
    // The middle of a 90 by 240 picture, which must be fully opaque, whereas the corner above must
    // be fully transparent. Together they show that the alpha channel is really used.
    EXPECT_EQ (logo.getPixelAt (45, 120).getAlpha(), 255);
}
} // namespace
