// The reverb's sound, pinned: for a table of settings, the first output samples and a checksum of
// every bit of a longer render, against the values in tests/golden/audio.txt. A change to the
// sound fails here until it is regenerated on purpose:
//     TUNDRA_REGENERATE_GOLDEN=1 build/tests/tundra_tests --gtest_filter='GoldenAudio*'
// Every lane width gives the same samples (tests/binaries/emulated-cpu-render.sh), so one file
// holds for every x86-64 processor.
#include "ember/plugin/ParameterLayout.h"
#include "support/ReverbHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace
{
using tundra::test::ReverbHarness;

struct GoldenCase
{
    const char* name;
    double sampleRate;
    std::vector<std::pair<juce::String, float>> settings; // plain values
    bool sidechain = false;
};

const std::vector<GoldenCase>& goldenCases()
{
    using namespace ember;
    static const std::vector<GoldenCase> cases {
        { "room", 48000.0, { { ids::style, 0.0f } } },
        { "hall", 48000.0, { { ids::style, 1.0f } } },
        { "plate", 48000.0, { { ids::style, 2.0f } } },
        { "chamber", 48000.0, { { ids::style, 3.0f } } },
        { "ambient", 48000.0, { { ids::style, 4.0f } } },
        { "hall-frozen", 48000.0, { { ids::style, 1.0f }, { ids::freeze, 1.0f } } },
        { "hall-ducked-by-sidechain", 48000.0, { { ids::ducking, 60.0f }, { ids::externalSc, 1.0f } }, true },
        { "hall-equal-power-off", 48000.0, { { ids::levelMatch, 0.0f }, { ids::mix, 50.0f } } },
        { "hall-equal-power-on", 48000.0, { { ids::levelMatch, 1.0f }, { ids::mix, 50.0f } } },
        { "hall-44k1", 44100.0, { { ids::style, 1.0f } } },
        { "hall-96k", 96000.0, { { ids::style, 1.0f } } },
    };
    return cases;
}

constexpr size_t firstSamples = 8;

/** What a render is pinned by: its first samples (left then right) and a checksum of all. */
struct Pinned
{
    std::vector<float> first;
    juce::uint64 checksum = 0;
};

/** FNV-1a over every sample's bits: any change to any sample changes it. */
juce::uint64 checksumOf (const std::vector<float>& left, const std::vector<float>& right)
{
    juce::uint64 hash = 1469598103934665603ull;
    for (const auto* channel : { &left, &right })
        for (const auto sample : *channel)
        {
            juce::uint32 bits;
            std::memcpy (&bits, &sample, sizeof bits);
            for (int byte = 0; byte < 4; ++byte)
            {
                hash ^= (bits >> (8 * byte)) & 0xffu;
                hash *= 1099511628211ull;
            }
        }
    return hash;
}

Pinned render (const GoldenCase& c)
{
    ReverbHarness harness (c.sampleRate, 256, c.sidechain);
    for (const auto& [id, value] : c.settings)
        harness.set (id, value);
    harness.prepare();
    // An impulse, then a burst of noise, then the tail: one second in all.
    const auto length = (size_t) c.sampleRate;
    auto left = tundra::test::noise (length, 7, 0.3f), right = tundra::test::noise (length, 11, 0.3f);
    for (size_t i = length / 4; i < length; ++i)
        left[i] = right[i] = 0.0f;
    left[0] = right[0] = 1.0f;
    const auto key = tundra::test::noise (length, 13, 0.5f);
    std::vector<float> outRight;
    const auto outLeft =
        harness.process (left, right, outRight, c.sidechain ? &key : nullptr, c.sidechain ? &key : nullptr);

    Pinned pinned;
    pinned.first.assign (outLeft.begin(), outLeft.begin() + (std::ptrdiff_t) firstSamples);
    pinned.first.insert (pinned.first.end(), outRight.begin(), outRight.begin() + (std::ptrdiff_t) firstSamples);
    pinned.checksum = checksumOf (outLeft, outRight);
    return pinned;
}

juce::File goldenFile() { return juce::File (TUNDRA_GOLDEN_AUDIO); }

/** name -> pinned values, one line each: name, the first samples, the checksum. */
std::map<juce::String, Pinned> readGolden()
{
    std::map<juce::String, Pinned> golden;
    juce::StringArray lines;
    goldenFile().readLines (lines);
    for (const auto& line : lines)
    {
        auto tokens = juce::StringArray::fromTokens (line, " ", "");
        tokens.removeEmptyStrings();
        if (tokens.size() != 2 + 2 * (int) firstSamples || line.startsWith ("#"))
            continue;
        Pinned pinned;
        for (int i = 1; i <= 2 * (int) firstSamples; ++i)
            pinned.first.push_back (tokens[i].getFloatValue());
        pinned.checksum = (juce::uint64) tokens[tokens.size() - 1].getHexValue64();
        golden[tokens[0]] = pinned;
    }
    return golden;
}

juce::String lineFor (const juce::String& name, const Pinned& pinned)
{
    juce::String line (name);
    for (const auto v : pinned.first)
        line << " " << juce::String::formatted ("%.9g", (double) v);
    return line << " " << juce::String::toHexString ((juce::int64) pinned.checksum);
}

TEST (GoldenAudio, EverySettingSoundsAsPinned)
{
    std::map<juce::String, Pinned> rendered;
    for (const auto& c : goldenCases())
        rendered[c.name] = render (c);

    if (juce::SystemStats::getEnvironmentVariable ("TUNDRA_REGENERATE_GOLDEN", {}).isNotEmpty())
    {
        juce::StringArray lines { "# name, the first " + juce::String ((int) firstSamples)
                                  + " samples of the left and right outputs, the checksum of the whole render" };
        for (const auto& c : goldenCases())
            lines.add (lineFor (c.name, rendered[c.name]));
        ASSERT_TRUE (goldenFile().replaceWithText (lines.joinIntoString ("\n") + "\n"));
        GTEST_SKIP() << "regenerated " << goldenFile().getFullPathName();
    }

    const auto golden = readGolden();
    for (const auto& c : goldenCases())
    {
        const auto found = golden.find (c.name);
        ASSERT_NE (found, golden.end()) << c.name << " has no pinned values: regenerate them";
        const auto& now = rendered[c.name];
        for (size_t i = 0; i < now.first.size(); ++i)
            EXPECT_EQ (now.first[i], found->second.first[i]) << c.name << " sample " << i;
        EXPECT_EQ (now.checksum, found->second.checksum)
            << c.name << ": the render changed\n  now: " << lineFor (c.name, now);
    }
}

/** The pin is only worth something if it is deterministic: the same settings render the same bits. */
TEST (GoldenAudio, ARenderRepeatsBitForBit)
{
    const auto& c = goldenCases()[1];
    EXPECT_EQ (render (c).checksum, render (c).checksum);
}
} // namespace
