/*
 * Runs a callback on display frames for as long as it reports movement. wake() registers with the
 * component's current window, each frame calls onFrame, and a false result ends the registration.
 * awake records that frames are wanted and peer where they come from, so a component can be awake
 * with no window yet.
 */
#include "atlas/gui/DisplayFrames.h"

namespace atlas
{
DisplayFrames::DisplayFrames (juce::Component& c, std::function<bool (double)> callback)
    : owner (c),
      onFrame (std::move (callback))
{
    owner.addComponentListener (this);
}

DisplayFrames::~DisplayFrames()
{
    detach();
    owner.removeComponentListener (this);
}

void DisplayFrames::wake()
{
    awake = true;
    attach();
}

void DisplayFrames::onVBlank()
{
    if (! onFrame (juce::Time::getMillisecondCounterHiRes() / 1000.0))
    {
        awake = false;
        detach();
    }
}

void DisplayFrames::componentParentHierarchyChanged (juce::Component&)
{
    detach();
    if (awake)
        attach();
}

void DisplayFrames::attach()
{
    if (peer != nullptr)
        return;
    peer = owner.getPeer();
    if (peer == nullptr)
        return;
    peer->addVBlankListener (this);
    // A window at rest has stopped its frame clock: a repaint of nothing starts it again.
    peer->repaint ({});
}

void DisplayFrames::detach()
{
    // The window may already be gone, so its pointer is used only while JUCE still lists it as a
    // valid peer.
    if (auto* attached = std::exchange (peer, nullptr); juce::ComponentPeer::isValidPeer (attached))
        attached->removeVBlankListener (this);
}
} // namespace atlas
