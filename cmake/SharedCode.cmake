# Lets a test, benchmark or tool use the plug-in's shared code without compiling JUCE again:
# it takes the shared target's include paths and definitions and links its objects.

function(tundra_use_shared_code target)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:TundraReverb,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:TundraReverb,COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE
        $<TARGET_PROPERTY:TundraReverb,COMPILE_OPTIONS>)
    target_link_libraries(${target} PRIVATE TundraReverb)
endfunction()
