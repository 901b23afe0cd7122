#include "DecaySolver.h"

#include <algorithm>
#include <cmath>

namespace ember
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int fitPasses = 8;
constexpr int bisectionSteps = 24;

// The loop's one-poles are prewarped bilinear designs, so this is their exact response;
// the limit keeps the tangent finite when a frequency reaches Nyquist.
double warped (double frequency, double sampleRate) noexcept
{
    return std::tan (pi * std::min (frequency, 0.49 * sampleRate) / sampleRate);
}

std::complex<double> onePole (double warpedFrequency, double warpedCutoff) noexcept
{
    return 1.0 / std::complex<double> (1.0, warpedFrequency / warpedCutoff);
}

/** The two shelves' squared magnitudes, squared again (the loop runs each shelf twice), at one
    record: 1 where a shelf is off. They depend on the shelf factors only, so a fit that tries
    many gains against the same shelves works them out once. */
struct Shelves
{
    double high = 1, low = 1;
};

Shelves shelvesAt (const DecaySpectrum::Record& record, double k2, double k1) noexcept
{
    Shelves shelves;
    if (k1 < 1)
    {
        const auto sr = record.d.real() + k1 * (1.0 - record.d.real()), si = record.d.imag() * (1.0 - k1);
        shelves.high = (sr * sr + si * si) * (sr * sr + si * si);
    }
    if (k2 < 1)
    {
        const auto sr = 1.0 - (1.0 - k2) * record.c.real(), si = -(1.0 - k2) * record.c.imag();
        shelves.low = (sr * sr + si * si) * (sr * sr + si * si);
    }
    return shelves;
}

/** |R| at one record, written out in real arithmetic: std::complex's product checks for
    infinities and its magnitude calls hypot, and a dark solve evaluates this half a million times. */
double responseWithShelves (const DecaySpectrum::Record& record, double gl, double gm, double gh, Shelves shelves) noexcept
{
    const auto ar = record.a.real(), ai = record.a.imag(), br = record.b.real(), bi = record.b.imag();
    const auto oar = 1.0 - ar, oai = -ai; // 1 - a
    // gm b (1 - a) + gh (1 - b)(1 - a) = (1 - a)(gm b + gh (1 - b))
    const auto mr = gm * br + gh * (1.0 - br), mi = gm * bi - gh * bi;
    const auto rr = gl * ar + (oar * mr - oai * mi);
    const auto ri = gl * ai + (oar * mi + oai * mr);
    auto magnitude2 = rr * rr + ri * ri;
    if (shelves.high != 1)
        magnitude2 *= shelves.high;
    if (shelves.low != 1)
        magnitude2 *= shelves.low;
    return std::sqrt (magnitude2);
}

/** The largest k in 0..1 (to 24 halvings) that still meets the target: the gentlest shelf. */
template <typename Test>
double bisectShelf (Test&& meetsTarget) noexcept
{
    double lo = 0, hi = 1;
    for (int step = 0; step < bisectionSteps; ++step)
    {
        const auto k = 0.5 * (lo + hi);
        if (meetsTarget (k))
            lo = k;
        else
            hi = k;
    }
    return lo;
}

// A band that decays noticeably slower than asked needs a shelf.
bool needsShelf (double achieved, double target) noexcept
{
    return target > 0 && target < 1 && achieved < 1 && std::log (achieved) > 0.98 * std::log (target);
}

struct LineSolution
{
    std::array<double, DecaySpectrum::numBands> gains;
    double lowShelf = 1, highShelf = 1;
};

/** Fits one line's band gains and shelves to three band targets. */
class LineSolver
{
public:
    LineSolver (const DecaySpectrum& spectrumToUse, double low, double mid, double high) noexcept
        : spectrum (spectrumToUse), gLow (low), gMid (mid), gHigh (high), maxT (std::max ({ low, mid, high }))
    {
    }

    double largestTarget() const noexcept { return maxT; }

    LineSolution solve (double midTarget) const noexcept
    {
        LineSolution line { fitGains (midTarget, 1, 1) };

        if (needsShelf (response (2, line.gains, 1, 1), gHigh))
        {
            line.highShelf = bisectShelf ([&] (double k)
                                          { return response (2, fitGains (midTarget, 1, k), 1, k) <= gHigh; });
            line.gains = fitGains (midTarget, 1, line.highShelf);
        }

        const auto k1 = line.highShelf;
        if (needsShelf (response (0, line.gains, 1, k1), gLow))
        {
            line.lowShelf = bisectShelf ([&] (double k)
                                         { return response (0, fitGains (midTarget, k, k1), k, k1) <= gLow; });
            line.gains = fitGains (midTarget, line.lowShelf, k1);
        }
        return line;
    }

