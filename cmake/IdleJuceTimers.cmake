# Two of JUCE 7.0.5's timers wake a process that has nothing to do, compiled by the shared code
# from copies in the build tree:
# - JUCE's timer thread looks at its timers at least ten times a second, due or not; the copy
#   sleeps until the first is due (at most a second, which keeps JUCE's approximate clock fresh
#   for whatever reads it).
# - JUCE's VST3 hosting hands a plug-in's parameter changes from the audio thread to its edit
#   controller with a 60 Hz timer that runs for as long as the plug-in is loaded. The copy stops
#   it after a frame with nothing to hand over, and the next value from the audio thread starts
#   it again with one message. Only the tools host plug-ins, but they measure what an open
#   editor costs, and must not drown it in their own wake-ups.
# - An AudioProcessorValueTreeState copies its parameters into its tree with a timer that slows
#   to twice a second at rest but never stops, in every plug-in built on it. The copy stops it
#   once it has slowed down with nothing to copy; the next parameter change, on whichever
#   thread, starts it again with one message.
# Each change must find JUCE's text as it was, or the configuration stops. Every platform.

include(JucePatching)
include(QuietJuce)

# The module's one source file compiles from copy_dir, where quoted includes find the copies
# beside it first and everything else in the original module.
function(_tundra_compile_module_copy module_name copy_dir)
    set(module "${JUCE_MODULES_DIR}/${module_name}")
    tundra_write_module_copy("${module}/${module_name}.cpp" "${copy_dir}/${module_name}.cpp" ${ARGN})
    tundra_swap_interface_source(${module_name} "${module}/${module_name}.cpp" "${copy_dir}/${module_name}.cpp")
    tundra_compile_as_juce(TundraReverb "${copy_dir}/${module_name}.cpp")
    set_source_files_properties("${copy_dir}/${module_name}.cpp" TARGET_DIRECTORY TundraReverb PROPERTIES
        INCLUDE_DIRECTORIES "${module}")
endfunction()

