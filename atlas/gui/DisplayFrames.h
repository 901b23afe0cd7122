#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace atlas
{
/** Display frames for one component, only while it animates. JUCE's VBlankAttachment holds its
    window's frame clock running for as long as it exists, so an editor at rest would still wake
    the host at the display's rate; this one attaches when woken and lets go as soon as a frame
    reports that nothing moves any more. */
class DisplayFrames : private juce::ComponentPeer::VBlankListener, private juce::ComponentListener
{
public:
    /** onFrame gets the time in seconds and says whether anything still moves. */
    DisplayFrames (juce::Component& owner, std::function<bool (double nowSeconds)> onFrame);
    ~DisplayFrames() override;

    /** Frames from the next display frame on, until one reports rest; on a component not yet on
        screen, from when it appears. */
    void wake();

    bool isAwake() const noexcept { return awake; }
    /** Whether a window's frame clock currently calls it. */
    bool isAttached() const noexcept { return peer != nullptr; }

private:
    void onVBlank() override;
    void componentParentHierarchyChanged (juce::Component&) override;
    void attach();
    void detach();

    juce::Component& owner;
    std::function<bool (double)> onFrame;
    juce::ComponentPeer* peer = nullptr;
    bool awake = false;

    JUCE_DECLARE_NON_COPYABLE (DisplayFrames)
};
} // namespace atlas
