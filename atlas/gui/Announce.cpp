/*
 * Sends an accessibility event to the control's handler, then to the newest living observer;
 * construction and destruction swap one shared pointer, each observer remembering the one before
 * it.
 */
#include "atlas/gui/Announce.h"

namespace atlas
{
namespace
{
AnnouncementObserver* currentObserver = nullptr; // message thread only
} // namespace

void announce (juce::Component& control, juce::AccessibilityEvent event)
{
    auto* handler = control.getAccessibilityHandler();
    if (handler == nullptr)
        return;
    handler->notifyAccessibilityEvent (event);
    if (currentObserver != nullptr && currentObserver->heard)
        currentObserver->heard (control, event);
}

AnnouncementObserver::AnnouncementObserver (Heard heardToUse)
    : heard (std::move (heardToUse)),
      previous (currentObserver)
{
    currentObserver = this;
}

// Observers must be destroyed in reverse order of creation, or this restores the wrong one.
AnnouncementObserver::~AnnouncementObserver() { currentObserver = previous; }
} // namespace atlas
