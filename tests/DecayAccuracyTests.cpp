// Reverberation times per band, measured from the core's rendered impulse responses: against
// the settings, and against the engine's own decay model (which the decay display draws).
#include "ember/dsp/ReverbCore.h"
#include "ember/dsp/SettingsMapping.h"
#include "support/ReverbMeasurement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
struct Case
{
    double sampleRate;
    float size, decay, lowFactor, highFactor;
    /** False where the filter design cannot meet the targets: a band far longer than its
        neighbour across a one-pole crossover is held back by the gain limit, and the darkest
        highs over a long decay make the stability guard shorten the mid band. */
    bool targetsReachable;
};

std::ostream& operator<< (std::ostream& os, const Case& c)
{
    return os << c.sampleRate << " Hz, size " << c.size << ", decay " << c.decay << " s, low x" << c.lowFactor
              << ", high x" << c.highFactor;
}

/** The band time the engine's decay model gives at a band centre, averaged over the lines. */
double modelledTime (const ember::ReverbCore& core, const ember::DecaySpectrum& spectrum, int bandIndex)
{
    double sum = 0;
    for (int line = 0; line < ember::ReverbCore::numLines; ++line)
    {
        const auto s = core.getDecayFilterTarget (line);
        const auto gain =
            ember::decayResponse (spectrum.band (bandIndex), s.low, s.mid, s.high, s.lowShelf, s.highShelf);
        sum += -3.0 * core.getLoopSeconds (line) / std::log10 (gain);
    }
    return sum / ember::ReverbCore::numLines;
}

class DecayAccuracy : public ::testing::TestWithParam<Case>
{};

TEST_P (DecayAccuracy, BandTimesMatchTheSettingsAndTheModel)
{
    const auto c = GetParam();
    ember::CoreSettings settings;
    settings.size = c.size;
    settings.decay = c.decay;
    settings.lowDecayFactor = c.lowFactor;
    settings.highDecayFactor = c.highFactor;

    ember::ReverbCore core;
    core.prepare (c.sampleRate, ember::largestCoreSize());
    core.setSettings (settings);
    core.finishSolving();
    const ember::DecaySpectrum spectrum (c.sampleRate, settings.lowCrossover, settings.highCrossover);

    const double targets[] { c.decay * c.lowFactor, c.decay, c.decay * c.highFactor };
    const auto longest = *std::max_element (std::begin (targets), std::end (targets));
    const auto length = (size_t) ((1.2 * longest + 0.3) * c.sampleRate);
    std::vector<float> left (length), right (length);
    for (size_t i = 0; i < length; ++i)
        core.process (i == 0 ? 0.1f : 0.0f, 0.0f, left[i], right[i]); // -20 dBFS keeps the limiters out

    for (int b = 0; b < 3; ++b)
    {
        const auto& band = tundra::test::decayBands[b];
        const auto measured = tundra::test::stereoBandTime (left, right, c.sampleRate, band);
        ASSERT_GT (measured, 0.0) << band.name;
        const auto modelled = modelledTime (core, spectrum, b);
        EXPECT_NEAR (measured / modelled, 1.0, band.tolerance)
            << band.name << " band: measured T20 " << measured << " s, model " << modelled << " s";
        if (c.targetsReachable)
        {
            EXPECT_NEAR (measured / targets[b], 1.0, band.tolerance)
                << band.name << " band: measured T20 " << measured << " s, target " << targets[b] << " s";
        }
        std::cout << "[ measured ] " << c << ": " << band.name << " " << measured << " s (target " << targets[b]
                  << ", model " << modelled << ")\n";
    }
}

INSTANTIATE_TEST_SUITE_P (Table, DecayAccuracy,
                          ::testing::Values (Case { 44100.0, 1.0f, 2.2f, 1.2986f, 0.4323f, true }, // the defaults
                                             Case { 44100.0, 0.5f, 0.3f, 1.0f, 1.0f, true },       // short, flat
                                             Case { 44100.0, 2.8067f, 15.0f, 1.0f, 1.0f, true },   // long, largest size
                                             Case { 96000.0, 0.16f, 1.0f, 1.0f, 0.4323f, true },   // smallest size
                                             Case { 96000.0, 1.0f, 2.0f, 1.5f, 0.6f, true },       // moderate low boost
                                             Case { 44100.0, 1.2f, 3.0f, 0.7f, 0.25f, true },      // darker both ends
                                             Case { 96000.0, 1.0f, 1.5f, 9.2f, 0.4323f, false }, // strongest low boost
                                             Case { 96000.0, 1.5f, 8.0f, 1.0f, 0.0616f, false }, // darkest high, long
                                             Case { 96000.0, 2.0f, 3.0f, 2.7f, 0.7f, false }));
} // namespace
