/*
 * Keeps one mutable palette for the process and overwrites it in place when a skin is applied, so
 * code holding a reference from palette() sees the new colours at its next read. Each skin is a
 * column of twenty ARGB values that fill copies into the roles by position. activeAccent,
 * menuHighlight and tickGradient read the palette at the call, so a colour kept from before
 * applySkin does not change with it.
 */
#include "atlas/gui/Palette.h"

#include <array>

namespace atlas
{
namespace
{
using Column = std::array<juce::uint32, 20>;

// Role colours in the palette's member order, one column per skin.
constexpr Column darkColours { 0xff07090d, 0xff0d1117, 0xff131821, 0xff11161e, 0xff1a212c, 0xff222a36, 0xff2b3442,
                               0x14ffffff, 0x26ffffff, 0x0dffffff, 0x1affffff, 0xffe9edf3, 0xff9aa4b3, 0xff808a9a,
                               0xff3c4452, 0xffff4d5e, 0xffffb547, 0xff3ddc97, 0xff07090d, 0xffffffff };
constexpr Column instrumentColours { 0xffc6c6bf, 0xffd4d4ce, 0xffe2e2dc, 0xffdcdcd6, 0xffecece7, 0xffecece7, 0xfff6f6f2,
                                     0x26141514, 0x55141514, 0x14141514, 0x33141514, 0xff141514, 0xff4a4c49, 0xff585a55,
                                     0xffa3a59f, 0xffd93b2b, 0xffe0a106, 0xff2f9e5b, 0xffbfc1bd, 0xffdcdcd6 };
constexpr Column onyxColours { 0xff050506, 0xff0a0a0c, 0xff101013, 0xff0d0d10, 0xff15151a, 0xff17171c, 0xff222229,
                               0x18edeaf2, 0x2cedeaf2, 0x10edeaf2, 0x22edeaf2, 0xffedeaf2, 0xffaaa7b5, 0xff8a8796,
                               0xff3a3942, 0xffff6b7a, 0xffffc46b, 0xff8db8ff, 0xff000000, 0xfff2effa };

const Accent onyxAccent { juce::Colour (0xffd8ccff), juce::Colour (0xff9ec0ff), juce::Colour (0xffd8ccff),
                          juce::Colour (0xff1b1834) };

// Pairs value i with roles[i], so this list and the columns must keep one order: index 11 is text,
// where the dark skin puts 0xffe9edf3. A column given fewer values would end in zeros, which are
// transparent colours.
void fill (Palette& p, const Column& c)
{
    juce::Colour* roles[] { &p.bgDeep,     &p.bgWindow, &p.bgPanel, &p.bgWidget,   &p.bgRaised,
                            &p.bgButton,   &p.bgHover,  &p.line,    &p.lineStrong, &p.wash,
                            &p.washStrong, &p.text,     &p.textDim, &p.textFaint,  &p.textOff,
                            &p.danger,     &p.warning,  &p.good,    &p.backdrop,   &p.bright };
    for (size_t i = 0; i < c.size(); ++i)
        *roles[i] = juce::Colour (c[i]);
}

Palette makeInitialPalette()
{
    Palette p;
    fill (p, darkColours);
    // These two greys and the accent below last until the first applySkin, which replaces them
    // even for the dark skin.
    p.textDim = juce::Colour (0xff8e98a8);
    p.textFaint = juce::Colour (0xff566070);
    p.accent = { juce::Colour (0xffff9a3c), juce::Colour (0xffff3d6e), juce::Colour (0xffffbf1a),
                 juce::Colour (0xffe4b09a) };
    return p;
}
} // namespace

Palette& palette()
{
    static Palette instance = makeInitialPalette();
    return instance;
}

void applySkin (Skin skin, Accent accent)
{
    auto& p = palette();
    fill (p, skin == Skin::instrument ? instrumentColours : skin == Skin::onyx ? onyxColours : darkColours);
    p.dark = skin != Skin::instrument;
    p.accent = skin == Skin::onyx ? onyxAccent : accent;
    p.skin = skin;
}

juce::Colour mutedAccent (const Accent& accent)
{
    // A default juce::Colour is transparent, so an accent without a tertiary falls through to the
    // primary: full saturation becomes 0.85 and full brightness 0.82, with hue and alpha kept.
    if (! accent.tertiary.isTransparent())
        return accent.tertiary;
    const auto& c = accent.primary;
    return juce::Colour (c.getHue(), c.getSaturation() * 0.85f, c.getBrightness() * 0.82f, c.getFloatAlpha());
}

juce::Colour activeAccent()
{
    const auto& p = palette();
    return p.skin == Skin::instrument ? mutedAccent (p.accent) : p.accent.primary;
}

juce::Colour menuHighlight()
{
    const auto& p = palette();
    if (p.skin != Skin::instrument)
        return p.accent.primary.withAlpha (0.16f);
    return activeAccent().withAlpha (0.2f).overlaidWith (p.text.withAlpha (0.04f));
}

juce::ColourGradient tickGradient (juce::Point<float> from, juce::Point<float> to)
{
    return { palette().accent.primary, from, palette().accent.secondary, to, false };
}
} // namespace atlas
