// What the host saves inside its project and hands back later: every parameter, the preset
// name, the editor's scale and finish, the hidden A/B slot, the state version and the writer.
#include "AtlasProcessor.h"
#include "Version.h"

namespace atlas
{
namespace
{
    const juce::Identifier stateVersionProperty { "stateVersion" }, savedByProperty { "savedBy" }, idProperty { "id" },
        valueProperty { "value" };

    /** A release at its minimum is stored as automatic release switched on. */
    void storeAutoRelease (juce::AudioProcessorValueTreeState& state, juce::ValueTree& tree)
    {
        auto* release = state.getParameter ("release");
        if (release == nullptr || state.getParameter ("autoRelease") == nullptr)
            return;
        auto child = tree.getChildWithProperty (idProperty, "autoRelease");
        if (child.isValid())
            child.setProperty (valueProperty, release->getValue() <= 0.0001f ? 1.0 : 0.0, nullptr);
    }

    void loadAutoRelease (juce::AudioProcessorValueTreeState& state, juce::ValueTree& tree)
    {
        auto* release = state.getParameter ("release");
        auto autoRelease = tree.getChildWithProperty (idProperty, "autoRelease");
        auto releaseChild = tree.getChildWithProperty (idProperty, "release");
        if (release == nullptr || ! autoRelease.isValid() || ! releaseChild.isValid())
            return;
        if ((double) autoRelease[valueProperty] >= 0.5 && release->convertTo0to1 ((float) (double) releaseChild[valueProperty]) > 0.0001f)
            releaseChild.setProperty (valueProperty, release->convertFrom0to1 (0.0f), nullptr);
    }
} // namespace

void AtlasProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto copy = valueTreeState->copyState();
    storeAutoRelease (*valueTreeState, copy);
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
    for (auto version = (int) tree.getProperty (stateVersionProperty, 0); version <= 0; ++version)
        upgradeState (tree, version);

    // A parameter the state predates loads at its default, not at what this instance had.
    for (auto* p : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (! tree.getChildWithProperty (idProperty, ranged->getParameterID()).isValid())
                tree.appendChild (juce::ValueTree ("PARAM", { { idProperty, ranged->getParameterID() },
                                                              { valueProperty, ranged->convertFrom0to1 (ranged->getDefaultValue()) } }),
                                  nullptr);
    loadAutoRelease (*valueTreeState, tree);

    tree.removeProperty (stateVersionProperty, nullptr);
    tree.removeProperty (savedByProperty, nullptr);
    const auto slots = tree.getChildWithName (ABCompare::stateType);
    tree.removeChild (slots, nullptr);

    valueTreeState->replaceState (tree);
    undoManager.clearUndoHistory();
    abCompare->restoreFrom (slots);
}
} // namespace atlas
