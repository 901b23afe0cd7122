// Every glide in the engine lands exactly on its target in bounded time, so every stage with a
// fast path for settled values returns to it after a change: the early reflections' pre-delay
// and spacing, and the core's delays, modulation depth and decay filters.
#include "ember/dsp/EarlyReflections.h"
#include "ember/dsp/ReverbCore.h"
#include "ember/dsp/SettingsMapping.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr double rates[] { 44100.0, 48000.0, 96000.0 };

TEST (Settling, EarlyReflectionsLandOnTheirTargetsWithinASecond)
{
    struct Case
    {
        // Pre-delays are in milliseconds; spacing is a factor, held at 1 in the cases that move
        // only the pre-delay.
        float fromMs, toMs, fromSpacing, toSpacing;
    };
    // Small and large pre-delays both ways (a large one stalled a few steps short of its target
    // in single precision), and the spacing alone.
    const Case cases[] { { 0.0f, 1.0f, 1.0f, 1.0f },     { 100.0f, 500.0f, 1.0f, 1.0f }, { 500.0f, 0.0f, 1.0f, 1.0f },
                         { 250.0f, 251.0f, 1.0f, 1.0f }, { 20.0f, 20.0f, 0.2f, 1.5f },   { 20.0f, 80.0f, 1.5f, 0.5f } };
    for (const auto rate : rates)
        for (const auto& c : cases)
        {
            ember::EarlyReflections early;
            early.prepare (rate);
            const auto samplesPerMs = (float) (rate / 1000.0);
            // The call with true sets where the glide begins, and the call with false sends it to
            // its target. Pre-delays are passed in samples: 500 ms at 48000 Hz is 24000.
            early.setTargets (c.fromMs * samplesPerMs, c.fromSpacing, true);
            early.setTargets (c.toMs * samplesPerMs, c.toSpacing, false);

            constexpr int block = 256;
            // Silence is enough here, because only the glide's progress is checked and not the
            // sound.
            std::vector<float> in (block, 0.0f), level (block, 1.0f), out[4];
            for (auto& o : out)
                o.assign (block, 0.0f);
            int samples = 0;
            const auto limit = (int) rate;
            // The limit is tested between blocks, so a glide that never ends stops at the first
            // multiple of 256 at or past it: 44288 samples at 44100 Hz.
            while (early.isGliding() && samples < limit)
            {
                early.process (in.data(), in.data(), level.data(), block, out[0].data(), out[1].data(), out[2].data(),
                               out[3].data());
                samples += block;
            }
            EXPECT_FALSE (early.isGliding())
                << rate << " Hz: " << c.fromMs << " to " << c.toMs << " ms, spacing " << c.fromSpacing << " to "
                << c.toSpacing << " still gliding after a second";
        }
}

TEST (Settling, CoreGlidesLandExactlyOnTheirTargetsWithinFourSeconds)
{
    struct Case
    {
        const char* name;
        ember::CoreSettings from, to;
    };
    // Starts from the default settings and changes one field, so the two ends of a case differ
    // only in the value it is about.
    const auto with = [] (auto change)
    {
        ember::CoreSettings s;
        change (s);
        return s;
    };
    const Case cases[] {
        { "size up", with ([] (auto& s) { s.size = 0.16f; }), with ([] (auto& s) { s.size = 2.8f; }) },
        { "size down", with ([] (auto& s) { s.size = 2.8f; }), with ([] (auto& s) { s.size = 0.3f; }) },
        { "size by a hair", with ([] (auto& s) { s.size = 1.0f; }), with ([] (auto& s) { s.size = 1.0001f; }) },
        { "modulation", with ([] (auto& s) { s.modulationDepth = 0.0f; }),
          with ([] (auto& s) { s.modulationDepth = 1.0f; }) },
        { "decay", with ([] (auto& s) { s.decay = 0.3f; }), with ([] (auto& s) { s.decay = 20.0f; }) },
        { "diffusion", with ([] (auto& s) { s.diffusion = 1.0f; }), with ([] (auto& s) { s.diffusion = 0.1f; }) },
    };
    for (const auto rate : rates)
        for (const auto& c : cases)
        {
            ember::ReverbCore core;
            // Prepared for the largest size up front, since the cases move the size as far as 2.8
            // without preparing again.
            core.prepare (rate, ember::largestCoreSize());
            core.setSettings (c.from);
            std::vector<float> in (256, 0.0f), outL (256), outR (256);
            // One block runs on the starting settings before the target changes, so the core has
            // already processed audio with them when the glide begins.
            core.processBlock (in.data(), in.data(), outL.data(), outR.data(), 256);
            core.setSettings (c.to);

            int samples = 0;
            const auto limit = (int) (4.0 * rate);
            while (core.isGliding() && samples < limit)
            {
                core.processBlock (in.data(), in.data(), outL.data(), outR.data(), 256);
                samples += 256;
            }
            const auto label = ::testing::Message() << rate << " Hz, " << c.name;
            EXPECT_FALSE (core.isGliding()) << label << ": still gliding after four seconds";
            // An ended glide does not show where it ended, so each line's late length is compared
            // with the one worked out afresh from the target settings. The comparison is exact: a
            // length that stopped a rounding step short fails, where a tolerance would let it
            // through.
            for (int line = 0; line < ember::ReverbCore::numLines; ++line)
                EXPECT_EQ (core.getCurrentLateLength (line), ember::ReverbCore::loopDelays (c.to, rate, line).late)
                    << label << ", line " << line;
        }
}
} // namespace
