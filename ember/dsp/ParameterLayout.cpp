/*
 * Declares the plugin's parameters with their ranges, defaults and text conversions.
 * createParameterLayout builds the list in a fixed order and hands ownership to the caller. Small
 * local helpers cover the kinds that need their own text or a version hint, and the text functions
 * they pass on turn values into display strings and typed text back into values.
 */
#include "ParameterLayout.h"

#include "atlas/processor/ParameterMakers.h"

namespace ember
{
namespace
{
    using atlas::params::FloatParameter;

    FloatParameter multiplier (const juce::String& id, const juce::String& name, float minimum, float maximum, float defaultValue)
    {
        return atlas::params::makeFloat (id, name, atlas::params::logRange (minimum, maximum), defaultValue,
                                         multiplierText, atlas::params::genericValue);
    }

    FloatParameter seconds (const juce::String& id, const juce::String& name, float minimum, float maximum, float defaultValue)
    {
        return atlas::params::makeFloat (id, name, atlas::params::logRange (minimum, maximum), defaultValue,
                                         secondsText, secondsValue);
    }

    std::unique_ptr<juce::AudioParameterBool> toggle (const juce::String& id, const juce::String& name, bool defaultValue)
    {
        // The 1 is JUCE's version hint for the parameter, not a default value.
        return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, defaultValue);
    }
} // namespace

juce::String multiplierText (float value)
{
    return juce::String (value, 2) + " " + juce::String::charToString ((juce::juce_wchar) 0x00d7);
}

// One decimal from 10 s up, two below: 12.5 gives "12.5 s" and 2.2 gives "2.20 s". The choice uses
// the unrounded value, so 9.999 shows as "10.00 s".
juce::String secondsText (float value)
{
    return juce::String (value, value >= 10.0f ? 1 : 2) + " s";
}

float secondsValue (const juce::String& text)
{
    const auto value = atlas::params::genericValue (text);
    // Only an "ms" ending, in either case, rescales, so "250 MS" becomes 0.25; a number with any
    // other ending or none counts as seconds.
    return text.trim().toLowerCase().endsWith ("ms") ? value * 0.001f : value;
}

atlas::AtlasProcessor::ParameterList createParameterLayout()
{
    namespace params = atlas::params;
    atlas::AtlasProcessor::ParameterList list;
    // The last argument is an index from zero, so the default is the second entry of styleNames;
    // reordering those names changes it.
    list.push_back (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ids::style, 1 }, "Style", styleNames, 1));
    list.push_back (params::percent (ids::size, "Size", 0.0f, 100.0f, 50.0f));
    list.push_back (seconds (ids::decay, "Decay", 0.1f, 20.0f, 2.2f));
    list.push_back (params::timeMs (ids::predelay, "Predelay", 0.1f, 250.0f, 15.0f));
    list.push_back (params::percent (ids::early, "Early", 0.0f, 100.0f, 50.0f));
    list.push_back (params::percent (ids::diffusion, "Diffusion", 0.0f, 100.0f, 75.0f));
    list.push_back (params::percent (ids::modulation, "Modulation", 0.0f, 100.0f, 30.0f));
    list.push_back (multiplier (ids::lowDecay, "Low Decay", 0.25f, 4.0f, 1.2f));
    list.push_back (multiplier (ids::highDecay, "High Decay", 0.1f, 1.5f, 0.5f));
    // Low Cut ends at 1000 Hz, where High Cut begins, so the two can meet but never cross.
    list.push_back (params::frequency (ids::lowCut, "Low Cut", 20.0f, 1000.0f, 120.0f));
    list.push_back (params::frequency (ids::highCut, "High Cut", 1000.0f, 20000.0f, 12000.0f));
    list.push_back (params::percent (ids::width, "Width", 0.0f, 200.0f, 100.0f));
    list.push_back (params::percent (ids::ducking, "Ducking", 0.0f, 100.0f, 0.0f));
    list.push_back (params::percent (ids::mix, "Mix", 0.0f, 100.0f, 25.0f));
    list.push_back (toggle (ids::freeze, "Freeze", false));
    // The ID and the displayed name differ here: code finds this switch by ids::levelMatch.
    list.push_back (toggle (ids::levelMatch, "Equal Power Mix", true));
    list.push_back (params::decibels (ids::output, "Output", -24.0f, 24.0f, 0.0f, 0.0f));
    list.push_back (toggle (ids::externalSc, "External Sidechain", false));
    return list;
}
} // namespace ember
