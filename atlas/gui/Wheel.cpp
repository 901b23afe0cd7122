#include "atlas/gui/Wheel.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace atlas::wheel
{
namespace
{
/** One step on a grid of `step`; within a thousandth of a grid point counts as on it, so
    values that lost a little precision on the way through the parameter still move a whole step. */
float gridStep (float value, int direction, double step)
{
    const auto position = (double) value / step;
    if (direction <= 0)
        return (float) ((std::ceil (position - 0.001) - 1.0) * step);
    return (float) ((std::floor (position + 0.001) + 1.0) * step);
}

double timeGrid (double milliseconds)
{
    static constexpr std::pair<double, double> grids[] { { 0.1, 0.01 },     { 1.0, 0.1 },     { 5.0, 0.5 },
                                                         { 20.0, 1.0 },     { 50.0, 2.0 },    { 100.0, 5.0 },
                                                         { 200.0, 10.0 },   { 500.0, 20.0 },  { 1000.0, 50.0 },
                                                         { 2000.0, 100.0 }, { 5000.0, 200.0 } };
    for (const auto& [below, step] : grids)
        if (milliseconds < below)
            return step;
    return 500.0;
}

/** The plain value at the middle of the travel, where the parameter's text is sampled. */
float midValue (const juce::RangedAudioParameter& parameter)
{
    return parameter.getNormalisableRange().convertFrom0to1 (0.5f);
}

Mapping ratioList (float rangeEnd)
{
    std::vector<float> values;
    for (const auto v : { 1.0f, 2.0f, 3.0f, 4.0f, 6.0f, 8.0f, 10.0f, 12.0f, 14.0f, 16.0f, 18.0f, 20.0f, 22.0f, 24.0f })
        if (v <= rangeEnd + 0.001f)
            values.push_back (v);
    if (values.empty() || values.back() < rangeEnd - 0.001f)
        values.push_back (rangeEnd);
    return list (std::move (values));
}
} // namespace

Mapping linear (float step)
{
    return [step] (float value, int direction, bool fine)
    { return gridStep (value, direction, fine ? step * 0.2 : (double) step); };
}

Mapping list (std::vector<float> values)
{
    return [values = std::move (values)] (float value, int direction, bool) -> float
    {
        if (values.empty())
            return value;
        const auto tolerance = std::max (std::abs (value), 1.0f) * 0.001f;
        if (direction <= 0)
        {
            for (auto it = values.rbegin(); it != values.rend(); ++it)
                if (*it < value - tolerance)
                    return *it;
            return values.front();
        }
        for (const auto v : values)
            if (v > value + tolerance)
                return v;
        return values.back();
    };
}

Mapping time()
{
    return [] (float value, int direction, bool fine)
    {
        // Nudged toward the direction so a value on a grid boundary steps on the grid it moves into.
        const auto nudged = (double) value * (direction <= 0 ? 0.9999 : 1.0001);
        return gridStep (value, direction, timeGrid (nudged) * (fine ? 0.2 : 1.0));
    };
}

Mapping defaultFor (juce::RangedAudioParameter& parameter)
{
    if (dynamic_cast<juce::AudioParameterChoice*> (&parameter) != nullptr
        || dynamic_cast<juce::AudioParameterInt*> (&parameter) != nullptr
        || dynamic_cast<juce::AudioParameterBool*> (&parameter) != nullptr)
        return linear (1.0f);

    const auto text = parameter.getText (0.5f, 32).trim();
    const auto& range = parameter.getNormalisableRange();
    const auto span = range.end - range.start;

    if (text.endsWith (" dB"))
        return linear (span < 12.0f ? 0.5f : 1.0f);

    const bool ratio = text.endsWith (": 1");
    const bool milliseconds = text.endsWith (" ms");
    if (milliseconds || (text.endsWith (" s") && ! ratio))
    {
        // Compare the displayed milliseconds with the plain value to learn the plain unit.
        const auto mid = midValue (parameter);
        const auto shownMs = text.retainCharacters ("0123456789.").getFloatValue() * (milliseconds ? 1.0f : 1000.0f);
        if (mid > 0.0f && std::abs (shownMs / mid - 1000.0f) < 50.0f)
            return [stepMs = time()] (float seconds, int direction, bool fine)
            { return stepMs (seconds * 1000.0f, direction, fine) / 1000.0f; };
        return time();
    }

    if (ratio)
        return ratioList (range.end);

    if (text.endsWith ("%"))
        return linear (span < 50.0f ? 1.0f : 5.0f);

    return {};
}
} // namespace atlas::wheel
