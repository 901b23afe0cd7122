#pragma once

#include "UndoGrouping.h"

#include <array>
#include <atomic>

namespace atlas
{
/** Two settings to compare: the showing slot is simply the live values, the other holds a
    snapshot of what it had when the user last left it. Message thread, except that a state
    load restores the slots from the host's thread; the lock guards the slots for that. */
class ABCompare : public juce::ChangeBroadcaster
{
public:
    static inline const juce::Identifier stateType { "AB_COMPARE" }, activeProperty { "active" };

    ABCompare (juce::AudioProcessorValueTreeState& state, UndoGrouping& undo);

    /** Shows slot A (0) or B (1): one undo step named "A/B switch"; bypass never moves. */
    void switchTo (int slot);
    /** Puts the live values into the slot that is not showing. */
    void copyToOther();

    /** The slots for a saved state: "active" and, when it holds one, the hidden slot's snapshot. */
    juce::ValueTree save() const;
    /** Refills the slots from a saved "AB_COMPARE" tree; anything else empties them. */
    void restoreFrom (const juce::ValueTree& saved);

    /** The showing slot, read without the lock. */
    int getActive() const noexcept { return active.load(); }

private:
    juce::AudioProcessorValueTreeState& state;
    UndoGrouping& undo;
    std::array<juce::ValueTree, 2> slots;
    std::atomic<int> active { 0 };
    juce::CriticalSection lock;
};
} // namespace atlas
