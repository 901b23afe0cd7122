/*
 * Reads what the manual says about the product out of a live processor and its editor. gatherFacts
 * creates one EmberProcessor, takes presets and parameters from it, then opens the editor and
 * walks its controls, help lines and preset browser, and last steps through the styles. The order
 * of controls is the editor's focus order, and ManualPage.cpp numbers its rows by it.
 * textsTheManualMustHold flattens the finished facts into pairs of origin and text.
 */
#include "manual/ManualFacts.h"

#include "atlas/gui/Help.h"
#include "atlas/gui/shell/FooterBar.h"
#include "atlas/gui/shell/PresetBrowser.h"
#include "atlas/processor/Version.h"
#include "ember/plugin/EmberProcessor.h"
#include "ember/plugin/FactoryPresets.h"
#include "ember/plugin/ParameterLayout.h"
#include "ember/gui/EmberEditor.h"

namespace tundra::manual
{
namespace
{
// The lowest and highest texts come from the normalised values 0 and 1, so they do not depend on
// the current setting. Parameters that are not RangedAudioParameter are left out; the others keep
// the processor's order.
std::vector<ParameterFacts> readParameters (ember::EmberProcessor& processor)
{
    std::vector<ParameterFacts> list;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            list.push_back ({ ranged->getParameterID(), ranged->getName (64), ranged->getText (0.0f, 64),
                              ranged->getText (ranged->getDefaultValue(), 64), ranged->getText (1.0f, 64) });
    return list;
}

/** A preset's values as the editor shows them, the style by its name alone. */
juce::String settingsOf (ember::EmberProcessor& processor, const atlas::FactoryPreset& preset)
{
    juce::StringArray parts;
    for (const auto& [id, value] : preset.values)
    {
        // Each id in a preset must name a parameter of this processor, since the pointer is used
        // without a test.
        auto* p = processor.getValueTreeState().getParameter (id);
        // Preset values are in the parameter's own units while getText takes 0 to 1. The text is
        // worked out without setting the parameter, so the processor's state stays as it was.
        const auto text = p->getText (p->convertTo0to1 (value), 64);
        parts.add (id == ember::ids::style ? text : p->getName (64) + " " + text);
    }
    return parts.joinIntoString (", ");
}

/** Where a control sits, as a reader finds it on the picture. */
juce::String groupOf (ember::EmberEditor& editor, juce::Component& c)
{
    if (editor.getHeader().isParentOf (&c))
        return "Header";
    if (editor.getScreen().isParentOf (&c))
        return "Decay screen";
    // plateAreas are in the plates' coordinates and getBounds is relative to the control's own
    // parent, so the comparison suits direct children of the plates.
    auto& plates = editor.getPlates();
    if (plates.isParentOf (&c))
        return plates.plateAreas[0].contains (c.getBounds().getCentre()) ? "Top plate" : "Bottom plate";
    if (editor.getOutputStrip().isParentOf (&c) || &c == &editor.getOutputKnob())
        return "Output strip";
    return "Footer";
}

// Screen items know their parameter, knobs are found by asking the plates for each parameter's
// knob, and the remaining bound controls come from a fixed table. An empty result means no
// parameter, and the manual then shows no range for the control. A new bound control that is
// neither item nor knob needs an entry here.
juce::String parameterOf (ember::EmberEditor& editor, juce::Component& c)
{
    if (auto* item = dynamic_cast<ember::EmberScreenItem*> (&c))
        return item->getParameter().getParameterID();
    auto& plates = editor.getPlates();
    for (auto* p : editor.getAudioProcessor()->getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            ranged != nullptr && plates.findKnob (ranged->getParameterID()) == &c)
            return ranged->getParameterID();
    const std::pair<juce::Component*, const juce::String*> bound[] {
        { &plates.getStyleDropdown(), &ember::ids::style },  { &plates.getFreezeKey(), &ember::ids::freeze },
        { &editor.getOutputKnob(), &ember::ids::output },    { &editor.getEqualPowerChip(), &ember::ids::levelMatch },
        { &editor.getExtScChip(), &ember::ids::externalSc },
    };
    for (const auto& [component, id] : bound)
        if (component == &c)
            return *id;
    static const juce::String bypass { "bypass" };
    return &c == &editor.getBypassChip() ? bypass : juce::String();
}

/** The style list's help follows the chosen style: each style's line, read by choosing it. */
std::vector<StyleFacts> readStyles (ember::EmberProcessor& processor, ember::EmberEditor& editor)
{
    std::vector<StyleFacts> styles;
    auto& style = *processor.getValueTreeState().getParameter (ember::ids::style);
    // Kept in normalised form and put back after the loop, so the walk leaves the chosen style as
    // it found it.
    const auto saved = style.getValue();
    for (int i = 0; i < ember::styleNames.size(); ++i)
    {
        style.setValueNotifyingHost (style.convertTo0to1 ((float) i)); // the attachment answers at once on this thread
        styles.push_back ({ ember::styleNames[i], atlas::helpOf (editor.getPlates().getStyleDropdown()) });
    }
    style.setValueNotifyingHost (saved);
    return styles;
}

// Goes depth first through all descendants. A component without help adds no entry, but its
// children are still visited. The root itself is not recorded, so the caller adds it. The ": "
// after the place is the separator at which placeHelpTable later splits.
void collectHelp (juce::Component& root, const juce::String& place, std::vector<PlaceHelp>& into)
{
    for (auto* child : root.getChildren())
    {
        if (const auto help = atlas::helpOf (*child); help.isNotEmpty())
            into.push_back ({ place + ": " + child->getTitle(), help });
        collectHelp (*child, place, into);
    }
}
} // namespace

// The pointer refers into parameters and stays valid only while that vector is neither changed nor
// destroyed.
const ParameterFacts* Facts::findParameter (const juce::String& id) const
{
    for (const auto& p : parameters)
        if (p.id == id)
            return &p;
    return nullptr;
}

Facts gatherFacts()
{
    Facts facts;
    facts.version = atlas::versionString();
    facts.keys = atlas::keyMap();
    ember::EmberProcessor processor;
    for (const auto& preset : ember::makeFactoryPresets())
        facts.presets.push_back ({ preset.name, preset.category, preset.description, settingsOf (processor, preset) });

    facts.parameters = readParameters (processor);
    // This pointer owns the editor and is declared after the processor, so the editor is destroyed
    // first. The cast below throws if the editor is of another type.
    std::unique_ptr<juce::AudioProcessorEditor> opened (processor.createEditorIfNeeded());
    auto& editor = dynamic_cast<ember::EmberEditor&> (*opened);

    for (auto* c : editor.focusOrder())
        facts.controls.push_back (
            { groupOf (editor, *c), c->getTitle(), atlas::helpOf (*c), parameterOf (editor, *c) });

    facts.placeHelp.push_back ({ "Decay screen", atlas::helpOf (editor.getScreen()) });
    facts.placeHelp.push_back ({ "Output strip", atlas::helpOf (editor.getOutputStrip()) });
    facts.placeHelp.push_back ({ "Footer, with nothing under the pointer", atlas::FooterBar::idleHint });
    // The browser is read between opening and closing it, and the pointer from getBrowser is not
    // used after the close.
    editor.getHeader().showPresetBrowser ({});
    if (auto* browser = editor.getHeader().getBrowser())
    {
        facts.placeHelp.push_back ({ "Preset browser", atlas::helpOf (*browser) });
        collectHelp (*browser, "Preset browser", facts.placeHelp);
    }
    editor.getHeader().closePresetBrowser();

    facts.styles = readStyles (processor, editor);
    // Makes the processor forget the editor while it still exists; the editor itself is destroyed
    // when the function returns.
    processor.editorBeingDeleted (opened.get());
    return facts;
}

// Covers names, help lines, descriptions, key names and the version. Ranges, defaults, preset
// categories and settings, and what the keys do are not listed.
std::vector<std::pair<juce::String, juce::String>> textsTheManualMustHold (const Facts& facts)
{
    std::vector<std::pair<juce::String, juce::String>> texts { { "version", facts.version } };
    for (const auto& p : facts.parameters)
        texts.push_back ({ "parameter", p.name });
    for (const auto& c : facts.controls)
        texts.push_back ({ "help of " + c.title, c.help });
    for (const auto& h : facts.placeHelp)
        texts.push_back ({ "help of " + h.place, h.help });
    for (const auto& s : facts.styles)
        texts.push_back ({ "help of style " + s.name, s.help });
    for (const auto& p : facts.presets)
    {
        texts.push_back ({ "factory preset", p.name });
        // An empty description gives nothing to look for.
        if (p.description.isNotEmpty())
            texts.push_back ({ "description of " + p.name, p.description });
    }
    for (const auto& k : facts.keys)
        texts.push_back ({ "keys", k.keys });
    return texts;
}
} // namespace tundra::manual
