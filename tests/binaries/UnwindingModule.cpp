// A shared object linked as the plug-ins are (C++ runtime inside, glibc 2.34's symbols only)
// that throws and catches within itself, as JUCE and the C++ library may inside a plug-in.
#include <stdexcept>

namespace
{
[[gnu::noinline]] int failDeepInside (int depth)
{
    if (depth == 0)
        throw std::runtime_error ("thrown inside the module");
    return failDeepInside (depth - 1) + 1;
}
} // namespace

extern "C" [[gnu::visibility ("default")]] int tundra_catch_inside_module()
{
    try
    {
        return failDeepInside (3);
    }
    catch (const std::runtime_error&)
    {
        return 42;
    }
}
