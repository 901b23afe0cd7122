#include "DecaySolver.h"

#include "DspMath.h"

#include <algorithm>
#include <cmath>

namespace ember
{
namespace
{
constexpr int fitPasses = 8;
constexpr int bisectionSteps = 24;

// The loop's one-poles are prewarped bilinear designs, so this is their exact response;
// the limit keeps the tangent finite when a frequency reaches Nyquist.
double warped (double frequency, double sampleRate) noexcept { return prewarp (frequency, sampleRate); }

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
double responseWithShelves (const DecaySpectrum::Record& record, double gl, double gm, double gh,
                            Shelves shelves) noexcept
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

// A band that decays noticeably slower than asked needs a shelf.
bool needsShelf (double achieved, double target) noexcept
{
    return target > 0 && target < 1 && achieved < 1 && std::log (achieved) > 0.98 * std::log (target);
}

/** Solves up to sixteen lines at once, each lane doing exactly what its line solved alone does.
    The fit is a long chain of dependent divisions and square roots; independent chains side by
    side let the processor overlap them. A step only some lines need (a shelf, the mid target
    giving way) runs for those lanes alone. */
class LockstepSolver
{
public:
    static constexpr int maxLanes = 16;

    LockstepSolver (const DecaySpectrum& spectrumToUse, const double* low, const double* mid, const double* high,
                    int count) noexcept
        : spectrum (spectrumToUse),
          lanes (count)
    {
        for (int l = 0; l < lanes; ++l)
        {
            target[0][l] = low[l];
            target[1][l] = mid[l];
            target[2][l] = high[l];
            largest[l] = std::max ({ low[l], mid[l], high[l] });
            // A grid peak above the longest band's gain (eased by 1/1.15 in the exponent) would
            // ring or run away, so the mid target gives way until the peak fits.
            threshold[l] = std::pow (largest[l], 0.8695652354191746);
        }
    }

    void solve (DecayFilterSetting* out) noexcept
    {
        // Equal band gains need no filter: a plain gain, as a line solved alone gets at once.
        const auto plain = [this] (int l) { return target[0][l] == target[1][l] && target[1][l] == target[2][l]; };
        Active all;
        for (int l = 0; l < lanes; ++l)
            if (! plain (l))
                all.add (l);

        Lanes midTarget {};
        std::copy (target[1], target[1] + lanes, midTarget);
        solveAll (midTarget, all);

        const auto over = all.where ([this] (int l) { return gridPeak (l) > threshold[l]; });
        if (over.count > 0)
        {
            Lanes lo {}, hi {};
            for (const auto l : over)
                hi[l] = target[1][l];
            for (int step = 0; step < bisectionSteps; ++step)
            {
                for (const auto l : over)
                    midTarget[l] = 0.5 * (lo[l] + hi[l]);
                solveAll (midTarget, over);
                for (const auto l : over)
                {
                    const auto above = gridPeak (l) > threshold[l];
                    hi[l] = above ? midTarget[l] : hi[l];
                    lo[l] = above ? lo[l] : midTarget[l];
                }
            }
            for (const auto l : over)
                midTarget[l] = lo[l];
            solveAll (midTarget, over);
        }

        for (int l = 0; l < lanes; ++l)
        {
            const auto g = (float) target[1][l];
            out[l] = plain (l) ? DecayFilterSetting { g, g, g, 1.0f, 1.0f }
                               : DecayFilterSetting { (float) gains[0][l], (float) gains[1][l], (float) gains[2][l],
                                                      (float) lowShelf[l], (float) highShelf[l] };
        }
    }

private:
    using Lanes = double[maxLanes];

    /** The lanes a step runs for. */
    struct Active
    {
        int lane[maxLanes] {};
        int count = 0;

        void add (int l) noexcept { lane[count++] = l; }
        const int* begin() const noexcept { return lane; }
        const int* end() const noexcept { return lane + count; }

        template <typename Predicate>
        Active where (Predicate&& keep) const noexcept
        {
            Active kept;
            for (const auto l : *this)
                if (keep (l))
                    kept.add (l);
            return kept;
        }
    };

    /** The active lanes' band gains and shelves for their mid targets. */
    void solveAll (const Lanes& midTarget, const Active& active) noexcept
    {
        for (const auto l : active)
            lowShelf[l] = highShelf[l] = 1.0;
        fitGains (midTarget, active);

        const auto needHigh = active.where ([this] (int l) { return needsShelf (bandResponse (2, l), target[2][l]); });
        if (needHigh.count > 0)
        {
            bisectShelf (
                needHigh, highShelf, [&] { fitGains (midTarget, needHigh); },
                [this] (int l) { return bandResponse (2, l) <= target[2][l]; });
            fitGains (midTarget, needHigh);
        }

        const auto needLow = active.where ([this] (int l) { return needsShelf (bandResponse (0, l), target[0][l]); });
        if (needLow.count > 0)
        {
            bisectShelf (
                needLow, lowShelf, [&] { fitGains (midTarget, needLow); },
                [this] (int l) { return bandResponse (0, l) <= target[0][l]; });
            fitGains (midTarget, needLow);
        }
    }

