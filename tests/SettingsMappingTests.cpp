// From the reverb's controls to the core's settings: each case below was worked out by hand
// from the style table and the curves, not read back from the code.
#include "ember/plugin/FactoryPresets.h"
#include "ember/plugin/ParameterLayout.h"
#include "ember/dsp/SettingsMapping.h"

#include <gtest/gtest.h>

namespace
{
/** A table case's description as a test name. */
template <typename Case>
std::string caseName (const ::testing::TestParamInfo<Case>& testCase)
{
    auto name = juce::String (testCase.param.what)
                    .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ");
    return name.replaceCharacter (' ', '_').toStdString();
}

struct MappingCase
{
    const char* what;
    ember::ReverbControls controls;
    ember::CoreSettings expected;
};

ember::CoreSettings settings (float size, float decay, float low, float high, float depth, float diffusion,
                              bool freeze = false)
{
    ember::CoreSettings s;
    s.size = size;
    s.decay = decay;
    s.lowDecayFactor = low;
    s.highDecayFactor = high;
    s.modulationDepth = depth;
    s.diffusion = diffusion;
    s.freeze = freeze;
    return s;
}

const MappingCase mappingCases[] {
    // Hall: 10^0.35 x 0.35 = 0.78355; 2.7^(ln 1.2 / ln 2) = 1.29856; 0.5^1.21 = 0.43226.
    { "Hall at the defaults",
      { 1, 50.0f, 2.2f, 1.2f, 0.5f, 30.0f, 75.0f, false },
      settings (0.783552f, 2.2f, 1.298564f, 0.432269f, 0.3f, 0.775f) },
    // Ambient, size 100: 10^0.7 x 0.35 x 1.6 = 2.80665, capped at ten times a 0.1 s decay.
    { "a short decay caps the size",
      { 4, 100.0f, 0.1f, 1.0f, 1.0f, 100.0f, 100.0f, false },
      settings (1.0f, 0.1f, 1.0f, 1.0f, 1.0f, 1.0f) },
    { "Ambient at full size",
      { 4, 100.0f, 20.0f, 1.0f, 1.0f, 30.0f, 100.0f, false },
      settings (2.806649f, 20.0f, 1.0f, 1.0f, 0.75f, 1.0f) },
    // Room, size 0: 0.35 x 0.45 = 0.1575; modulation 10 x 0.5 = 0.05 lifts to (0.06 / 3 + 0.2) / 1.2.
    { "Room at size 0 and the modulation floor",
      { 0, 0.0f, 20.0f, 1.0f, 1.0f, 10.0f, 0.0f, false },
      settings (0.1575f, 20.0f, 1.0f, 1.0f, 0.183333f, 0.1f) },
    { "no modulation still moves a sixth",
      { 1, 50.0f, 2.2f, 1.0f, 1.0f, 0.0f, 75.0f, false },
      settings (0.783552f, 2.2f, 1.0f, 1.0f, 0.166667f, 0.775f) },
    { "Ambient's modulation is capped at 1",
      { 4, 50.0f, 2.2f, 1.0f, 1.0f, 100.0f, 75.0f, false },
      settings (1.253684f, 2.2f, 1.0f, 1.0f, 1.0f, 0.775f) },
    // Plate 0.7 and Chamber 0.8 of the Hall's size; their modulation 0.8 of it.
    { "Plate",
      { 2, 50.0f, 2.2f, 1.0f, 1.0f, 50.0f, 75.0f, false },
      settings (0.548487f, 2.2f, 1.0f, 1.0f, 0.4f, 0.775f) },
    { "Chamber",
      { 3, 50.0f, 2.2f, 1.0f, 1.0f, 50.0f, 75.0f, false },
      settings (0.626842f, 2.2f, 1.0f, 1.0f, 0.4f, 0.775f) },
    // The curves' ends: low 0.25 -> 0.122 and 4 -> 9.2 (clamped beyond); high 1.5^1.21 = 1.63332.
    { "Low and High Decay beyond their ends",
      { 1, 50.0f, 2.2f, 0.1f, 1.5f, 30.0f, 75.0f, true },
      settings (0.783552f, 2.2f, 0.122f, 1.633317f, 0.3f, 0.775f, true) },
    { "the top of Low Decay",
      { 1, 50.0f, 2.2f, 5.0f, 0.1f, 30.0f, 75.0f, false },
      settings (0.783552f, 2.2f, 9.2f, 0.061660f, 0.3f, 0.775f) },
    { "an unknown style is Hall",
      { 9, 50.0f, 2.2f, 1.2f, 0.5f, 30.0f, 75.0f, false },
      settings (0.783552f, 2.2f, 1.298564f, 0.432269f, 0.3f, 0.775f) },
};

class SettingsMapping : public ::testing::TestWithParam<MappingCase>
{};

TEST_P (SettingsMapping, GivesTheCoreTheWorkedOutSettings)
{
    const auto& c = GetParam();
    const auto got = ember::mapCoreSettings (c.controls);
    const auto near = [] (float expected) { return 2.0e-6f * std::max (1.0f, std::abs (expected)); };
    EXPECT_NEAR (got.size, c.expected.size, near (c.expected.size));
    EXPECT_EQ (got.decay, c.expected.decay);
    EXPECT_NEAR (got.lowDecayFactor, c.expected.lowDecayFactor, near (c.expected.lowDecayFactor));
    EXPECT_NEAR (got.highDecayFactor, c.expected.highDecayFactor, near (c.expected.highDecayFactor));
    EXPECT_NEAR (got.modulationDepth, c.expected.modulationDepth, near (c.expected.modulationDepth));
    EXPECT_NEAR (got.diffusion, c.expected.diffusion, near (c.expected.diffusion));
    EXPECT_EQ (got.lowCrossover, 250.0f);
    EXPECT_EQ (got.highCrossover, 4000.0f);
    EXPECT_EQ (got.freeze, c.expected.freeze);
}

INSTANTIATE_TEST_SUITE_P (Table, SettingsMapping, ::testing::ValuesIn (mappingCases), caseName<MappingCase>);

struct SignalCase
{
    const char* what;
    ember::ReverbControls controls;
    ember::SignalTargets expected;
};

ember::ReverbControls withEarly (int style, float size, float predelay, float early)
{
    ember::ReverbControls c;
    c.style = style;
    c.size = size;
    c.predelay = predelay;
    c.early = early;
    return c;
}

// Spacing = the style's early spacing x its size scale; the late reverb's head start 4.3 x the
// spacing where the style has early reflections; level = Early x the style's early level.
const SignalCase signalCases[] {
    // Hall: 0.783552 x 4.3 = 3.369275 ms off 15 ms.
    { "Hall at the defaults", withEarly (1, 50.0f, 15.0f, 50.0f), { 11.630725f, 0.783552f, 0.3f } },
    { "Plate has no early reflections and no head start", withEarly (2, 50.0f, 15.0f, 50.0f), { 15.0f, 0.0f, 0.0f } },
    // Room at size 0: 0.5 x 0.1575 = 0.07875; 0.338625 ms of head start, more than the pre-delay.
    { "a head start longer than the pre-delay stops at 0",
      withEarly (0, 0.0f, 0.1f, 100.0f),
      { 0.0f, 0.07875f, 1.0f } },
    // Ambient at full size: 1.3 x 2.806648 = 3.648643; 15.689166 ms off 250 ms.
    { "Ambient at full size", withEarly (4, 100.0f, 250.0f, 100.0f), { 234.310835f, 3.648643f, 0.25f } },
    { "Chamber with Early at 0", withEarly (3, 50.0f, 15.0f, 0.0f), { 12.843664f, 0.501474f, 0.0f } },
};

class SignalMapping : public ::testing::TestWithParam<SignalCase>
{};

TEST_P (SignalMapping, GivesThePathAroundTheCoreTheWorkedOutTargets)
{
    const auto& c = GetParam();
    const auto got = ember::mapSignalTargets (c.controls);
    const auto near = [] (float expected) { return 2.0e-6f * std::max (1.0f, std::abs (expected)); };
    EXPECT_NEAR (got.predelayMs, c.expected.predelayMs, near (c.expected.predelayMs));
    EXPECT_NEAR (got.earlySpacing, c.expected.earlySpacing, near (c.expected.earlySpacing));
    EXPECT_NEAR (got.earlyLevel, c.expected.earlyLevel, near (c.expected.earlyLevel));
}

INSTANTIATE_TEST_SUITE_P (Table, SignalMapping, ::testing::ValuesIn (signalCases), caseName<SignalCase>);

TEST (FactoryPresets, SetOnlyParametersTheReverbHasWithinReachOfTheirRanges)
{
    auto parameters = ember::createParameterLayout();
    std::map<juce::String, juce::RangedAudioParameter*> byId;
    for (auto& parameter : parameters)
        byId[parameter->getParameterID()] = parameter.get();

    const auto presets = ember::makeFactoryPresets();
    EXPECT_EQ (presets.size(), 12u);
    for (const auto& preset : presets)
    {
        for (const auto& [id, value] : preset.values)
        {
            const auto found = byId.find (id);
            ASSERT_NE (found, byId.end()) << preset.name << ": " << id;
            // A value just outside is clamped on loading ("Vocal Booth" asks for 0 ms of predelay
            // and gets the least, 0.1 ms); one far outside would be a slip.
            const auto range = found->second->getNormalisableRange();
            const auto clamped = juce::jlimit (range.start, range.end, value);
            EXPECT_LE (std::abs (clamped - value), 0.01f * (range.end - range.start)) << preset.name << ": " << id;
        }
    }
}
} // namespace
