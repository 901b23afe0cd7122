#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace atlas
{
/** A message-thread timer that runs a function, so a class can own several timers as members. */
class TimedCallback : public juce::Timer
{
public:
    explicit TimedCallback (std::function<void()> callbackToRun) : callback (std::move (callbackToRun)) {}
    ~TimedCallback() override { stopTimer(); }

    void timerCallback() override { callback(); }

private:
    std::function<void()> callback;

    JUCE_DECLARE_NON_COPYABLE (TimedCallback)
};
} // namespace atlas
