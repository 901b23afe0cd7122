#include "gallery/Gallery.h"
#include "gallery/GallerySheets.h"

#include "ember/plugin/EmberProcessor.h"
#include "ember/gui/EmberScreen.h"
#include "tools/common/MouseEvents.h"

namespace tundra
{
juce::Image decayScreenSheet (float scale)
{
    // Above: the defaults with the pointer on M. Below: a strong low boost and a dark top over a
    // long decay, frozen, with the pointer on the low cut line.
    Board board (atlas::Skin::onyx, 732, 440);
    struct Row
    {
        std::vector<std::pair<const char*, float>> values;
        int hoveredItem;
    };
    const Row rows[] {
        { {}, ember::EmberScreen::midHandle },
        { { { "decay", 6.0f }, { "lowDecay", 3.0f }, { "highDecay", 0.15f }, { "lowCut", 60.0f }, { "freeze", 1.0f } },
          ember::EmberScreen::lowCutLine }
    };

    std::vector<std::unique_ptr<ember::EmberProcessor>> processors;
    std::vector<std::unique_ptr<ember::EmberScreen>> screens;
    for (const auto& row : rows)
    {
        auto& processor = *processors.emplace_back (std::make_unique<ember::EmberProcessor>());
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        for (const auto& [id, value] : row.values)
        {
            auto* parameter = processor.getValueTreeState().getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        auto& screen = *screens.emplace_back (std::make_unique<ember::EmberScreen> (processor));
        screen.setBounds (0, 220 * (int) (screens.size() - 1), 732, 220);
        screen.setPlotArea ({ 22, 10, 696, 188 });
        board.addAndMakeVisible (screen);
        const auto at = screen.itemPosition (row.hoveredItem);
        screen.mouseMove (mouseEventAt (screen, at));
    }
    return snapshot (board, scale);
}
} // namespace tundra
