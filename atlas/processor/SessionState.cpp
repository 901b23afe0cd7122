// What the host saves inside its project and hands back later: every parameter, the preset
// name, the editor's scale and finish, the hidden A/B slot, the state version and the writer.
#include "AtlasProcessor.h"
#include "Version.h"
#include "atlas/presets/Snapshot.h"

#include <set>

namespace atlas
{
namespace
{
const juce::Identifier stateVersionProperty { "stateVersion" }, savedByProperty { "savedBy" }, idProperty { "id" },
    valueProperty { "value" };

/** A value that is not finite counts as missing, so the parameter loads at its default; of
        several children for one parameter only the first is kept, so what the user sees and
        edits is what the next save writes. */
void dropUnusableParams (juce::AudioProcessorValueTreeState& state, juce::ValueTree& tree)
{
    std::set<juce::RangedAudioParameter*> seen;
    for (int i = 0; i < tree.getNumChildren(); ++i)
    {
        auto child = tree.getChild (i);
        auto* parameter = child.hasType ("PARAM") ? state.getParameter (child[idProperty].toString()) : nullptr;
        if (parameter == nullptr)
            continue;
        const auto plain = storedPlainValue (
            child.getProperty (valueProperty, parameter->convertFrom0to1 (parameter->getDefaultValue())), *parameter);
        if (! plain.has_value() || ! seen.insert (parameter).second)
            tree.removeChild (i--, nullptr);
        else if (! child.hasProperty (valueProperty) || (double) child[valueProperty] != (double) *plain)
            child.setProperty (valueProperty, (double) *plain, nullptr); // in range before it narrows to float
    }
}
} // namespace

void AtlasProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto copy = valueTreeState->copyState();
    copy.appendChild (abCompare->save(), nullptr);
    copy.setProperty (stateVersionProperty, stateVersion, nullptr);
    copy.setProperty (savedByProperty, versionString(), nullptr);
    if (const auto xml = copy.createXml())
        copyXmlToBinary (*xml, destData);
}

void AtlasProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (stateType.toString()))
        return; // not ours, or damaged: keep the current state

    auto tree = juce::ValueTree::fromXml (*xml);
    // No version below 0 was ever written: a damaged one starts the upgrades at the oldest.
    for (auto version = juce::jmax (0, (int) tree.getProperty (stateVersionProperty, 0)); version <= 0; ++version)
        upgradeState (tree, version);

    dropUnusableParams (*valueTreeState, tree);

    // A parameter the state predates loads at its default, not at what this instance had.
    for (auto* p : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (! tree.getChildWithProperty (idProperty, ranged->getParameterID()).isValid())
                tree.appendChild (
                    juce::ValueTree ("PARAM",
                                     { { idProperty, ranged->getParameterID() },
                                       { valueProperty, ranged->convertFrom0to1 (ranged->getDefaultValue()) } }),
                    nullptr);

    tree.removeProperty (stateVersionProperty, nullptr);
    tree.removeProperty (savedByProperty, nullptr);
    const auto slots = tree.getChildWithName (ABCompare::stateType);
    tree.removeChild (slots, nullptr);

    valueTreeState->replaceState (tree);
    undoManager.clearUndoHistory();
    abCompare->restoreFrom (slots);
    presetManager->followRestoredState();
}
} // namespace atlas
