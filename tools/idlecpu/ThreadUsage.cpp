/*
 * Samples the threads of the calling process from Linux's /proc: sampleThreads walks the numeric
 * entries of /proc/self/task and fills one ThreadUsage for each with its name, CPU time and
 * context switches. Times and counts are totals since the thread started, so the load over an
 * interval is the difference between two samples matched by id. A file that cannot be read leaves
 * an empty name or a zero, so a thread that ends during the walk can still get an entry.
 */
#include "ThreadUsage.h"

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace tundra::threads
{
namespace
{
std::string readFirstLine (const std::string& path)
{
    std::ifstream file (path);
    std::string line;
    std::getline (file, line);
    return line;
}

/** schedstat counts nanoseconds on a CPU; stat's clock ticks (10 ms) are the fallback. */
double cpuSecondsOf (const std::string& task)
{
    std::istringstream schedstat (readFirstLine (task + "/schedstat"));
    unsigned long long nanoseconds = 0;
    if (schedstat >> nanoseconds)
        return (double) nanoseconds * 1.0e-9;

    // The name in field 2 may hold spaces and parentheses: the fields after it start past the last ')'.
    const auto stat = readFirstLine (task + "/stat");
    const auto nameEnd = stat.rfind (')');
    if (nameEnd == std::string::npos)
        return 0.0;
    std::istringstream fields (stat.substr (nameEnd + 1));
    std::string skipped;
    // The first field after the ')' is number 3, so eleven are dropped and the next two reads land
    // on 14 and 15, the user and system ticks.
    for (int field = 3; field < 14; ++field)
        fields >> skipped;
    unsigned long long userTicks = 0, systemTicks = 0;
    fields >> userTicks >> systemTicks;
    return (double) (userTicks + systemTicks) / (double) sysconf (_SC_CLK_TCK);
}

long wakeUpsOf (const std::string& task)
{
    std::ifstream status (task + "/status");
    long total = 0;
    // A key counts only at the start of a line, so the voluntary key does not also match inside
    // the nonvoluntary line.
    for (std::string line; std::getline (status, line);)
        for (const auto* key : { "voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:" })
            if (line.rfind (key, 0) == 0)
                total += std::stol (line.substr (std::string (key).size()));
    return total;
}
} // namespace

std::vector<ThreadUsage> sampleThreads()
{
    std::vector<ThreadUsage> threads;
    auto* tasks = opendir ("/proc/self/task");
    if (tasks == nullptr)
        return threads;
    while (const auto* entry = readdir (tasks))
    {
        const std::string id = entry->d_name;
        if (id.empty() || id.find_first_not_of ("0123456789") != std::string::npos)
            continue;
        const auto task = "/proc/self/task/" + id;
        ThreadUsage usage;
        usage.id = std::stoi (id);
        usage.name = readFirstLine (task + "/comm");
        usage.cpuSeconds = cpuSecondsOf (task);
        usage.wakeUps = wakeUpsOf (task);
        threads.push_back (usage);
    }
    closedir (tasks);
    return threads;
}

std::string kernelThreadName (const std::string& name) { return name.substr (0, 15); }
} // namespace tundra::threads
