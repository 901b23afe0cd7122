// What the processor benchmarks share: setting a parameter, this thread's CPU clock.
#pragma once

#include "ember/dsp/EmberProcessor.h"

#include <time.h>

namespace ember::bench
{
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
