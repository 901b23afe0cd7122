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

include(JucePatching)

function(tundra_patch_lv2_wrapper)
    if(NOT TARGET TundraReverb_LV2)
        return()
    endif()

    set(client "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
    set(copy "${CMAKE_BINARY_DIR}/juce-patched/juce_audio_plugin_client")
    set(wrapper_source "${client}/LV2/juce_LV2_Client.cpp")
    tundra_read_juce_source("${wrapper_source}" wrapper)

    tundra_replace_text(wrapper "JUCE's LV2 wrapper"
        "#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>"
        "#include \"../utility/juce_LinuxMessageThread.h\"")
    tundra_replace_text(wrapper "JUCE's LV2 wrapper"
        "            audio.copyFrom (i, 0, ports.getBufferForAudioInput (i), audio.getNumSamples());"
        "            if (const auto* input = ports.getBufferForAudioInput (i)) audio.copyFrom (i, 0, input, audio.getNumSamples()); else audio.clear (i, 0, audio.getNumSamples());")
    tundra_replace_text(wrapper "JUCE's LV2 wrapper"
        "              \"lv2:Plugin\"\n             #endif"
        "              \"lv2:ReverbPlugin , doap:Project\"\n             #endif")
    tundra_replace_text(wrapper "JUCE's LV2 wrapper"
        "              \"\\t\\tfoaf:homepage <\" JucePlugin_ManufacturerWebsite \"> ;\\n\"\n              \"\\t\\tfoaf:mbox <\" JucePlugin_ManufacturerEmail \"> ;\\n\"\n"
        "")
    tundra_replace_text(wrapper "JUCE's LV2 wrapper"
        "\"\\t\\trdf:value \" << value << \" ;\\n\""
        "\"\\t\\trdf:value \" << (dynamic_cast<const RangedAudioParameter*> (&param) != nullptr ? dynamic_cast<const RangedAudioParameter*> (&param)->convertFrom0to1 (value) : value) << \" ;\\n\"")
    tundra_replace_text(wrapper "JUCE's LV2 wrapper"
        "\"\\tlv2:portProperty lv2:enumeration \" << (param.isBoolean() ? \", lv2:toggled \" : \"\") << \";\\n\""
        "\"\"")
    tundra_replace_text(wrapper "JUCE's LV2 wrapper"
        "              \"\\t\\tui:noUserResize ,\\n\" // resize and noUserResize are always present in the extension data array\n"
        "")
    tundra_replace_text(wrapper "JUCE's LV2 wrapper"
        "\"\\t\\t\" << resizeFeatureString << \" ,\\n\"\n              \"\\t\\topts:interface ,\\n\""
        "\"\\t\\t\" << resizeFeatureString << \" ,\\n\"")
    tundra_replace_text(wrapper "JUCE's LV2 wrapper"
        "        return Result::ok();\n    }\n\n    static std::vector<const AudioProcessorParameterGroup*>"
        "        os << \"<\" << JucePluginLV2UriProgram << \">\\n\\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property> ;\\n\\trdfs:label \\\"Program\\\" .\\n\";\n\n        return Result::ok();\n    }\n\n    static std::vector<const AudioProcessorParameterGroup*>")
    tundra_write_copy("${copy}/LV2/juce_LV2_Client.cpp" "${wrapper}")
    configure_file("${client}/juce_audio_plugin_client_LV2.cpp" "${copy}/juce_audio_plugin_client_LV2.cpp" COPYONLY)

    tundra_compile_wrapper_from_copy(LV2 "${copy}")
endfunction()
