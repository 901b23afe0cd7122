/*
 * Tests the solver that turns a low, a mid and a high per-pass gain into a DecayFilterSetting of
 * three band gains and two shelf gains. A DecaySpectrum, built for one sample rate and pair of
 * crossovers, supplies the frequency records at which decayResponse() predicts what a setting
 * does. That prediction is first held against a filter run sample by sample, because the solver
 * tests then judge their results by it. They check that targets are met at the band centres, that
 * the peak over the grid stays under a guard, and that solving many lines together equals solving
 * each alone.
 */
#include "ember/dsp/DecaySolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace
{
using Complex = std::complex<double>;

constexpr double pi = 3.14159265358979323846;
// Both crossovers go into the spectra and the reference filter alike; if the two differed, the
// response comparison would be between different filters.
constexpr double lowCrossover = 250.0;
constexpr double highCrossover = 4000.0;
// Being below one, this raises a gain towards 1. A gain is 10^(-3 * loop / time), so the power has
// the effect of a band time about 1.15 times as long: that is how far the response may exceed the
// longest band.
constexpr double guardExponent = 0.8695652354191746;

// A highDecay of 1 stays 1, 0.5 becomes about 0.432 and 0.1 about 0.062, which turns an 8 s decay
// into a high band of about 0.49 s. The power is taken in float and only then widened.
double highFactor (float highDecay) { return (double) std::pow (highDecay, 1.21f); }

/** The three per-pass gains of a loop of loopSeconds for a mid decay and two band factors. */
struct Targets
{
    double low, mid, high;

    // The factors multiply the mid decay, not the gain. A loop of 0.06 s with a band time of 2.2 s
    // gives 10^(-0.18 / 2.2), about 0.828 per pass.
    Targets (double loopSeconds, double decay, double lowFactor, double highFactorValue)
        : low (ember::bandGain (loopSeconds, decay * lowFactor)),
          mid (ember::bandGain (loopSeconds, decay)),
          high (ember::bandGain (loopSeconds, decay * highFactorValue))
    {}

    // The gain of the longest-ringing band, from which the tests derive their ceiling and guard.
    double largest() const { return std::max ({ low, mid, high }); }
};

double responseAt (const ember::DecaySpectrum::Record& record, const ember::DecayFilterSetting& s)
{
    return ember::decayResponse (record, s.low, s.mid, s.high, s.lowShelf, s.highShelf);
}

// The largest response at the grid's own frequencies; a peak between two grid points is not seen.
double gridPeak (const ember::DecaySpectrum& spectrum, const ember::DecayFilterSetting& s)
{
    double peak = 0;
    for (int i = 0; i < ember::DecaySpectrum::gridSize; ++i)
        peak = std::max (peak, responseAt (spectrum.grid (i), s));
    return peak;
}

/** The loop's decay filter written out sample by sample, run on a complex tone so that its
    steady-state output divided by the input is the filter's response at that frequency. */
class ReferenceDecayFilter
{
public:
    ReferenceDecayFilter (double sampleRate, const ember::DecayFilterSetting& s) : setting (s)
    {
        // The tangent makes the digital corner fall exactly at f. It grows without bound towards
        // half the sample rate, hence the limit at 0.49 of it; at 11025 Hz that is 5402.25 Hz,
        // still above the 4000 Hz crossover.
        const auto coefficient = [sampleRate] (double f)
        {
            const auto g = std::tan (pi * std::min (f, 0.49 * sampleRate) / sampleRate);
            return g / (1 + g);
        };
        gLow = coefficient (lowCrossover);
        gHigh = coefficient (highCrossover);
        g3500 = coefficient (3500.0);
        g160 = coefficient (160.0);
    }

    Complex process (Complex x)
    {
        // The bands are formed by subtraction, so low + mid + high gives back x exactly. Three
        // equal gains therefore act as one plain gain, with no ripple at the crossovers.
        const auto low = onePole (x, s1, gLow);
        const auto r = x - low;
        const auto mid = onePole (r, s2, gHigh);
        const auto high = r - mid;
        Complex y = (double) setting.low * low + (double) setting.mid * mid + (double) setting.high * high;

        // Two equal stages in series, so the shelf gain counts twice: 0.4 leaves 0.16 far above
        // 3500 Hz. At a gain of 1 the signal passes unchanged while the state still follows it.
        for (auto& state : highShelfStates)
        {
            const auto lp = onePole (y, state, g3500);
            if (setting.highShelf < 1)
                y = lp + (double) setting.highShelf * (y - lp);
        }
        // Works on the high shelf's output and takes away part of the lowpass, so 0.3 leaves 0.09
        // far below 160 Hz.
        for (auto& state : lowShelfStates)
        {
            const auto lp = onePole (y, state, g160);
            if (setting.lowShelf < 1)
                y = y - lp * (1.0 - (double) setting.lowShelf);
        }
        return y;
    }

    /** |y / x| for a steady tone at frequency (Hz, already below Nyquist). */
    double measure (double frequency, double sampleRate)
    {
        // A complex tone has constant magnitude, so once the start-up transient has gone a single
        // output sample divided by its input gives the response. The slowest corner, 160 Hz, has a
        // time constant of about 48 samples at 48 kHz, so 6000 samples are ample. Start from a
        // fresh filter, as the states carry over between calls.
        const auto w = 2 * pi * frequency / sampleRate;
        Complex x, y;
        for (int n = 0; n < 6000; ++n)
        {
            x = std::polar (1.0, w * n);
            y = process (x);
        }
        return std::abs (y / x);
    }

private:
    // A one-pole lowpass with trapezoidal integration. The state moves by 2v while the output
    // moves by v, so each stage needs a state of its own, updated once per sample.
    static Complex onePole (Complex x, Complex& state, double g)
    {
        const auto v = (x - state) * g;
        const auto lp = v + state;
        state = lp + v;
        return lp;
    }

    ember::DecayFilterSetting setting;
    double gLow = 0, gHigh = 0, g3500 = 0, g160 = 0;
    Complex s1, s2, highShelfStates[2], lowShelfStates[2];
};

TEST (DecaySpectrum, PlacesBandsAtTheCentresAndTheGridAtEqualRatios)
{
    const ember::DecaySpectrum spectrum (48000.0, lowCrossover, highCrossover);
    EXPECT_DOUBLE_EQ (spectrum.band (0).frequency, 125.0);
    EXPECT_DOUBLE_EQ (spectrum.band (1).frequency, 1000.0);
    EXPECT_DOUBLE_EQ (spectrum.band (2).frequency, 6000.0);

    EXPECT_DOUBLE_EQ (spectrum.grid (0).frequency, 20.0);
    EXPECT_NEAR (spectrum.grid (ember::DecaySpectrum::gridSize - 1).frequency, 0.45 * 48000.0, 1.0e-6);
    // The first step sets the ratio that all later ones must repeat, which makes the grid even on
    // a logarithmic axis.
    const auto ratio = spectrum.grid (1).frequency / spectrum.grid (0).frequency;
    for (int i = 2; i < ember::DecaySpectrum::gridSize; ++i)
        EXPECT_NEAR (spectrum.grid (i).frequency / spectrum.grid (i - 1).frequency, ratio, 1.0e-12) << i;
}

// The solver only works if its response model is what the loop's filter really does,
// shelves and the frequency limit near Nyquist included.
TEST (DecaySpectrum, ResponseMatchesTheSampledFilter)
{
    // The values are low, mid, high, low shelf and high shelf gain: first with no shelf, then the
    // high shelf alone, then both.
    const ember::DecayFilterSetting settings[] {
        { 0.9f, 0.8f, 0.5f, 1.0f, 1.0f },
        { 0.95f, 0.9f, 0.3f, 1.0f, 0.4f },
        { 0.2f, 0.85f, 0.7f, 0.3f, 0.6f },
    };
    // At 11025 Hz the 6000 Hz band centre lies even above half the sample rate, which brings the
    // frequency limit into play.
    for (const auto sampleRate : { 48000.0, 11025.0 })
    {
        const ember::DecaySpectrum spectrum (sampleRate, lowCrossover, highCrossover);
        std::vector<const ember::DecaySpectrum::Record*> records;
        for (int b = 0; b < ember::DecaySpectrum::numBands; ++b)
            records.push_back (&spectrum.band (b));
        for (int i = 0; i < ember::DecaySpectrum::gridSize; i += 7)
            records.push_back (&spectrum.grid (i));

        for (const auto& setting : settings)
        {
            for (const auto* record : records)
            {
                // A new filter for each record, so that no state from the previous tone is left in
                // it.
                ReferenceDecayFilter filter (sampleRate, setting);
                // A record keeps its nominal frequency even where its response is taken at the
                // limit. The 6000 Hz band at 11025 Hz must therefore be compared with a tone at
                // 5402.25 Hz.
                const auto heard = std::min (record->frequency, 0.49 * sampleRate);
                EXPECT_NEAR (responseAt (*record, setting), filter.measure (heard, sampleRate), 1.0e-9)
                    << "rate " << sampleRate << ", " << record->frequency << " Hz, k2 " << setting.lowShelf << ", k1 "
                    << setting.highShelf;
            }
        }
    }
}

TEST (BandGain, LosesSixtyDecibelsInTheBandTimeAndTreatsShortTimesAsFiftyMilliseconds)
{
    constexpr double loop = 0.06;
    // rt / loop is the number of passes in one band time, about 36.7 for 2.2 s; that many passes
    // must multiply to 0.001, which is -60 dB.
    for (const auto rt : { 0.05, 0.4, 2.2, 30.0 })
        EXPECT_NEAR (std::pow (ember::bandGain (loop, rt), rt / loop), 1.0e-3, 1.0e-12) << rt;

    const auto floor = ember::bandGain (loop, 0.05);
    for (const auto rt : { 0.0, 0.01, 0.049 })
        EXPECT_EQ (ember::bandGain (loop, rt), floor) << rt;
}

TEST (SolveDecayFilter, EqualTargetsGiveAPlainGain)
{
    const ember::DecaySpectrum spectrum (48000.0, lowCrossover, highCrossover);
    for (const auto g : { 0.0, 0.3, 0.9, 0.9995 })
    {
        // The results are compared exactly, so equal targets may not pick up rounding from a
        // search. Zero is among them and must give a silent filter, not a division by zero.
        const auto s = ember::solveDecayFilter (spectrum, g, g, g);
        EXPECT_EQ (s.low, (float) g);
        EXPECT_EQ (s.mid, (float) g);
        EXPECT_EQ (s.high, (float) g);
        EXPECT_EQ (s.lowShelf, 1.0f);
        EXPECT_EQ (s.highShelf, 1.0f);
    }
}

TEST (SolveDecayFilter, BandTimesUnderFiftyMillisecondsSolveLikeFiftyMilliseconds)
{
    const ember::DecaySpectrum spectrum (48000.0, lowCrossover, highCrossover);
    constexpr double loop = 0.06;
    const auto same = [] (const ember::DecayFilterSetting& a, const ember::DecayFilterSetting& b)
    {
        return a.low == b.low && a.mid == b.mid && a.high == b.high && a.lowShelf == b.lowShelf
               && a.highShelf == b.highShelf;
    };
    for (int shortBand = 0; shortBand < 3; ++shortBand)
    {
        // Replaces one of three distinct band times and leaves the others, so each band's floor is
        // tested on its own.
        const auto solveWith = [&] (double shortTime)
        {
            double rts[] { 3.0, 1.5, 0.8 };
            rts[shortBand] = shortTime;
            return ember::solveDecayFilter (spectrum, ember::bandGain (loop, rts[0]), ember::bandGain (loop, rts[1]),
                                            ember::bandGain (loop, rts[2]));
        };
        EXPECT_TRUE (same (solveWith (0.01), solveWith (0.05))) << shortBand;
        // 60 ms must solve differently, which shows that the equality above comes from the floor
        // and not from a band time being ignored.
        EXPECT_FALSE (same (solveWith (0.06), solveWith (0.05))) << shortBand;
    }
}

struct OrdinaryCase
{
    // Both factors multiply decay: in the first case below the low band lasts 2.2 * 1.2986, about
    // 2.86 s.
    double sampleRate, loop, decay, lowFactor, highFactorValue;
};

TEST (SolveDecayFilter, OrdinarySettingsMeetAllThreeBandTargets)
{
    const OrdinaryCase cases[] {
        { 48000.0, 0.05, 2.2, 1.2986, highFactor (0.5f) },
        { 44100.0, 0.07, 1.5, 0.73, highFactor (0.7f) },
        { 96000.0, 0.04, 3.5, 1.2986, highFactor (0.8f) },
    };
    for (const auto& c : cases)
    {
        const ember::DecaySpectrum spectrum (c.sampleRate, lowCrossover, highCrossover);
        const Targets t (c.loop, c.decay, c.lowFactor, c.highFactorValue);
        const auto s = ember::solveDecayFilter (spectrum, t.low, t.mid, t.high);
        EXPECT_EQ (s.lowShelf, 1.0f);
        EXPECT_EQ (s.highShelf, 1.0f);
        // With the shelves off, three gains have to meet three targets through overlapping bands;
        // each is allowed one percent of its target.
        EXPECT_NEAR (responseAt (spectrum.band (0), s), t.low, 0.01 * t.low) << c.sampleRate;
        EXPECT_NEAR (responseAt (spectrum.band (1), s), t.mid, 0.01 * t.mid) << c.sampleRate;
        EXPECT_NEAR (responseAt (spectrum.band (2), s), t.high, 0.01 * t.high) << c.sampleRate;
    }
}

struct ShelfCase
{
    double decay, lowFactor, highFactorValue;
    int band; // the band whose target needs the shelf: 0 = low, 2 = high
};

// Band gains alone cannot pull one band far below its overlapping neighbour; its shelf takes
// over, as gently as the target allows, and the other shelf stays off.
TEST (SolveDecayFilter, ShortBandDecayEngagesTheGentlestShelfThatMeetsIt)
{
    const ember::DecaySpectrum spectrum (48000.0, lowCrossover, highCrossover);
    // The first case sets a high band of about 0.49 s against 8 s, the second a low band of about
    // 0.27 s against 2.2 s.
    const ShelfCase cases[] {
        { 8.0, 1.0, highFactor (0.1f), 2 },
        { 2.2, 0.122, 1.0, 0 },
    };
    for (const auto& c : cases)
    {
        const Targets t (0.06, c.decay, c.lowFactor, c.highFactorValue);
        const auto s = ember::solveDecayFilter (spectrum, t.low, t.mid, t.high);
        const auto engaged = c.band == 2 ? s.highShelf : s.lowShelf;
        const auto other = c.band == 2 ? s.lowShelf : s.highShelf;
        const auto target = c.band == 2 ? t.high : t.low;

        EXPECT_LT (engaged, 1.0f) << c.band;
        EXPECT_GT (engaged, 0.0f) << c.band;
        EXPECT_EQ (other, 1.0f) << c.band;

        const auto achieved = responseAt (spectrum.band (c.band), s);
        // The target is an upper limit: the band may not ring longer than asked, and may fall
        // short by at most 0.2 percent.
        EXPECT_LE (achieved, target * (1 + 1.0e-6)) << c.band;
        EXPECT_NEAR (achieved, target, 0.002 * target) << c.band;

        // A slightly gentler shelf must miss the target, or the search stopped short.
        auto gentler = s;
        (c.band == 2 ? gentler.highShelf : gentler.lowShelf) = std::min (1.0f, engaged + 0.01f);
        EXPECT_GT (responseAt (spectrum.band (c.band), gentler), target) << c.band;
    }
}

struct GuardCase
{
    double decay, lowFactor, highFactorValue;
    // True where the peak must end on the guard itself; elsewhere only the upper limit is checked.
    bool midGivesWay;
};

// maxT comes from the longest band; crossover overlap can push the response between the
// bands above it, and the mid target must then be lowered until the peak fits.
TEST (SolveDecayFilter, GridPeakStaysUnderTheLongestBandsGuard)
{
    const ember::DecaySpectrum spectrum (48000.0, lowCrossover, highCrossover);
    const GuardCase cases[] {
        { 0.5, 9.2, 1.0, false },
        { 0.5, 9.2, highFactor (0.1f), false },
        { 8.0, 9.2, highFactor (0.1f), true },
        { 8.0, 2.7, highFactor (0.1f), true },
        { 20.0, 0.452, highFactor (0.1f), true },
        { 8.0, 1.0, highFactor (0.1f), true },
    };
    for (const auto& c : cases)
    {
        const Targets t (0.06, c.decay, c.lowFactor, c.highFactorValue);
        const auto s = ember::solveDecayFilter (spectrum, t.low, t.mid, t.high);
        // With equal low and mid times of 8 s and a 0.06 s loop, the largest gain is about 0.9495
        // and the guard about 0.9560.
        const auto threshold = std::pow (t.largest(), guardExponent);
        const auto peak = gridPeak (spectrum, s);
        EXPECT_LE (peak, threshold * (1 + 1.0e-6)) << c.decay << " s, low x" << c.lowFactor;
        // Where the mid target gives way it should give way no further than the guard needs.
        if (c.midGivesWay)
        {
            EXPECT_NEAR (peak, threshold, 1.0e-5) << c.decay << " s, low x" << c.lowFactor;
        }
    }
}

// The core solves its sixteen lines together; a lane must come out exactly as that line solved
// alone, whatever its neighbours need (a plain gain, a shelf, the mid target giving way).
TEST (SolveDecayFilters, EachLineComesOutAsSolvedAlone)
{
    const ember::DecaySpectrum spectrum (48000.0, lowCrossover, highCrossover);
    const Targets kinds[] {
        { 0.06, 2.2, 1.0, 1.0 },                  // equal times: a plain gain
        { 0.05, 2.2, 1.2986, highFactor (0.5f) }, // ordinary
        { 0.06, 0.5, 9.2, highFactor (0.1f) },    // both shelves
        { 0.06, 8.0, 1.0, highFactor (0.1f) },    // the mid target gives way
        { 0.15, 20.0, 0.452, highFactor (0.1f) },
        { 0.03, 0.1, 0.122, highFactor (1.5f) },
    };
    std::vector<double> low, mid, high;
    for (int line = 0; line < 20; ++line) // more than one group of sixteen
    {
        // Stepping by 5 modulo 6 visits all six kinds in every six lines, in the order 0, 5, 4, 3,
        // 2, 1, so neighbouring lanes differ in what they need.
        const auto& t = kinds[(size_t) ((line * 5) % 6)];
        low.push_back (t.low);
        mid.push_back (t.mid);
        high.push_back (t.high * (1.0 - 0.001 * line));
    }
    // Sized beforehand, because the solver writes its results through the bare pointer.
    std::vector<ember::DecayFilterSetting> together (low.size());
    ember::solveDecayFilters (spectrum, low.data(), mid.data(), high.data(), (int) low.size(), together.data());
    for (size_t line = 0; line < low.size(); ++line)
    {
        const auto alone = ember::solveDecayFilter (spectrum, low[line], mid[line], high[line]);
        // Exact equality: a lane that took even one search step more or less because of its
        // neighbours could show here.
        EXPECT_EQ (together[line].low, alone.low) << line;
        EXPECT_EQ (together[line].mid, alone.mid) << line;
        EXPECT_EQ (together[line].high, alone.high) << line;
        EXPECT_EQ (together[line].lowShelf, alone.lowShelf) << line;
        EXPECT_EQ (together[line].highShelf, alone.highShelf) << line;
    }
}

TEST (SolveDecayFilter, StaysStableWhenBandsPassTheFrequencyLimit)
{
    const ember::DecaySpectrum spectrum (11025.0, lowCrossover, highCrossover);
    // The premise of this test: the high band's centre has to lie beyond the limit, or the cases
    // below would not exercise it.
    ASSERT_GT (spectrum.band (2).frequency, 0.49 * 11025.0);

    const Targets cases[] {
        { 0.05, 2.2, 1.2986, highFactor (0.5f) },
        { 0.06, 0.5, 9.2, highFactor (0.1f) },
        { 0.06, 8.0, 1.0, highFactor (0.1f) },
    };
    for (const auto& t : cases)
    {
        const auto s = ember::solveDecayFilter (spectrum, t.low, t.mid, t.high);
        for (int b = 0; b < ember::DecaySpectrum::numBands; ++b)
            EXPECT_TRUE (std::isfinite (responseAt (spectrum.band (b), s))) << b;
        // A response of 1 or more at some frequency would let the loop hold or grow there instead
        // of dying away.
        for (int i = 0; i < ember::DecaySpectrum::gridSize; ++i)
            EXPECT_LT (responseAt (spectrum.grid (i), s), 1.0) << spectrum.grid (i).frequency << " Hz";
        EXPECT_LE (responseAt (spectrum.band (2), s), t.high * (1 + 1.0e-6));
    }
}

TEST (SolveDecayFilter, EverySettingAcrossTheRangeIsBoundedAndDecays)
{
    for (const auto sampleRate : { 11025.0, 44100.0, 96000.0 })
    {
        const ember::DecaySpectrum spectrum (sampleRate, lowCrossover, highCrossover);
        for (const auto decay : { 0.1, 0.6, 2.2, 12.0 })
            for (const auto lowFactor : { 0.122, 1.0, 9.2 })
                for (const auto highDecay : { 0.1f, 0.5f, 1.0f })
                {
                    // The shortest low band, 0.1 * 0.122 s, is about 12 ms, so the sweep also
                    // reaches times under the 50 ms floor.
                    const Targets t (0.055, decay, lowFactor, highFactor (highDecay));
                    const auto s = ember::solveDecayFilter (spectrum, t.low, t.mid, t.high);
                    // Rounded to float like the solved gains; against the double, a gain equal to
                    // the largest target could fail by rounding alone.
                    const auto ceiling = (float) t.largest();
                    for (const auto g : { s.low, s.mid, s.high })
                    {
                        EXPECT_GE (g, 0.0f);
                        EXPECT_LE (g, ceiling);
                    }
                    for (const auto k : { s.lowShelf, s.highShelf })
                    {
                        // A shelf may only cut: above 1 it would boost its band, and below 0 it
                        // would invert it.
                        EXPECT_GE (k, 0.0f);
                        EXPECT_LE (k, 1.0f);
                    }
                    EXPECT_LE (gridPeak (spectrum, s), std::pow (t.largest(), guardExponent) * (1 + 1.0e-6))
                        << sampleRate << " Hz, " << decay << " s, low x" << lowFactor << ", high " << highDecay;
                }
    }
}
} // namespace
