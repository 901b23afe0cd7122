/*
 * Drives the DSP parts of an output stage one at a time with synthetic signals: a pre-delay line,
 * a two-channel state-variable filter, an envelope follower, the ducking gain and the dry/wet mix
 * law. Expected values come from closed forms, such as exp(-1 / (time * rate)) or a sine evaluated
 * at a shifted time, or from short tables. The stateful parts are used in one order: prepare, then
 * the cutoff where there is one, then samples one by one. Noise comes from fixed seeds, so a
 * failing sample index repeats on the next run.
 */
#include "ember/dsp/EnvelopeFollower.h"
#include "ember/dsp/MixLaw.h"
#include "ember/dsp/PredelayLine.h"
#include "ember/dsp/StereoSvf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double rate = 48000.0;

//==============================================================================
TEST (PredelayLine, LengthIsTheNextPowerOfTwoAbove555Ms)
{
    struct Case
    {
        double sampleRate;
        int length;
    };
    // 555 ms is 24475.5 samples at 44.1 kHz and 26640 at 48 kHz, which both round up to 32768;
    // 53280 at 96 kHz gives 65536 and 12237.75 at 22.05 kHz gives 16384.
    for (const auto& c :
         { Case { 44100.0, 32768 }, Case { 48000.0, 32768 }, Case { 96000.0, 65536 }, Case { 22050.0, 16384 } })
        EXPECT_EQ (ember::PredelayLine::lengthFor (c.sampleRate), c.length) << c.sampleRate;
}

TEST (PredelayLine, IntegerDelaysReturnTheWrittenSamplesAcrossTheWrap)
{
    for (const int length : { 16, ember::PredelayLine::lengthFor (rate) })
    {
        ember::PredelayLine line;
        line.prepare (length);
        ASSERT_EQ (line.size(), length);

        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        // Two full turns and 5 samples more: with a length of 16 that is 37 writes, so the write
        // position ends 5 slots in and longer delays have to read back across the wrap.
        std::vector<float> written ((size_t) (2 * length + 5));
        for (auto& x : written)
        {
            x = noise (random);
            line.write (x);
        }
        const auto last = written.size() - 1;
        // Delay 0 would be the sample written last, so delay d is d samples before it. The longest
        // delay tried is length - 4, 12 for the short line; the later tests keep the same margin
        // with 60 of 64 and 28 of 32. Equality is exact because a whole delay must not pick up
        // interpolation rounding.
        for (int d = 1; d <= length - 4; ++d)
            ASSERT_EQ (line.read ((float) d), written[last - (size_t) d]) << "length " << length << ", delay " << d;
    }
}

TEST (PredelayLine, FractionalReadIsExactOnARampAndCloseOnASine)
{
    ember::PredelayLine ramp, sine;
    ramp.prepare (64);
    sine.prepare (1024);
    constexpr int written = 1500;
    const auto omega = 2.0 * pi * 1000.0 / rate;
    for (int n = 0; n < written; ++n)
    {
        // The sawtooth restarts every 256 samples, but the last one written is 1499 % 256 = 219,
        // so the 64 samples still in the line form one unbroken slope. A delay of 1.5 must then
        // give 0.01 * 217.5 = 2.175.
        ramp.write (0.01f * (float) (n % 256));
        sine.write ((float) std::sin (omega * n));
    }

    const auto last = written - 1;
    double worstSineError = 0.0;
    // A step of 1/16 is exact in binary, so q gathers no rounding error and the loop does reach
    // 60.
    for (float q = 1.0f; q <= 60.0f; q += 0.0625f)
    {
        EXPECT_NEAR (ramp.read (q), 0.01 * ((last % 256) - (double) q), 2.0e-6) << q;
        worstSineError = std::max (worstSineError, std::abs (sine.read (q) - std::sin (omega * (last - (double) q))));
    }
    EXPECT_LT (worstSineError, 1.0e-4); // about 4e-5 for this cubic at 1 kHz
}

TEST (PredelayLine, ResetAndPrepareClear)
{
    ember::PredelayLine line;
    line.prepare (32);
    // 40 writes into 32 slots leave a 1 in every slot, so one that was not cleared would show up
    // below.
    for (int n = 0; n < 40; ++n)
        line.write (1.0f);
    line.reset();
    for (float q = 1.0f; q <= 28.0f; q += 0.5f)
        ASSERT_EQ (line.read (q), 0.0f) << q;

    // Filled again so that a prepare with an unchanged length still has something to clear.
    for (int n = 0; n < 40; ++n)
        line.write (1.0f);
    line.prepare (32);
    for (float q = 1.0f; q <= 28.0f; q += 0.5f)
        ASSERT_EQ (line.read (q), 0.0f) << q;
}

