#pragma once

#include "atlas/gui/Palette.h"
#include "atlas/gui/onyx/Finish.h"

namespace tundra
{
juce::String skinName (atlas::Skin skin);

/** A board in the skin's window colour that paints what it is given and holds controls. */
class Board : public juce::Component
{
public:
    Board (atlas::Skin skin, int width, int height);
    ~Board() override;

    std::function<void (juce::Graphics&)> painter;
    void paint (juce::Graphics& g) override;
};

juce::Image lookAndFeelSheet (atlas::Skin skin, float scale);
juce::Image onyxKitSheet (atlas::onyx::Finish finish, float scale);
juce::Image logoSheet (float scale);
} // namespace tundra
