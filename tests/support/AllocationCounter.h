#pragma once

// First: on glibc it is what defines __GLIBC__ for the test below.
#include <string>

// JUCE's buffers come from malloc, so on glibc malloc and its relatives are counted as well;
// elsewhere only the operators are.
#if defined(__GLIBC__) && ! defined(_WIN32)
 #define TUNDRA_COUNTS_C_ALLOCATOR 1
#else
 #define TUNDRA_COUNTS_C_ALLOCATOR 0
#endif

namespace tundra::test
{
/** Counts the calling thread's allocations and releases while it lives; every other thread
    allocates freely. Linking AllocationCounter.cpp replaces the global allocation functions. */
class ScopedAllocationCounting
{
public:
    ScopedAllocationCounting() noexcept;
    ~ScopedAllocationCounting();
    ScopedAllocationCounting (const ScopedAllocationCounting&) = delete;
    ScopedAllocationCounting& operator= (const ScopedAllocationCounting&) = delete;
};

void resetAllocationCount() noexcept;
/** Allocations and releases counted, on any thread, since the last reset. */
long allocationCount() noexcept;
/** The counted calls with their stacks, each distinct stack once, for a failure message. */
std::string describeAllocations();
} // namespace tundra::test