//==============================================================================
/** Gain in dB of a sine at hz through one channel of the filter, measured as an RMS ratio
    over whole periods once the filter has settled. */
double measuredGainDb (ember::StereoSvf::Mode mode, float cutoff, double hz, double sampleRate = rate)
{
    ember::StereoSvf filter (mode);
    filter.prepare (sampleRate);
    filter.setCutoff (cutoff);
    const auto omega = 2.0 * pi * hz / sampleRate;
    // A quarter of a second is run but not summed, which keeps the filter's starting transient out
    // of the ratio.
    const int settle = (int) sampleRate / 4;
    const int measure = (int) sampleRate; // whole periods for every frequency dividing the rate
    double in = 0.0, out = 0.0;
    for (int n = 0; n < settle + measure; ++n)
    {
        const auto x = (float) std::sin (omega * n);
        const auto y = filter.process (0, x);
        if (n >= settle)
        {
            in += (double) x * x;
            out += (double) y * y;
        }
    }
    // Both sums cover the same number of samples, so 10 * log10 of the energy ratio equals 20 *
    // log10 of the RMS ratio; half the energy reads as -3.01 dB.
    return 10.0 * std::log10 (out / in);
}

TEST (StereoSvf, MagnitudeResponse)
{
    using Mode = ember::StereoSvf::Mode;
    struct Case
    {
        const char* what;
        Mode mode;
        double hz;
        double expectedDb, toleranceDb;
    };
    constexpr float cutoff = 1000.0f;
    // The figures follow the second-order Butterworth low-pass, -10 * log10 (1 + (f / fc)^4), with
    // the ratio turned over for the high-pass. One octave inside, 1 + 1/16 gives -0.26 dB; two
    // octaves inside, 1 + 1/256 gives -0.02 dB.
    const Case cases[] {
        { "low-pass at the cutoff", Mode::lowPass, 1000.0, -3.01, 0.1 },
        { "high-pass at the cutoff", Mode::highPass, 1000.0, -3.01, 0.1 },
        { "low-pass two octaves inside", Mode::lowPass, 250.0, 0.0, 0.1 },
        { "high-pass two octaves inside", Mode::highPass, 4000.0, 0.0, 0.1 },
        { "low-pass three octaves inside", Mode::lowPass, 125.0, 0.0, 0.01 },
        { "high-pass three octaves inside", Mode::highPass, 8000.0, 0.0, 0.01 },
        { "low-pass one octave inside (Butterworth sag)", Mode::lowPass, 500.0, -0.26, 0.05 },
        { "high-pass one octave inside (Butterworth sag)", Mode::highPass, 2000.0, -0.26, 0.05 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (measuredGainDb (c.mode, cutoff, c.hz), c.expectedDb, c.toleranceDb) << c.what;
}

TEST (StereoSvf, StopBandFallsTwelveDbPerOctave)
{
    using Mode = ember::StereoSvf::Mode;
    struct Case
    {
        Mode mode;
        double nearHz, farHz; // an octave apart, both beyond the cutoff
    };
    // By the same curve one octave beyond the cutoff is about -12.3 dB and two octaves about -24.1
    // dB, hence the -11 dB bound and the 1 dB of slack around a 12 dB step.
    for (const auto& c : { Case { Mode::lowPass, 2000.0, 4000.0 }, Case { Mode::highPass, 500.0, 250.0 } })
    {
        const auto nearDb = measuredGainDb (c.mode, 1000.0f, c.nearHz);
        const auto farDb = measuredGainDb (c.mode, 1000.0f, c.farHz);
        EXPECT_LT (nearDb, -11.0) << c.nearHz;
        EXPECT_NEAR (nearDb - farDb, 12.0, 1.0) << c.nearHz << " to " << c.farHz;
    }
}

TEST (StereoSvf, CutoffAboveTheLimitIsClampedAndStable)
{
    for (const auto mode : { ember::StereoSvf::Mode::lowPass, ember::StereoSvf::Mode::highPass })
    {
        ember::StereoSvf limited (mode), excessive (mode);
        limited.prepare (rate);
        excessive.prepare (rate);
        // 0.49 * 48000 is 23520 Hz, while 40000 Hz lies above half the sample rate. Identical
        // output from the two filters shows that both settle on the same cutoff.
        limited.setCutoff (0.49f * (float) rate);
        excessive.setCutoff (40000.0f);

        std::mt19937 random (3);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        float peak = 0.0f;
        for (int n = 0; n < 48000; ++n)
        {
            const auto x = noise (random);
            const auto y = excessive.process (0, x);
            ASSERT_EQ (y, limited.process (0, x)) << n;
            // Two infinities compare equal, so the equality above would not catch a filter that
            // had run away in both copies.
            ASSERT_TRUE (std::isfinite (y)) << n;
            peak = std::max (peak, std::abs (y));
        }
        EXPECT_LT (peak, 4.0f);
    }
}

TEST (StereoSvf, ChannelsAreIndependentAndResetClears)
{
    // mono is fed on channel 0 alone and serves as the reference for channel 0 of stereo.
    ember::StereoSvf stereo (ember::StereoSvf::Mode::lowPass), mono (ember::StereoSvf::Mode::lowPass);
    for (auto* f : { &stereo, &mono })
    {
        f->prepare (rate);
        f->setCutoff (800.0f);
    }

    std::mt19937 random (5);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int n = 0; n < 4800; ++n)
    {
        const auto left = (float) std::sin (2.0 * pi * 440.0 * n / rate);
        ASSERT_EQ (stereo.process (0, left), mono.process (0, left)) << n;
        // Noise enters channel 1 between two samples of channel 0, so state shared by the channels
        // would disturb the next comparison.
        stereo.process (1, noise (random));
    }

    // Channel 0 alone keeps channel 1 silent.
    stereo.reset();
    for (int n = 0; n < 480; ++n)
    {
        stereo.process (0, 1.0f);
        // An exact zero also proves the reset, since channel 1 was left holding state from the
        // noise.
        ASSERT_EQ (stereo.process (1, 0.0f), 0.0f) << n;
    }
}

//==============================================================================
TEST (EnvelopeFollower, AttackAndReleaseTakeTheirTimeConstants)
{
    for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        ember::EnvelopeFollower follower;
        follower.prepare (sampleRate, 10.0f, 80.0f);
        const auto attack = follower.getAttackCoefficient();
        const auto release = follower.getReleaseCoefficient();
        EXPECT_NEAR (attack, std::exp (-1.0 / (0.010 * sampleRate)), 1.0e-7) << sampleRate;
        EXPECT_NEAR (release, std::exp (-1.0 / (0.080 * sampleRate)), 1.0e-7) << sampleRate;

        // Samples to cover 1 - 1/e of a step, as the single-precision coefficients predict.
        const auto oneMinusInverseE = (float) (1.0 - std::exp (-1.0));
        // Starts at 1 because the loop condition itself processes a sample. At 48 kHz the envelope
        // crosses 1 - 1/e at about sample 480, which is 10 ms; the cap ends the loop if it never
        // gets there.
        int attackSamples = 1;
        while (follower.process (1.0f) < oneMinusInverseE && attackSamples < 100000)
            ++attackSamples;
        // Rounding a coefficient this close to 1 to single precision shifts the count slightly, so
        // the tight bound uses the coefficient actually held and the nominal time gets a wider
        // one.
        EXPECT_NEAR (attackSamples, -1.0 / std::log ((double) attack), 1.0) << sampleRate;
        EXPECT_NEAR (attackSamples, 0.010 * sampleRate, 2.0) << sampleRate;

        // One second is 100 attack time constants, so the release starts from practically 1 and
        // 1/e is the right mark to count to.
        for (int n = 0; n < (int) sampleRate; ++n)
            follower.process (1.0f);
        const auto inverseE = (float) std::exp (-1.0);
        int releaseSamples = 1;
        while (follower.process (0.0f) > inverseE && releaseSamples < 100000)
            ++releaseSamples;
        EXPECT_NEAR (releaseSamples, -1.0 / std::log ((double) release), 1.0) << sampleRate;
        EXPECT_NEAR (releaseSamples, 0.080 * sampleRate, 3.0) << sampleRate;
    }
}

