#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace tundra::hosting
{
/** What a host learns about a bundle before creating it. */
struct LoadedPlugin
{
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;

    explicit operator bool() const { return instance != nullptr; }
};

/** Loads the first plug-in of a VST3 bundle the way a host does, through JUCE's VST3 hosting.
    Needs a running message manager (juce::ScopedJuceInitialiser_GUI) on the calling thread. */
LoadedPlugin loadVst3 (const juce::File& bundle, double sampleRate, int blockSize);

#if JUCE_PLUGINHOST_LV2
/** Loads the plug-in of an LV2 bundle folder (the one its manifest names) the way an LV2 host
    does, through JUCE's LV2 hosting. Needs a running message manager on the calling thread. */
LoadedPlugin loadLv2 (const juce::File& bundle, double sampleRate, int blockSize);
#endif

/** An LV2 bundle (a folder ending in ".lv2") through LV2 hosting, anything else through VST3. */
LoadedPlugin loadBundle (const juce::File& bundle, double sampleRate, int blockSize);

/** Buses, then every parameter with its name and current text, one per line. */
juce::String describe (juce::AudioPluginInstance& instance);

/** A host's top-level window on the desktop showing the plug-in's own editor, which it creates
    with createEditorIfNeeded() and deletes when it closes. Needs the message thread. */
class EditorWindow : public juce::DocumentWindow
{
public:
    /** scale: the host's content scale for the editor (IPlugViewContentScaleSupport), 1 for none. */
    explicit EditorWindow (juce::AudioPluginInstance& instance, float scale = 1.0f);
    ~EditorWindow() override;

    /** Null when the plug-in made no editor. */
    juce::AudioProcessorEditor* getEditor() const { return editor; }

private:
    juce::AudioProcessorEditor* editor = nullptr; // owned as the window's content

    JUCE_DECLARE_NON_COPYABLE (EditorWindow)
};

/** Dispatches the calling message thread's messages for about that long, as a host's loop does;
    a plug-in's editor paints and answers its X events meanwhile. */
void dispatchMessagesFor (int milliseconds);

/** Dispatches the calling message thread's messages until condition holds, checking it after
    each one; false if it still does not after timeoutMilliseconds. */
bool dispatchMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 5000);

/** Prepares the instance for blockSize and renders the stereo input through it in blocks of
    that size (the last one shorter), as a host plays a clip; returns the stereo output. */
juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input,
                                 double sampleRate, int blockSize);
} // namespace tundra::hosting
