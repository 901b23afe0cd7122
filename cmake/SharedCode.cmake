# Lets a test, benchmark or tool use the plug-in's shared code without compiling JUCE again:
# it takes the shared target's include paths, definitions, options and precompiled JUCE headers
# and links its objects.

function(tundra_use_shared_code target)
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
    target_link_libraries(${target} PRIVATE TundraReverb)
    tundra_sanitize_at_o1(${target})
endfunction()
