/*
 * Maps two decay knob positions to band decay factors, one through a table and one by a power law.
 */
#include "DecayCurves.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace ember
{
float lowDecayCurve (float lowDecay) noexcept
{
    struct Point
    {
        float x, y;
    };
    static constexpr Point points[] { { 0.25f, 0.122f }, { 0.5f, 0.452f }, { 0.7f, 0.73f },
                                      { 1.0f, 1.0f },    { 2.0f, 2.7f },   { 4.0f, 9.2f } };

    // Clamping to the table's ends keeps both logarithms finite and stops extrapolation.
    const auto x = std::clamp (lowDecay, 0.25f, 4.0f);
    auto upper = std::begin (points) + 1;
    while (upper != std::end (points) - 1 && x > upper->x)
        ++upper;
    const auto& a = *(upper - 1);
    const auto& b = *upper;
    // A power law joins neighbouring points: 1.414 lies halfway from 1 to 2 in log terms, giving
    // 2.7^0.5, about 1.64.
    return a.y * std::pow (b.y / a.y, std::log (x / a.x) / std::log (b.x / a.x));
}

float highDecayCurve (float highDecay) noexcept { return std::pow (highDecay, 1.21f); }
} // namespace ember
