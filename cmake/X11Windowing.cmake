# JUCE 7.0.5's X11 windowing, compiled by the shared code from a copy in the build tree, with
# changes for plug-ins on Linux desktops:
# - Where no settings manager publishes a theme name or scale (bare window managers, Xvfb), JUCE
#   asks dconf and gsettings in child processes on the message thread when a window opens. The
#   fork copies the whole host: every page its audio thread then writes faults, and blocks come
#   late. The copy asks them only in a standalone app; a plug-in reads the XSETTINGS alone (no
#   theme name: not dark) and skips the scale query, whose answer JUCE throws away in a plug-in.
# - A display that reports no refresh rate (VNC, Xvfb) makes every window tick at 100 Hz, each
#   tick a message to the message thread; the copy falls back to 60 Hz, the rate of most screens.
# - X errors while reading and watching the settings manager's window are ignored (see below).
# - A click on a plug-in's window no longer sets the X keyboard focus to it: the host keeps its
#   keys (Space for its transport) unless the plug-in's components ask for them (see below).
# - Keys a plug-in's editor does not use go on to the host where JUCE drops them: X hands them to
#   the editor while the pointer is over it. The copy calls a hook for them, which the plug-in
#   framework sets when it opens an editor (atlas/gui/HostKeyboard.cpp).
# - Each window's display-frame clock runs only while something moves, and small paints need no
#   answer from the X server (IdleDisplayFrames.cmake).
# The copy of juce_gui_basics.cpp finds every other module file through an include path to the
# original folder. Each change must find JUCE's text as it was, or the configuration stops.
# Linux only: the Windows build's juce_gui_basics is JUCE's own.

include(JucePatching)
include(QuietJuce)
include(IdleDisplayFrames)

