#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

/** Wheel stepping rules: each maps a plain parameter value to the next one in the direction's
    sign (direction <= 0 means down), so a wheel notch lands on a musically sensible grid. */
namespace atlas::wheel
{
using Mapping = std::function<float (float value, int direction, bool fine)>;

/** A grid of `step` (a fifth of it when fine); a value between grid points goes to the neighbour. */
Mapping linear (float step);

/** The next entry of an ascending list, staying on the first or last at the ends; fine is ignored. */
Mapping list (std::vector<float> values);

/** Milliseconds on a grid that widens with the value: 0.01 below 0.1 ms up to 500 from 5 s on. */
Mapping time();

/** The mapping that suits a parameter, judged by its kind, range and the unit of its text;
    empty when none fits (the knob then steps by a fixed fraction of the range). */
Mapping defaultFor (juce::RangedAudioParameter& parameter);
} // namespace atlas::wheel
