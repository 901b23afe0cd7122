/*
 * Renders the plug-in's editor to a picture, either as an empty shell or complete, and holds the
 * functions that put the complete editor into a particular state. editorSheet runs such a function
 * after scaling and just before the snapshot. The palette and the forced skin are shared by all
 * editors, so both renderers put the palette back and settle the skin once their own editor is
 * gone.
 */
#include "gallery/GallerySheets.h"

#include "gallery/Gallery.h"
#include "ember/plugin/EmberProcessor.h"
#include "ember/gui/EmberEditor.h"
#include "tools/common/MouseEvents.h"

namespace tundra
{
namespace
{
/** The editor shell with nothing in its body: header, footer and chips only. */
class BareShell : public atlas::AtlasEditor
{
public:
    explicit BareShell (atlas::AtlasProcessor& owner)
        : atlas::AtlasEditor (owner, ember::EmberEditor::identity(), ember::EmberEditor::accentColours(),
                              ember::EmberEditor::designWidth, ember::EmberEditor::designHeight)
    {
        // Virtual calls reach this class's layoutBody from here on; during the base constructor
        // they would not.
        finishSetup();
    }

    void layoutBody (juce::Rectangle<int>) override {}
};
} // namespace

juce::Image shellSheet (atlas::Skin skin, float interfaceScale, float scale, bool browserOpen)
{
    // These are copies, not references, so they keep the old values while the editor changes the
    // shared ones.
    const auto savedPalette = atlas::palette();
    const auto savedForcedSkin = atlas::AtlasEditor::forcedSkin();
    // Set before the editor is built, so the skin is already in force in its constructor.
    atlas::AtlasEditor::forcedSkin() = skin;
    juce::Image picture;
    {
        ember::EmberProcessor processor;
        // Declared after the processor, so it is destroyed first; both are gone before the shared
        // values are restored.
        BareShell editor (processor);
        editor.setScale (interfaceScale);
        if (browserOpen)
            editor.getHeader().showPresetBrowser ({});
        picture = snapshot (editor, scale);
    }
    atlas::AtlasEditor::forcedSkin() = savedForcedSkin;
    atlas::palette() = savedPalette;
    return picture;
}
} // namespace tundra

namespace tundra
{
juce::Image editorSheet (float interfaceScale, float scale, const std::function<void (ember::EmberEditor&)>& arrange)
{
    const auto savedPalette = atlas::palette();
    juce::Image picture;
    {
        ember::EmberProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        auto& reverb = dynamic_cast<ember::EmberEditor&> (*editor);
        reverb.setScale (interfaceScale);
        if (arrange)
            arrange (reverb);
        picture = snapshot (reverb, scale);
        // The processor remembers its active editor and must be told before the editor is deleted
        // at the end of this block.
        processor.editorBeingDeleted (editor.get());
    }
    // Leaves no skin forced, whatever held before the call, so a skin chosen by arrange can't
    // reach the next sheet.
    atlas::AtlasEditor::forcedSkin().reset();
    atlas::palette() = savedPalette;
    return picture;
}
} // namespace tundra

namespace tundra
{
void frozenEditor (ember::EmberEditor& editor)
{
    auto& reverb = dynamic_cast<ember::EmberProcessor&> (*editor.getAudioProcessor());
    reverb.getValueTreeState().getParameter ("freeze")->setValueNotifyingHost (1.0f);
    // The plates and the screen are brought up to date by hand, ahead of the snapshot.
    editor.getPlates().updateEnablement();
    editor.getScreen().refresh();
}

void blackEditor (ember::EmberEditor& editor)
{
    auto& reverb = dynamic_cast<ember::EmberProcessor&> (*editor.getAudioProcessor());
    // The finish is a property of the state tree and not a parameter; the null undo manager keeps
    // the change out of any undo history.
    reverb.getValueTreeState().state.setProperty ("onyxFinish", 0, nullptr);
    editor.getContent().repaint();
}

void hoveredEditor (ember::EmberEditor& editor)
{
    auto& screen = editor.getScreen();
    const auto at = screen.itemPosition (ember::EmberScreen::midHandle);
    screen.mouseMove (mouseEventAt (screen, at));
}

void focusedEditor (ember::EmberEditor& editor)
{
    // The keyboard on the Decay knob and the screen's M handle, the pointer over Ext SC, whose help is the longest.
    editor.getPlates().getKnob (0).setFocusRingForced (true);
    editor.getScreen().getItemControl (ember::EmberScreen::midHandle).setFocusRingForced (true);
    auto& chip = editor.getExtScChip();
    // The footer gets the event directly, with the chip as its source, so no real pointer is
    // needed.
    editor.getFooter().mouseMove (mouseEventAt (chip, {}));
}
} // namespace tundra
