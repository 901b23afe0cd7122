// Each control heard through the whole processor: a render with it set one way against a render
// with it set another, measured on the output.
#include "support/ReverbHarness.h"
#include "support/ReverbMeasurement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

using tundra::test::BandPass;
using tundra::test::impulse;
using tundra::test::noise;
using tundra::test::ReverbHarness;
using tundra::test::rmsDb;

namespace
{
constexpr double rate = 48000.0;

struct Stereo
{
    std::vector<float> left, right;
};

using Settings = std::initializer_list<std::pair<const char*, float>>;

Stereo render (Settings settings, const std::vector<float>& inL, const std::vector<float>& inR)
{
    ReverbHarness h (rate);
    for (const auto& [id, value] : settings)
        h.set (id, value);
    h.prepare();
    Stereo out;
    out.left = h.process (inL, inR, out.right);
    return out;
}

/** The level of a band of the left channel, from start on. */
double bandDb (const std::vector<float>& signal, double lowHz, double highHz, size_t start)
{
    BandPass band (rate, lowHz, highHz, 8);
    std::vector<float> filtered (signal.size());
    for (size_t i = 0; i < signal.size(); ++i)
        filtered[i] = band.process (signal[i]);
    return rmsDb (filtered, start, filtered.size());
}

std::vector<float> difference (const std::vector<float>& a, const std::vector<float>& b)
{
    std::vector<float> d (a.size());
    for (size_t i = 0; i < a.size(); ++i)
        d[i] = a[i] - b[i];
    return d;
}

/** How long a response takes to build up: from its onset until its level over 5 ms windows
    first comes within 6 dB of its loudest window, in ms. */
double buildUpMs (const std::vector<float>& signal)
{
    const auto onset = (size_t) std::max (0L, tundra::test::onsetSample (signal));
    constexpr size_t window = 240;
    std::vector<double> levels;
    for (size_t start = onset; start + window <= signal.size(); start += window)
        levels.push_back (rmsDb (signal, start, start + window));
    const auto loudest = *std::max_element (levels.begin(), levels.end());
    const auto first =
        (size_t) (std::find_if (levels.begin(), levels.end(), [&] (double l) { return l > loudest - 6.0; })
                  - levels.begin());
    return 1000.0 * (double) (first * window) / rate;
}

TEST (ParameterRenders, OutputGainScalesEverySample)
{
    const auto inL = noise (24000, 21), inR = noise (24000, 22);
    const auto unity = render ({ { "mix", 60.0f } }, inL, inR);
    for (const auto gainDb : { -24.0f, -6.0f, 6.0f, 24.0f })
    {
        const auto scaled = render ({ { "mix", 60.0f }, { "output", gainDb } }, inL, inR);
        const auto factor = std::pow (10.0f, gainDb / 20.0f);
        for (size_t i = 0; i < inL.size(); i += 7)
            ASSERT_NEAR (scaled.left[i], factor * unity.left[i], 1.0e-5f * factor) << gainDb << " dB, sample " << i;
        EXPECT_NEAR (rmsDb (scaled.right, 0, inR.size()) - rmsDb (unity.right, 0, inR.size()), gainDb, 0.01)
            << gainDb << " dB";
    }
}

TEST (ParameterRenders, CutsTakeAwayTheirSideOfTheWetSpectrumOnly)
{
    struct Case
    {
        const char* id;
        float cutHz, openHz;
        double stopLow, stopHigh, passLow, passHigh;
    };
    const Case cases[] {
        { "lowCut", 1000.0f, 20.0f, 60.0, 180.0, 3000.0, 9000.0 },
        { "highCut", 1000.0f, 20000.0f, 6000.0, 12000.0, 100.0, 330.0 },
    };
    const auto inL = noise (48000, 23), inR = noise (48000, 24);
    for (const auto& c : cases)
    {
        const auto cut = render ({ { "mix", 100.0f }, { c.id, c.cutHz } }, inL, inR);
        const auto open = render ({ { "mix", 100.0f }, { c.id, c.openHz } }, inL, inR);
        const auto stopped =
            bandDb (open.left, c.stopLow, c.stopHigh, 4800) - bandDb (cut.left, c.stopLow, c.stopHigh, 4800);
        const auto passed =
            bandDb (open.left, c.passLow, c.passHigh, 4800) - bandDb (cut.left, c.passLow, c.passHigh, 4800);
        // 12 dB an octave: the stop band lies 2.5 octaves and more beyond the cut.
        EXPECT_GT (stopped, 25.0) << c.id;
        EXPECT_NEAR (passed, 0.0, 0.5) << c.id;
    }
}

TEST (ParameterRenders, EarlyLevelFollowsTheKnobAndTheStyle)
{
    // What Early adds to the impulse response, at full and at half: twice as much at full, and
    // as loud as the style's early level once that is divided out (Room's is 1).
    const auto x = impulse (12000);
    double roomDb = 0.0;
    for (const auto& [style, level] : { std::pair { 0, 1.0f }, { 1, 0.6f }, { 2, 0.0f }, { 3, 0.8f }, { 4, 0.25f } })
    {
        const auto at = [&] (float early) {
            return render ({ { "mix", 100.0f }, { "style", (float) style }, { "early", early } }, x, x).left;
        };
        const auto none = at (0.0f);
        const auto half = difference (at (50.0f), none), full = difference (at (100.0f), none);
        for (size_t i = 0; i < full.size(); ++i)
            ASSERT_NEAR (full[i], 2.0f * half[i], 1.0e-6f) << "style " << style << ", sample " << i;
        if (level == 0.0f)
        {
            EXPECT_EQ (rmsDb (full, 0, full.size()), -INFINITY) << "Plate has no early reflections";
            continue;
        }
        const auto perLevelDb = rmsDb (full, 0, full.size()) - 20.0 * std::log10 (level);
        if (style == 0)
            roomDb = perLevelDb;
        EXPECT_NEAR (perLevelDb, roomDb, 1.5) << "style " << style;
    }
}

TEST (ParameterRenders, DiffusionSpreadsTheTailsBuildUp)
{
    // The diffuser's delays scale with Diffusion: the more of it, the longer the tail takes to
    // swell after the first sound (no early reflections, no pre-delay).
    const auto x = impulse (24000);
    const float diffusions[] { 0.0f, 50.0f, 100.0f };
    double ms[3];
    for (size_t i = 0; i < 3; ++i)
        ms[i] = buildUpMs (
            render ({ { "mix", 100.0f }, { "early", 0.0f }, { "predelay", 0.1f }, { "diffusion", diffusions[i] } }, x,
                    x)
                .left);
    EXPECT_LT (ms[0], ms[1]);
    EXPECT_LT (ms[1], ms[2]);
    EXPECT_GE (ms[2] - ms[0], 10.0);
}

TEST (ParameterRenders, WidthScalesTheSideUpTo200Percent)
{
    const auto inL = noise (24000, 25), inR = noise (24000, 26);
    const auto normal = render ({ { "mix", 100.0f } }, inL, inR);
    for (const auto width : { 0.0f, 50.0f, 200.0f })
    {
        const auto wide = render ({ { "mix", 100.0f }, { "width", width } }, inL, inR);
        const auto factor = width / 100.0f;
        for (size_t i = 0; i < inL.size(); i += 5)
        {
            const auto mid = 0.5f * (normal.left[i] + normal.right[i]),
                       side = 0.5f * (normal.left[i] - normal.right[i]);
            ASSERT_NEAR (0.5f * (wide.left[i] + wide.right[i]), mid, 1.0e-6f) << width << " %, sample " << i;
            ASSERT_NEAR (0.5f * (wide.left[i] - wide.right[i]), factor * side, 1.0e-6f) << width << " %, sample " << i;
        }
    }
}

TEST (ParameterRenders, DuckingByTheMainInputLowersTheWetWhilePlayingOnly)
{
    auto in = noise (96000, 27);
    std::fill (in.begin() + 24000, in.end(), 0.0f); // half a second of input, then its tail
    const auto dry = render ({ { "mix", 100.0f }, { "decay", 4.0f } }, in, in).left;
    for (const auto ducking : { 30.0f, 80.0f })
    {
        const auto ducked = render ({ { "mix", 100.0f }, { "decay", 4.0f }, { "ducking", ducking } }, in, in).left;
        const auto whilePlaying = rmsDb (ducked, 12000, 24000) - rmsDb (dry, 12000, 24000);
        EXPECT_LT (whilePlaying, ducking == 30.0f ? -3.0 : -10.0) << ducking << " %";
        EXPECT_NEAR (rmsDb (ducked, 60000, 96000), rmsDb (dry, 60000, 96000), 0.1)
            << "the tail after the input, " << ducking << " %";
    }
}
} // namespace
