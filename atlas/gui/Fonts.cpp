/*
 * Loads the embedded typefaces on demand and builds the fonts for interface text and values from
 * them. A request goes from a face and weight to an index into the file table, and a cache holds
 * one plain and one tabular typeface under that index. Tabular ones wrap the plain face and
 * re-space its digits during layout. The current skin chooses the face and the size factor each
 * time a font is asked for.
 */
#include "atlas/gui/Fonts.h"

#include "atlas/gui/Palette.h"

#include "AtlasTypefaces.h"

#include <array>

namespace atlas
{
namespace
{
/** Wraps a typeface so that its ten digits share the widest digit's advance, each centred in it. */
class TabularTypeface final : public juce::Typeface
{
public:
    // The base class is initialised before inner, so face is still valid for its name and style
    // before it is moved from.
    explicit TabularTypeface (juce::Typeface::Ptr face)
        : juce::Typeface (face->getName() + " Tabular", face->getStyle()),
          inner (std::move (face))
    {
        // Each digit's natural advance is kept for centring it later, and the widest becomes the
        // common cell.
        for (int d = 0; d < 10; ++d)
        {
            ownAdvance[(size_t) d] = inner->getStringWidth (juce::String::charToString ((juce::juce_wchar) ('0' + d)));
            cell = juce::jmax (cell, ownAdvance[(size_t) d]);
        }
    }

    float getAscent() const override { return inner->getAscent(); }
    float getDescent() const override { return inner->getDescent(); }
    float getHeightToPointsFactor() const override { return inner->getHeightToPointsFactor(); }
    bool isHinted() const override { return inner->isHinted(); }

    // Takes the width from the adjusted layout, so measured text matches what is drawn; the last
    // offset is the end of the line.
    float getStringWidth (const juce::String& text) override
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        getGlyphPositions (text, glyphs, offsets);
        return offsets.isEmpty() ? 0.0f : offsets.getLast();
    }

    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& offsets) override
    {
        inner->getGlyphPositions (text, glyphs, offsets);
        // The loop below pairs glyph i with character i, which holds only with one glyph per
        // character and one closing offset. Otherwise, as with ligatures, the inner layout stays
        // as it is.
        if (glyphs.size() != text.length() || offsets.size() != glyphs.size() + 1)
            return;

        float x = 0.0f;
        auto character = text.getCharPointer();
        for (int i = 0; i < glyphs.size(); ++i)
        {
            const auto c = character.getAndAdvance();
            // Both offsets are still the inner typeface's here, because each pass overwrites only
            // entry i, after this read.
            const auto advance = offsets[i + 1] - offsets[i];
            if (c >= '0' && c <= '9')
            {
                // A digit of advance 0.4 in a cell of 0.6 starts 0.1 further right, and the next
                // glyph follows 0.6 after x.
                offsets.set (i, x + 0.5f * (cell - ownAdvance[(size_t) (c - '0')]));
                x += cell;
            }
            else
            {
                offsets.set (i, x);
                x += advance;
            }
        }
        offsets.set (glyphs.size(), x);
    }

    bool getOutlineForGlyph (int glyph, juce::Path& path) override { return inner->getOutlineForGlyph (glyph, path); }

    juce::EdgeTable* getEdgeTableForGlyph (int glyph, const juce::AffineTransform& t, float height) override
    {
        return inner->getEdgeTableForGlyph (glyph, t, height);
    }

    bool hasProportionalDigits() const
    {
        for (auto advance : ownAdvance)
            if (std::abs (advance - cell) > 1.0e-4f)
                return true;
        return false;
    }

private:
    juce::Typeface::Ptr inner;
    std::array<float, 10> ownAdvance {};
    float cell = 0.0f;
};

struct FaceFile
{
    Face face;
    int weight;
    const char* resource;
};