TEST (EnvelopeFollower, ZeroTimesFollowInstantlyAndResetClears)
{
    ember::EnvelopeFollower follower;
    // A negative time has to act like zero: the output equals the input at once, both rising to
    // 0.7 and falling to 0.2.
    follower.prepare (rate, 0.0f, -5.0f);
    EXPECT_EQ (follower.process (0.7f), 0.7f);
    EXPECT_EQ (follower.process (0.2f), 0.2f);

    follower.prepare (rate, 10.0f, 80.0f);
    // With a 10 ms attack a single sample already lifts the envelope above zero, which gives the
    // reset something to clear.
    follower.process (1.0f);
    follower.reset();
    EXPECT_EQ (follower.getEnvelope(), 0.0f);
}

TEST (Ducking, KeyLevelsThroughTheFollower)
{
    struct Case
    {
        float keyDbfs, amount, expectedGain;
    };
    // A full-scale key ducks to 1/13, a key at -50 dBFS (about 0.0032) is too quiet to duck, and
    // an amount of 0 leaves the gain at 1 however loud the key.
    for (const auto& c : { Case { 0.0f, 1.0f, 1.0f / 13.0f }, Case { -50.0f, 1.0f, 1.0f }, Case { 0.0f, 0.0f, 1.0f } })
    {
        ember::EnvelopeFollower follower;
        follower.prepare (rate, 10.0f, 80.0f);
        const auto key = std::pow (10.0f, 0.05f * c.keyDbfs);
        float envelope = 0.0f;
        for (int n = 0; n < 4800; ++n) // ten attack time constants
            envelope = follower.process (key);
        EXPECT_NEAR (ember::duckingGain (envelope, c.amount), c.expectedGain, 0.01f * c.expectedGain)
            << c.keyDbfs << " dBFS";
    }
}

