#pragma once

#include <cmath>

namespace atlas
{
/** A value that approaches its target exponentially, stepped once per display frame. */
struct AnimatedValue
{
    float current = 0.0f;
    float target = 0.0f;
    float timeConstantMs = 50.0f;

    /** Advances by dt seconds; true when the value moved. */
    bool step (double dt) noexcept
    {
        if (current == target)
            return false;
        current += (float) (1.0 - std::exp (-dt * 1000.0 / timeConstantMs)) * (target - current);
        if (std::abs (target - current) < 1.0e-4f)
            current = target;
        return true;
    }

    void jumpTo (float value) noexcept { current = target = value; }
};

/** Seconds since the previous display frame: 1/60 for the first, never more than 0.1. */
inline double frameInterval (double& lastFrameTime, double now) noexcept
{
    const auto dt = lastFrameTime == 0.0 ? 1.0 / 60.0 : now - lastFrameTime;
    lastFrameTime = now;
    return dt < 0.0 ? 0.0 : (dt > 0.1 ? 0.1 : dt);
}
} // namespace atlas
