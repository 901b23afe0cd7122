# JUCE 7.0.5 ticks every window's display-frame clock (the vblank listeners' callbacks and the
# deferred repaints) at the display's rate for as long as the window exists, whether anything on
# it moves or not: an open editor at rest costs the host sixty or more wake-ups a second. The
# copies made here keep the clock running only while a vblank listener is attached or a repaint
# is waiting, and restart it on the next repaint or attached listener.
# - Linux: the clock is a timerfd served by the message thread's own event loop (where a
#   plug-in's editor sits in the host's run loop), so a frame costs one wake-up of the message
#   thread where JUCE's timer cost its timer thread two and a message besides. A repaint of an
#   empty area starts the clock: that is how a vblank listener just attached asks for frames.
# - JUCE's own VBlankAttachment asks for frames that way when it attaches.
# - A paint through shared memory ends with a completion event from the X server, one more
#   wake-up of the message thread for every frame. Small areas (an animating control, a few
#   rows of a meter) go through the socket instead, which copies them at once and answers
#   nothing; large ones keep shared memory.
# - Windows: a window takes itself off JUCE's vblank dispatcher when it has nothing to do and
#   goes back on with the next repaint, and a monitor's vblank thread without windows sleeps
#   until one comes instead of waking the message thread with every vblank.
# Each change must find JUCE's text as it was, or the configuration stops.

include(JucePatching)
include(QuietJuce)

