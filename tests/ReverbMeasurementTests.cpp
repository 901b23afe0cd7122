/*
 * Checks the tools that measure reverberation time by giving them signals whose answer is known in
 * advance. The tests follow the measuring chain: a band-pass filter, the same filtering run
 * backwards in time, the backward energy integral, a line fitted to it, and then the whole chain
 * on tones and noise. Onset and RMS helpers come last. Noise signals use fixed seeds, and the
 * number of renders averaged follows from the band's width, the decay time and the tolerance.
 */
#include "tests/support/ReverbMeasurement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <iterator>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

namespace
{
using namespace tundra::test;

constexpr double pi = 3.14159265358979323846;
constexpr double ln1000 = 6.907755278982137; // amplitude falls 60 dB when its exponent reaches this

// The edges lie half the width in octaves on either side, which makes the centre the geometric
// mean of the edges, not the arithmetic one.
struct Band
{
    double centreHz, widthOctaves;
};
// The edges come to about 99 and 157 Hz, 794 and 1260 Hz, and 5345 and 6735 Hz. The widths of
// about 58, 466 and 1389 Hz decide how long a filter rings and how much a noise reading scatters.
constexpr Band lowBand { 125.0, 2.0 / 3.0 }, midBand { 1000.0, 2.0 / 3.0 }, highBand { 6000.0, 1.0 / 3.0 };

double lowEdge (Band b) { return b.centreHz * std::exp2 (-0.5 * b.widthOctaves); }
double highEdge (Band b) { return b.centreHz * std::exp2 (0.5 * b.widthOctaves); }
double bandwidthHz (Band b) { return highEdge (b) - lowEdge (b); }

/** The textbook magnitude of a prewarped Butterworth band-pass, in dB. */
double butterworthGainDb (double rate, Band b, int order, double hz)
{
    // The tangent maps each frequency as the bilinear transform does, so the digital filter's
    // edges fall exactly where they were asked for.
    const auto w = std::tan (pi * hz / rate), lo = std::tan (pi * lowEdge (b) / rate),
               hi = std::tan (pi * highEdge (b) / rate);
    // This maps the band onto a low-pass prototype: x is 0 at the centre, -1 at the lower edge and
    // 1 at the upper one, and either edge gives -3.01 dB.
    const auto x = (w * w - lo * hi) / (w * (hi - lo));
    // The prototype has half the band-pass order, so its squared magnitude uses x to the power of
    // the full order. That order must be even, or frequencies below the centre would give a
    // negative power.
    return -10.0 * std::log10 (1.0 + std::pow (x, order));
}

/** Steady-state gain of the filter for a sine, measured over whole cycles after it settles. */
double measuredGainDb (BandPass& filter, double rate, double settleSeconds, double hz)
{
    // The filter is shared between probe frequencies, so the previous sine has to be cleared
    // first.
    filter.reset();
    const auto settle = (size_t) (settleSeconds * rate);
    // At least 20 cycles, or about 50 ms at higher frequencies, rounded to the nearest sample:
    // 7056 samples for 125 Hz at 44.1 kHz. Whole cycles keep the RMS from depending on the phase
    // at which the window starts.
    const auto window = (size_t) std::lround (std::ceil (std::max (20.0, 0.05 * hz)) * rate / hz);
    std::vector<float> out (settle + window);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = filter.process ((float) std::sin (2.0 * pi * hz * (double) i / rate));
    // A sine's RMS is 3.01 dB below its amplitude. Adding that back makes unit gain read 0 dB.
    return rmsDb (out, settle, out.size()) + 10.0 * std::log10 (2.0);
}

/** White noise whose amplitude falls 60 dB in rt60 seconds. */
std::vector<float> decayingNoise (double rate, double rt60, double seconds, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> out ((size_t) (seconds * rate));
    // The factor per sample, which multiplies up to 1/1000 after rt60 x rate samples. The envelope
    // is kept in double because the longest signals apply it over 900,000 times.
    const auto step = std::exp (-ln1000 / (rt60 * rate));
    auto envelope = 1.0;
    for (auto& x : out)
    {
        x = uniform (random) * (float) envelope;
        envelope *= step;
    }
    return out;
}

/** RT60 from the mean decay rate of several readings; averaging rates rather than times keeps
    the 1/x of a noisy slope from pushing the mean up. */
double meanRt60 (const std::vector<double>& rt60s)
{
    // This is a harmonic mean: readings of 1 s and 3 s give 2 / (1 + 1/3) = 1.5 s, not 2 s. It
    // needs at least one reading.
    double rateSum = 0.0;
    for (const auto t : rt60s)
        rateSum += 1.0 / t;
    return (double) rt60s.size() / rateSum;
}

// A noise decay is one random draw: T20 of one render scatters by about 0.85 / sqrt (B x T)
// (B the band's width in Hz, T the decay time) and, as the fit range is found on the random
// curve itself, reads high by about 0.6 / (B x T); both found over several hundred seeds. So a test
// that wants 5 % keeps B x T above 100 and averages renders until the scatter is a quarter of that.
constexpr double t20Scatter = 0.85;

int rendersFor (Band b, double rt60, double tolerance)
{
    // Averaging n renders divides the scatter by the root of n, hence the square below. The low
    // band at 2 s and 5 % scatters by 7.9 % per render against a goal of 1.25 %, which takes 40
    // renders; the high band at 8 s needs one.
    const auto perRender = t20Scatter / std::sqrt (bandwidthHz (b) * rt60);
    return std::max (1, (int) std::ceil (std::pow (perRender / (tolerance / 4.0), 2.0)));
}

//==============================================================================
struct FilterCase
{
    double rate;
    Band band;
    int order;
};

constexpr FilterCase filterCases[] {
    { 44100.0, lowBand, 8 },
    { 96000.0, lowBand, 8 },
    { 44100.0, midBand, 8 },
    { 96000.0, midBand, 8 },
    { 44100.0, highBand, 8 },
    { 96000.0, highBand, 8 },
    { 96000.0, { 125.0, 1.0 / 3.0 }, 12 }, // narrowest and lowest: poles closest to the unit circle
    { 44100.0, { 1000.0, 1.0 }, 6 },       // odd prototype order: one section from its real pole
};

TEST (BandPass, FollowsTheButterworthResponseBetweenItsEdges)
{
    for (const auto& c : filterCases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, band " << c.band.centreHz << " Hz, order " << c.order);
        BandPass filter (c.rate, lowEdge (c.band), highEdge (c.band), c.order);
        // A narrow band settles slowly, so the wait follows the bandwidth: about 0.5 s for the low
        // band and 0.02 s for the high one.
        const auto settle = 30.0 / bandwidthHz (c.band);
        // The checks after the loop use these by position: 0 is the centre, 4 an octave below the
        // lower edge and 5 an octave above the upper one. The fourth probe sits inside the band
        // but off its centre, where a lopsided response would show.
        const double probes[] { c.band.centreHz,      lowEdge (c.band),
                                highEdge (c.band),    c.band.centreHz * std::exp2 (0.3 * c.band.widthOctaves),
                                lowEdge (c.band) / 2, highEdge (c.band) * 2 };
        double gains[std::size (probes)];
        for (size_t i = 0; i < std::size (probes); ++i)
        {
            gains[i] = measuredGainDb (filter, c.rate, settle, probes[i]);
            EXPECT_NEAR (gains[i], butterworthGainDb (c.rate, c.band, c.order, probes[i]), 0.05) << probes[i] << " Hz";
        }

        EXPECT_NEAR (gains[0], 0.0, 0.05);
        if (c.order == 8) // an octave beyond either edge
        {
            EXPECT_LT (gains[4], -30.0);
            EXPECT_LT (gains[5], -30.0);
        }
    }
}

TEST (BandPass, RingsOutAndResetClearsItsState)
{
    for (const auto& c : filterCases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, band " << c.band.centreHz << " Hz, order " << c.order);
        BandPass filter (c.rate, lowEdge (c.band), highEdge (c.band), c.order);
        // Long enough for the slowest filter to die away, about 1 s of impulse response for the
        // low band.
        std::vector<float> first ((size_t) (60.0 / bandwidthHz (c.band) * c.rate));
        for (size_t i = 0; i < first.size(); ++i)
            first[i] = filter.process (i == 0 ? 1.0f : 0.0f);

        ASSERT_TRUE (std::all_of (first.begin(), first.end(), [] (float x) { return std::isfinite (x); }));
        const auto tailStart = first.size() * 9 / 10;
        // The last tenth must lie 150 dB below the whole response. Poles too close to the unit
        // circle, or rounding that keeps the filter going, would leave a higher tail.
        EXPECT_LT (rmsDb (first, tailStart, first.size()), rmsDb (first, 0, first.size()) - 150.0);

        // An impulse with no time to decay leaves the state well away from zero, so the exact
        // replay below depends on the reset clearing it.
        filter.process (1.0f);
        filter.reset();
        for (size_t i = 0; i < first.size(); ++i)
            ASSERT_EQ (filter.process (i == 0 ? 1.0f : 0.0f), first[i]) << i;
    }
}

TEST (BandPass, RejectsDesignsItCannotRealise)
{
    // Three separate reasons: an odd order, as a band-pass gets its poles in pairs; edges in the
    // wrong order; and an upper edge at half the sample rate, where the prewarping tangent has its
    // pole.
    EXPECT_THROW (BandPass (48000.0, 100.0, 200.0, 7), std::invalid_argument);
    EXPECT_THROW (BandPass (48000.0, 200.0, 100.0, 8), std::invalid_argument);
    EXPECT_THROW (BandPass (48000.0, 20000.0, 24000.0, 8), std::invalid_argument);
}

//==============================================================================
/** A sine of unit amplitude at hz between two times, silent elsewhere. */
std::vector<float> toneBurst (double rate, double hz, double seconds, double from, double to)
{
    std::vector<float> out ((size_t) (seconds * rate), 0.0f);
    // The phase counts from the start of the signal, not of the burst, so a burst may begin in
    // mid-cycle. The end time must not exceed the length in seconds.
    for (auto i = (size_t) (from * rate); i < (size_t) (to * rate); ++i)
        out[i] = (float) std::sin (2.0 * pi * hz * (double) i / rate);
    return out;
}

TEST (BandFilterReversed, SpansItsWidthAroundTheCentre)
{
    constexpr double rate = 48000.0;
    for (const auto band : { lowBand, midBand, highBand })
    {
        SCOPED_TRACE (testing::Message() << "band " << band.centreHz << " Hz");
        // The edges are the half-power points, 10 x log10 (1/2) = -3.01 dB.
        const std::pair<double, double> probes[] { { band.centreHz, 0.0 },
                                                   { lowEdge (band), -3.01 },
                                                   { highEdge (band), -3.01 } };
        for (const auto& [hz, expectedDb] : probes)
        {
            const auto out =
                bandFilterReversed (toneBurst (rate, hz, 2.0, 0.0, 2.0), rate, band.centreHz, band.widthOctaves);
            // The 0.2 s in the middle of a 2 s tone are far from both ends, so neither the tone's
            // start nor its end disturbs the level. The added 3.01 dB turns RMS into amplitude.
            EXPECT_NEAR (rmsDb (out, (size_t) (0.9 * rate), (size_t) (1.1 * rate)) + 3.01, expectedDb, 0.05)
                << hz << " Hz";
        }
    }
}

TEST (BandFilterReversed, RingsBeforeTheSignalNotAfterIt)
{
    constexpr double rate = 48000.0, start = 0.5, stop = 1.0;
    const auto out = bandFilterReversed (toneBurst (rate, lowBand.centreHz, 1.5, start, stop), rate, lowBand.centreHz,
                                         lowBand.widthOctaves);
    // The reference level is taken inside the burst, 0.1 s away from either end.
    const auto burstDb = rmsDb (out, (size_t) (0.6 * rate), (size_t) (0.9 * rate));
    // Filtering backwards in time moves the ringing ahead of the burst: the 20 ms before it are
    // within 20 dB of its level, while 1 ms after it the output has dropped by 100 dB. A decay
    // that follows a sound is then not stretched by the filter's own.
    EXPECT_GT (rmsDb (out, (size_t) ((start - 0.02) * rate), (size_t) (start * rate)), burstDb - 20.0);
    EXPECT_LT (rmsDb (out, (size_t) ((stop + 0.001) * rate), (size_t) ((stop + 0.02) * rate)), burstDb - 100.0);
}

//==============================================================================
TEST (Schroeder, IntegratesEnergyBackwardsInDbOfTheTotal)
{
    // The energies 9, 16 and 0 summed from the end give 25, 16 and 0. Relative to the total that
    // is 0 dB, -1.94 dB and minus infinity.
    const auto curve = schroederDb ({ 3.0f, 4.0f, 0.0f });
    ASSERT_EQ (curve.size(), 3u);
    EXPECT_DOUBLE_EQ (curve[0], 0.0);
    EXPECT_NEAR (curve[1], 10.0 * std::log10 (16.0 / 25.0), 1.0e-12);
    EXPECT_TRUE (std::isinf (curve[2]) && curve[2] < 0.0);

    // Silence has no total to divide by. The curve stays flat at 0 dB instead of turning into NaN,
    // so a later fit finds no decay in it.
    const auto silent = schroederDb (std::vector<float> (100, 0.0f));
    EXPECT_TRUE (std::all_of (silent.begin(), silent.end(), [] (double v) { return v == 0.0; }));
}

TEST (Schroeder, FallsSixtyDbPerRt60ForAnExponentialDecay)
{
    constexpr double rate = 48000.0, rt60 = 1.0;
    // The integral stops after two decay times, 120 dB down. What is cut off there is far too
    // small to bend the curve at the 1 s point, where -60 dB is expected.
    std::vector<float> decay ((size_t) (2.0 * rt60 * rate));
    for (size_t i = 0; i < decay.size(); ++i)
        decay[i] = (float) std::exp (-ln1000 * (double) i / (rt60 * rate));

    const auto curve = schroederDb (decay);
    for (const auto seconds : { 0.25, 0.5, 1.0 })
        EXPECT_NEAR (curve[(size_t) (seconds * rate)], -60.0 * seconds / rt60, 0.01) << seconds << " s";
}

//==============================================================================
/** A Schroeder curve sampled at 1 kHz from a function of time. */
template <typename Shape>
std::vector<double> curveOf (double seconds, Shape shape)
{
    // One point per millisecond, which is why the fits of these curves are given a rate of 1000.
    std::vector<double> curve ((size_t) (seconds * 1000.0));
    for (size_t i = 0; i < curve.size(); ++i)
        curve[i] = shape ((double) i / 1000.0);
    return curve;
}

TEST (FitDecay, ExtrapolatesTheLineBetweenItsLimitsToSixtyDb)
{
    // A pre-delay plateau and a bend into a floor below -40 dB lie outside both T20 and T30.
    const auto curve = curveOf (3.0,
                                [] (double t)
                                {
                                    // The plateau lasts 0.2 s and the line then falls 40 dB per
                                    // second, reaching -5 dB at 0.325 s, -25 dB at 0.825 s and -35
                                    // dB at 1.075 s.
                                    const auto line = -60.0 * std::max (0.0, t - 0.2) / 1.5;
                                    // Beyond -40 dB the curve falls four times as fast: where the
                                    // line would be at -50 dB, the curve is at -80 dB. A fit that
                                    // strayed past its lower limit would read too short.
                                    return line > -40.0 ? line : -40.0 + 4.0 * (line + 40.0);
                                });
    for (const auto toDb : { -25.0, -35.0 })
    {
        const auto fit = fitDecay (curve, 1000.0, -5.0, toDb);
        ASSERT_TRUE (fit.valid);
        // The answer is 1.5 s and not 1.7 s: the slope counts, and the plateau before it does not.
        EXPECT_NEAR (fit.rt60, 1.5, 1.0e-9);
        EXPECT_LT (fit.residualDb, 1.0e-9);
    }
}

TEST (FitDecay, ADoubleSlopeShowsInTheResidualAndBetweenT20AndT30)
{
    // Energy of a fast decay (0.5 s) and a slow one (3 s) 20 dB below it.
    const auto curve = curveOf (
        4.0,
        [] (double t) {
            // The factor 0.01 puts the slow part 20 dB down, and dividing by 1.01 starts the curve
            // at 0 dB. Both parts are equal at 0.2 s, where the curve is at about -21 dB, so going
            // on to -35 dB takes in much more of the slow slope than stopping at -25 dB.
            return 10.0
                   * std::log10 ((std::pow (10.0, -6.0 * t / 0.5) + 0.01 * std::pow (10.0, -6.0 * t / 3.0)) / 1.01);
        });
    const auto t20 = fitDecay (curve, 1000.0);
    const auto t30 = fitDecay (curve, 1000.0, -5.0, -35.0);
    ASSERT_TRUE (t20.valid && t30.valid);
    EXPECT_GT (t30.rt60, 1.3 * t20.rt60);
    EXPECT_GT (t30.residualDb, 1.0);
}

TEST (FitDecay, IsInvalidWhenTheCurveDoesNotSpanTheRange)
{
    // This curve ends just short of -20 dB. The same data passes with a lower limit of -15 dB, so
    // it is the range that makes the first fit invalid.
    const auto shallow = curveOf (1.0, [] (double t) { return -20.0 * t; });
    EXPECT_FALSE (fitDecay (shallow, 1000.0).valid);
    EXPECT_TRUE (fitDecay (shallow, 1000.0, -5.0, -15.0).valid);
    EXPECT_FALSE (fitDecay ({}, 1000.0).valid);
    EXPECT_FALSE (bandDecay (std::vector<float> (48000, 0.0f), 48000.0, 1000.0, 2.0 / 3.0).valid);
}

//==============================================================================
TEST (BandDecay, RecoversTheDecayOfAToneExactly)
{
    // A decaying tone has no randomness, so this checks the filter, integral and fit to 1 %,
    // down to decays shorter than the low band filter's own ringing (about 0.2 s).
    for (const auto rate : { 44100.0, 96000.0 })
        for (const auto rt60 : { 0.1, 0.5, 2.0, 8.0 })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, RT60 " << rt60 << " s");
            // 1.2 decay times give 72 dB of fall, well past the range of the fit.
            std::vector<float> tone ((size_t) (1.2 * rt60 * rate));
            // Each multiplication by this number shrinks the phasor by one sample's decay and
            // turns it by one sample's phase at 125 Hz. Starting from i, its imaginary part is a
            // decaying cosine whose first sample is 1.
            const auto step = std::polar (std::exp (-ln1000 / (rt60 * rate)), 2.0 * pi * lowBand.centreHz / rate);
            std::complex<double> phasor (0.0, 1.0);
            for (auto& x : tone)
            {
                x = (float) phasor.imag();
                phasor *= step;
            }
            const auto fit = bandDecay (tone, rate, lowBand.centreHz, lowBand.widthOctaves);
            ASSERT_TRUE (fit.valid);
            EXPECT_NEAR (fit.rt60, rt60, 0.01 * rt60);
        }
}

