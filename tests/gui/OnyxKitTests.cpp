/*
 * Checks the onyx drawing kit through finished images, render counts and measured fonts, with no
 * window open. The finish is chosen in a menu, kept as a property of a value tree and read back by
 * finishOf(); the drawing calls then receive it as an argument. Rendered panels and shadows are
 * kept and used again, so the cache tests count renders to prove that an image is made anew only
 * when something visible changes. The shadow cache is shared by the whole process, so its count is
 * compared with an earlier reading.
 */
#include "atlas/gui/Palette.h"
#include "atlas/gui/RenderScale.h"
#include "atlas/gui/onyx/Elements.h"
#include "atlas/gui/onyx/Panel.h"
#include "atlas/gui/onyx/Shadows.h"
#include "tools/common/Pictures.h"

#include <gtest/gtest.h>

namespace
{
using atlas::onyx::Finish;

struct MenuItem
{
    juce::String text;
    bool ticked;
    std::function<void()> action;
};

// Copies the entries of the "Colour" submenu, with their actions, so a test can choose one without
// opening the menu. Without such a submenu the list comes back empty.
std::vector<MenuItem> colourItems (juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    // An item may be read only after next() has returned true, which is why the loops advance in
    // their conditions.
    for (juce::PopupMenu::MenuItemIterator top (menu); top.next();)
        if (top.getItem().text == "Colour" && top.getItem().subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator sub (*top.getItem().subMenu); sub.next();)
                items.push_back ({ sub.getItem().text, sub.getItem().isTicked, sub.getItem().action });
    return items;
}

TEST (Finishes, PurpleUnlessTheTreeSaysOtherwiseAndTheMenuStoresTheChoice)
{
    juce::ValueTree tree ("STATE");
    EXPECT_EQ (atlas::onyx::finishOf (tree), Finish::purple);

    int changes = 0;
    juce::PopupMenu menu;
    atlas::onyx::addFinishMenu (menu, tree, [&changes] { ++changes; });
    auto items = colourItems (menu);
    // Stops the test here if the count is wrong, because the lines below index the items.
    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[0].text, "Purple");
    EXPECT_TRUE (items[0].ticked);
    EXPECT_EQ (items[1].text, "Black");
    EXPECT_FALSE (items[1].ticked);

    items[1].action();
    EXPECT_EQ (atlas::onyx::finishOf (tree), Finish::black);
    // The property is a flag that is false for black. A missing property would read as false too,
    // so it is the finishOf() check above that proves something was stored.
    EXPECT_FALSE ((bool) tree.getProperty ("onyxFinish"));
    EXPECT_EQ (changes, 1);

    juce::PopupMenu again;
    // An empty callback is allowed: choosing an item must still store the finish. The menu is
    // built again because its ticks show the tree as it was when the menu was made.
    atlas::onyx::addFinishMenu (again, tree, {});
    EXPECT_TRUE (colourItems (again)[1].ticked);
    colourItems (again)[0].action();
    EXPECT_EQ (atlas::onyx::finishOf (tree), Finish::purple);
}

using tundra::sameImages;

TEST (PanelFace, IsTheSameForAVariantAndDiffersBetweenVariants)
{
    const auto first = atlas::onyx::renderFaceTexture (160, 90, 2.0f, Finish::purple, 3);
    // The variant alone decides the random look of the face, so a panel rendered again, at a new
    // scale or after a restart of its cache, keeps its pattern.
    EXPECT_TRUE (sameImages (first, atlas::onyx::renderFaceTexture (160, 90, 2.0f, Finish::purple, 3)));
    EXPECT_FALSE (sameImages (first, atlas::onyx::renderFaceTexture (160, 90, 2.0f, Finish::purple, 37)));
    EXPECT_FALSE (sameImages (first, atlas::onyx::renderFaceTexture (160, 90, 2.0f, Finish::black, 3)));
}

/** A component standing in for the editor window that freezes cache scales while it is resized. */
struct ResizingEditor : juce::Component, atlas::RenderScaleAnchor
{};

