#pragma once

#include <array>
#include <complex>

namespace ember
{
/** One-pole responses of the loop's filters at the three band centres and on a 48-point grid. */
class DecaySpectrum
{
public:
    static constexpr int numBands = 3;
    static constexpr int gridSize = 48;
    static constexpr double lowShelfFrequency = 160.0;
    static constexpr double highShelfFrequency = 3500.0;

    struct Record
    {
        double frequency;                // Hz, before the 0.49 x sampleRate limit
        std::complex<double> a, b, c, d; // H at the low crossover, the high crossover, 160 Hz, 3500 Hz
    };

    DecaySpectrum (double sampleRate, double lowCrossover, double highCrossover) noexcept;

    /** 0 = 0.5 x low crossover, 1 = sqrt (low x high), 2 = 1.5 x high. */
    const Record& band (int index) const noexcept { return bands[(size_t) index]; }

    /** 20 Hz up to 0.45 x sampleRate at equal ratios. */
    const Record& grid (int index) const noexcept { return gridRecords[(size_t) index]; }

    /** The record at any frequency: what the decay display evaluates between the grid's points. */
    Record makeRecord (double frequency) const noexcept;

    double sampleRate, lowCrossover, highCrossover;

private:
    std::array<Record, numBands> bands;
    std::array<Record, gridSize> gridRecords;
};

/** The five settings of one line's decay filter: band gains and shelf factors (1 = no shelf). */
struct DecayFilterSetting
{
    float low = 1, mid = 1, high = 1;  // Gl, Gm, Gh
    float lowShelf = 1, highShelf = 1; // k2, k1
};

/** The gain per pass of a loop of loopSeconds that loses 60 dB in rt seconds (rt at least 0.05 s). */
double bandGain (double loopSeconds, double rt) noexcept;

/** |R| of a filter setting at one record (double precision). */
double decayResponse (const DecaySpectrum::Record& record, double gl, double gm, double gh, double k2,
                      double k1) noexcept;

/** Solves one line's filter for three per-pass band gains; equal gains skip the solve. */
DecayFilterSetting solveDecayFilter (const DecaySpectrum& spectrum, double gLow, double gMid, double gHigh) noexcept;

/** solveDecayFilter for count lines at once, each with the same result as alone, much faster
    than one by one. */
void solveDecayFilters (const DecaySpectrum& spectrum, const double* gLow, const double* gMid, const double* gHigh,
                        int count, DecayFilterSetting* out) noexcept;
} // namespace ember
