/*
 * Measures reverberation from recorded signals. A band-pass run backwards over an impulse response
 * isolates a band, backward integration turns that into a falling energy curve in dB, and a
 * straight line fitted to part of the curve gives the decay time. bandDecay() chains these steps
 * and stereoBandTime() averages them over two channels. Unusable input is answered with a default
 * fit, -1 or minus infinity, except for a bad filter specification, which throws.
 */
#include "ReverbMeasurement.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <stdexcept>

namespace tundra::test
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// The coefficients of 1 + a1 z^-1 + a2 z^-2.
struct Denominator
{
    double a1, a2;
};

/** The second-order denominators of the band-pass: the prototype's poles moved to the band in
    the s-plane, mapped by the bilinear transform, one section per conjugate (or real) pair. */
std::vector<Denominator> bandPassDenominators (double sampleRate, double lowHz, double highHz, int prototypeOrder)
{
    // The edges are warped by the tangent beforehand, so that the bilinear transform's own warping
    // puts them back at exactly lowHz and highHz.
    const auto k = 2.0 * sampleRate;
    const auto lowEdge = k * std::tan (pi * lowHz / sampleRate);
    const auto highEdge = k * std::tan (pi * highHz / sampleRate);
    const auto centre = std::sqrt (lowEdge * highEdge);
    const auto width = highEdge - lowEdge;

    std::vector<Denominator> result;
    std::vector<double> realPoles;
    for (int i = 0; i < prototypeOrder; ++i)
    {
        // Butterworth poles, evenly spaced on the left half of the unit circle: order 1 gives -1,
        // order 2 gives the angles 135 and 225 degrees.
        const auto prototypePole = std::polar (1.0, pi * (2.0 * i + prototypeOrder + 1.0) / (2.0 * prototypeOrder));
        const auto half = prototypePole * width * 0.5;
        // Each prototype pole becomes two band-pass poles, the roots of s^2 - 2 half s + centre^2.
        const auto offset = std::sqrt (half * half - centre * centre);
        for (const auto s : { half + offset, half - offset })
        {
            const auto z = (k + s) / (k - s);
            // Of a conjugate pair only the upper pole is kept, since its section already stands
            // for both. Real poles have no such partner and are paired with each other below.
            if (std::abs (z.imag()) < 1.0e-12)
                realPoles.push_back (z.real());
            else if (z.imag() > 0.0)
                result.push_back ({ -2.0 * z.real(), std::norm (z) });
        }
    }
    for (size_t i = 0; i + 1 < realPoles.size(); i += 2)
        result.push_back ({ -(realPoles[i] + realPoles[i + 1]), realPoles[i] * realPoles[i + 1] });
    return result;
}
} // namespace

BandPass::BandPass (double sampleRate, double lowHz, double highHz, int order)
{
    // Written as a negated condition so that a NaN frequency is refused too.
    if (order < 2 || order % 2 != 0 || ! (lowHz > 0.0 && lowHz < highHz && highHz < 0.5 * sampleRate))
        throw std::invalid_argument ("BandPass: needs an even order and 0 < low < high < Nyquist");

    // The geometric mean of the warped edges, mapped back to a digital frequency: the point where
    // the band-pass peaks.
    const auto centreOmega =
        2.0 * std::atan (std::sqrt (std::tan (pi * lowHz / sampleRate) * std::tan (pi * highHz / sampleRate)));
    const auto zInv = std::polar (1.0, -centreOmega);

    // The band-pass has twice the prototype's order, hence the halving: order 8 takes a prototype
    // of order 4 and ends up with four sections.
    for (const auto denominator : bandPassDenominators (sampleRate, lowHz, highHz, order / 2))
    {
        Section s;
        s.a1 = denominator.a1;
        s.a2 = denominator.a2;
        // Zeros at DC and Nyquist; each section is scaled to unity at the centre.
        const auto response = (1.0 - zInv * zInv) / (1.0 + s.a1 * zInv + s.a2 * zInv * zInv);
        const auto gain = 1.0 / std::abs (response);
        s.b0 = gain;
        s.b1 = 0.0;
        s.b2 = -gain;
        sections.push_back (s);
    }
}

void BandPass::reset() noexcept
{
    for (auto& s : sections)
        s.s1 = s.s2 = 0.0;
}

// Running backwards puts the filter's ringing ahead of each event in time, where it doesn't
// lengthen the measured decay. One octave around 1000 Hz spans about 707 to 1414 Hz.
std::vector<float> bandFilterReversed (const std::vector<float>& signal, double sampleRate, double centreHz,
                                       double widthOctaves, int order)
{
    const auto halfWidth = std::exp2 (0.5 * widthOctaves);
    BandPass filter (sampleRate, centreHz / halfWidth, centreHz * halfWidth, order);
    std::vector<float> out (signal.size());
    for (auto i = signal.size(); i-- > 0;)
        out[i] = filter.process (signal[i]);
    return out;
}

