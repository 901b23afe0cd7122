#include "atlas/gui/Control.h"

namespace atlas
{
Control::Control()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

void Control::setFocusRingForced (bool forced)
{
    focusRingForced = forced;
    repaint();
}
} // namespace atlas
