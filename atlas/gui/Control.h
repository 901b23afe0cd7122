#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace atlas
{
/** What every framework control shares: the pointing hand, keyboard focus from the keyboard but not
    from a click, a repaint when focus or enablement change, and a focus ring a picture can force. */
class Control : public juce::Component
{
public:
    Control();

    /** Draws the focus ring even without keyboard focus (pictures). */
    void setFocusRingForced (bool forced);

    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    void enablementChanged() override { repaint(); }

protected:
    /** Whether to draw the focus ring now. */
    bool focusShown() const { return focusRingForced || hasKeyboardFocus (false); }

private:
    bool focusRingForced = false;
};
} // namespace atlas
