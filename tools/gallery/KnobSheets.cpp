/*
 * Draws a grid of knobs, with one visual state per column and one variant of the knob per row,
 * bound to parameters of a real reverb processor. The table gives each column its parameter, value
 * and state, and the skin decides what the rows vary. The finished board goes to snapshot().
 */
#include "gallery/Gallery.h"
#include "gallery/GallerySheets.h"

#include "atlas/gui/Knob.h"
#include "ember/plugin/EmberProcessor.h"

namespace tundra
{
namespace
{
/** One knob per state along a row: idle, hovered, dragging, focused, disabled. */
struct KnobState
{
    const char* parameterId;
    float value;
    float hover, drag;
    bool focused, enabled;
};

// The values are normalised, from 0 to 1, whatever the parameter's own range. The dragging knob is
// also fully hovered.
const KnobState knobStates[] {
    { "decay", 0.35f, 0.0f, 0.0f, false, true },   { "mix", 0.6f, 1.0f, 0.0f, false, true },
    { "predelay", 0.8f, 1.0f, 1.0f, false, true }, { "width", 0.5f, 0.0f, 0.0f, true, true },
    { "highCut", 0.7f, 0.0f, 0.0f, false, false },
};
} // namespace

juce::Image knobSheet (atlas::Skin skin, float scale)
{
    // Declared first so that it is destroyed last: the knobs are made with references to its
    // parameters.
    ember::EmberProcessor processor;
    auto& state = processor.getValueTreeState();
    const int cellWidth = skin == atlas::Skin::onyx ? 72 : 96;
    const int cellHeight = skin == atlas::Skin::onyx ? 96 : 124;
    // The instrument skin shows size classes 0, 1 and 2; dark adds a bipolar row and onyx a bare
    // one.
    const int rows = skin == atlas::Skin::instrument ? 3 : 2;
    const int top = skin == atlas::Skin::onyx ? 22 : 8;
    // Five columns in onyx give 72 * 5 + 16 = 376 by 96 * 2 + 22 + 16 = 230.
    Board board (skin, cellWidth * (int) std::size (knobStates) + 16, cellHeight * rows + top + 16);
    if (skin == atlas::Skin::onyx)
        board.panel = atlas::onyx::Finish::purple;

    std::vector<std::unique_ptr<atlas::Knob>> knobs;
    for (int row = 0; row < rows; ++row)
    {
        for (size_t column = 0; column < std::size (knobStates); ++column)
        {
            const auto& s = knobStates[column];
            auto* parameter = state.getParameter (s.parameterId);
            parameter->setValueNotifyingHost (s.value);
            const auto bipolar = skin == atlas::Skin::dark && row == 1;
            auto knob =
                std::make_unique<atlas::Knob> (*parameter, nullptr, parameter->getName (32),
                                               bipolar ? atlas::Knob::Style::bipolar : atlas::Knob::Style::unipolar);
            knob->sizeClass = skin == atlas::Skin::instrument ? row : 1;
            knob->bare = skin == atlas::Skin::onyx && row == 1;
            knob->setVisualState (s.hover, s.drag, s.focused);
            knob->setEnabled (s.enabled);
            const auto height = knob->bare ? 22 : (skin == atlas::Skin::onyx ? 86 : cellHeight - 8);
            knob->setBounds (14 + (int) column * cellWidth, top + row * cellHeight, cellWidth - 12, height);
            board.addAndMakeVisible (*knob);
            knobs.push_back (std::move (knob));
        }
    }
    return snapshot (board, scale);
}
} // namespace tundra