# Applies the clock's changes to the text of JUCE's juce_linux_Windowing.cpp held in text_var.
function(tundra_idle_linux_display_frames text_var)
    set(what "JUCE's juce_linux_Windowing.cpp")
    set(text "${${text_var}}")
    tundra_replace_text(text "${what}"
        "namespace juce\n{\n\n//==============================================================================\nstatic int numAlwaysOnTopPeers = 0;"
        "#include <sys/timerfd.h>\n#include <unistd.h>\n\nnamespace juce\n{\n\n//==============================================================================\nstatic int numAlwaysOnTopPeers = 0;")
    tundra_replace_text(text "${what}"
        "        if (repainter != nullptr)\n            repainter->repaint (area.getIntersection (bounds.withZeroOrigin()));\n    }"
        "        if (repainter != nullptr)\n            repainter->repaint (area.getIntersection (bounds.withZeroOrigin()));\n\n        vBlankManager.start();\n    }")
    tundra_replace_text(text "${what}"
        "        void repaint (Rectangle<int> area)\n        {\n            regionsNeedingRepaint.add (area * peer.currentScaleFactor);\n        }"
        "        void repaint (Rectangle<int> area)\n        {\n            regionsNeedingRepaint.add (area * peer.currentScaleFactor);\n        }\n\n        // A repaint waiting, a paint the X server has not finished, or an image still to let go.\n        bool hasWorkLeft() const\n        {\n            return ! regionsNeedingRepaint.isEmpty() || ! image.isNull()\n                   || XWindowSystem::getInstance()->getNumPaintsPendingForWindow (peer.windowH) > 0;\n        }")
    tundra_replace_text(text "${what}"
        "    class LinuxVBlankManager  : public Timer
    {
    public:
        explicit LinuxVBlankManager (std::function<void()> cb)  : callback (std::move (cb))
        {
            jassert (callback);
        }

        ~LinuxVBlankManager() override           { stopTimer(); }

        //==============================================================================
        void timerCallback() override            { callback(); }

    private:
        std::function<void()> callback;
"
        "    class LinuxVBlankManager
    {
    public:
        explicit LinuxVBlankManager (std::function<void()> cb)  : callback (std::move (cb))
        {
            jassert (callback);
            jassert (clock >= 0);

            if (clock >= 0)
                LinuxEventLoop::registerFdCallback (clock, [this] (int)
                {
                    uint64_t expirations = 0;

                    if (::read (clock, &expirations, sizeof (expirations)) > 0 && ticking)
                        callback();
                });
        }

        ~LinuxVBlankManager()
        {
            if (clock >= 0)
            {
                LinuxEventLoop::unregisterFdCallback (clock);
                ::close (clock);
            }
        }

        void setRateHz (int hz)
        {
            const auto previous = std::exchange (rateHz, jmax (1, hz));

            if (previous != rateHz && ticking)
                arm (true);
        }

        void start()               { if (! ticking) arm (true); }
        void stop()                { if (ticking) arm (false); }
        bool isTicking() const     { return ticking; }

    private:
        void arm (bool shouldTick)
        {
            ticking = shouldTick;
            const auto period = shouldTick ? 1000000000L / rateHz : 0L;
            itimerspec spec {};
            spec.it_interval.tv_nsec = period;
            spec.it_value.tv_nsec = period;

            if (clock >= 0)
                ::timerfd_settime (clock, 0, &spec, nullptr);
        }

        std::function<void()> callback;
        const int clock = ::timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        int rateHz = 60;
        bool ticking = false;
")
    tundra_replace_text(text "${what}"
        "        if (repainter != nullptr)\n            repainter->dispatchDeferredRepaints();\n    }"
        "        if (repainter != nullptr)\n            repainter->dispatchDeferredRepaints();\n\n        if (vBlankListeners.isEmpty() && (repainter == nullptr || ! repainter->hasWorkLeft()))\n            vBlankManager.stop();\n    }")
    tundra_replace_text(text "${what}"
        "            if (vBlankManager.getTimerInterval() != frequencyToUse)\n                vBlankManager.startTimerHz (frequencyToUse);"
        "            vBlankManager.setRateHz (frequencyToUse);\n            vBlankManager.start();")
    set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

# Applies the small paints' change to the text of JUCE's juce_linux_XWindowSystem.cpp in text_var.
function(tundra_idle_small_x11_paints text_var)
    set(what "JUCE's juce_linux_XWindowSystem.cpp")
    set(text "${${text_var}}")
    tundra_replace_text(text "${what}"
        "       #if JUCE_USE_XSHM
        if (isUsingXShm())
            XWindowSystem::getInstance()->addPendingPaintForWindow (window);
       #endif
"
        "       #if JUCE_USE_XSHM
        const auto viaSharedMemory = isUsingXShm() && (size_t) dw * (size_t) dh > (size_t) 128 * 128;

        if (viaSharedMemory)
            XWindowSystem::getInstance()->addPendingPaintForWindow (window);
       #endif
")
    tundra_replace_text(text "${what}"
        "       #if JUCE_USE_XSHM
        if (isUsingXShm())
            X11Symbols::getInstance()->xShmPutImage ("
        "       #if JUCE_USE_XSHM
        if (viaSharedMemory)
            X11Symbols::getInstance()->xShmPutImage (")
    set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

# Writes the copy of JUCE's VBlankAttachment into the module copy at copy_dir: attaching asks
# the peer for frames, which it may have stopped.
function(tundra_idle_vblank_attachment module copy_dir)
    set(source "${module}/windows/juce_VBlankAttachement.cpp")
    tundra_read_juce_source("${source}" attachment)
    tundra_replace_text(attachment "JUCE's juce_VBlankAttachement.cpp"
        "            peer->addVBlankListener (this);\n"
        "            peer->addVBlankListener (this);\n            peer->repaint ({});\n")
    tundra_write_copy("${copy_dir}/windows/juce_VBlankAttachement.cpp" "${attachment}")
endfunction()

# Windows: JUCE's juce_gui_basics compiles from a copy with the clock's changes (Linux has its
# own copy of the module, X11Windowing.cmake).
function(tundra_idle_windows_display_frames)
    if(NOT WIN32)
        return()
    endif()
    set(module "${JUCE_MODULES_DIR}/juce_gui_basics")
    set(copy "${CMAKE_BINARY_DIR}/juce-patched/juce_gui_basics")
    set(what "JUCE's juce_win32_Windowing.cpp")
    tundra_read_juce_source("${module}/native/juce_win32_Windowing.cpp" text)
    tundra_replace_text(text "${what}"
        "    ~VSyncThread() override
    {
        stopThread (-1);"
        "    ~VSyncThread() override
    {
        signalThreadShouldExit();
        resumed.signal();
        stopThread (-1);")
    tundra_replace_text(text "${what}"
        "    void addListener (VBlankListener& listener)
    {
        listeners.push_back (listener);
    }"
        "    void addListener (VBlankListener& listener)
    {
        listeners.push_back (listener);
        active = true;
        resumed.signal();
    }")
    tundra_replace_text(text "${what}"
        "            listeners.erase (it);
            return true;"
        "            listeners.erase (it);
            active = ! listeners.empty();
            return true;")
    tundra_replace_text(text "${what}"
        "        while (! threadShouldExit())
        {
            if (output->WaitForVBlank() == S_OK)"
        "        while (! threadShouldExit())
        {
            if (! active)
            {
                resumed.wait (-1);
                continue;
            }

            if (output->WaitForVBlank() == S_OK)")
    # A window may leave the list from inside its own callback.
    tundra_replace_text(text "${what}"
        "        for (auto& listener : listeners)
            listener.get().onVBlank();"
        "        const auto current = listeners;

        for (auto& listener : current)
            if (hasListener (listener.get()))
                listener.get().onVBlank();")
    tundra_replace_text(text "${what}"
        "    std::vector<std::reference_wrapper<VBlankListener>> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VSyncThread)"
        "    std::vector<std::reference_wrapper<VBlankListener>> listeners;
    WaitableEvent resumed;
    std::atomic<bool> active { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VSyncThread)")
    tundra_replace_text(text "${what}"
        "            if ((*it)->hasNoListeners())
                threads.erase (it);

            return true;"
        "            return true; // a thread left without windows sleeps until one comes")
    tundra_replace_text(text "${what}"
        "        deferredRepaints.add ((area.toDouble() * getPlatformScaleFactor()).getSmallestIntegerContainer());
    }"
        "        deferredRepaints.add ((area.toDouble() * getPlatformScaleFactor()).getSmallestIntegerContainer());

        if (! vBlankRegistered)
        {
            vBlankRegistered = true;
            updateCurrentMonitorAndRefreshVBlankDispatcher (ForceRefreshDispatcher::yes);
        }
    }")
    tundra_replace_text(text "${what}"
        "    void onVBlank() override
    {
        vBlankListeners.call ([] (auto& l) { l.onVBlank(); });
        dispatchDeferredRepaints();
    }"
        "    void onVBlank() override
    {
        vBlankListeners.call ([] (auto& l) { l.onVBlank(); });
        dispatchDeferredRepaints();

        if (vBlankListeners.isEmpty() && deferredRepaints.isEmpty())
        {
            vBlankRegistered = false;
            VBlankDispatcher::getInstance()->removeListener (*this);
        }
    }

    bool vBlankRegistered = true;")
    tundra_write_copy("${copy}/native/juce_win32_Windowing.cpp" "${text}")
    tundra_idle_vblank_attachment("${module}" "${copy}")
    tundra_write_module_copy("${module}/juce_gui_basics.cpp" "${copy}/juce_gui_basics.cpp"
        native/juce_win32_Windowing.cpp windows/juce_VBlankAttachement.cpp)
    tundra_swap_interface_source(juce_gui_basics "${module}/juce_gui_basics.cpp" "${copy}/juce_gui_basics.cpp")
    tundra_compile_as_juce(TundraReverb "${copy}/juce_gui_basics.cpp")
    set_source_files_properties("${copy}/juce_gui_basics.cpp" TARGET_DIRECTORY TundraReverb PROPERTIES
        INCLUDE_DIRECTORIES "${module}")
endfunction()
