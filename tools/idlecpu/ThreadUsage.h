#pragma once

#include <string>
#include <vector>

namespace tundra::threads
{
/** One thread of this process as the kernel accounts for it. */
struct ThreadUsage
{
    int id = 0;
    std::string name;        // as the kernel keeps it: at most 15 characters
    double cpuSeconds = 0.0; // on a CPU, user and system time together
    long wakeUps = 0;        // times it left the CPU (context switches): an idle thread's wake-ups
};

/** Every thread of this process, read from /proc (Linux only). */
std::vector<ThreadUsage> sampleThreads();

/** The kernel's name for threads named name: what is left of it after truncation. */
std::string kernelThreadName (const std::string& name);
} // namespace tundra::threads