TEST (BandDecay, RecoversTheDecayOfExponentialNoise)
{
    struct Case
    {
        double rate;
        Band band;
        double rt60;
    };
    // The low band starts at 2 s because 0.5 s would give a B x T of only 29, far below the 100
    // that a 5 % tolerance needs.
    constexpr Case cases[] {
        { 44100.0, lowBand, 2.0 },  { 44100.0, lowBand, 8.0 },  { 44100.0, midBand, 0.5 },  { 44100.0, midBand, 2.0 },
        { 44100.0, midBand, 8.0 },  { 96000.0, midBand, 0.5 },  { 96000.0, midBand, 2.0 },  { 96000.0, midBand, 8.0 },
        { 44100.0, highBand, 0.5 }, { 44100.0, highBand, 2.0 }, { 44100.0, highBand, 8.0 }, { 96000.0, highBand, 0.5 },
        { 96000.0, highBand, 2.0 }, { 96000.0, highBand, 8.0 },
    };
    constexpr double tolerance = 0.05;
    for (const auto& c : cases)
    {
        const auto renders = rendersFor (c.band, c.rt60, tolerance);
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, band " << c.band.centreHz << " Hz, RT60 " << c.rt60
                                         << " s, " << renders << " renders");
        std::vector<double> readings;
        // Seeds run from 1, so each run of the test sees the same noise and gives the same result
        // with the same library.
        for (int seed = 1; seed <= renders; ++seed)
        {
            const auto fit = bandDecay (decayingNoise (c.rate, c.rt60, 1.2 * c.rt60, (unsigned) seed), c.rate,
                                        c.band.centreHz, c.band.widthOctaves);
            ASSERT_TRUE (fit.valid);
            readings.push_back (fit.rt60);
        }
        EXPECT_NEAR (meanRt60 (readings), c.rt60, tolerance * c.rt60);
    }
}

