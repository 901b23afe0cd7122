#include "atlas/gui/ParameterWatch.h"

namespace atlas
{
ParameterWatch::ParameterWatch (juce::Array<juce::AudioProcessorParameter*> parameters, std::function<void()> callback,
                                int intervalMs)
    : watched (std::move (parameters)),
      onChange (std::move (callback)),
      minimumIntervalMs (intervalMs)
{
    for (auto* parameter : watched)
        parameter->addListener (this);
}

ParameterWatch::~ParameterWatch()
{
    for (auto* parameter : watched)
        parameter->removeListener (this);
    cancelPendingUpdate();
    stopTimer();
}

void ParameterWatch::parameterValueChanged (int, float)
{
    // Only the first change since the last call posts a message: automation changes a parameter
    // in every audio block.
    if (! changed.exchange (true))
        triggerAsyncUpdate();
}

void ParameterWatch::handleAsyncUpdate()
{
    if (isTimerRunning())
        return; // the next tick takes the change
    changed = false;
    onChange();
    if (minimumIntervalMs > 0)
        startTimer (minimumIntervalMs);
}

void ParameterWatch::timerCallback()
{
    if (changed.exchange (false))
        onChange();
    else
        stopTimer(); // changes stopped: the next one calls at once again
}
} // namespace atlas