    /** For each active lane, the largest shelf factor in 0..1 (to 24 halvings) that still meets
        its target: the gentlest shelf. Each step sets the factor, fits, then tests. */
    template <typename Fit, typename Meets>
    void bisectShelf (const Active& active, Lanes& shelf, Fit&& fit, Meets&& meetsTarget) noexcept
    {
        Lanes lo {}, hi {};
        for (const auto l : active)
            hi[l] = 1.0;
        for (int step = 0; step < bisectionSteps; ++step)
        {
            for (const auto l : active)
                shelf[l] = 0.5 * (lo[l] + hi[l]);
            fit();
            for (const auto l : active)
            {
                const auto meets = meetsTarget (l);
                lo[l] = meets ? shelf[l] : lo[l];
                hi[l] = meets ? hi[l] : shelf[l];
            }
        }
        for (const auto l : active)
            shelf[l] = lo[l];
    }

    double responseAt (const DecaySpectrum::Record& record, int l) const noexcept
    {
        return responseWithShelves (record, gains[0][l], gains[1][l], gains[2][l],
                                    shelvesAt (record, lowShelf[l], highShelf[l]));
    }

    double bandResponse (int band, int l) const noexcept { return responseAt (spectrum.band (band), l); }

    double gridPeak (int l) const noexcept
    {
        double peak = 0;
        for (int i = 0; i < DecaySpectrum::gridSize; ++i)
            peak = std::max (peak, responseAt (spectrum.grid (i), l));
        return peak;
    }

    // The crossovers overlap, so each band's gain is corrected in turn against the
    // response the others leave, and the updates feed the next band straight away.
    void fitGains (const Lanes& midTarget, const Active& active) noexcept
    {
        Shelves shelves[DecaySpectrum::numBands][maxLanes];
        for (int band = 0; band < DecaySpectrum::numBands; ++band)
            for (const auto l : active)
                shelves[band][l] = shelvesAt (spectrum.band (band), lowShelf[l], highShelf[l]);

        const double* targets[] { target[0], midTarget, target[2] };
        for (int band = 0; band < DecaySpectrum::numBands; ++band)
            for (const auto l : active)
                gains[band][l] = targets[band][l];

        for (int pass = 0; pass < fitPasses; ++pass)
        {
            for (int band = 0; band < DecaySpectrum::numBands; ++band)
            {
                const auto& record = spectrum.band (band);
                for (const auto l : active)
                {
                    const auto h =
                        responseWithShelves (record, gains[0][l], gains[1][l], gains[2][l], shelves[band][l]);
                    if (h > 1.0e-9)
                        gains[band][l] = std::clamp (targets[band][l] * gains[band][l] / h, 0.0, largest[l]);
                }
            }
        }
    }

    const DecaySpectrum& spectrum;
    const int lanes;
    Lanes target[DecaySpectrum::numBands] {}, largest {}, threshold {};
    Lanes gains[DecaySpectrum::numBands] {}, lowShelf {}, highShelf {};
};
} // namespace

DecaySpectrum::DecaySpectrum (double rate, double low, double high) noexcept
    : sampleRate (rate),
      lowCrossover (low),
      highCrossover (high)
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
    return { frequency, onePole (t, warped (lowCrossover, sampleRate)), onePole (t, warped (highCrossover, sampleRate)),
             onePole (t, warped (lowShelfFrequency, sampleRate)),
             onePole (t, warped (highShelfFrequency, sampleRate)) };
}

double bandGain (double loopSeconds, double rt) noexcept
{
    return std::pow (10.0, -3.0 * loopSeconds / std::max (0.05, rt));
}

double decayResponse (const DecaySpectrum::Record& record, double gl, double gm, double gh, double k2,
                      double k1) noexcept
{
    return responseWithShelves (record, gl, gm, gh, shelvesAt (record, k2, k1));
}

DecayFilterSetting solveDecayFilter (const DecaySpectrum& spectrum, double gLow, double gMid, double gHigh) noexcept
{
    DecayFilterSetting setting;
    solveDecayFilters (spectrum, &gLow, &gMid, &gHigh, 1, &setting);
    return setting;
}

void solveDecayFilters (const DecaySpectrum& spectrum, const double* gLow, const double* gMid, const double* gHigh,
                        int count, DecayFilterSetting* out) noexcept
{
    for (int first = 0; first < count; first += LockstepSolver::maxLanes)
    {
        const auto lanes = std::min (LockstepSolver::maxLanes, count - first);
        LockstepSolver (spectrum, gLow + first, gMid + first, gHigh + first, lanes).solve (out + first);
    }
}
} // namespace ember
