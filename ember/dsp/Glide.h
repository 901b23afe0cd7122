#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace ember
{
/** One step of a one-pole glide of x towards goal with coefficient c, landing on goal once
    closer than snapDistance. Near goal a large value (a delay of thousands of samples) moved by
    a slow coefficient would stop short in single precision, a few steps of its spacing away, and
    never arrive: it then creeps on by the smallest representable step, so every glide lands in
    bounded time. */
inline float glideTowards (float x, float goal, float c, float snapDistance) noexcept
{
    auto next = x + (goal - x) * c;
    if (next == x)
        next = std::nextafter (x, goal);
    return std::abs (goal - next) < snapDistance ? goal : next;
}

/** N values that follow their targets through one or two cascaded one-pole stages and land
    exactly on them once closer than a thousandth. */
template <std::size_t N, bool twoStages>
struct Glide
{
    alignas (32) std::array<float, N> target {}, stage1 {}, current {};

    static constexpr float snapDistance = 0.001f;

    void jumpToTarget() noexcept
    {
        stage1 = target;
        current = target;
    }

    bool isSettled() const noexcept { return current == target && stage1 == target; }

    /** One sample of gliding with coefficient c; returns whether any value is still moving. */
    bool step (float c) noexcept
    {
        if constexpr (twoStages)
        {
            approachAll (stage1, target, c);
            approachAll (current, stage1, c);
        }
        else
        {
            approachAll (current, target, c);
            stage1 = current;
        }
        bool moving = false;
        for (std::size_t i = 0; i < N; ++i)
            moving |= current[i] != target[i] || stage1[i] != target[i];
        return moving;
    }

private:
    /** glideTowards for every value, four at a time where SSE2 is there: the same arithmetic, so
        the same values; a settled value steps onto itself. */
    static void approachAll (std::array<float, N>& x, const std::array<float, N>& goal, float c) noexcept
    {
#if defined(__SSE2__)
        if constexpr (N % 4 == 0)
        {
            const auto cv = _mm_set1_ps (c), snap = _mm_set1_ps (snapDistance), sign = _mm_set1_ps (-0.0f);
            for (std::size_t i = 0; i < N; i += 4)
            {
                const auto xv = _mm_load_ps (x.data() + i), gv = _mm_load_ps (goal.data() + i);
                auto next = _mm_add_ps (xv, _mm_mul_ps (_mm_sub_ps (gv, xv), cv));
                if (_mm_movemask_ps (_mm_and_ps (_mm_cmpeq_ps (next, xv), _mm_cmpneq_ps (xv, gv))) != 0)
                {
                    // Rare: a value stalled short of its goal creeps on (glideTowards).
                    alignas (16) float lanes[4];
                    _mm_store_ps (lanes, next);
                    for (std::size_t k = 0; k < 4; ++k)
                        if (lanes[k] == x[i + k] && x[i + k] != goal[i + k])
                            lanes[k] = std::nextafter (x[i + k], goal[i + k]);
                    next = _mm_load_ps (lanes);
                }
                const auto close = _mm_cmplt_ps (_mm_andnot_ps (sign, _mm_sub_ps (gv, next)), snap);
                _mm_store_ps (x.data() + i, _mm_or_ps (_mm_and_ps (close, gv), _mm_andnot_ps (close, next)));
            }
            return;
        }
#endif
        for (std::size_t i = 0; i < N; ++i)
            x[i] = glideTowards (x[i], goal[i], c, snapDistance);
    }
};
} // namespace ember
