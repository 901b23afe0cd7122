/*
 * Lists the gallery's sheets by name and paints a component into an image without a window.
 * Building the list draws nothing: each entry holds a function that makes its sheet when it is
 * called with a pixel scale. The sheet functions set up their components and, where they use a
 * board, hand it to snapshot() for the picture.
 */
#include "gallery/Gallery.h"

#include "gallery/GallerySheets.h"

namespace tundra
{
juce::Image snapshot (juce::Component& component, float scale)
{
    // The size is rounded to whole pixels: a 520 x 150 board at scale 1.5 gives 780 x 225. The
    // image starts out cleared, so parts that nothing paints stay transparent.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) component.getWidth() * scale),
                       juce::roundToInt ((float) component.getHeight() * scale), true);
    juce::Graphics g (image);
    // Painting goes through the transform, so text and lines are drawn at the final resolution and
    // not enlarged afterwards.
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
    return image;
}

std::vector<GallerySheet> gallerySheets()
{
    std::vector<GallerySheet> sheets;
    // Skins and finishes are captured by value throughout, since the functions are called after
    // these loops have ended.
    for (auto skin : { atlas::Skin::instrument, atlas::Skin::dark, atlas::Skin::onyx })
        sheets.push_back (
            { "look-and-feel-" + skinName (skin), [skin] (float s) { return lookAndFeelSheet (skin, s); } });
    for (auto finish : { atlas::onyx::Finish::purple, atlas::onyx::Finish::black })
        sheets.push_back ({ juce::String ("onyx-kit-") + (finish == atlas::onyx::Finish::purple ? "purple" : "black"),
                            [finish] (float s) { return onyxKitSheet (finish, s); } });
    for (auto skin : { atlas::Skin::instrument, atlas::Skin::dark, atlas::Skin::onyx })
        sheets.push_back (
            { "chips-and-buttons-" + skinName (skin), [skin] (float s) { return chipAndButtonSheet (skin, s); } });
    for (auto skin : { atlas::Skin::instrument, atlas::Skin::dark, atlas::Skin::onyx })
        sheets.push_back ({ "knobs-" + skinName (skin), [skin] (float s) { return knobSheet (skin, s); } });
    for (auto finish : { atlas::onyx::Finish::purple, atlas::onyx::Finish::black })
        sheets.push_back (
            { juce::String ("onyx-controls-") + (finish == atlas::onyx::Finish::purple ? "purple" : "black"),
              [finish] (float s) { return onyxControlSheet (finish, s); } });
    sheets.push_back ({ "maker-logo", [] (float s) { return logoSheet (s); } });
    // Two scales meet here: percent is the interface scale the shell opens at, part of the sheet's
    // name, while s is the pixel scale of the picture. For 75 the shell gets 0.75, whatever s is.
    for (auto skin : { atlas::Skin::instrument, atlas::Skin::dark, atlas::Skin::onyx })
        for (auto percent : { 75, 100, 200 })
            sheets.push_back ({ "shell-" + skinName (skin) + "-" + juce::String (percent),
                                [skin, percent] (float s) { return shellSheet (skin, (float) percent / 100.0f, s); } });
    for (auto skin : { atlas::Skin::instrument, atlas::Skin::onyx })
        sheets.push_back (
            { "shell-" + skinName (skin) + "-browser", [skin] (float s) { return shellSheet (skin, 1.0f, s, true); } });
    for (auto percent : { 100, 200 })
        sheets.push_back ({ "editor-" + juce::String (percent),
                            [percent] (float s) { return editorSheet ((float) percent / 100.0f, s); } });
    // The last argument is a function that puts the editor in a state before its picture is taken;
    // the plain editor sheets above leave it out.
    sheets.push_back ({ "editor-frozen", [] (float s) { return editorSheet (1.0f, s, frozenEditor); } });
    sheets.push_back ({ "editor-black", [] (float s) { return editorSheet (1.0f, s, blackEditor); } });
    sheets.push_back ({ "editor-hovered-200", [] (float s) { return editorSheet (2.0f, s, hoveredEditor); } });
    for (auto percent : { 75, 100, 200 })
        sheets.push_back ({ "editor-focused-" + juce::String (percent),
                            [percent] (float s) { return editorSheet ((float) percent / 100.0f, s, focusedEditor); } });
    sheets.push_back ({ "decay-screen", [] (float s) { return decayScreenSheet (s); } });
    return sheets;
}
} // namespace tundra
