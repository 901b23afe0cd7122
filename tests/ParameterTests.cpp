/*
 * Checks what a host and its user see of the processor's parameters: ids and order, value texts in
 * both directions, defaults, range shapes and the reported tail length. Each test builds its own
 * processor, so a value set in one cannot reach another. The helpers look a parameter up by id and
 * convert between plain units and the 0 to 1 values that JUCE parameters exchange with a host.
 */
#include "ember/plugin/EmberProcessor.h"

#include <gtest/gtest.h>

namespace
{
// The reference points into the processor's own state, so it is valid only as long as p is. id
// must name a registered parameter.
juce::RangedAudioParameter& param (ember::EmberProcessor& p, const juce::String& id)
{
    auto* parameter = p.getValueTreeState().getParameter (id);
    EXPECT_NE (parameter, nullptr) << id;
    return *parameter;
}

// getText takes a normalised value, so the plain one is converted first, which also snaps it to
// the range; 64 is the longest text asked for.
juce::String textFor (ember::EmberProcessor& p, const juce::String& id, float plain)
{
    auto& parameter = param (p, id);
    return parameter.getText (parameter.convertTo0to1 (plain), 64);
}

// The text passes through the normalised value and back, so what comes out has already been
// limited to the parameter's range.
float valueForText (ember::EmberProcessor& p, const juce::String& id, const juce::String& text)
{
    auto& parameter = param (p, id);
    return parameter.convertFrom0to1 (parameter.getValueForText (text));
}

TEST (Parameters, HostSeesTheEighteenInOrderThenBypass)
{
    ember::EmberProcessor processor;
    // Saved state finds values by id and index-based access goes by position, so renaming or
    // moving an entry here affects existing sessions.
    const juce::StringArray expected { "style",      "size",       "decay",      "predelay",  "early",
                                       "diffusion",  "modulation", "lowDecay",   "highDecay", "lowCut",
                                       "highCut",    "width",      "ducking",    "mix",       "freeze",
                                       "levelMatch", "output",     "externalSc", "bypass" };
    const auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), expected[i]);
        EXPECT_EQ (withId->getVersionHint(), 1);
    }
    // The displayed name is separate from the id and can differ from it entirely.
    EXPECT_EQ (param (processor, "levelMatch").getName (64), "Equal Power Mix");
    EXPECT_EQ (param (processor, "externalSc").getName (64), "External Sidechain");
}

