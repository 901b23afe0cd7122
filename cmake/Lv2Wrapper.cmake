# JUCE 7.0.5's LV2 wrapper, compiled like the VST3 one from a copy in the build tree
# (IdleMessageThread.cmake), so that it takes the message thread that sleeps until there is
# work, reads an optional input port a host leaves unconnected (the sidechain) as silence where
# JUCE copied from a null pointer, and writes Turtle files that lv2_validate accepts and that
# hosts read as meant:
# - the plug-in is an lv2:ReverbPlugin, and a doap:Project, the domain of its maintainer and release;
# - its maintainer has no homepage or mail address: JUCE writes empty ones, which read as the file's own;
# - a choice's scale points carry plain values: JUCE writes 0 to 1 against the choice's range of
#   0 to 4, so hosts named the wrong style and set the wrong one;
# - parameters carry no port properties (lv2:enumeration and lv2:toggled are for ports);
# - the UI lists noUserResize as a feature only and the options interface as extension data only;
# - the default preset's program property is described.
# Each change must find JUCE's text as it was, or the configuration stops.

# Replaces original with replacement in the variable text_var, which must hold it.
function(_tundra_change text_var original replacement)
    string(FIND "${${text_var}}" "${original}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "JUCE's LV2 wrapper no longer holds the text a change replaces:\n${original}")
    endif()
    string(REPLACE "${original}" "${replacement}" result "${${text_var}}")
    set(${text_var} "${result}" PARENT_SCOPE)
endfunction()

function(tundra_patch_lv2_wrapper)
    if(NOT TARGET TundraReverb_LV2)
        return()
    endif()

    set(client "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
    set(copy "${CMAKE_BINARY_DIR}/juce-patched/juce_audio_plugin_client")
    set(wrapper_source "${client}/LV2/juce_LV2_Client.cpp")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${wrapper_source}")
    file(READ "${wrapper_source}" wrapper)

    _tundra_change(wrapper
        "#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>"
        "#include \"../utility/juce_LinuxMessageThread.h\"")
    _tundra_change(wrapper
        "            audio.copyFrom (i, 0, ports.getBufferForAudioInput (i), audio.getNumSamples());"
        "            if (const auto* input = ports.getBufferForAudioInput (i)) audio.copyFrom (i, 0, input, audio.getNumSamples()); else audio.clear (i, 0, audio.getNumSamples());")
    _tundra_change(wrapper
        "              \"lv2:Plugin\"\n             #endif"
        "              \"lv2:ReverbPlugin , doap:Project\"\n             #endif")
    _tundra_change(wrapper
        "              \"\\t\\tfoaf:homepage <\" JucePlugin_ManufacturerWebsite \"> ;\\n\"\n              \"\\t\\tfoaf:mbox <\" JucePlugin_ManufacturerEmail \"> ;\\n\"\n"
        "")
    _tundra_change(wrapper
        "\"\\t\\trdf:value \" << value << \" ;\\n\""
        "\"\\t\\trdf:value \" << (dynamic_cast<const RangedAudioParameter*> (&param) != nullptr ? dynamic_cast<const RangedAudioParameter*> (&param)->convertFrom0to1 (value) : value) << \" ;\\n\"")
    _tundra_change(wrapper
        "\"\\tlv2:portProperty lv2:enumeration \" << (param.isBoolean() ? \", lv2:toggled \" : \"\") << \";\\n\""
        "\"\"")
    _tundra_change(wrapper
        "              \"\\t\\tui:noUserResize ,\\n\" // resize and noUserResize are always present in the extension data array\n"
        "")
    _tundra_change(wrapper
        "\"\\t\\t\" << resizeFeatureString << \" ,\\n\"\n              \"\\t\\topts:interface ,\\n\""
        "\"\\t\\t\" << resizeFeatureString << \" ,\\n\"")
    _tundra_change(wrapper
        "        return Result::ok();\n    }\n\n    static std::vector<const AudioProcessorParameterGroup*>"
        "        os << \"<\" << JucePluginLV2UriProgram << \">\\n\\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property> ;\\n\\trdfs:label \\\"Program\\\" .\\n\";\n\n        return Result::ok();\n    }\n\n    static std::vector<const AudioProcessorParameterGroup*>")
    # Written through configure_file, which leaves an unchanged file alone, so nothing rebuilds needlessly.
    file(WRITE "${CMAKE_BINARY_DIR}/juce-patched/juce_LV2_Client.cpp.in" "${wrapper}")
    configure_file("${CMAKE_BINARY_DIR}/juce-patched/juce_LV2_Client.cpp.in" "${copy}/LV2/juce_LV2_Client.cpp" COPYONLY)
    configure_file("${client}/juce_audio_plugin_client_LV2.cpp" "${copy}/juce_audio_plugin_client_LV2.cpp" COPYONLY)

    tundra_compile_wrapper_from_copy(LV2 "${copy}")
endfunction()
