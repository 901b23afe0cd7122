# JUCE compiles once, in the shared code (TundraReverb). The code's layers, the tests, benchmarks
# and tools compile against it without compiling JUCE again: they take the shared target's include
# paths, definitions, options and precompiled JUCE headers.

function(tundra_compile_like_shared_code target)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:TundraReverb,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:TundraReverb,COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE
        $<TARGET_PROPERTY:TundraReverb,COMPILE_OPTIONS>)
    # The precompiled header holds JUCE's declarations as the shared code sees them: hidden, in
    # position-independent code (-fPIC, also in executables, which would otherwise take -fPIE).
    set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_compile_options(${target} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIC})
    target_precompile_headers(${target} REUSE_FROM TundraReverb)
endfunction()

# A test, benchmark or tool: it stands on the whole product (the plug-in glue, and every layer
# under it) and finds its own helpers from the project's root (tests/..., tools/...).
function(tundra_use_shared_code target)
    tundra_compile_like_shared_code(${target})
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} PRIVATE ember_plugin)
    tundra_sanitize_at_o1(${target})
endfunction()
