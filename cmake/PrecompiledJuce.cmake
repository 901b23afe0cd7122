# Most of the time our sources take to compile goes into reading JUCE's headers. The shared code
# compiles them once into a precompiled header, and every target built on the shared code
# reuses it (tundra_use_shared_code). A header that no longer fits a target's flags is an error,
# not a silent fallback that costs the time again. The engine's plain C++ building blocks and
# JUCE's own sources opt out (SKIP_PRECOMPILE_HEADERS).

function(tundra_precompile_juce)
    target_precompile_headers(TundraReverb PRIVATE
        <juce_audio_processors/juce_audio_processors.h>
        <juce_audio_formats/juce_audio_formats.h>)
    # CMake sets up a reused precompiled header only for a target that compiles a source with it.
    target_sources(TundraReverb PRIVATE "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/PrecompiledJuce.cpp")
    target_compile_options(TundraReverb PUBLIC -Werror=invalid-pch)
endfunction()