TEST (BandDecay, ReadsNoiseDecaysShorterThanTheBandFiltersRinging)
{
    // 50 ms in the 125 Hz band: filtering forwards reads about 1.75 times too long.
    constexpr double rt60 = 0.05;
    for (const auto rate : { 44100.0, 96000.0 })
    {
        std::vector<double> readings;
        for (unsigned seed = 1; seed <= 100; ++seed)
        {
            const auto fit =
                bandDecay (decayingNoise (rate, rt60, 1.2 * rt60, seed), rate, lowBand.centreHz, lowBand.widthOctaves);
            ASSERT_TRUE (fit.valid);
            readings.push_back (fit.rt60);
        }
        // B x T is only 2.9 here. By the estimates above, readings come out about 21 % high, and
        // 100 renders bring the scatter down to about 5 %, so most of the 25 % allowance covers
        // the bias.
        EXPECT_NEAR (meanRt60 (readings), rt60, 0.25 * rt60) << rate << " Hz";
    }
}

TEST (BandDecay, MeasuresEachBandOfATwoRateDecayOnItsOwn)
{
    // Noise below 1.5 kHz dying in 3 s and noise above 3 kHz dying in 0.6 s; steep enough
    // that the slow part is over 60 dB down in the 6 kHz band.
    constexpr double rate = 44100.0, slow = 3.0, fast = 0.6, tolerance = 0.05;
    // The band that scatters more sets the count for both: 4 renders for the middle band, 6 for
    // the high one, so 6 are used.
    const auto renders = std::max (rendersFor (midBand, slow, tolerance), rendersFor (highBand, fast, tolerance));
    std::vector<double> mid, high;
    for (int seed = 1; seed <= renders; ++seed)
    {
        // New filters for each seed start without state from the previous render.
        BandPass lowPart (rate, 40.0, 1500.0, 12), highPart (rate, 3000.0, 16000.0, 12);
        auto signal = decayingNoise (rate, slow, 1.2 * slow, (unsigned) seed);
        // The fast noise is made as long as the slow one because both are read with the same
        // index. The seed offset keeps the two noises independent, as two parts drawn from one
        // sequence would be correlated.
        const auto fastNoise = decayingNoise (rate, fast, 1.2 * slow, (unsigned) (1000 + seed));
        for (size_t i = 0; i < signal.size(); ++i)
            signal[i] = lowPart.process (signal[i]) + highPart.process (fastNoise[i]);

        const auto midFit = bandDecay (signal, rate, midBand.centreHz, midBand.widthOctaves);
        const auto highFit = bandDecay (signal, rate, highBand.centreHz, highBand.widthOctaves);
        ASSERT_TRUE (midFit.valid && highFit.valid);
        mid.push_back (midFit.rt60);
        high.push_back (highFit.rt60);
    }
    EXPECT_NEAR (meanRt60 (mid), slow, tolerance * slow);
    EXPECT_NEAR (meanRt60 (high), fast, tolerance * fast);
}