// Draws at the given pixel scale and returns the scale the cache chose for its image, which may
// differ. The component lets the cache look for an editor that is being resized.
float panelScaleAt (float contextScale, atlas::onyx::PanelCache& cache, juce::Component& component)
{
    juce::Image target (juce::Image::ARGB, 400, 300, true);
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (contextScale));
    cache.drawPanel (g, component, { 0, 0, 60, 40 }, Finish::black, 1);
    return cache.getScale();
}

TEST (PanelCache, RendersBetweenTwiceAndFourTimesAndOnlyWhenItsInputsChange)
{
    juce::Component panel;
    atlas::onyx::PanelCache cache;
    EXPECT_FLOAT_EQ (panelScaleAt (1.0f, cache, panel), 2.0f);
    EXPECT_FLOAT_EQ (panelScaleAt (1.0f, cache, panel), 2.0f);
    // The second call found the image it needed, so two draws cost one render.
    EXPECT_EQ (cache.getRenderCount(), 1);
    EXPECT_FLOAT_EQ (panelScaleAt (5.0f, cache, panel), 4.0f);
    EXPECT_FLOAT_EQ (panelScaleAt (3.0f, cache, panel), 3.0f);
    EXPECT_FLOAT_EQ (panelScaleAt (3.005f, cache, panel), 3.0f) << "a change within 0.01 keeps the image";
    // Scales 2, 4 and 3 were rendered once each; 3.005 was served by the image made at 3.
    EXPECT_EQ (cache.getRenderCount(), 3);

    juce::Image target (juce::Image::ARGB, 100, 100, true);
    juce::Graphics g (target);
    // This context has no transform, so scale 1 is raised to 2, and the cache still holds the
    // image for 3.
    cache.drawPanel (g, panel, { 10, 10, 60, 40 }, Finish::black, 1);
    EXPECT_EQ (cache.getRenderCount(), 4) << "scale 2 again";
    cache.drawPanel (g, panel, { 20, 30, 60, 40 }, Finish::black, 1);
    EXPECT_EQ (cache.getRenderCount(), 4) << "moving the panel needs no new image";
    cache.drawPanel (g, panel, { 20, 30, 60, 40 }, Finish::purple, 1);
    cache.drawPanel (g, panel, { 20, 30, 60, 40 }, Finish::purple, 2);
    cache.drawPanel (g, panel, { 20, 30, 61, 40 }, Finish::purple, 2);
    // Finish, variant and width changed one after the other, and each change cost one render: 4 +
    // 3 = 7.
    EXPECT_EQ (cache.getRenderCount(), 7);
}

TEST (PanelCache, KeepsItsScaleWhileTheEditorIsResized)
{
    ResizingEditor editor;
    juce::Component panel;
    // The cache can find the resizing editor only through the panel's parents.
    editor.addChildComponent (panel);
    atlas::onyx::PanelCache cache;

    EXPECT_FLOAT_EQ (panelScaleAt (3.0f, cache, panel), 3.0f);
    editor.liveResizing = true;
    // The image made for 3 is drawn at 2 while the flag is set. Only the first draw after the flag
    // is cleared renders again.
    EXPECT_FLOAT_EQ (panelScaleAt (2.0f, cache, panel), 3.0f);
    EXPECT_EQ (cache.getRenderCount(), 1);
    editor.liveResizing = false;
    EXPECT_FLOAT_EQ (panelScaleAt (2.0f, cache, panel), 2.0f);
    EXPECT_EQ (cache.getRenderCount(), 2);
}

TEST (Panel, DrawsItsBodyWithinTheAreaAndOnlyShadowAround)
{
    const auto image = atlas::onyx::renderPanel ({ 0, 0, 200, 100 }, 2.0f, Finish::purple, 5);
    // The image has a margin of 32 units on each side for the shadow: (200 + 64) * 2 = 528 pixels
    // wide. At scale 2 the margin is 64 pixels, which is the offset in the checks below.
    ASSERT_EQ (image.getWidth(), (200 + 64) * 2);
    ASSERT_EQ (image.getHeight(), (100 + 64) * 2);
    EXPECT_EQ (image.getPixelAt (64 + 200, 64 + 100).getAlpha(), 255) << "the middle is solid";
    EXPECT_LT (image.getPixelAt (64 + 2, 64 + 2).getAlpha(), 100) << "the chamfer cuts the corner: only shadow there";
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
    // The body ends at row 64 + 200 = 264, so this pixel is 10 below its edge.
    const auto below = image.getPixelAt (64 + 200, 64 + 200 + 10);
    EXPECT_GT (below.getAlpha(), 20) << "shadow below the panel";
    EXPECT_LT (below.getAlpha(), 255);
}