TEST (Ducking, GainCurve)
{
    struct Case
    {
        float envelope, amount, gain;
    };
    // Every row fits gain = 1 / (1 + 12 * amount * e), where e is the envelope after the curve. An
    // envelope of 0.5 at full amount gives 1 / (1 + 6) = 1/7, and e = 0.125 gives 1 / 2.5 = 0.4.
    const Case cases[] {
        { 1.0f, 1.0f, 1.0f / 13.0f }, { 1.0f, 0.5f, 1.0f / 7.0f },
        { 0.5f, 1.0f, 1.0f / 7.0f },                              // linear in the envelope above -12 dBFS
        { 0.25f, 1.0f, 0.25f },       { 0.0446684f, 1.0f, 0.4f }, // -27 dBFS, halfway along the dB line: e = 0.125
        { 0.0079f, 1.0f, 1.0f },      { 0.001f, 1.0f, 1.0f },
        { 0.0f, 1.0f, 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (ember::duckingGain (c.envelope, c.amount), c.gain, 1.0e-4f) << c.envelope << ", " << c.amount;
}

//==============================================================================
TEST (MixLaw, Gains)
{
    struct Case
    {
        float mix, equalPower, dry, wet;
    };
    // With equal power at 1 the gains are the cosine and sine of mix * 90 degrees: 0.25 gives cos
    // 22.5 = 0.9239 and sin 22.5 = 0.3827. At 0 they are 2 * (1 - mix) and 2 * mix, each capped at
    // 1, so both are full at the centre. Values between blend the two results linearly: (0.9239 +
    // 1) / 2 = 0.9619.
    const Case cases[] {
        { 0.25f, 1.0f, 0.9239f, 0.3827f },  { 0.25f, 0.0f, 1.0f, 0.5f },       { 0.5f, 0.0f, 1.0f, 1.0f },
        { 0.5f, 1.0f, 0.7071f, 0.7071f },   { 0.75f, 0.0f, 0.5f, 1.0f },       { 0.0f, 1.0f, 1.0f, 0.0f },
        { 1.0f, 0.0f, 0.0f, 1.0f },         { 0.25f, 0.5f, 0.9619f, 0.4413f }, // halfway between the two laws
        { 0.25f, 0.25f, 0.9810f, 0.4707f },
    };
    for (const auto& c : cases)
    {
        const auto g = ember::mixGains (c.mix, c.equalPower);
        EXPECT_NEAR (g.dry, c.dry, 1.0e-4f) << "mix " << c.mix << ", equal power " << c.equalPower;
        EXPECT_NEAR (g.wet, c.wet, 1.0e-4f) << "mix " << c.mix << ", equal power " << c.equalPower;
    }
}

TEST (MixLaw, EqualPowerKeepsTheSummedPower)
{
    for (float mix = 0.0f; mix <= 1.0f; mix += 0.05f)
    {
        const auto g = ember::mixGains (mix, 1.0f);
        EXPECT_NEAR (g.dry * g.dry + g.wet * g.wet, 1.0f, 1.0e-6f) << mix;
    }
}
} // namespace