TEST (Parameters, ValueTexts)
{
    ember::EmberProcessor p;
    struct Case
    {
        const char* id;
        float value;
        juce::String text;
    };
    // Times and frequencies show three significant digits, with at most two decimals: 2.20, 12.0,
    // 250, but 0.10. Percentages round ties to the even number, so 12.5 gives 12 and 13.5 gives
    // 14. The output gain carries a sign, except where it rounds to zero.
    const Case cases[] {
        { "size", 50.0f, "50%" },
        { "size", 12.5f, "12%" },
        { "size", 13.5f, "14%" },
        { "width", 200.0f, "200%" },
        { "decay", 2.2f, "2.20 s" },
        { "decay", 12.0f, "12.0 s" },
        { "decay", 0.1f, "0.10 s" },
        { "predelay", 15.0f, "15.0 ms" },
        { "predelay", 0.1f, "0.10 ms" },
        { "predelay", 250.0f, "250 ms" },
        { "lowDecay", 1.2f, juce::String::fromUTF8 ("1.20 \xc3\x97") },
        { "highDecay", 0.5f, juce::String::fromUTF8 ("0.50 \xc3\x97") },
        { "lowCut", 120.0f, "120 Hz" },
        { "lowCut", 20.0f, "20.0 Hz" },
        { "lowCut", 1000.0f, "1.00 kHz" },
        { "highCut", 12000.0f, "12.0 kHz" },
        { "highCut", 1000.0f, "1.00 kHz" },
        { "output", 0.0f, "0.0 dB" },
        { "output", 0.04f, "0.0 dB" },
        { "output", -0.04f, "0.0 dB" },
        { "output", 0.1f, "+0.1 dB" },
        { "output", 3.0f, "+3.0 dB" },
        { "output", -12.0f, "-12.0 dB" },
        { "style", 1.0f, "Hall" },
        { "style", 4.0f, "Ambient" },
        { "freeze", 0.0f, "Off" },
        { "levelMatch", 1.0f, "On" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (textFor (p, c.id, c.value), c.text) << c.id << " " << c.value;
}

TEST (Parameters, TypedTexts)
{
    ember::EmberProcessor p;
    struct Case
    {
        const char* id;
        const char* text;
        float value;
    };
    // A typed unit is converted to the parameter's own: 500 ms is 0.5 for a control in seconds,
    // 0.2 s is 200 for one in milliseconds. A comma works as the decimal point, and case and outer
    // blanks do not matter. Results are then clamped: 2k becomes 2000 and stops at 1000, and text
    // without a number ends at the minimum, 0.1 for decay.
    const Case cases[] {
        { "decay", "500 ms", 0.5f },    { "decay", "3,5", 3.5f },        { "decay", "2.2 s", 2.2f },
        { "decay", "abc", 0.1f },       { "decay", "100", 20.0f },       { "predelay", "0.2 s", 200.0f },
        { "predelay", "40 ms", 40.0f }, { "predelay", " 80MS ", 80.0f }, { "lowCut", "2k", 1000.0f },
        { "lowCut", "250 Hz", 250.0f }, { "highCut", "1.5k", 1500.0f },  { "highCut", "1.5 kHz", 1500.0f },
        { "highCut", "8000", 8000.0f }, { "size", "42%", 42.0f },        { "output", "-3.5 dB", -3.5f },
        { "output", "+40", 24.0f },     { "lowDecay", "2", 2.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (valueForText (p, c.id, c.text), c.value, std::abs (c.value) * 1.0e-5f)
            << c.id << " '" << c.text << "'";
}

TEST (Parameters, DefaultsAndChoices)
{
    ember::EmberProcessor p;
    // The cast to a reference throws if style is not a choice parameter, which fails the test at
    // this point.
    auto& style = dynamic_cast<juce::AudioParameterChoice&> (param (p, "style"));
    EXPECT_EQ (style.choices, juce::StringArray ({ "Room", "Hall", "Plate", "Chamber", "Ambient" }));
    EXPECT_EQ (style.getIndex(), 1);
    EXPECT_FLOAT_EQ (param (p, "decay").convertFrom0to1 (param (p, "decay").getDefaultValue()), 2.2f);
    EXPECT_FLOAT_EQ (param (p, "width").getNormalisableRange().end, 200.0f);
    EXPECT_EQ (param (p, "levelMatch").getDefaultValue(), 1.0f);
}

TEST (Parameters, LogRangesMapTravelGeometrically)
{
    ember::EmberProcessor p;
    auto& decay = param (p, "decay");
    // Half the travel lands on the geometric mean, sqrt (0.1 * 20) = 1.41 s, not on the arithmetic
    // middle of 10.05 s.
    EXPECT_NEAR (decay.convertFrom0to1 (0.5f), std::sqrt (0.1f * 20.0f), 1.0e-5f);
    // 50 s lies beyond the 20 s maximum and clamps to the end of the travel.
    EXPECT_NEAR (decay.convertTo0to1 (50.0f), 1.0f, 1.0e-6f);
    EXPECT_NEAR (param (p, "lowCut").convertFrom0to1 (0.5f), std::sqrt (20.0f * 1000.0f), 1.0e-3f);
}

TEST (TailLength, DefaultsAndFreeze)
{
    ember::EmberProcessor p;
    EXPECT_NEAR (p.getTailLengthSeconds(), 4.795, 0.001);
    param (p, "freeze").setValueNotifyingHost (1.0f);
    EXPECT_TRUE (std::isinf (p.getTailLengthSeconds()));
}

TEST (TailLength, FollowsTheLongestBand)
{
    ember::EmberProcessor p;
    // setValueNotifyingHost expects 0 to 1, so plain units are converted on the way in.
    auto set = [&] (const char* id, float plain)
    { param (p, id).setValueNotifyingHost (param (p, id).convertTo0to1 (plain)); };
    set ("lowDecay", 0.5f); // every band shorter than mid: mid rules
    set ("highDecay", 0.5f);
    set ("decay", 10.0f);
    set ("predelay", 100.0f);
    // 10 * 1.15 * 4 / 3 is 15.333 s; the 100 ms pre-delay and a fixed 0.4 s bring it to 15.833 s.
    EXPECT_NEAR (p.getTailLengthSeconds(), 10.0 * 1.15 * 4.0 / 3.0 + 0.1 + 0.4, 1.0e-4);
    set ("highDecay", 1.5f);
    // A high band longer than mid takes over: 1.5^1.21 is about 1.633, which stretches 15.333 s to
    // about 25.04 s before the same 0.5 s is added.
    EXPECT_NEAR (p.getTailLengthSeconds(), std::pow (1.5, 1.21) * 10.0 * 1.15 * 4.0 / 3.0 + 0.1 + 0.4, 1.0e-3);
}
} // namespace