// Each point is the energy from there to the end, relative to the total. The signal {3, 1} sums to
// 10 and 1, giving 0 dB and -10 dB.
std::vector<double> schroederDb (const std::vector<float>& signal)
{
    std::vector<double> curve (signal.size());
    double sum = 0.0;
    for (auto i = signal.size(); i-- > 0;)
    {
        sum += (double) signal[i] * (double) signal[i];
        curve[i] = sum;
    }

    // Silence gives a flat curve at 0 dB instead of a division by zero; fitDecay() rejects it for
    // any negative toDb, as it never falls that far.
    if (sum == 0.0)
        std::fill (curve.begin(), curve.end(), 0.0);
    else
        for (auto& energy : curve)
            energy = energy > 0.0 ? 10.0 * std::log10 (energy / sum) : -std::numeric_limits<double>::infinity();
    return curve;
}

DecayFit fitDecay (const std::vector<double>& schroeder, double sampleRate, double fromDb, double toDb)
{
    const auto first = std::find_if (schroeder.begin(), schroeder.end(), [=] (double v) { return v <= fromDb; });
    const auto pastLast = std::find_if (first, schroeder.end(), [=] (double v) { return v < toDb; });
    // The curve must drop below toDb, and the range must hold at least three points, or there is
    // no fit.
    if (pastLast == schroeder.end() || pastLast - first < 3)
        return {};

    const auto begin = (size_t) (first - schroeder.begin());
    const auto end = (size_t) (pastLast - schroeder.begin());
    const auto count = (double) (end - begin);

    // Centred sums: absolute sample indices of long renders would cost precision.
    const auto meanX = 0.5 * (double) (end - 1 - begin);
    double meanY = 0.0;
    for (auto i = begin; i < end; ++i)
        meanY += schroeder[i];
    meanY /= count;

    double sxy = 0.0, sxx = 0.0;
    for (auto i = begin; i < end; ++i)
    {
        const auto dx = (double) (i - begin) - meanX;
        sxy += dx * (schroeder[i] - meanY);
        sxx += dx * dx;
    }
    const auto slopePerSample = sxy / sxx;

    double squaredResidual = 0.0;
    for (auto i = begin; i < end; ++i)
    {
        const auto r = schroeder[i] - (meanY + slopePerSample * ((double) (i - begin) - meanX));
        squaredResidual += r * r;
    }

    DecayFit fit;
    fit.valid = slopePerSample < 0.0;
    // The time to fall 60 dB at the fitted slope: -0.00125 dB per sample at 48 kHz is -60 dB per
    // second, so 1 second.
    fit.rt60 = fit.valid ? -60.0 / (slopePerSample * sampleRate) : 0.0;
    // The RMS distance from the line, in dB; it grows as the decay departs from a single slope.
    fit.residualDb = std::sqrt (squaredResidual / count);
    return fit;
}

DecayFit bandDecay (const std::vector<float>& impulseResponse, double sampleRate, double centreHz, double widthOctaves,
                    double fromDb, double toDb, int order)
{
    return fitDecay (schroederDb (bandFilterReversed (impulseResponse, sampleRate, centreHz, widthOctaves, order)),
                     sampleRate, fromDb, toDb);
}

// Fits from -5 to -25 dB and extrapolates to 60. Both channels must give a valid fit; otherwise
// the result is -1.
double stereoBandTime (const std::vector<float>& left, const std::vector<float>& right, double sampleRate,
                       const DecayBand& band)
{
    const auto l = bandDecay (left, sampleRate, band.centre, band.widthOctaves, -5.0, -25.0, band.filterOrder);
    const auto r = bandDecay (right, sampleRate, band.centre, band.widthOctaves, -5.0, -25.0, band.filterOrder);
    return l.valid && r.valid ? 0.5 * (l.rt60 + r.rt60) : -1.0;
}

long onsetSample (const std::vector<float>& signal, double thresholdDb)
{
    float peak = 0.0f;
    for (const auto x : signal)
        peak = std::max (peak, std::abs (x));
    if (peak == 0.0f)
        return -1;

    // The threshold is relative to the peak: -20 dB means a tenth of it. The comparison is strict,
    // so at 0 dB not even the peak passes and the result is -1.
    const auto threshold = (double) peak * std::pow (10.0, thresholdDb / 20.0);
    const auto found =
        std::find_if (signal.begin(), signal.end(), [=] (float x) { return std::abs ((double) x) > threshold; });
    return found == signal.end() ? -1 : (long) (found - signal.begin());
}

// The range excludes end, which is cut to the signal's length. An empty range gives minus
// infinity, as does silence.
double rmsDb (const std::vector<float>& signal, size_t begin, size_t end)
{
    end = std::min (end, signal.size());
    if (begin >= end)
        return -std::numeric_limits<double>::infinity();

    double sum = 0.0;
    for (auto i = begin; i < end; ++i)
        sum += (double) signal[i] * (double) signal[i];
    return 10.0 * std::log10 (sum / (double) (end - begin));
}
} // namespace tundra::test
