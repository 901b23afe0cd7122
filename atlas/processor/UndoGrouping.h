#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <set>

namespace atlas
{
/** Decides where one undo step ends and the next begins: one transaction per gesture on a
    control, overlapping gestures share one, and a named change (an A/B switch, a preset load)
    absorbs the gestures it makes while applying its values. Message thread only. */
class UndoGrouping
{
public:
    explicit UndoGrouping (juce::AudioProcessorValueTreeState& state);

    void gestureBegan (int parameterIndex);
    void parameterChanged (int parameterIndex, float normalisedValue);
    void gestureEnded (int parameterIndex);

    /** While one of these lives, every change lands in the transaction it opened. */
    class NamedChange
    {
    public:
        NamedChange (NamedChange&& other) noexcept : owner (std::exchange (other.owner, nullptr)) {}
        ~NamedChange()
        {
            if (owner != nullptr)
                owner->applyingNamedChange = false;
        }

    private:
        friend class UndoGrouping;
        explicit NamedChange (UndoGrouping& grouping) : owner (&grouping) { owner->applyingNamedChange = true; }
        UndoGrouping* owner;
    };

    /** Writes a parameter's value into the tree now, through the undo manager, so a change made
        without a gesture (a kept or released parameter of a load) joins the open transaction
        instead of whichever one is open when the tree is next updated. */
    void recordNow (juce::RangedAudioParameter& parameter, float normalisedValue);
    void recordNow (juce::RangedAudioParameter& parameter) { recordNow (parameter, parameter.getValue()); }

    /** Opens the named transaction ("A/B switch", "Load preset", ...). */
    [[nodiscard]] NamedChange beginNamedChange (const juce::String& name);

private:
    juce::AudioProcessorValueTreeState& state;
    std::set<int> gestureParameters;
    bool applyingNamedChange = false;
    bool recording = false;
};
} // namespace atlas
