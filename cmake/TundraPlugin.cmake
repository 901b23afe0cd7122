# The plug-in target and its identity. TundraReverb is the shared-code static library: JUCE's
# modules, compiled once, under the code's layers (Layers.cmake) in the VST3 wrapper, the
# standalone app, the tests, the benchmarks and the tools.

# Linux hosts also get an LV2 build (several load nothing else), and a standalone app lets Linux
# users try the reverb without a host; Windows ships the VST3 only. The sanitizer build leaves
# the LV2 out: JUCE's helper loads the built library at build time to write its Turtle files.
set(TUNDRA_FORMATS VST3)
if(NOT WIN32)
    if(NOT TUNDRA_SANITIZE)
        list(APPEND TUNDRA_FORMATS LV2)
    endif()
    list(APPEND TUNDRA_FORMATS Standalone)
endif()
# The plug-in's LV2 identity: hosts keep it in their sessions, so it never changes.
set(TUNDRA_LV2_URI "https://corvane.com/plugins/tundra-reverb")

juce_add_plugin(TundraReverb
    PRODUCT_NAME "Tundra Reverb"
    COMPANY_NAME "Corvane"
    VERSION ${PROJECT_VERSION}
    PLUGIN_MANUFACTURER_CODE Atls
    PLUGIN_CODE Aemb
    FORMATS ${TUNDRA_FORMATS}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    # JUCE always puts one "Fx" first; the second item yields the "Fx|Fx|Reverb" hosts expect.
    VST3_CATEGORIES "Fx|Reverb"
    LV2URI "${TUNDRA_LV2_URI}"
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_compile_definitions(TundraReverb
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        # The host-side test and tools load the built bundle through JUCE's own VST3 hosting.
        JUCE_PLUGINHOST_VST3=1
        JUCE_MODAL_LOOPS_PERMITTED=0)

target_compile_definitions(TundraReverb_VST3 PRIVATE "kVstVersionString=\"VST 3.8.0\"")

# Debian's JUCE leaves zlib, libpng, libjpeg, FLAC and Ogg Vorbis to the system libraries, which
# the builds link statically.
if(WIN32)
    find_package(ZLIB REQUIRED)
    find_package(PNG REQUIRED)
    find_package(JPEG REQUIRED)
    target_link_libraries(TundraReverb PRIVATE PNG::PNG JPEG::JPEG ZLIB::ZLIB)
    # MinGW has no FLAC or Vorbis packages, and JUCE 7 has no DirectWrite support under MinGW.
    target_compile_definitions(TundraReverb PUBLIC JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0 JUCE_USE_DIRECTWRITE=0)
else()
    tundra_link_codecs_statically()
endif()

target_link_libraries(TundraReverb
    PRIVATE
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

if(TARGET TundraReverb_Standalone)
    # The standalone window's audio and MIDI settings.
    target_link_libraries(TundraReverb PRIVATE juce::juce_audio_utils)
endif()

juce_generate_juce_header(TundraReverb)

get_target_property(TUNDRA_VST3_BUNDLE TundraReverb_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
if(TARGET TundraReverb_LV2)
    get_target_property(TUNDRA_LV2_BUNDLE TundraReverb_LV2 LIBRARY_OUTPUT_DIRECTORY)
    # Debian's JUCE names an LV2 plug-in by its product name ("Tundra Reverb", not a URI at all)
    # unless the URI is defined on the compiler's command line: LV2URI above alone is not read.
    target_compile_definitions(TundraReverb_LV2 PRIVATE "JucePlugin_LV2URI=\"${TUNDRA_LV2_URI}\"")
    # The host-side tests and tools load the LV2 build through JUCE's LV2 hosting.
    target_compile_definitions(TundraReverb PUBLIC JUCE_PLUGINHOST_LV2=1)
endif()

if(WIN32)
    # JUCE 7 gives only apps a version resource; Windows shows a plug-in's file version from it.
    _juce_add_resources_rc(TundraReverb TundraReverb_VST3)
endif()
