/*
 * Sets up a two-channel filter: its coefficients depend on the stored sample rate, its states do
 * not.
 */
#include "StereoSvf.h"

#include "DspMath.h"

#include <algorithm>
#include <cmath>

namespace ember
{
void StereoSvf::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

// Leaves the coefficients alone, so the cutoff survives.
void StereoSvf::reset() noexcept { state = {}; }

void StereoSvf::setCutoff (float hz) noexcept
{
    const auto k = (double) damping;
    const auto g = prewarp ((double) hz, sampleRate);
    const auto c1 = 1.0 / (1.0 + g * (g + k));
    const auto c2 = g * c1;
    coefficients = { (float) c1, (float) c2, (float) (g * c2) };
}
} // namespace ember
