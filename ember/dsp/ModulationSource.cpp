/*
 * Builds the slow random modulation that is interpolated between millisecond steps. prepare
 * derives the filter constants, seeds and warms up the generators, then keeps a snapshot, so it
 * must come before reset. Each step smooths fresh noise twice and bends it into range; skip runs
 * the noise part alone.
 */
#include "ModulationSource.h"

#include "DspMath.h"

#include <algorithm>
#include <cmath>

namespace ember
{
namespace
{
// Xorshift never leaves zero, so no seed may be 0.
constexpr std::uint32_t seeds[ModulationSource::numChannels] {
    0x1BDCB3D2, 0xB9853919, 0x5F4DA740, 0xFD362C8F, 0x92FEAAF6, 0x30A7103D, 0xD66F9E64, 0x745007A3,
    0x0A188DEA, 0xABC10B51, 0x4989F098, 0xEF727EC7, 0x8D3AE40E, 0x22E36275, 0xC0ABEBBC, 0x669C51FB,
};
constexpr int warmUpSteps = 4000;
} // namespace

void ModulationSource::prepare (double sampleRate)
{
    const auto c = 1.0 - std::exp (-2.0 * pi / 1000.0); // 1 Hz poles at a 1 kHz step rate
    const auto a = (1.0 - c) * (1.0 - c);
    // The variance of uniform noise (1/3) after two equal one-pole filters; the normaliser scales
    // its deviation to 0.75 before tanh.
    const auto variance = c * c * c * c * (1.0 + a) / ((1.0 - a) * (1.0 - a) * (1.0 - a)) / 3.0;
    coefficient = (float) c;
    normaliser = (float) (0.75 / std::sqrt (variance));
    increment = 1000.0 / std::max (sampleRate, 1.0);

    state = {};
    std::copy (std::begin (seeds), std::end (seeds), state.generators.begin());
    for (int i = 0; i < warmUpSteps; ++i)
        stepGenerators();
    state.previous = state.next;
    stepGenerators();
    phase = 0.0;
    stepsSkipped = 0;
    // Lets reset restore the warmed-up state by a copy instead of repeating the 4000 steps.
    snapshot = state;
}

void ModulationSource::reset() noexcept
{
    phase = 0.0;
    state = snapshot;
    stepsSkipped = 0;
}

void ModulationSource::stepGenerators() noexcept
{
    stepNoise();
    shape (state.smooth2, state.next);
}

void ModulationSource::stepNoise() noexcept
{
    for (size_t i = 0; i < numChannels; ++i)
    {
        auto x = state.generators[i];
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        state.generators[i] = x;

        // Read as signed: 0x40000000 gives 0.5 and 0x80000000 gives -1.
        const auto u = (float) ((double) (std::int32_t) x * 4.656612873077393e-10); // 2^-31
        state.smooth1[i] += (u - state.smooth1[i]) * coefficient;
        state.smooth2[i] += (state.smooth1[i] - state.smooth2[i]) * coefficient;
    }
}

void ModulationSource::shape (const std::array<float, numChannels>& smoothed,
                              std::array<float, numChannels>& out) const noexcept
{
    for (size_t i = 0; i < numChannels; ++i)
        out[i] = std::tanh (smoothed[i] * normaliser);
}
} // namespace ember
