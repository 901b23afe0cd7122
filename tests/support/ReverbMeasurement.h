#pragma once

#include <cstddef>
#include <vector>

namespace tundra::test
{
/** A Butterworth band-pass of the given total (even) order: the low-pass prototype of half that
    order is turned into a band-pass in the s-plane and then discretised by the bilinear transform
    with prewarped edges, so lowHz and highHz are exactly -3 dB and their geometric centre 0 dB.
    Coefficients and state are double: narrow low bands put poles very close to the unit circle. */
class BandPass
{
public:
    BandPass (double sampleRate, double lowHz, double highHz, int order);

    float process (float x) noexcept
    {
        auto y = (double) x;
        for (auto& s : sections)
        {
            const auto in = y;
            y = s.b0 * in + s.s1;
            s.s1 = s.b1 * in - s.a1 * y + s.s2;
            s.s2 = s.b2 * in - s.a2 * y;
        }
        return (float) y;
    }

    void reset() noexcept;

private:
    struct Section
    {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double s1 = 0, s2 = 0;
    };

    std::vector<Section> sections;
};

/** The signal band-filtered forwards over the time-reversed signal (so the filter's own ringing
    does not lengthen the decay), then reversed back. */
std::vector<float> bandFilterReversed (const std::vector<float>& signal, double sampleRate, double centreHz,
                                       double widthOctaves, int order = 8);

/** Schroeder backward integral in dB relative to its start: -inf after the last non-zero sample,
    all 0 dB for a silent signal. */
std::vector<double> schroederDb (const std::vector<float>& signal);

/** An RT60 from a line fit; residualDb is the RMS distance of the curve from the line, which a
    double slope raises. Not valid when the curve does not span the fit range. */
struct DecayFit
{
    double rt60 = 0;
    double residualDb = 0;
    bool valid = false;
};

/** Straight-line fit of the Schroeder curve between fromDb and toDb (e.g. -5 and -25 for T20),
    extrapolated to 60 dB. */
DecayFit fitDecay (const std::vector<double>& schroeder, double sampleRate, double fromDb = -5.0, double toDb = -25.0);

/** Band RT60 of one channel: band filter, Schroeder, fit (T20 unless told otherwise). */
DecayFit bandDecay (const std::vector<float>& impulseResponse, double sampleRate, double centreHz, double widthOctaves,
                    double fromDb = -5.0, double toDb = -25.0, int order = 8);

/** The bands the reverb's decay times are judged in, one inside each of its decay bands: the
    low one with the steepest filter, as a much slower mid band one octave up would leak in. */
struct DecayBand
{
    const char* name;
    double centre, widthOctaves;
    int filterOrder;
    double tolerance;
};
inline constexpr DecayBand decayBands[] { { "low", 125.0, 2.0 / 3.0, 12, 0.15 },
                                          { "mid", 1000.0, 2.0 / 3.0, 8, 0.10 },
                                          { "high", 6000.0, 1.0 / 3.0, 8, 0.15 } };

/** A band's T20, averaged over the two channels of an impulse response. */
double stereoBandTime (const std::vector<float>& left, const std::vector<float>& right, double sampleRate,
                       const DecayBand& band);

/** First sample whose magnitude is above thresholdDb relative to the signal's peak; -1 if none. */
long onsetSample (const std::vector<float>& signal, double thresholdDb = -40.0);

/** RMS level in dB of the samples [begin, end), clipped to the signal; -inf for silence. */
double rmsDb (const std::vector<float>& signal, size_t begin, size_t end);
} // namespace tundra::test
