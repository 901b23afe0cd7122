/*
 * Defines the reverb's parameters for the host and turns typed text into their values. One table
 * of float specs feeds both jobs: makeFloat builds a parameter from a row, and plainValueFromText
 * parses with the same row's fromText. Style and the three switches are not in the table, so each
 * job handles them separately. A new float parameter needs a table row and a place in
 * createParameterLayout; a new choice or switch must also be listed in isFloatId.
 */
#include "ParameterLayout.h"

#include "atlas/processor/ParameterMakers.h"

namespace ember
{
namespace
{
using atlas::params::FloatParameter;

/** Each float parameter's text rules, range and default: the layout and the typed-text
        reader both take them from here. */
struct FloatSpec
{
    const juce::String& id;
    const char* name;
    juce::String (*toText) (float);
    float (*fromText) (const juce::String&);
    bool logarithmic;
    float minimum, maximum, defaultValue;
};

// The table is built on the first call and lives until exit, so the returned reference stays
// valid.
const FloatSpec& floatSpec (const juce::String& id)
{
    using namespace atlas::params;
    static const FloatSpec specs[] {
        { ids::size, "Size", percentText, genericValue, false, 0.0f, 100.0f, 50.0f },
        { ids::decay, "Decay", secondsText, secondsValue, true, 0.1f, 20.0f, 2.2f },
        { ids::predelay, "Predelay", timeMsText, timeMsValue, true, 0.1f, 250.0f, 15.0f },
        { ids::early, "Early", percentText, genericValue, false, 0.0f, 100.0f, 50.0f },
        { ids::diffusion, "Diffusion", percentText, genericValue, false, 0.0f, 100.0f, 75.0f },
        { ids::modulation, "Modulation", percentText, genericValue, false, 0.0f, 100.0f, 30.0f },
        { ids::lowDecay, "Low Decay", multiplierText, genericValue, true, 0.25f, 4.0f, 1.2f },
        { ids::highDecay, "High Decay", multiplierText, genericValue, true, 0.1f, 1.5f, 0.5f },
        { ids::lowCut, "Low Cut", frequencyText, frequencyValue, true, 20.0f, 1000.0f, 120.0f },
        { ids::highCut, "High Cut", frequencyText, frequencyValue, true, 1000.0f, 20000.0f, 12000.0f },
        { ids::width, "Width", percentText, genericValue, false, 0.0f, 200.0f, 100.0f },
        { ids::ducking, "Ducking", percentText, genericValue, false, 0.0f, 100.0f, 0.0f },
        { ids::mix, "Mix", percentText, genericValue, false, 0.0f, 100.0f, 25.0f },
        { ids::output, "Output", decibelText, genericValue, false, -24.0f, 24.0f, 0.0f },
    };
    for (const auto& spec : specs)
        if (spec.id == id)
            return spec;
    // An id without a row is a programming error: debug builds assert, and release builds go on
    // with the Size row.
    jassertfalse;
    return specs[0];
}

FloatParameter makeFloat (const juce::String& id)
{
    const auto& s = floatSpec (id);
    // The logarithmic ranges need a minimum above zero, which is why Predelay starts at 0.1 and
    // not at 0.
    const auto range = s.logarithmic ? atlas::params::logRange (s.minimum, s.maximum)
                                     : juce::NormalisableRange<float> (s.minimum, s.maximum); // no step: continuous
    return atlas::params::makeFloat (s.id, s.name, range, s.defaultValue, s.toText, s.fromText);
}

std::unique_ptr<juce::AudioParameterBool> toggle (const juce::String& id, const juce::String& name, bool defaultValue)
{
    // The 1 is JUCE's version hint for the parameter, used in ordering Audio Unit parameters.
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, defaultValue);
}

// Every id outside these four counts as a float, even an unknown one, so callers must pass an id
// that has a table row or is named here.
bool isFloatId (const juce::String& id)
{
    return id != ids::style && id != ids::freeze && id != ids::levelMatch && id != ids::externalSc;
}
} // namespace

juce::String multiplierText (float value)
{
    // The multiplication sign is made from its code point, which keeps the source ASCII: 1.2 reads
    // as 1.20 followed by the sign.
    return juce::String (value, 2) + " " + juce::String::charToString ((juce::juce_wchar) 0x00d7);
}

// The choice of decimals tests the unrounded value: 2.2 gives "2.20 s" and 12.34 gives "12.3 s".
juce::String secondsText (float value) { return juce::String (value, value >= 10.0f ? 1 : 2) + " s"; }

float secondsValue (const juce::String& text)
{
    const auto value = atlas::params::genericValue (text);
    // A number read as 850 becomes 0.85 when the text ends in "ms", in either case and with spaces
    // after it.
    return text.trim().toLowerCase().endsWith ("ms") ? value * 0.001f : value;
}

atlas::AtlasProcessor::ParameterList createParameterLayout()
{
    atlas::AtlasProcessor::ParameterList list;
    list.push_back (
        std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ids::style, 1 }, "Style", styleNames, 1));
    // Output is left out of this loop because Freeze and Equal Power Mix come before it in the
    // host's order.
    for (const auto* id :
         { &ids::size, &ids::decay, &ids::predelay, &ids::early, &ids::diffusion, &ids::modulation, &ids::lowDecay,
           &ids::highDecay, &ids::lowCut, &ids::highCut, &ids::width, &ids::ducking, &ids::mix })
        list.push_back (makeFloat (*id));
    list.push_back (toggle (ids::freeze, "Freeze", false));
    list.push_back (toggle (ids::levelMatch, "Equal Power Mix", true));
    list.push_back (makeFloat (ids::output));
    list.push_back (toggle (ids::externalSc, "External Sidechain", false));
    return list;
}

std::optional<float> plainValueFromText (const juce::String& id, const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;

    if (id == ids::style)
    {
        for (int i = 0; i < styleNames.size(); ++i)
            if (styleNames[i].equalsIgnoreCase (trimmed))
                return (float) i;
        // A bare index is accepted too, so "2" gives 2 for Plate, while "-1" and "2.5" give
        // nothing. An index past the last name, such as "7", is returned as it is.
        return trimmed.containsOnly ("0123456789") ? std::optional<float> (trimmed.getFloatValue()) : std::nullopt;
    }
    // Style has returned by now, so only the three switches get here.
    if (! isFloatId (id))
    {
        const auto lower = trimmed.toLowerCase();
        if (lower == "on" || lower == "true" || lower == "1")
            return 1.0f;
        if (lower == "off" || lower == "false" || lower == "0")
            return 0.0f;
        return std::nullopt;
    }
    // Without a digit there is no number to parse, so a word such as "loud" gives nothing instead
    // of a made-up value.
    if (! trimmed.containsAnyOf ("0123456789"))
        return std::nullopt;
    return floatSpec (id).fromText (trimmed);
}
} // namespace ember
