#pragma once

#include <chrono>

#ifdef __linux__
 #include <time.h>
#endif

namespace tundra::test
{
/** What one block costs the audio thread. Where the thread's own CPU time is measured finely
    (Linux), that is what counts: the test thread has no real-time priority, so its wall time
    also holds whatever else the machine runs. Only that figure can be held to the block's budget. */
class BlockTimer
{
public:
#ifdef __linux__
    static constexpr bool ownCpuTime = true;
    static constexpr const char* clock = "thread CPU time";
#else
    static constexpr bool ownCpuTime = false;
    static constexpr const char* clock = "wall time";
#endif

    void start() noexcept { started = now(); }
    double stopSeconds() noexcept { return now() - started; }

private:
    static double now() noexcept
    {
#ifdef __linux__
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
#else
        return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
#endif
    }

    double started = 0.0;
};
} // namespace tundra::test
