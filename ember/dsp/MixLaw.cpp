/*
 * Blends two dry/wet laws by equalPower: cosine and sine at 1, capped straight lines at 0.
 */
#include "MixLaw.h"

#include <algorithm>
#include <cmath>

namespace ember
{
MixGains mixGains (float mix, float equalPower) noexcept
{
    constexpr float halfPi = 1.57079632679489662f;
    const auto c = std::cos (mix * halfPi);
    const auto s = std::sin (mix * halfPi);
    if (equalPower >= 1.0f)
        return { c, s };

    // At mix 0.25 dry is 1 and wet 0.5; at 0.5 both are 1.
    const auto dryOld = std::min (1.0f, 2.0f * (1.0f - mix));
    const auto wetOld = std::min (1.0f, 2.0f * mix);
    if (equalPower <= 0.0f)
        return { dryOld, wetOld };

    return { dryOld + (c - dryOld) * equalPower, wetOld + (s - wetOld) * equalPower };
}
} // namespace ember