    double gridPeak (const LineSolution& line) const noexcept
    {
        double peak = 0;
        for (int i = 0; i < DecaySpectrum::gridSize; ++i)
            peak = std::max (peak, at (spectrum.grid (i), line.gains, line.lowShelf, line.highShelf));
        return peak;
    }

private:
    using Gains = std::array<double, DecaySpectrum::numBands>;

    static double at (const DecaySpectrum::Record& record, const Gains& g, double k2, double k1) noexcept
    {
        return responseWithShelves (record, g[0], g[1], g[2], shelvesAt (record, k2, k1));
    }

    double response (int band, const Gains& g, double k2, double k1) const noexcept
    {
        return at (spectrum.band (band), g, k2, k1);
    }

    // The crossovers overlap, so each band's gain is corrected in turn against the
    // response the others leave, and the updates feed the next band straight away.
    Gains fitGains (double midTarget, double k2, double k1) const noexcept
    {
        const Gains targets { gLow, midTarget, gHigh };
        std::array<Shelves, DecaySpectrum::numBands> shelves;
        for (int band = 0; band < DecaySpectrum::numBands; ++band)
            shelves[(size_t) band] = shelvesAt (spectrum.band (band), k2, k1);

        auto g = targets;
        for (int pass = 0; pass < fitPasses; ++pass)
        {
            for (int band = 0; band < DecaySpectrum::numBands; ++band)
            {
                const auto h = responseWithShelves (spectrum.band (band), g[0], g[1], g[2], shelves[(size_t) band]);
                if (h > 1.0e-9)
                    g[(size_t) band] = std::clamp (targets[(size_t) band] * g[(size_t) band] / h, 0.0, maxT);
            }
        }
        return g;
    }

    const DecaySpectrum& spectrum;
    double gLow, gMid, gHigh, maxT;
};
} // namespace

DecaySpectrum::DecaySpectrum (double rate, double low, double high) noexcept
    : sampleRate (rate), lowCrossover (low), highCrossover (high)
{
    bands[0] = makeRecord (0.5 * low);
    bands[1] = makeRecord (std::sqrt (low * high));
    bands[2] = makeRecord (1.5 * high);

    const auto top = 0.45 * rate;
    for (int k = 0; k < gridSize; ++k)
        gridRecords[(size_t) k] = makeRecord (20.0 * std::pow (top / 20.0, (double) k / (double) (gridSize - 1)));
}

DecaySpectrum::Record DecaySpectrum::makeRecord (double frequency) const noexcept
{
    const auto t = warped (frequency, sampleRate);
    return { frequency,
             onePole (t, warped (lowCrossover, sampleRate)),
             onePole (t, warped (highCrossover, sampleRate)),
             onePole (t, warped (lowShelfFrequency, sampleRate)),
             onePole (t, warped (highShelfFrequency, sampleRate)) };
}

double bandGain (double loopSeconds, double rt) noexcept
{
    return std::pow (10.0, -3.0 * loopSeconds / std::max (0.05, rt));
}

double decayResponse (const DecaySpectrum::Record& record, double gl, double gm, double gh, double k2, double k1) noexcept
{
    return responseWithShelves (record, gl, gm, gh, shelvesAt (record, k2, k1));
}

DecayFilterSetting solveDecayFilter (const DecaySpectrum& spectrum, double gLow, double gMid, double gHigh) noexcept
{
    if (gLow == gMid && gMid == gHigh)
    {
        const auto g = (float) gMid;
        return { g, g, g, 1.0f, 1.0f };
    }

    const LineSolver solver (spectrum, gLow, gMid, gHigh);

    // A grid peak above the longest band's gain (eased by 1/1.15 in the exponent) would ring
    // or run away, so the mid target gives way until the peak fits.
    const auto threshold = std::pow (solver.largestTarget(), 0.8695652354191746);
    auto line = solver.solve (gMid);
    if (solver.gridPeak (line) > threshold)
    {
        double lo = 0, hi = gMid;
        for (int step = 0; step < bisectionSteps; ++step)
        {
            const auto x = 0.5 * (lo + hi);
            if (solver.gridPeak (solver.solve (x)) > threshold)
                hi = x;
            else
                lo = x;
        }
        line = solver.solve (lo);
    }

    return { (float) line.gains[0], (float) line.gains[1], (float) line.gains[2], (float) line.lowShelf, (float) line.highShelf };
}
} // namespace ember