// The row order is fixed by fileIndex(), which returns positions in this table: interface from 0,
// onyx from 5, number from 9, then the two handwriting faces. A row added or moved here needs the
// same change there.
constexpr FaceFile faceFiles[] {
    { Face::interface, 0, "GeistRegular_ttf" },
    { Face::interface, 1, "GeistMedium_ttf" },
    { Face::interface, 2, "GeistSemiBold_ttf" },
    { Face::interface, 3, "GeistBold_ttf" },
    { Face::interface, 4, "GeistExtraBold_ttf" },
    { Face::onyx, 0, "InterRegular_ttf" },
    { Face::onyx, 1, "InterMedium_ttf" },
    { Face::onyx, 2, "InterSemiBold_ttf" },
    { Face::onyx, 3, "InterBold_ttf" },
    { Face::number, 0, "RobotoCondensedMedium_ttf" },
    { Face::number, 4, "RobotoCondensedBold_ttf" },
    { Face::handwriting, 0, "SedgwickAveRegular_ttf" },
    { Face::handwritingDisplay, 0, "SedgwickAveDisplayRegular_ttf" },
};

constexpr size_t numFaceFiles = std::size (faceFiles);

// Weights outside a face's range are clamped, so onyx with weight 4 gives row 8, its Bold. The
// number face has two files: weight 4 gives row 10, any other row 9.
size_t fileIndex (Face face, int weight)
{
    switch (face)
    {
        case Face::interface: return (size_t) juce::jlimit (0, 4, weight);
        case Face::onyx: return 5 + (size_t) juce::jlimit (0, 3, weight);
        case Face::number: return weight == 4 ? 10 : 9;
        case Face::handwriting: return 11;
        case Face::handwritingDisplay: return 12;
    }
    return 0;
}

/** The typefaces, created lazily and released when JUCE shuts down. */
class FontCache final : public juce::DeletedAtShutdown
{
public:
    // Clears the static pointer, so that it does not outlive the object.
    ~FontCache() override { clearSingletonInstance(); }

    juce::Typeface::Ptr get (Face face, int weight, bool tabular)
    {
        const auto index = fileIndex (face, weight);
        auto& plain = plainFaces[index];
        if (plain == nullptr)
        {
            int size = 0;
            const auto* data = AtlasTypefaces::getNamedResource (faceFiles[index].resource, size);
            plain = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
        }
        // A typeface that could not be created is returned as null, never wrapped, since the
        // wrapper reads from it at once.
        if (! tabular || plain == nullptr)
            return plain;

        auto& tab = tabularFaces[index];
        if (tab == nullptr)
        {
            // Held by a counted pointer so that the wrapper is freed if it proves unneeded. A face
            // whose digits are already equally wide is stored as its own tabular version, and the
            // test is not repeated.
            const juce::ReferenceCountedObjectPtr<TabularTypeface> wrapped (new TabularTypeface (plain));
            tab = wrapped->hasProportionalDigits() ? juce::Typeface::Ptr (wrapped.get()) : plain;
        }
        return tab;
    }

    // This form of singleton takes no lock, so the cache must be used from one thread.
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (FontCache)

private:
    std::array<juce::Typeface::Ptr, numFaceFiles> plainFaces, tabularFaces;
};

JUCE_IMPLEMENT_SINGLETON (FontCache)
} // namespace

juce::Typeface::Ptr typefaceFor (Face face, int weight, bool tabular)
{
    return FontCache::getInstance()->get (face, weight, tabular);
}

juce::Font faceFont (Face face, int weight, float height, bool tabular)
{
    return juce::Font (typefaceFor (face, weight, tabular)).withHeight (height);
}

juce::Font uiFont (float size, int weight)
{
    // Onyx text never goes below 12.5, while the other skins scale the size: 10 becomes 12.5 in
    // onyx and 11.2 elsewhere.
    if (palette().skin == Skin::onyx)
        return faceFont (Face::onyx, juce::jlimit (0, 3, weight), juce::jmax (size, 12.5f));
    return faceFont (Face::interface, juce::jlimit (0, 4, weight), size * 1.12f);
}

// For example, 9 becomes 11, 12 becomes 13, and 13 stays.
float legibleValueSize (float size) { return size < 13.0f ? juce::jmax (size + 1.0f, 11.0f) : size; }

juce::Font valueFont (float size, int weight)
{
    // The size is raised before the face's factor applies: 12 becomes 13, then about 17.6 in onyx
    // or 14.04 in the other skins.
    const auto s = legibleValueSize (size);
    if (palette().skin == Skin::onyx)
        return faceFont (Face::number, weight, s * 1.355f, true).withExtraKerningFactor (0.02f);
    return faceFont (Face::interface, weight, s * 1.08f, true);
}
} // namespace atlas
