// The decay display's model against the engine: the same solve as the reverb core's, and band
// times that the processor's rendered impulse responses bear out.
#include "ember/dsp/ReverbCore.h"
#include "ember/dsp/SettingsMapping.h"
#include "ember/gui/DecayModel.h"
#include "support/ReverbHarness.h"
#include "support/ReverbMeasurement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace
{
using tundra::test::ReverbHarness;

// One row of the table that both parameterised tests run through. The six floats go to the harness
// unchanged under the parameter ids of the same names, so they are parameter values, not band
// times.
struct Setting
{
    const char* name;
    double sampleRate;
    float style, size, decay, lowDecay, highDecay, modulation;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Setting's namespace;
// without it a failing case would print as raw bytes.
std::ostream& operator<< (std::ostream& os, const Setting& s) { return os << s.name << " (" << s.sampleRate << " Hz)"; }

const Setting settings[] {
    { "defaults", 48000.0, 1.0f, 50.0f, 2.2f, 1.2f, 0.5f, 30.0f },
    { "strong low boost", 48000.0, 1.0f, 50.0f, 1.5f, 4.0f, 0.5f, 30.0f },
    { "dark top over a long decay", 48000.0, 1.0f, 70.0f, 8.0f, 1.0f, 0.1f, 30.0f },
    { "small room, short", 44100.0, 0.0f, 20.0f, 0.5f, 0.7f, 0.8f, 0.0f },
    { "ambient, wide modulation", 96000.0, 4.0f, 80.0f, 4.0f, 1.5f, 0.6f, 100.0f },
    { "bright plate", 48000.0, 2.0f, 40.0f, 1.8f, 1.0f, 1.5f, 50.0f },
};

/** A processor at the setting, prepared, with the late tail alone at full wet and the cuts open. */
std::unique_ptr<ReverbHarness> reverbAt (const Setting& s)
{
    auto h = std::make_unique<ReverbHarness> (s.sampleRate, 512);
    const std::pair<const char*, float> values[] { { "mix", 100.0f },
                                                   { "early", 0.0f },
                                                   { "lowCut", 20.0f },
                                                   { "highCut", 20000.0f },
                                                   { "style", s.style },
                                                   { "size", s.size },
                                                   { "decay", s.decay },
                                                   { "lowDecay", s.lowDecay },
                                                   { "highDecay", s.highDecay },
                                                   { "modulation", s.modulation } };
    for (const auto& [id, value] : values)
        h->set (id, value);
    h->processor.setRateAndBufferSizeDetails (s.sampleRate, h->block); // as a host does before preparing
    h->prepare();
    return h;
}

class DecayModelAgainstTheEngine : public ::testing::TestWithParam<Setting>
{};

TEST_P (DecayModelAgainstTheEngine, IsTheCoresOwnSolveForItsShortestAndLongestLine)
{
    // Two routes lead to the same solve: the model comes from a snapshot of the processor, the
    // reference from a core prepared here at the same rate with the processor's own core settings.
    // The comparisons are exact, so a display that only approximated the engine would fail.
    auto h = reverbAt (GetParam());
    const auto model = ember::buildDecayModel (ember::takeDecaySnapshot (h->processor));

    ember::ReverbCore core;
    core.prepare (GetParam().sampleRate, ember::largestCoreSize());
    core.setSettings (h->processor.getCoreSettings());
    core.finishSolving();
    const auto fields = [] (const ember::DecayFilterSetting& f) {
        return std::array<float, 5> { f.low, f.mid, f.high, f.lowShelf, f.highShelf };
    };
    const int lines[] { 0, ember::ReverbCore::numLines - 1 };
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ (model.lines[i].loopSeconds, core.getLoopSeconds (lines[i])) << "line " << lines[i];
        EXPECT_EQ (fields (model.lines[i].filter), fields (core.getDecayFilterTarget (lines[i])))
            << "line " << lines[i];
    }
}

TEST_P (DecayModelAgainstTheEngine, ShowsTheBandTimesOfTheRenderedTail)
{
    const auto& s = GetParam();
    auto h = reverbAt (s);
    const auto model = ember::buildDecayModel (ember::takeDecaySnapshot (h->processor));

    double shown[3];
    for (int b = 0; b < 3; ++b)
        shown[b] = model.reverbTimeAt (tundra::test::decayBands[b].centre);
    const auto longest = *std::max_element (std::begin (shown), std::end (shown));
    // Renders 1.2 times the longest time shown plus 0.4 s, so that the slowest band has room to
    // fall past 60 dB. With 2.2 s as the longest at 48 kHz that is 3.04 s, about 145,920 samples.
    const auto length = (size_t) ((1.2 * longest + 0.4) * s.sampleRate);
    const auto x = tundra::test::impulse (length, 0.1f); // -20 dBFS keeps the limiters out
    std::vector<float> right;
    const auto left = h->process (x, x, right);

    for (int b = 0; b < 3; ++b)
    {
        const auto& band = tundra::test::decayBands[b];
        const auto measured = tundra::test::stereoBandTime (left, right, s.sampleRate, band);
        // Stops the test before a failed measurement can enter the ratio below.
        ASSERT_GT (measured, 0.0) << band.name;
        // The tolerance is relative to the time shown: at 0.1, a band shown as 2.0 s could measure
        // 1.8 to 2.2 s.
        EXPECT_NEAR (measured / shown[b], 1.0, band.tolerance)
            << band.name << " band: measured T20 " << measured << " s, shown " << shown[b] << " s";
        std::cout << "[ measured ] " << s << ": " << band.name << " " << measured << " s, shown " << shown[b] << " s\n";
    }
}

INSTANTIATE_TEST_SUITE_P (Table, DecayModelAgainstTheEngine, ::testing::ValuesIn (settings));

//==============================================================================
const float axisTops[] { 0.4f, 0.8f, 2.0f, 4.0f, 8.0f, 20.0f, 40.0f, 80.0f, 120.0f };

TEST (TimeAxisWhileDragging, HoldsWhileThePeakIsWithinAFifthAndNineTenthsOfItAndElseFitsTheCurve)
{
    struct Case
    {
        float top;
        double peak;
        float expected;
    };
    // A top of 4 s holds for peaks from 0.8 to 3.6 s: 3.7 moves it up to 8 although it would still
    // fit under 4, and 0.79 moves it down to 2, since nine tenths of 0.8 is only 0.72. The ends
    // have nowhere further to go, so 120 holds at 119 and 0.4 at 0.01.
    const Case cases[] {
        { 4.0f, 3.5, 4.0f },      { 4.0f, 3.7, 8.0f },  { 4.0f, 0.81, 4.0f },  { 4.0f, 0.79, 2.0f },
        { 0.8f, 0.15, 0.4f },     { 20.0f, 3.0, 4.0f }, { 2.0f, 30.0, 40.0f }, { 120.0f, 119.0, 120.0f },
        { 80.0f, 100.0, 120.0f }, { 0.4f, 0.01, 0.4f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ember::timeAxisTopWhileDragging (c.top, c.peak), c.expected)
            << c.top << " s with the peak at " << c.peak << " s";
}

TEST (TimeAxisWhileDragging, AStepFitsTheWholeCurveAndTheNextMoveNeverStepsItBack)
{
    for (const auto top : axisTops)
    {
        // Steps of one percent run past 120 s, so peaks beyond the largest top are covered too.
        for (double peak = 0.05; peak < 125.0; peak *= 1.01)
        {
            const auto next = ember::timeAxisTopWhileDragging (top, peak);
            if (next != top)
            {
                EXPECT_EQ (next, std::min (120.0f, ember::timeAxisTopFor (peak)))
                    << "from " << top << " s at " << peak << " s";
            }
            EXPECT_TRUE (peak <= 0.9 * next || next == 120.0f)
                << "from " << top << " s at " << peak << " s: " << next << " s";
            // Feeding the new top back with the same peak must change nothing, or the axis would
            // flip between two tops while the drag rests.
            EXPECT_EQ (ember::timeAxisTopWhileDragging (next, peak), next)
                << "from " << top << " s at " << peak << " s";
        }
    }
}
} // namespace
