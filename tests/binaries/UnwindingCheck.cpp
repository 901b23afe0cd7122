// The linked-in C++ runtime still unwinds, with the unwinder's lookup of a code address's tables
// routed to one older glibc has: an exception thrown and caught in this program, and one thrown
// and caught inside a shared object loaded as a host loads a plug-in.
#include <dlfcn.h>

#include <cstdio>
#include <stdexcept>

namespace
{
[[gnu::noinline]] void fail() { throw std::logic_error ("thrown in the program"); }
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;

    bool caughtHere = false;
    try
    {
        fail();
    }
    catch (const std::logic_error&)
    {
        caughtHere = true;
    }

    auto* module = dlopen (argv[1], RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        std::fprintf (stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }
    auto* catchInside = reinterpret_cast<int (*)()> (dlsym (module, "tundra_catch_inside_module"));
    const auto insideResult = catchInside != nullptr ? catchInside() : -1;
    dlclose (module);

    std::printf ("caught in the program: %s; inside the module: %s\n", caughtHere ? "yes" : "no",
                 insideResult == 42 ? "yes" : "no");
    return caughtHere && insideResult == 42 ? 0 : 1;
}
