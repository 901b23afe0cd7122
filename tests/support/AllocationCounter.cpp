// Replaces the global allocation functions, and on glibc the C allocator too, so that a test
// can count what a thread allocates: see AllocationCounter.h.
#include "AllocationCounter.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#ifdef _WIN32
 #include <malloc.h>
#endif

#if TUNDRA_COUNTS_C_ALLOCATOR
 #include <cerrno>
 #include <cxxabi.h>
 #include <dlfcn.h>
 #include <elf.h>
 #include <execinfo.h>
 #include <fstream>
 #include <malloc.h>

// The allocator's own entry points in glibc. The replacements below forward to these, because a
// replacement malloc that called malloc would call itself without end.
extern "C"
{
    void* __libc_malloc (std::size_t size) noexcept;
    void* __libc_calloc (std::size_t count, std::size_t size) noexcept;
    void* __libc_realloc (void* p, std::size_t size) noexcept;
    void __libc_free (void* p) noexcept;
    void* __libc_memalign (std::size_t alignment, std::size_t size) noexcept;
}
#endif

namespace
{
/** Set on a thread while its allocations are counted; every other thread allocates freely. */
thread_local bool measuring = false;
/** Set while an allocation is being noted, so that taking its stack notes nothing. */
thread_local bool noting = false;

// Counts every noted call, those without a trace slot included, and hands out the index of the
// next slot. Several threads may be counting at once, so it is atomic.
std::atomic<long> events { 0 };

// One counted call. The label points to a string literal, so storing it copies and allocates
// nothing. A size of zero is how releases are recorded, and the report then leaves the byte count
// out.
struct Trace
{
    const char* what = nullptr;
    std::size_t size = 0;
    int depth = 0;
    void* frames[28] {};
};
// Storage is fixed because recording a call must not allocate. Calls past the limit are still
// counted but leave no trace: after 40 events the count is 40 and the report covers the first 32.
constexpr long maxTraces = 32;
Trace traces[maxTraces];

#if TUNDRA_COUNTS_C_ALLOCATOR
// backtrace loads the unwinder, allocating, the first time it runs: get that over with early.
const int unwinderLoaded = []
{
    void* frame = nullptr;
    return backtrace (&frame, 1);
}();
#endif

// Kept out of line so that it has a stack frame of its own: the report skips frame 0 on the
// strength of that, and inlining would make it skip a real caller.
__attribute__ ((noinline)) void note (const char* what, std::size_t size) noexcept
{
    // The second flag stops recursion: anything backtrace allocates comes back here through malloc
    // and must return at once.
    if (! measuring || noting)
        return;
    noting = true;
    // The increment and the read are one step, so two counting threads can't be given the same
    // slot.
    const auto index = events.fetch_add (1);
    if (index < maxTraces)
    {
        auto& trace = traces[index];
        trace.what = what;
        trace.size = size;
#if TUNDRA_COUNTS_C_ALLOCATOR
        // Innermost frame first; a stack deeper than the array loses its outermost frames. Without
        // backtrace the depth stays zero, and traces then differ by label and size alone.
        trace.depth = backtrace (trace.frames, (int) std::size (trace.frames));
#endif
    }
    noting = false;
}

#if TUNDRA_COUNTS_C_ALLOCATOR
// Gives the readable form of a C++ symbol, or the name as it stands when it can't be demangled, as
// with a C function. The demangler's buffer comes from malloc, so it is freed here once its text
// has been copied.
std::string demangled (const char* name)
{
    int status = -1;
    char* readable = abi::__cxa_demangle (name, nullptr, nullptr, &status);
    std::string text (status == 0 && readable != nullptr ? readable : name);
    std::free (readable);
    return text;
}

/** The program's own functions, read from its file: the shared code is built with hidden
    visibility, so no export table names them. */
class OwnFunctions
{
public:
    // Reads the whole executable into memory and collects the functions in its symbol tables. If
    // the file can't be read or has been stripped of that table, the list stays empty and name()
    // falls back on what dladdr knows.
    OwnFunctions()
    {
        std::ifstream file ("/proc/self/exe", std::ios::binary);
        image.assign (std::istreambuf_iterator<char> (file), {});
        if (image.size() < sizeof (Elf64_Ehdr))
            return;
        const auto* header = reinterpret_cast<const Elf64_Ehdr*> (image.data());
        // In a position-independent program symbol values are offsets from the load address;
        // otherwise they are absolute addresses. name() needs to know which.
        positionIndependent = header->e_type == ET_DYN;
        const auto* sections = reinterpret_cast<const Elf64_Shdr*> (image.data() + header->e_shoff);
        for (int i = 0; i < header->e_shnum; ++i)
        {
            if (sections[i].sh_type != SHT_SYMTAB)
                continue;
            const auto* symbols = reinterpret_cast<const Elf64_Sym*> (image.data() + sections[i].sh_offset);
            // A symbol table's link field is the index of the section holding its names.
            const auto* names = image.data() + sections[sections[i].sh_link].sh_offset;
            // Symbols of size zero are passed over, since no address can lie within them.
            for (std::size_t k = 0; k < sections[i].sh_size / sizeof (Elf64_Sym); ++k)
                if (ELF64_ST_TYPE (symbols[k].st_info) == STT_FUNC && symbols[k].st_size > 0)
                    functions.push_back ({ symbols[k].st_value, symbols[k].st_size, names + symbols[k].st_name });
        }
    }

