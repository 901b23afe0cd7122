/*
 * Converts between live parameters and value trees that hold plain numbers under parameter IDs.
 * Capturing walks the processor's parameters; applying walks the tree's children, passes each
 * value through storedPlainValue(), normalises it and sets it. Applying leaves unnamed parameters
 * alone, so a full load calls resetToDefaults() first.
 */
#include "Snapshot.h"

#include <cmath>
#include <set>

namespace atlas
{
namespace
{
constexpr float sameValue = 1.0e-7f;

bool isBypass (const juce::RangedAudioParameter& p) { return p.getParameterID() == "bypass"; }

template <typename Visit>
void forEachRanged (juce::AudioProcessorValueTreeState& state, Visit&& visit)
{
    for (auto* p : state.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ! isBypass (*ranged))
            visit (*ranged);
}

// Unchanged parameters are skipped, so the host sees a gesture only for a real change.
void setWithGesture (juce::RangedAudioParameter& p, float normalised)
{
    if (std::abs (normalised - p.getValue()) < sameValue)
        return;
    p.beginChangeGesture();
    p.setValueNotifyingHost (normalised);
    p.endChangeGesture();
}
} // namespace

std::optional<double> storedValue (const juce::var& value)
{
    const auto number = (double) value;
    if (! std::isfinite (number))
        return std::nullopt;
    return number;
}

std::optional<float> storedPlainValue (const juce::var& value, const juce::RangedAudioParameter& parameter)
{
    const auto number = storedValue (value);
    if (! number.has_value())
        return std::nullopt;
    // Limited before it narrows to float, so a huge number cannot become infinite on the way.
    const auto& range = parameter.getNormalisableRange();
    // With a range end of 100, a stored 1e300 becomes 100.
    return (float) juce::jlimit ((double) range.start, (double) range.end, *number);
}

juce::ValueTree captureSnapshot (juce::AudioProcessorValueTreeState& state)
{
    juce::ValueTree tree (snapshot::type);
    forEachRanged (
        state,
        [&tree] (juce::RangedAudioParameter& p)
        {
            tree.appendChild (
                juce::ValueTree (snapshot::param, { { snapshot::id, p.getParameterID() },
                                                    { snapshot::value, (double) p.convertFrom0to1 (p.getValue()) } }),
                nullptr);
        });
    return tree;
}

void applySnapshot (juce::AudioProcessorValueTreeState& state, const juce::ValueTree& tree)
{
    std::set<juce::RangedAudioParameter*> applied;
    for (const auto& child : tree)
    {
        auto* p = state.getParameter (child[snapshot::id].toString());
        if (p == nullptr || isBypass (*p) || applied.count (p) > 0)
            continue;
        if (const auto plain = storedPlainValue (child.getProperty (snapshot::value, 0.0), *p))
        {
            // Recorded only after a usable value, and even when that value equals the current one:
            // a later child may stand in for "nan" but never overrides a good number.
            applied.insert (p);
            setWithGesture (*p, p->convertTo0to1 (*plain));
        }
    }
}

void resetToDefaults (juce::AudioProcessorValueTreeState& state)
{
    // Converting to plain and back snaps the default to a legal step: on a linear 0 to 3 range
    // with step 1, 0.5 becomes 1.5, snaps to 2 and returns as about 0.667.
    forEachRanged (state, [] (juce::RangedAudioParameter& p)
                   { setWithGesture (p, p.convertTo0to1 (p.convertFrom0to1 (p.getDefaultValue()))); });
}
} // namespace atlas
