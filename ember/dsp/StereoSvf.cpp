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

void StereoSvf::reset() noexcept
{
    state = {};
}

void StereoSvf::setCutoff (float hz) noexcept
{
    const auto k = (double) damping;
    const auto g = prewarp ((double) hz, sampleRate);
    const auto c1 = 1.0 / (1.0 + g * (g + k));
    const auto c2 = g * c1;
    a1 = (float) c1;
    a2 = (float) c2;
    a3 = (float) (g * c2);

    if (mode == Mode::highPass)
    {
        m0 = 1.0f;
        m1 = -damping;
        m2 = -1.0f;
    }
    else
    {
        m0 = 0.0f;
        m1 = 0.0f;
        m2 = 1.0f;
    }
}
} // namespace ember