function(tundra_patch_x11_windowing)
    if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
        return()
    endif()

    set(module "${JUCE_MODULES_DIR}/juce_gui_basics")
    set(copy "${CMAKE_BINARY_DIR}/juce-patched/juce_gui_basics")
    set(windowing_source "${module}/native/x11/juce_linux_XWindowSystem.cpp")
    tundra_read_juce_source("${windowing_source}" windowing)

    # The second line stays: in a plug-in it still sets the scale to 1.
    tundra_replace_text(windowing "JUCE's juce_linux_XWindowSystem.cpp"
        "auto scale = DisplayHelpers::getDisplayScale (output->name, d.dpi);\n                                        scale = (scale <= 0.1 || ! JUCEApplicationBase::isStandaloneApp()) ? 1.0 : scale;"
        "auto scale = JUCEApplicationBase::isStandaloneApp() ? DisplayHelpers::getDisplayScale (output->name, d.dpi) : 1.0;\n                                        scale = (scale <= 0.1 || ! JUCEApplicationBase::isStandaloneApp()) ? 1.0 : scale;")
    tundra_replace_text(windowing "JUCE's juce_linux_XWindowSystem.cpp"
        "        if (File (\"/usr/bin/gsettings\").existsAsFile()\n            && gsettings.start (\"/usr/bin/gsettings get org.gnome.desktop.interface gtk-theme\""
        "        if (JUCEApplicationBase::isStandaloneApp() && File (\"/usr/bin/gsettings\").existsAsFile()\n            && gsettings.start (\"/usr/bin/gsettings get org.gnome.desktop.interface gtk-theme\"")
    # The settings manager's window may be gone by the time it is read (the manager restarted, or
    # another program that published settings quit): in a plug-in no error handler of JUCE's is
    # installed, and Xlib's default one would end the host's process over it.
    tundra_replace_text(windowing "JUCE's juce_linux_XWindowSystem.cpp"
        "void XWindowSystemUtilities::XSettings::update()\n{\n    const GetXProperty prop { display,"
        "void XWindowSystemUtilities::XSettings::update()\n{\n    X11Symbols::getInstance()->xSync (display, False);\n    auto* const previousErrorHandler = X11Symbols::getInstance()->xSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; });\n    const GetXProperty prop { display,")
    tundra_replace_text(windowing "JUCE's juce_linux_XWindowSystem.cpp"
        "                              settingsAtom };\n\n    if (prop.success"
        "                              settingsAtom };\n    X11Symbols::getInstance()->xSetErrorHandler (previousErrorHandler);\n\n    if (prop.success")
    # The same at start-up, where watching that window for changes fails the same way, and the
    # error arrives with a later request: every error up to here is collected under the trap.
    tundra_replace_text(windowing "JUCE's juce_linux_XWindowSystem.cpp"
        "void XWindowSystem::initialiseXSettings()\n{\n    xSettings = XWindowSystemUtilities::XSettings::createXSettings (display);\n\n    if (xSettings != nullptr)\n        X11Symbols::getInstance()->xSelectInput (display,\n                                                 xSettings->getSettingsWindow(),\n                                                 StructureNotifyMask | PropertyChangeMask);\n}"
        "void XWindowSystem::initialiseXSettings()\n{\n    X11Symbols::getInstance()->xSync (display, False);\n    auto* const previousErrorHandler = X11Symbols::getInstance()->xSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; });\n    xSettings = XWindowSystemUtilities::XSettings::createXSettings (display);\n\n    if (xSettings != nullptr)\n        X11Symbols::getInstance()->xSelectInput (display,\n                                                 xSettings->getSettingsWindow(),\n                                                 StructureNotifyMask | PropertyChangeMask);\n    X11Symbols::getInstance()->xSync (display, False);\n    X11Symbols::getInstance()->xSetErrorHandler (previousErrorHandler);\n}")
    # JUCE raises and focuses a window on every button press, whatever the component clicked
    # wants; in a plug-in that took the keyboard from the host on a click on any control. A
    # component that wants the keys still takes them itself (grabKeyboardFocus sets the focus).
    tundra_replace_text(windowing "JUCE's juce_linux_XWindowSystem.cpp"
        "    ModifierKeys::currentModifiers = ModifierKeys::currentModifiers.withFlags (buttonModifierFlag);\n    peer->toFront (true);"
        "    ModifierKeys::currentModifiers = ModifierKeys::currentModifiers.withFlags (buttonModifierFlag);\n    peer->toFront (JUCEApplicationBase::isStandaloneApp());")
    tundra_replace_text(windowing "JUCE's juce_linux_XWindowSystem.cpp"
        "void XWindowSystem::handleKeyPressEvent (LinuxComponentPeer* peer, XKeyEvent& keyEvent) const\n{"
        "void (*passUnusedKeyToHost) (::Window ours, const XKeyEvent& event) = nullptr; // set by the plug-in framework\n\nvoid XWindowSystem::handleKeyPressEvent (LinuxComponentPeer* peer, XKeyEvent& keyEvent) const\n{")
    tundra_replace_text(windowing "JUCE's juce_linux_XWindowSystem.cpp"
        "    if (keyPressed)\n        peer->handleKeyPress (keyCode, unicodeChar);\n}"
        "    const auto used = keyPressed && peer->handleKeyPress (keyCode, unicodeChar);\n\n    if (! used && passUnusedKeyToHost != nullptr && ComponentPeer::isValidPeer (peer))\n        passUnusedKeyToHost ((::Window) peer->getNativeHandle(), keyEvent);\n}")
    tundra_replace_text(windowing "JUCE's juce_linux_XWindowSystem.cpp"
        "            peer->handleKeyUpOrDown (false);\n    }\n}"
        "            peer->handleKeyUpOrDown (false);\n\n        if (passUnusedKeyToHost != nullptr && ComponentPeer::isValidPeer (peer))\n            passUnusedKeyToHost ((::Window) peer->getNativeHandle(), keyEvent);\n    }\n}")
    tundra_idle_small_x11_paints(windowing)
    tundra_write_copy("${copy}/native/x11/juce_linux_XWindowSystem.cpp" "${windowing}")

    set(peer_source "${module}/native/juce_linux_Windowing.cpp")
    tundra_read_juce_source("${peer_source}" peer)
    tundra_replace_text(peer "JUCE's juce_linux_Windowing.cpp"
        "const auto frequencyToUse = newIntFrequencyHz != 0 ? newIntFrequencyHz : 100;"
        "const auto frequencyToUse = newIntFrequencyHz != 0 ? newIntFrequencyHz : 60;")
    tundra_idle_linux_display_frames(peer)
    tundra_write_copy("${copy}/native/juce_linux_Windowing.cpp" "${peer}")
    tundra_idle_vblank_attachment("${module}" "${copy}")
    tundra_write_module_copy("${module}/juce_gui_basics.cpp" "${copy}/juce_gui_basics.cpp"
        native/x11/juce_linux_XWindowSystem.cpp native/juce_linux_Windowing.cpp windows/juce_VBlankAttachement.cpp)

    # Only the module's one source file changes hands: the copy's quoted includes find the
    # patched files beside it first and every other one in the original folder.
    tundra_swap_interface_source(juce_gui_basics "${module}/juce_gui_basics.cpp" "${copy}/juce_gui_basics.cpp")
    # JUCE's code, compiled like the rest of it (QuietJuce.cmake finds JUCE's sources by their folder).
    tundra_compile_as_juce(TundraReverb "${copy}/juce_gui_basics.cpp")
    set_source_files_properties("${copy}/juce_gui_basics.cpp" TARGET_DIRECTORY TundraReverb PROPERTIES
        INCLUDE_DIRECTORIES "${module}")
endfunction()