function(tundra_patch_idle_juce_timers)
    set(events "${JUCE_MODULES_DIR}/juce_events")
    set(events_copy "${CMAKE_BINARY_DIR}/juce-patched/juce_events")
    tundra_read_juce_source("${events}/timers/juce_Timer.cpp" timer)
    tundra_replace_text(timer "JUCE's juce_Timer.cpp"
        "            wait (jlimit (1, 100, timeUntilFirstTimer));"
        "            wait (jlimit (1, 1000, timeUntilFirstTimer));")
    tundra_write_copy("${events_copy}/timers/juce_Timer.cpp" "${timer}")
    _tundra_compile_module_copy(juce_events "${events_copy}" timers/juce_Timer.cpp)

    set(processors "${JUCE_MODULES_DIR}/juce_audio_processors")
    set(processors_copy "${CMAKE_BINARY_DIR}/juce-patched/juce_audio_processors")
    set(what "JUCE's juce_VST3PluginFormat.cpp")
    tundra_read_juce_source("${processors}/format_types/juce_VST3PluginFormat.cpp" hosting)
    # The copy lies elsewhere: its neighbours are reached through the module's folder.
    tundra_replace_text(hosting "${what}"
        "#include \"juce_VST3Headers.h\"\n#include \"juce_VST3Common.h\"\n#include \"juce_ARACommon.h\""
        "#include \"format_types/juce_VST3Headers.h\"\n#include \"format_types/juce_VST3Common.h\"\n#include \"format_types/juce_ARACommon.h\"")
    tundra_replace_text(hosting "${what}"
        "class EditControllerParameterDispatcher  : private Timer
{
public:
    ~EditControllerParameterDispatcher() override { stopTimer(); }
"
        "class EditControllerParameterDispatcher  : private Timer,
                                           private AsyncUpdater
{
public:
    ~EditControllerParameterDispatcher() override
    {
        stopTimer();
        cancelPendingUpdate();
    }
")
    tundra_replace_text(hosting "${what}"
        "        else
            cache.set (index, value);
    }
"
        "        else
        {
            cache.set (index, value);

            if (resting.exchange (false))
                triggerAsyncUpdate();
        }
    }
")
    tundra_replace_text(hosting "${what}"
        "        cache = CachedParamValues { getAllParamIDs (controllerIn) };
        startTimerHz (60);
    }
"
        "        cache = CachedParamValues { getAllParamIDs (controllerIn) };
        resting = false;
        startTimerHz (60);
    }
")
    tundra_replace_text(hosting "${what}"
        "private:
    void timerCallback() override
    {
        flush();
    }

    CachedParamValues cache;"
        "private:
    bool flushAny()
    {
        auto any = false;

        cache.ifSet ([this, &any] (Steinberg::int32 index, float value)
        {
            controller->setParamNormalized (cache.getParamID (index), value);
            any = true;
        });

        return any;
    }

    void timerCallback() override
    {
        if (flushAny())
            return;

        // Resting first: a value the audio thread sets from here on starts the timer again.
        resting = true;

        if (! flushAny())
            stopTimer();
    }

    void handleAsyncUpdate() override
    {
        if (! isTimerRunning())
            startTimerHz (60);
    }

    std::atomic<bool> resting { false };
    CachedParamValues cache;")
    tundra_write_copy("${processors_copy}/format_types/juce_VST3PluginFormat.cpp" "${hosting}")

    set(what "JUCE's juce_AudioProcessorValueTreeState.cpp")
    tundra_read_juce_source("${processors}/utilities/juce_AudioProcessorValueTreeState.cpp" tree_state)
    tundra_replace_text(tree_state "${what}"
        "//==============================================================================
class AudioProcessorValueTreeState::ParameterAdapter   : private AudioProcessorParameter::Listener
{"
        "//==============================================================================
// Starts a resting state's timer again, from whichever thread changed a parameter.
struct TreeStateTimerWaker  : private AsyncUpdater
{
    explicit TreeStateTimerWaker (std::function<void()> restartIn)  : restart (std::move (restartIn)) {}
    ~TreeStateTimerWaker() override  { cancelPendingUpdate(); }

    void wake()
    {
        if (resting.exchange (false))
            triggerAsyncUpdate();
    }

    std::atomic<bool> resting { false };

private:
    void handleAsyncUpdate() override  { restart(); }

    std::function<void()> restart;
};

//==============================================================================
class AudioProcessorValueTreeState::ParameterAdapter   : private AudioProcessorParameter::Listener
{")
    tundra_replace_text(tree_state "${what}"
        "        listenersNeedCalling = false;
        needsUpdate = true;
    }"
        "        listenersNeedCalling = false;
        needsUpdate = true;

        if (waker != nullptr)
            waker->wake();
    }")
    tundra_replace_text(tree_state "${what}"
        "    bool ignoreParameterChangedCallbacks { false };
};"
        "    bool ignoreParameterChangedCallbacks { false };

public:
    std::shared_ptr<TreeStateTimerWaker> waker; // one for all of a state's adapters
};")
    tundra_replace_text(tree_state "${what}"
        "    adapterTable.emplace (param.paramID, std::make_unique<ParameterAdapter> (param));"
        "    auto adapter = std::make_unique<ParameterAdapter> (param);
    adapter->waker = adapterTable.empty()
                   ? std::make_shared<TreeStateTimerWaker> ([this] { if (! isTimerRunning()) startTimer (1000 / 50); })
                   : adapterTable.begin()->second->waker;
    adapterTable.emplace (param.paramID, std::move (adapter));")
    tundra_replace_text(tree_state "${what}"
        "    auto anythingUpdated = flushParameterValuesToValueTree();

    startTimer ("
        "    auto anythingUpdated = flushParameterValuesToValueTree();

    if (! anythingUpdated && getTimerInterval() >= 500 && ! adapterTable.empty())
    {
        // Resting first: a change from here on starts the timer again.
        adapterTable.begin()->second->waker->resting = true;
        anythingUpdated = flushParameterValuesToValueTree();

        if (! anythingUpdated)
        {
            stopTimer();
            return;
        }
    }

    startTimer (")
    tundra_write_copy("${processors_copy}/utilities/juce_AudioProcessorValueTreeState.cpp" "${tree_state}")
    _tundra_compile_module_copy(juce_audio_processors "${processors_copy}"
        format_types/juce_VST3PluginFormat.cpp utilities/juce_AudioProcessorValueTreeState.cpp)
endfunction()
