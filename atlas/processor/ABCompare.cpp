/*
 * Keeps two slots of parameter values and swaps them with the live state. The active slot's stored
 * tree may be stale, because the parameters themselves hold its values until the next switch
 * captures them. The lock guards the slots and is released while values are applied, since setting
 * parameters runs listeners.
 */
#include "ABCompare.h"

#include "atlas/presets/Snapshot.h"

namespace atlas
{
ABCompare::ABCompare (juce::AudioProcessorValueTreeState& s, UndoGrouping& u) : state (s), undo (u) {}

void ABCompare::switchTo (int slot)
{
    const auto index = juce::jlimit (0, 1, slot);
    if (index == active.load())
        return;

    juce::ValueTree target;
    {
        const juce::ScopedLock scope (lock);
        const auto live = captureSnapshot (state);
        slots[(size_t) active.load()] = live;
        // A copy, because value trees share their data when assigned.
        if (! slots[(size_t) index].isValid())
            slots[(size_t) index] = live.createCopy(); // the first visit changes nothing
        target = slots[(size_t) index];
    }

    {
        const auto named = undo.beginNamedChange ("A/B switch");
        applySnapshot (state, target);
    }

    {
        const juce::ScopedLock scope (lock);
        active = index;
    }
    sendChangeMessage();
}

void ABCompare::copyToOther()
{
    const auto live = captureSnapshot (state);
    {
        const juce::ScopedLock scope (lock);
        slots[(size_t) (1 - active.load())] = live;
    }
    sendChangeMessage();
}

juce::ValueTree ABCompare::save() const
{
    const juce::ScopedLock scope (lock);
    juce::ValueTree tree (stateType);
    tree.setProperty (activeProperty, active.load(), nullptr);
    // Only the hidden slot is stored; the other one's values are the live parameters.
    const auto& hidden = slots[(size_t) (1 - active.load())];
    if (hidden.isValid())
        tree.appendChild (hidden.createCopy(), nullptr);
    return tree;
}

void ABCompare::restoreFrom (const juce::ValueTree& saved)
{
    {
        const juce::ScopedLock scope (lock);
        slots = {};
        active = 0;
        if (saved.isValid() && saved.hasType (stateType))
        {
            // A stored 5 is limited to 1, and the saved child then goes to slot 0.
            active = juce::jlimit (0, 1, (int) saved.getProperty (activeProperty, 0));
            if (saved.getNumChildren() > 0)
                slots[(size_t) (1 - active.load())] = saved.getChild (0).createCopy();
        }
    }
    sendChangeMessage();
}
} // namespace atlas