TEST (ShadowCache, RendersEachKeyOnce)
{
    juce::Image target (juce::Image::ARGB, 80, 80, true);
    juce::Graphics g (target);
    juce::Path dot;
    // The quarter pixel matters: a move by 7 keeps that fraction, so the edge pixels stay the same
    // and the image can be reused.
    dot.addEllipse (20.25f, 20.0f, 20.0f, 20.0f);
    // Earlier tests in the same process may already have filled the cache.
    const auto before = atlas::onyx::cachedShadowCount();
    atlas::onyx::drawShadow (g, dot, juce::Colours::black, 4, { 0, 2 }, "test");
    atlas::onyx::drawShadow (g, dot, juce::Colours::black, 4, { 0, 2 }, "test");
    EXPECT_EQ (atlas::onyx::cachedShadowCount(), before + 1);

    juce::Path moved (dot);
    moved.applyTransform (juce::AffineTransform::translation (7.0f, 0.0f));
    atlas::onyx::drawShadow (g, moved, juce::Colours::black, 4, { 0, 2 }, "test");
    EXPECT_EQ (atlas::onyx::cachedShadowCount(), before + 1) << "whole-pixel moves reuse the image";
    atlas::onyx::drawShadow (g, dot, juce::Colours::black, 5, { 0, 2 }, "test");
    EXPECT_EQ (atlas::onyx::cachedShadowCount(), before + 2);

    // The dot covers rows 20 to 40, so both pixels lie 3 from its edge. With no offset they would
    // be equally dark.
    EXPECT_GT (target.getPixelAt (30, 43).getAlpha(), target.getPixelAt (30, 17).getAlpha()) << "offset downwards";
}

TEST (ValueAndUnit, TooWideIsTightenedThenSqueezedNeverBelowSeventyEightPercent)
{
    atlas::applySkin (atlas::Skin::onyx, {});
    float natural = 0.0f, width = 0.0f;
    // With room to spare this call reports the natural width, from which the narrower cases below
    // are derived.
    const auto plain = atlas::onyx::fitValueFonts ("-12.5", "dB", 13.0f, 1000.0f, natural);
    EXPECT_GT (plain.number.getExtraKerningFactor(), 0.0f);

    // Half a pixel too little costs the kerning only; the height stays.
    const auto tightened = atlas::onyx::fitValueFonts ("-12.5", "dB", 13.0f, natural - 0.5f, width);
    EXPECT_EQ (tightened.number.getExtraKerningFactor(), 0.0f);
    EXPECT_EQ (tightened.number.getHeight(), plain.number.getHeight());

    const auto squeezed = atlas::onyx::fitValueFonts ("-12.5", "dB", 13.0f, natural * 0.9f, width);
    EXPECT_LT (squeezed.number.getHeight(), plain.number.getHeight());
    EXPECT_LE (width, natural * 0.9f + 2.0f);

    atlas::onyx::fitValueFonts ("-12.5", "dB", 13.0f, 5.0f, width);
    const auto floor = atlas::onyx::fitValueFonts ("-12.5", "dB", 13.0f, 5.0f, width);
    // 5 pixels cannot be met, so the fonts stop at 78 percent of their height, number and unit
    // alike.
    EXPECT_NEAR (floor.number.getHeight(), plain.number.getHeight() * 0.78f, 1.0e-3f);
    EXPECT_NEAR (floor.unit.getHeight(), plain.unit.getHeight() * 0.78f, 1.0e-3f);
    // There is no fixture here, so the test puts the dark skin back itself.
    atlas::applySkin (atlas::Skin::dark, {});
}
} // namespace
