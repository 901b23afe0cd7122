/*
 * Builds one picture of the Onyx controls in a given finish, using a real processor for their
 * parameters. Hover, focus and lit states are set by hand, and the meter is fed made-up audio on a
 * made-up clock, so no pointer, keyboard or sound device takes part. The snapshot comes last,
 * while the locals that the controls refer to still live.
 */
#include "gallery/Gallery.h"
#include "gallery/GallerySheets.h"

#include "atlas/gui/Knob.h"
#include "atlas/gui/onyx/GlassDropdown.h"
#include "atlas/gui/onyx/OutputStrip.h"
#include "atlas/gui/onyx/PearlKey.h"
#include "atlas/processor/LevelMeterSource.h"
#include "ember/plugin/EmberProcessor.h"

namespace tundra
{
juce::Image onyxControlSheet (atlas::onyx::Finish finish, float scale)
{
    ember::EmberProcessor processor;
    auto& state = processor.getValueTreeState();
    Board board (atlas::Skin::onyx, 420, 380);
    board.panel = finish;

    std::vector<std::unique_ptr<juce::Component>> owned;
    auto* style = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter ("style"));
    // Declared after the dropdowns' owner, so the attachments are destroyed before the dropdowns
    // they were given.
    std::vector<std::unique_ptr<atlas::onyx::ChoiceAttachment>> attachments;
    for (int i = 0; i < 3; ++i)
    {
        auto dropdown = std::make_unique<atlas::onyx::GlassDropdown>();
        attachments.push_back (
            std::make_unique<atlas::onyx::ChoiceAttachment> (*dropdown, *style, nullptr, juce::StringArray()));
        // The rows take choice indices 1, 2 and 3, converted to the 0 to 1 range that
        // setValueNotifyingHost expects.
        style->setValueNotifyingHost (style->convertTo0to1 ((float) (i + 1)));
        dropdown->finish = [finish] { return (int) finish; };
        // From the top: plain, hovered, then disabled with a focus ring.
        dropdown->hovered = i == 1;
        dropdown->setFocusRingForced (i == 2);
        if (i == 2)
            dropdown->setEnabled (false);
        dropdown->setBounds (24, 24 + i * 40, 150, 30);
        board.addAndMakeVisible (*dropdown);
        owned.push_back (std::move (dropdown));
    }

    // Pearl keys: unlit, hovered, lit, focused.
    for (int i = 0; i < 4; ++i)
    {
        auto key = std::make_unique<atlas::onyx::PearlKey> (snowflakeIcon(), "Freeze");
        key->hovered = i == 1;
        if (i == 2)
            key->isLit = [] { return true; };
        key->setFocusRingForced (i == 3);
        key->setBounds (24 + i * 40, 150, 32, 32);
        board.addAndMakeVisible (*key);
        owned.push_back (std::move (key));
    }

    // The output strip with a level, a hold above it and a latched clip lamp on the left.
    atlas::LevelMeterSource meter;
    auto* output = state.getParameter ("output");
    auto knob = std::make_unique<atlas::Knob> (*output, nullptr, "Output", atlas::Knob::Style::bipolar);
    knob->finish = [finish] { return finish; };
    // The strip gets a plain pointer; the knob stays owned here and, being declared earlier,
    // outlives the strip.
    std::vector<atlas::Knob*> knobs { knob.get() };
    auto strip = std::make_unique<atlas::onyx::OutputStrip> (meter, knobs, "Peak");
    strip->finish = [finish] { return finish; };
    strip->setBounds (300, 16, 96, 350);
    juce::AudioBuffer<float> block (2, 256);
    // One full-scale sample on the left is there for the clip lamp; the rest of that channel is at
    // 0.25 and the right is at 0.5.
    for (int i = 0; i < 256; ++i)
    {
        block.setSample (0, i, i == 10 ? 1.0f : 0.25f);
        block.setSample (1, i, 0.5f);
    }
    double now = 1.0;
    meter.add (block);
    strip->onFrame (now);
    // Halving the block leaves peaks of 0.5 and 0.25, below those of the first one. Thirty frames
    // of 1/60 s then move the clock from 1.0 to 1.5, so the level can drop away from the hold.
    block.applyGain (0.5f);
    for (int frame = 0; frame < 30; ++frame)
    {
        meter.add (block);
        strip->onFrame (now += 1.0 / 60.0);
    }
    board.addAndMakeVisible (*strip);
    return snapshot (board, scale);
}
} // namespace tundra
