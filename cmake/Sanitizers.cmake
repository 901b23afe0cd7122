# TUNDRA_SANITIZE builds the shared code, JUCE with it, and everything linking it (the tests,
# the tools and the bundle the host tests load) with AddressSanitizer and
# UndefinedBehaviorSanitizer. Every report ends the program with an error, so the test that
# caused it fails.

option(TUNDRA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(TUNDRA_SANITIZE)
    if(CMAKE_CROSSCOMPILING OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        message(FATAL_ERROR "TUNDRA_SANITIZE needs a native GCC or Clang build")
    endif()
    # -g1: line tables, so the reports' stacks name files and lines, at little build cost.
    set(TUNDRA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g1)
    target_compile_options(TundraReverb PUBLIC ${TUNDRA_SANITIZER_FLAGS})
    target_link_options(TundraReverb PUBLIC ${TUNDRA_SANITIZER_FLAGS})
endif()
