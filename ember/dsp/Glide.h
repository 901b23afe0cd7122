#pragma once

#include <array>
#include <cmath>
#include <cstddef>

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

    static float approach (float x, float goal, float c) noexcept { return glideTowards (x, goal, c, snapDistance); }

    void jumpToTarget() noexcept
    {
        stage1 = target;
        current = target;
    }

    bool isSettled() const noexcept { return current == target && stage1 == target; }

    /** One sample of gliding with coefficient c; returns whether any value is still moving. */
    bool step (float c) noexcept
    {
        bool moving = false;
        for (std::size_t i = 0; i < N; ++i)
        {
            if (current[i] == target[i] && stage1[i] == target[i])
                continue;
            if constexpr (twoStages)
            {
                stage1[i] = approach (stage1[i], target[i], c);
                current[i] = approach (current[i], stage1[i], c);
            }
            else
            {
                current[i] = approach (current[i], target[i], c);
                stage1[i] = current[i];
            }
            moving = moving || current[i] != target[i] || stage1[i] != target[i];
        }
        return moving;
    }
};
} // namespace ember