    /** The function around a return address, or the module and offset where none is known. */
    std::string name (void* returnAddress) const
    {
        // One byte back lands inside the call, not on whatever follows it.
        const auto address = reinterpret_cast<std::uintptr_t> (returnAddress) - 1;
        Dl_info here {}, own {};
        if (dladdr (reinterpret_cast<void*> (address), &here) == 0)
            return "?";
        // Any function of this program would do here: it yields the program's own load address,
        // and a frame with the same base belongs to the program and not to a library.
        dladdr (reinterpret_cast<void*> (&demangled), &own);
        if (here.dli_fbase == own.dli_fbase)
        {
            // Brings the address into the terms of the symbol table. Loaded at 0x5000, address
            // 0x5123 becomes 0x123, which lies in a function starting at 0x100 with size 0x40.
            const auto local = address - (positionIndependent ? reinterpret_cast<std::uintptr_t> (own.dli_fbase) : 0);
            for (const auto& f : functions)
                if (local >= f.start && local < f.start + f.size)
                    return demangled (f.name);
        }
        // For a library this is the nearest symbol it exports, which may not be the function
        // itself if that one is hidden.
        if (here.dli_sname != nullptr)
            return demangled (here.dli_sname);
        return std::string (here.dli_fname) + "+0x"
               + juce::String::toHexString ((juce::int64) (address - reinterpret_cast<std::uintptr_t> (here.dli_fbase)))
                     .toStdString();
    }

private:
    struct Function
    {
        std::uintptr_t start, size;
        const char* name;
    };
    // The names in functions point into these bytes, so the image must stay unchanged for as long
    // as they are used.
    std::vector<char> image;
    std::vector<Function> functions;
    bool positionIndependent = true;
};
#endif

// Goes straight to glibc, so that one operator new counts once and not a second time as malloc.
// Zero bytes become one because operator new must not return null for them, while malloc may.
void* rawAllocate (std::size_t size) noexcept
{
#if TUNDRA_COUNTS_C_ALLOCATOR
    return __libc_malloc (size == 0 ? 1 : size);
#else
    return std::malloc (size == 0 ? 1 : size);
#endif
}

void rawFree (void* p) noexcept
{
#if TUNDRA_COUNTS_C_ALLOCATOR
    __libc_free (p);
#else
    std::free (p);
#endif
}

void* rawAllocateAligned (std::size_t size, std::align_val_t alignment) noexcept
{
    const auto a = (std::size_t) alignment;
#if TUNDRA_COUNTS_C_ALLOCATOR
    return __libc_memalign (a, size == 0 ? 1 : size);
#elif defined(_WIN32)
    return _aligned_malloc (size == 0 ? 1 : size, a);
#else
    // The size is rounded up to a multiple of the alignment, as aligned_alloc may require: 20
    // bytes at alignment 16 become 32.
    return std::aligned_alloc (a, (size + a - 1) / a * a);
#endif
}

// Windows keeps aligned blocks apart: what _aligned_malloc gave must go back through
// _aligned_free. Elsewhere the ordinary free takes them.
void rawFreeAligned (void* p) noexcept
{
#ifdef _WIN32
    _aligned_free (p);
#else
    rawFree (p);
#endif
}

// The call is noted before it is attempted, so a request that fails and throws is counted too.
void* allocate (std::size_t size, const char* what)
{
    note (what, size);
    if (auto* p = rawAllocate (size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment, const char* what)
{
    note (what, size);
    if (auto* p = rawAllocateAligned (size, alignment))
        return p;
    throw std::bad_alloc();
}

// Deleting null releases nothing and is not counted.
void release (void* p, const char* what) noexcept
{
    if (p != nullptr)
        note (what, 0);
    rawFree (p);
}

void releaseAligned (void* p, const char* what) noexcept
{
    if (p != nullptr)
        note (what, 0);
    rawFreeAligned (p);
}
} // namespace

namespace tundra::test
{
// The flag belongs to the constructing thread, so the object must be destroyed on that thread as
// well. It is plain on or off: the end of an inner scope ends the counting of an outer one. The
// count itself is not reset here.
ScopedAllocationCounting::ScopedAllocationCounting() noexcept { measuring = true; }
ScopedAllocationCounting::~ScopedAllocationCounting() { measuring = false; }

// Old traces need no clearing: the report reads only as many slots as there are events, and new
// calls overwrite them from the first.
void resetAllocationCount() noexcept { events = 0; }
long allocationCount() noexcept { return events.load(); }

// Building the text allocates, so call this once the counting scope has ended, or the report's own
// allocations are counted.
std::string describeAllocations()
{
    const auto recorded = std::min (events.load(), maxTraces);
    std::string text;
    for (long i = 0; i < recorded; ++i)
    {
        const auto& trace = traces[i];
        const auto sameAs = [&trace] (const Trace& other)
        {
            return other.what == trace.what && other.size == trace.size && other.depth == trace.depth
                   && std::equal (trace.frames, trace.frames + trace.depth, other.frames);
        };
        // A trace already seen was reported with its repeats at its first appearance. For A, B, A
        // the report gives A with 2x and B with 1x, and passes over the third.
        if (std::any_of (traces, traces + i, sameAs))
            continue;
        const auto repeats = std::count_if (traces + i, traces + recorded, sameAs);
        text += "\n" + std::string (trace.what)
                + (trace.size > 0 ? " of " + std::to_string (trace.size) + " bytes" : "") + ", "
                + std::to_string (repeats) + "x:";
#if TUNDRA_COUNTS_C_ALLOCATOR
        // Static, so the executable is read once, and only when there is something to report.
        static const OwnFunctions names;
        // Frame 0 is note() itself; the test framework's frames below the test say nothing.
        for (int f = 1; f < trace.depth; ++f)
        {
            const auto frame = names.name (trace.frames[f]);
            if (frame.find ("testing::internal::") != std::string::npos)
                break;
            text += "\n    " + frame;
        }
#else
        text += " (no stacks on this platform)";
#endif
    }
    return text;
}
} // namespace tundra::test

// The replacements must be visible to the whole process, whatever visibility this program's
// other code is compiled with: the libraries it loads call them by name.
#pragma GCC visibility push(default)

void* operator new (std::size_t size) { return allocate (size, "operator new"); }
void* operator new[] (std::size_t size) { return allocate (size, "operator new[]"); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // This form reports failure by returning null, so it bypasses allocate(), which throws.
    note ("operator new (nothrow)", size);
    return rawAllocate (size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    note ("operator new[] (nothrow)", size);
    return rawAllocate (size);
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a, "aligned operator new"); }
void* operator new[] (std::size_t size, std::align_val_t a)
{
    return allocateAligned (size, a, "aligned operator new[]");
}
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    note ("aligned operator new (nothrow)", size);
    return rawAllocateAligned (size, a);
}
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    note ("aligned operator new[] (nothrow)", size);
    return rawAllocateAligned (size, a);
}
void operator delete (void* p) noexcept { release (p, "operator delete"); }
void operator delete[] (void* p) noexcept { release (p, "operator delete[]"); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p, "operator delete"); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p, "operator delete[]"); }
// The size is not needed: the allocator knows how large its own blocks are.
void operator delete (void* p, std::size_t) noexcept { release (p, "operator delete"); }
void operator delete[] (void* p, std::size_t) noexcept { release (p, "operator delete[]"); }
void operator delete (void* p, std::align_val_t) noexcept { releaseAligned (p, "aligned operator delete"); }
void operator delete[] (void* p, std::align_val_t) noexcept { releaseAligned (p, "aligned operator delete[]"); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    releaseAligned (p, "aligned operator delete");
}
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    releaseAligned (p, "aligned operator delete[]");
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    releaseAligned (p, "aligned operator delete");
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    releaseAligned (p, "aligned operator delete[]");
}

