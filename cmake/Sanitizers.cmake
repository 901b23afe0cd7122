# TUNDRA_SANITIZE builds our own code (the shared code's sources, the tests, the tools and the
# bundle the host tests load) with AddressSanitizer and UndefinedBehaviorSanitizer, with JUCE's
# debug checks on. JUCE's module sources compile uninstrumented: the sanitizers look for faults
# in our code, and instrumenting JUCE would triple its compile time for none. Every sanitizer
# report ends the program with an error, so the test that caused it fails.

option(TUNDRA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

set(TUNDRA_SANITIZER_FLAGS "")
if(TUNDRA_SANITIZE)
    if(CMAKE_CROSSCOMPILING OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        message(FATAL_ERROR "TUNDRA_SANITIZE needs a native GCC or Clang build")
    endif()
    # -g1: line tables, so the reports' stacks name files and lines, at little build cost.
    set(TUNDRA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g1)
endif()

function(tundra_sanitize_shared_code)
    if(NOT TUNDRA_SANITIZE)
        return()
    endif()
    target_compile_options(TundraReverb PUBLIC ${TUNDRA_SANITIZER_FLAGS})
    target_link_options(TundraReverb PUBLIC ${TUNDRA_SANITIZER_FLAGS})
    # JUCE's own checks as in a Debug build, at no cost of a build of their own: its assertions
    # print "JUCE Assertion failure" and its leak detector "*** Leaked objects detected" to
    # stderr. On Linux JUCE 7.0.5 takes JUCE_DEBUG from _DEBUG alone, never from NDEBUG, and
    # decides on leak checking before it applies JUCE_FORCE_DEBUG, so both are set here. JUCE's
    # sources compile with them too: they change the layout of JUCE's classes.
    target_compile_definitions(TundraReverb PUBLIC JUCE_FORCE_DEBUG=1 JUCE_CHECK_MEMORY_LEAKS=1)
endfunction()

# The tests and tools compile at -O1 under the sanitizers: half the compile time of -O3 with the
# sanitizers' instrumentation, and the same faults found. The shared code they drive keeps the
# release optimisation, so the acoustic tests run at its speed.
function(tundra_sanitize_at_o1 target)
    if(NOT TUNDRA_SANITIZE)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    # On the sources: their options come after every -O3 the target's own options and links bring.
    # A source shared by several targets (IsolatedHome.cpp) takes it once.
    foreach(source IN LISTS sources)
        get_source_file_property(options ${source} COMPILE_OPTIONS)
        if(NOT "-O1" IN_LIST options)
            set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS -O1)
        endif()
    endforeach()
endfunction()
