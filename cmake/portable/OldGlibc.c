/* What keeps the binaries free of symbols newer than glibc 2.34 (RHEL 9's): the linker routes
   each call below (--wrap) to a version every glibc since 2.2.5 has. */
#define _GNU_SOURCE
#include <link.h>
#include <stddef.h>
#include <stdint.h>

/* glibc 2.35 gave hypot and hypotf new symbol versions: the same functions, with errno set as
   C requires. */
double tundra_glibc_hypot (double, double);
float tundra_glibc_hypotf (float, float);
__asm__ (".symver tundra_glibc_hypot, hypot@GLIBC_2.2.5");
__asm__ (".symver tundra_glibc_hypotf, hypotf@GLIBC_2.2.5");

double __wrap_hypot (double x, double y) { return tundra_glibc_hypot (x, y); }
float __wrap_hypotf (float x, float y) { return tundra_glibc_hypotf (x, y); }

/* The C++ runtime linked in (GCC 12's unwinder) finds a code address's unwind tables with
   _dl_find_object, new in glibc 2.35. The same answer from dl_iterate_phdr, as the unwinder
   found it before: the loaded object whose segments hold the address, and its
   PT_GNU_EH_FRAME segment. Exceptions only; never on the audio path. */
struct FoundObject
{
    unsigned long long flags;
    void* mapStart;
    void* mapEnd;
    struct link_map* linkMap;
    void* ehFrame;
    unsigned long long reserved[7];
};

struct Search
{
    uintptr_t address;
    struct FoundObject* found;
};

static int searchObject (struct dl_phdr_info* info, size_t size, void* data)
{
    (void) size;
    struct Search* search = data;
    uintptr_t lowest = UINTPTR_MAX, highest = 0;
    const void* ehFrame = NULL;
    int holdsAddress = 0;

    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        const ElfW (Phdr)* segment = &info->dlpi_phdr[i];
        const uintptr_t start = info->dlpi_addr + segment->p_vaddr;

        if (segment->p_type == PT_LOAD)
        {
            const uintptr_t end = start + segment->p_memsz;
            holdsAddress |= search->address >= start && search->address < end;
            lowest = start < lowest ? start : lowest;
            highest = end > highest ? end : highest;
        }
        else if (segment->p_type == PT_GNU_EH_FRAME)
        {
            ehFrame = (const void*) start;
        }
    }

    if (! holdsAddress)
        return 0;

    *search->found = (struct FoundObject) { 0 };
    search->found->mapStart = (void*) lowest;
    search->found->mapEnd = (void*) highest;
    search->found->ehFrame = (void*) ehFrame;
    return 1;
}

int __wrap__dl_find_object (void* address, struct FoundObject* result)
{
    struct Search search = { (uintptr_t) address, result };
    return dl_iterate_phdr (searchObject, &search) == 1 ? 0 : -1;
}