#if TUNDRA_COUNTS_C_ALLOCATOR
// Defined here, these take the place of glibc's for the whole process, libraries included.
extern "C"
{
    void* malloc (std::size_t size) noexcept
    {
        note ("malloc", size);
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        // The product serves the record only. glibc gets both factors and does its own overflow
        // check.
        note ("calloc", count * size);
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size) noexcept
    {
        // One event with the new size, even where the block moves and an old one is released.
        note ("realloc", size);
        return __libc_realloc (p, size);
    }

    // Blocks from operator new, malloc and the aligned functions all come from the same glibc
    // heap, so each may end here.
    void free (void* p) noexcept
    {
        if (p != nullptr)
            note ("free", 0);
        __libc_free (p);
    }

    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        note ("memalign", size);
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        note ("aligned_alloc", size);
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        note ("posix_memalign", size);
        // The alignment must be a power of two and a multiple of the pointer size. With 8-byte
        // pointers 16 passes, while 24 fails because 24 & 23 is 16. Errors are returned, and the
        // caller's pointer is left as it was.
        if (alignment == 0 || alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        auto* p = __libc_memalign (alignment, size);
        if (p == nullptr)
            return ENOMEM;
        *result = p;
        return 0;
    }
}
#endif

#pragma GCC visibility pop
