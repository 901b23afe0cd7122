/*
 * Connects the processor to its parameters, its saved state and the host. The constructor looks up
 * each parameter once by id and keeps the pointer, then registers for bypass changes and for
 * changes to the state tree. Those callbacks only raise atomic flags, which resetEffect lowers
 * again. A saved state goes through upgradeLevelMatch before the base class loads it.
 */
#include "EmberProcessor.h"

#include "DecayCurves.h"

#include <limits>

namespace ember
{
template <typename Parameter>
Parameter* EmberProcessor::parameter (const juce::String& id)
{
    // The cast gives null for an unknown id as well as for a parameter of another type. The
    // assertion only stops debug builds, and the pointers are later used without a check, so ids
    // and types must agree with createParameterLayout.
    auto* p = dynamic_cast<Parameter*> (getValueTreeState().getParameter (id));
    jassert (p != nullptr);
    return p;
}

EmberProcessor::EmberProcessor()
    : atlas::AtlasProcessor (createParameterLayout(), productCode, {}, { true, true }),
      size (parameter<juce::AudioParameterFloat> (ids::size)),
      decay (parameter<juce::AudioParameterFloat> (ids::decay)),
      predelay (parameter<juce::AudioParameterFloat> (ids::predelay)),
      early (parameter<juce::AudioParameterFloat> (ids::early)),
      diffusion (parameter<juce::AudioParameterFloat> (ids::diffusion)),
      modulation (parameter<juce::AudioParameterFloat> (ids::modulation)),
      lowDecay (parameter<juce::AudioParameterFloat> (ids::lowDecay)),
      highDecay (parameter<juce::AudioParameterFloat> (ids::highDecay)),
      lowCut (parameter<juce::AudioParameterFloat> (ids::lowCut)),
      highCut (parameter<juce::AudioParameterFloat> (ids::highCut)),
      width (parameter<juce::AudioParameterFloat> (ids::width)),
      ducking (parameter<juce::AudioParameterFloat> (ids::ducking)),
      mix (parameter<juce::AudioParameterFloat> (ids::mix)),
      output (parameter<juce::AudioParameterFloat> (ids::output)),
      style (parameter<juce::AudioParameterChoice> (ids::style)),
      freeze (parameter<juce::AudioParameterBool> (ids::freeze)),
      levelMatch (parameter<juce::AudioParameterBool> (ids::levelMatch)),
      externalSc (parameter<juce::AudioParameterBool> (ids::externalSc))
{
    if (auto* bypass = getBypassParameter())
        bypass->addListener (this);
    // Listeners belong to this ValueTree object, not to the data it points at, so the registration
    // survives a replaced state and valueTreeRedirected reports it.
    getValueTreeState().state.addListener (this);
}

EmberProcessor::~EmberProcessor()
{
    getValueTreeState().state.removeListener (this);
    if (auto* bypass = getBypassParameter())
        bypass->removeListener (this);
}

double EmberProcessor::getTailLengthSeconds() const
{
    if (freeze->get())
        return std::numeric_limits<double>::infinity();

    // The slowest band sets the tail. The 1 stands for the decay time unscaled, so low or high
    // factors below 1 never shorten the report.
    const auto bandFactor = juce::jmax (1.0f, lowDecayCurve (lowDecay->get()), highDecayCurve (highDecay->get()));
    // With factor 1, a decay of 2 s and a pre-delay of 20 ms this is 3.067 + 0.02 + 0.4, about
    // 3.49 s.
    return (double) (bandFactor * decay->get() * 1.15f * (4.0f / 3.0f) + predelay->get() / 1000.0f + 0.3f + 0.1f);
}

juce::AudioProcessorEditor* EmberProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

juce::MemoryBlock EmberProcessor::upgradeLevelMatch (const void* data, int sizeInBytes)
{
    juce::MemoryBlock unchanged (data, (size_t) juce::jmax (0, sizeInBytes));
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    // Data that does not parse, has another root tag or already holds a levelMatch entry goes back
    // byte for byte, so a saved choice is never overwritten.
    if (xml == nullptr || ! xml->hasTagName (stateType.toString()) || xml->getChildByAttribute ("id", ids::levelMatch) != nullptr)
        return unchanged;

    // Saved before the switch existed: keep the older wet/dry law the session was mixed with.
    auto* param = xml->createNewChildElement ("PARAM");
    param->setAttribute ("id", ids::levelMatch);
    param->setAttribute ("value", 0);
    juce::MemoryBlock upgraded;
    copyXmlToBinary (*xml, upgraded);
    return upgraded;
}

void EmberProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto upgraded = upgradeLevelMatch (data, sizeInBytes);
    atlas::AtlasProcessor::setStateInformation (upgraded.getData(), (int) upgraded.getSize());
}

void EmberProcessor::prepareEffect (double newSampleRate, int)
{
    sampleRate = newSampleRate;
}

void EmberProcessor::processEffect (juce::AudioBuffer<float>&, juce::AudioBuffer<float>*)
{
    // The signal passes through until the reverb fills this hook.
}

void EmberProcessor::resetEffect()
{
    // A bypass or preset change from before the reset must not act on the sound after it.
    bypassSeen = false;
    presetChanged = false;
}

void EmberProcessor::processEffectBypassed (juce::AudioBuffer<float>&)
{
    bypassSeen = true;
}

void EmberProcessor::parameterValueChanged (int, float newValue)
{
    // The value is normalised, so 0.5 and up means bypass on. Switching off leaves the flag
    // raised, so a quick on and off between two blocks still counts.
    if (newValue >= 0.5f)
        bypassSeen = true;
}

void EmberProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Comparing trees checks for the same underlying node, so a presetName on a child is ignored.
    if (property.toString() == "presetName" && tree == getValueTreeState().state)
        presetChanged = true;
}

void EmberProcessor::valueTreeRedirected (juce::ValueTree&)
{
    presetChanged = true;
}
} // namespace ember

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ember::EmberProcessor();
}
