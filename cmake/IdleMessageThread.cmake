# JUCE's Linux plug-in message thread polls its queue a thousand times a second, which costs a
# loaded, idle plug-in a few percent of a core. The VST3 wrapper is compiled here from a copy of
# its sources in the build tree that takes juce-patches/juce_LinuxMessageThread.h instead, whose
# thread sleeps until there is work. That header includes JUCE's run-loop internals itself; they
# have no include guard, so the copy of the wrapper drops its own later include of them.
# Linux only: the Windows wrapper is JUCE's own, unchanged.

include(JucePatching)
include(QuietJuce)

# A plug-in format's wrapper target (VST3, LV2) compiles JUCE's wrapper source from its interface
# library: this hands it the copy in copy_dir instead, quiet like the rest of JUCE's code.
function(tundra_compile_wrapper_from_copy format copy_dir)
    set(name juce_audio_plugin_client_${format}.cpp)
    tundra_swap_interface_source(juce_audio_plugin_client_${format}
        "${JUCE_MODULES_DIR}/juce_audio_plugin_client/${name}" "${copy_dir}/${name}")
    tundra_compile_as_juce(TundraReverb_${format} "${copy_dir}/${name}")
endfunction()

function(tundra_use_idle_message_thread)
    if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
        return()
    endif()

    set(client "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
    set(original_header "${client}/utility/juce_LinuxMessageThread.h")
    # The patched header is JUCE 7.0.5's with the thread's wait changed; another JUCE needs it brought over.
    file(SHA256 "${original_header}" original_hash)
    if(NOT original_hash STREQUAL "d2f8ea0e9addee01da395adbdfc8a53a6489db3d456ee13735b1807a8c210874")
        message(FATAL_ERROR "${original_header} differs from the JUCE 7.0.5 header that "
            "cmake/juce-patches/juce_LinuxMessageThread.h was made from: carry its change over to this JUCE.")
    endif()

    set(copy "${CMAKE_BINARY_DIR}/juce-patched/juce_audio_plugin_client")
    # The wrapper reaches the other utility headers by relative paths, and the module header
    # includes some of them too: forwarding to the originals keeps each one a single file.
    file(GLOB utilities RELATIVE "${client}/utility" "${client}/utility/*.h")
    list(REMOVE_ITEM utilities juce_LinuxMessageThread.h)
    foreach(name IN LISTS utilities)
        file(CONFIGURE OUTPUT "${copy}/utility/${name}"
            CONTENT "#include <juce_audio_plugin_client/utility/${name}>\n")
    endforeach()
    configure_file("${PROJECT_SOURCE_DIR}/cmake/juce-patches/juce_LinuxMessageThread.h"
        "${copy}/utility/juce_LinuxMessageThread.h" COPYONLY)
    configure_file("${client}/juce_audio_plugin_client_VST3.cpp" "${copy}/juce_audio_plugin_client_VST3.cpp" COPYONLY)

    set(wrapper_source "${client}/VST3/juce_VST3_Wrapper.cpp")
    tundra_read_juce_source("${wrapper_source}" wrapper)
    tundra_replace_text(wrapper "${wrapper_source}"
        "#include \"juce_events/native/juce_linux_EventLoopInternal.h\""
        "// juce_linux_EventLoopInternal.h: included by juce_LinuxMessageThread.h")
    tundra_write_copy("${copy}/VST3/juce_VST3_Wrapper.cpp" "${wrapper}")

    tundra_compile_wrapper_from_copy(VST3 "${copy}")
endfunction()
