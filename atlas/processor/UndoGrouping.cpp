#include "UndoGrouping.h"

namespace atlas
{
UndoGrouping::UndoGrouping (juce::AudioProcessorValueTreeState& s) : state (s) {}

UndoGrouping::NamedChange UndoGrouping::beginNamedChange (const juce::String& name)
{
    if (state.undoManager != nullptr)
        state.undoManager->beginNewTransaction (name);
    return NamedChange (*this);
}

void UndoGrouping::gestureBegan (int parameterIndex)
{
    // A second begin without an end also starts afresh.
    if (gestureParameters.empty() || gestureParameters.count (parameterIndex) > 0)
    {
        gestureParameters.clear();
        if (! applyingNamedChange && state.undoManager != nullptr)
            state.undoManager->beginNewTransaction();
    }
    gestureParameters.insert (parameterIndex);
}

void UndoGrouping::parameterChanged (int parameterIndex, float normalisedValue)
{
    if (gestureParameters.count (parameterIndex) == 0)
        return;
    // Recorded now, inside the gesture's transaction, not at the tree's next periodic update.
    if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (state.processor.getParameters()[parameterIndex]))
        recordNow (*parameter, normalisedValue);
}

void UndoGrouping::recordNow (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    // A value that changes on its way through the plain range comes back from the tree as a
    // second change inside this one; recording that too would lose where the step began.
    if (recording)
        return;
    const juce::ScopedValueSetter<bool> inside (recording, true);
    auto child = state.state.getChildWithProperty ("id", parameter.getParameterID());
    if (child.isValid())
        child.setProperty ("value", parameter.convertFrom0to1 (normalisedValue), state.undoManager);
}

void UndoGrouping::gestureEnded (int parameterIndex) { gestureParameters.erase (parameterIndex); }
} // namespace atlas
