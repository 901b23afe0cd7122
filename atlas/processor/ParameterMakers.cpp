/*
 * Builds float parameters by pairing a range with a function that writes the value as text and one
 * that reads it back. The makers all end in makeFloat(): frequencies and times travel
 * logarithmically, percentages and decibels linearly. Frequency and time texts change unit with
 * size, and their readers recognise the unit again, so a changed suffix needs both sides changed.
 */
#include "ParameterMakers.h"

#include <cmath>

namespace atlas::params
{
juce::NormalisableRange<float> logRange (float start, float end)
{
    // Both ends must be positive and different, because the ratio is raised to a power and its
    // logarithm divides. From 20 to 20000, position 0.5 gives 20 * sqrt(1000), about 632. Clamping
    // before the logarithm keeps zero or negative input out of it.
    return { start, end, [] (float lo, float hi, float t) { return lo * std::pow (hi / lo, t); },
             [] (float lo, float hi, float v) { return std::log (juce::jlimit (lo, hi, v) / lo) / std::log (hi / lo); },
             [] (float lo, float hi, float v) { return juce::jlimit (lo, hi, v); } };
}

FloatParameter makeFloat (const juce::String& id, const juce::String& name, juce::NormalisableRange<float> range,
                          float defaultValue, juce::String (*toText) (float), float (*fromText) (const juce::String&))
{
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withStringFromValueFunction ([toText] (float v, int) { return toText (v); })
                          .withValueFromStringFunction ([fromText] (const juce::String& t) { return fromText (t); });
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, range, defaultValue,
                                                        attributes);
}

FloatParameter percent (const juce::String& id, const juce::String& name, float minimum, float maximum,
                        float defaultValue)
{
    // The range has no step, so values between whole percents are kept although the text rounds
    // them.
    return makeFloat (id, name, { minimum, maximum }, defaultValue, percentText, genericValue);
}

FloatParameter decibels (const juce::String& id, const juce::String& name, float minimum, float maximum,
                         float defaultValue, float step)
{
    return makeFloat (id, name, { minimum, maximum, step }, defaultValue, decibelText, genericValue);
}

FloatParameter frequency (const juce::String& id, const juce::String& name, float minimum, float maximum,
                          float defaultValue)
{
    return makeFloat (id, name, logRange (minimum, maximum), defaultValue, frequencyText, frequencyValue);
}

FloatParameter timeMs (const juce::String& id, const juce::String& name, float minimum, float maximum,
                       float defaultValue)
{
    return makeFloat (id, name, logRange (minimum, maximum), defaultValue, timeMsText, timeMsValue);
}

juce::String percentText (float value)
{
    // nearbyint follows the default rounding mode, ties to even.
    return juce::String ((int) std::nearbyint (value)) + "%";
}

juce::String decibelText (float value)
{
    // Anything that would round to zero becomes exactly zero, so 0.04 shows as "0.0 dB" without a
    // sign.
    if (std::abs (value) < 0.05f)
        value = 0.0f;
    const auto digits = std::abs (value) >= 100.0f ? 0 : 1;
    return (value > 0.0f ? "+" : "") + juce::String (value, digits) + " dB";
}

juce::String frequencyText (float hz)
{
    // Precision falls as the value grows: 5 gives "5.00 Hz", 20 "20.0 Hz", 250 "250 Hz", 1500
    // "1.50 kHz" and 12000 "12.0 kHz".
    if (hz >= 1000.0f)
        return juce::String (hz / 1000.0f, hz >= 10000.0f ? 1 : 2) + " kHz";
    if (hz >= 100.0f)
        return juce::String (juce::roundToInt (hz)) + " Hz";
    return juce::String (hz, hz >= 10.0f ? 1 : 2) + " Hz";
}

juce::String timeMsText (float ms)
{
    if (ms >= 1000.0f)
        return juce::String (ms / 1000.0f, 2) + " s";
    if (ms >= 100.0f)
        return juce::String (juce::roundToInt (ms)) + " ms";
    return juce::String (ms, ms >= 10.0f ? 1 : 2) + " ms";
}

float genericValue (const juce::String& text)
{
    // Dropping other characters removes the unit, so "-6,5 dB" becomes "-6.5".
    const auto kept = text.trim().retainCharacters ("0123456789.,-+eE").replaceCharacter (',', '.');
    return kept.isEmpty() ? 0.0f : kept.getFloatValue();
}

float frequencyValue (const juce::String& text)
{
    const auto lower = text.toLowerCase();
    const auto value = genericValue (lower);
    // Lower case lets "K" count too.
    return lower.containsChar ('k') ? value * 1000.0f : value;
}

float timeMsValue (const juce::String& text)
{
    const auto lower = text.toLowerCase().trim();
    const auto value = genericValue (lower);
    // "ms" also ends in "s", hence the second test: "1.50 s" gives 1500, while "250 ms" and a bare
    // "250" both give 250.
    return lower.endsWith ("s") && ! lower.endsWith ("ms") ? value * 1000.0f : value;
}
} // namespace atlas::params
