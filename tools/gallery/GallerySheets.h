#pragma once

#include "atlas/gui/Palette.h"
#include "atlas/gui/onyx/Finish.h"
#include "atlas/gui/onyx/Panel.h"

#include <functional>
#include <optional>

namespace ember
{
class EmberEditor;
}

namespace tundra
{
juce::String skinName (atlas::Skin skin);

/** Icons on the 24 x 24 grid for the pictures. */
juce::Path snowflakeIcon();
juce::Path saveIcon();

/** A board in the skin's window colour that paints what it is given and holds controls. */
class Board : public juce::Component
{
public:
    Board (atlas::Skin skin, int width, int height);
    ~Board() override;

    std::function<void (juce::Graphics&)> painter;
    std::optional<atlas::onyx::Finish> panel; ///< when set, a machined panel fills the board
    void paint (juce::Graphics& g) override;

private:
    atlas::onyx::PanelCache panelCache;
};

juce::Image lookAndFeelSheet (atlas::Skin skin, float scale);
juce::Image onyxKitSheet (atlas::onyx::Finish finish, float scale);
juce::Image logoSheet (float scale);
juce::Image chipAndButtonSheet (atlas::Skin skin, float scale);
juce::Image onyxControlSheet (atlas::onyx::Finish finish, float scale);
juce::Image knobSheet (atlas::Skin skin, float scale);
/** The editor shell with an empty body, opened at an interface scale, with or without the preset browser. */
juce::Image shellSheet (atlas::Skin skin, float interfaceScale, float scale, bool browserOpen = false);
/** The reverb's decay screen: at rest with a handle under the pointer, and frozen with a cut line under it. */
juce::Image decayScreenSheet (float scale);
/** The reverb's whole editor as a host opens it, after `arrange` (when set) has put it in a state. */
juce::Image editorSheet (float interfaceScale, float scale,
                         const std::function<void (ember::EmberEditor&)>& arrange = {});
/** States of the whole editor for its pictures: frozen, in the black finish, with the pointer on M. */
void frozenEditor (ember::EmberEditor& editor);
void blackEditor (ember::EmberEditor& editor);
void hoveredEditor (ember::EmberEditor& editor);
/** The keyboard focus ring on a knob and a screen handle, and the longest help text raised over the body. */
void focusedEditor (ember::EmberEditor& editor);
} // namespace tundra
