// What the processor benchmarks share: setting a parameter, this thread's CPU clock, the lanes.
#pragma once

#include "ember/plugin/EmberProcessor.h"
#include "ember/dsp/Simd.h"

#include <cstdlib>
#include <cstring>
#include <time.h>

namespace ember::bench
{
/** TUNDRA_BENCH_LANES=4, 8 or 16 caps the lanes every core in the run uses, so a processor with
    wide ones also measures what narrower processors run. */
inline const bool lanesCapped = []
{
    const auto* lanes = std::getenv ("TUNDRA_BENCH_LANES");
    if (lanes == nullptr)
        return false;
    simd::capLanes (std::strcmp (lanes, "4") == 0   ? simd::Lanes::four
                    : std::strcmp (lanes, "8") == 0 ? simd::Lanes::eight
                                                    : simd::Lanes::sixteen);
    return true;
}();

/** The lanes a core prepared now runs on: 4, 8 or 16. */
inline double laneCount() noexcept
{
    const auto lanes = simd::widestLanes();
    return lanes == simd::Lanes::sixteen ? 16.0 : lanes == simd::Lanes::eight ? 8.0 : 4.0;
}

inline void set (EmberProcessor& p, const char* id, float plain)
{
    auto* parameter = p.getValueTreeState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

/** This thread's CPU time in seconds: time spent preempted or asleep is not counted. */
inline double threadSeconds() noexcept
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}
} // namespace ember::bench
