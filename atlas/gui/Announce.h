#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace atlas
{
/** Tells screen readers that a control's value, title or selection changed. JUCE passes this on
    to UI Automation and VoiceOver; where it has no native accessibility (Linux) only the
    observer below hears it. Does nothing for a control without an accessibility handler. */
void announce (juce::Component& control, juce::AccessibilityEvent event);

/** Hears every announcement made on this thread while it lives (tests; one at a time). */
class AnnouncementObserver
{
public:
    using Heard = std::function<void (juce::Component&, juce::AccessibilityEvent)>;

    explicit AnnouncementObserver (Heard heard);
    ~AnnouncementObserver();

private:
    Heard heard;
    AnnouncementObserver* previous;

    friend void announce (juce::Component&, juce::AccessibilityEvent);
    JUCE_DECLARE_NON_COPYABLE (AnnouncementObserver)
};
} // namespace atlas