//==============================================================================
TEST (Onset, FindsTheStartOfADelayedBurstWhateverItsLevel)
{
    constexpr double rate = 48000.0;
    struct Case
    {
        size_t delay;
        float level;
    };
    for (const auto c : { Case { 0, 1.0f }, Case { 1, 0.5f }, Case { 480, 1.0f }, Case { 12345, 0.001f } })
    {
        // A 1 kHz sine from zero phase: its first sample is 0, so the onset may be one late.
        std::vector<float> signal (c.delay + 4800, 0.0f);
        for (size_t i = c.delay; i < signal.size(); ++i)
            signal[i] = c.level * (float) std::sin (2.0 * pi * 1000.0 * (double) (i - c.delay) / rate);
        // The result is signed because -1 stands for no onset, so the delay is cast before
        // comparing.
        const auto onset = onsetSample (signal);
        EXPECT_GE (onset, (long) c.delay) << c.delay;
        EXPECT_LE (onset, (long) c.delay + 1) << c.delay;
    }
}

TEST (Onset, ThresholdIsRelativeToThePeak)
{
    std::vector<float> signal (1000, 0.0f);
    signal[100] = 0.002f; // -54 dB re the burst
    signal[500] = -0.5f;
    // The early sample is 0.002 against a peak of 0.5, about -48 dB, so the default threshold
    // passes over it while -60 dB catches it. The peak is negative, so the search has to go by
    // absolute value.
    EXPECT_EQ (onsetSample (signal), 500);
    EXPECT_EQ (onsetSample (signal, -60.0), 100);
    // Silence has no peak to relate a threshold to, and the result is -1 rather than index 0.
    EXPECT_EQ (onsetSample (std::vector<float> (1000, 0.0f)), -1);
}

TEST (RmsDb, MeasuresOnlyTheSpanAndClipsItToTheSignal)
{
    std::vector<float> signal (2000);
    // The period is 100 samples, so each half holds ten whole cycles and its RMS is exactly 3.01
    // dB below its amplitude of 0.1 or 1.
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = (i < 1000 ? 0.1f : 1.0f) * (float) std::sin (2.0 * pi * (double) i / 100.0);

    EXPECT_NEAR (rmsDb (signal, 0, 1000), -23.01, 0.01);
    // The span asks for 4000 samples where 1000 exist. Dividing by the length asked for would read
    // 6 dB too low, so the mean must use the clipped length.
    EXPECT_NEAR (rmsDb (signal, 1000, 5000), -3.01, 0.01);
    // A span that starts at the end of the signal holds no samples and reads as infinite, not as
    // NaN or an error.
    EXPECT_TRUE (std::isinf (rmsDb (signal, 2000, 3000)));
}
} // namespace
