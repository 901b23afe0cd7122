// Starts the standalone app on the X display, waits for its window (the one its process made)
// to show the editor, writes a PNG of what the screen shows there and asks the app to quit as a
// terminal's Ctrl+C does. The exit status is the app's own, so a test fails when it crashes,
// hangs on quitting or reports an error.
#include "tools/common/Pictures.h"
#include "tools/common/WindowKeyboardTurn.h"
#include "tools/editorshot/X11Host.h"

#include <juce_graphics/juce_graphics.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

/** The child's exit status once it has ended, or nothing while it runs. */
std::optional<int> exitStatus (pid_t child)
{
    int status = 0;
    if (waitpid (child, &status, WNOHANG) != child)
        return std::nullopt;
    if (WIFEXITED (status))
        return WEXITSTATUS (status);
    std::cerr << "error: the app ended by signal " << WTERMSIG (status) << "\n";
    return 128 + WTERMSIG (status);
}

/** More than a few colours: the editor has painted there. */
bool colourful (const juce::Image& image) { return tundra::distinctColours (image, image.getBounds(), 16) >= 16; }

std::optional<int> waitForExit (pid_t child, std::chrono::seconds limit)
{
    for (const auto end = Clock::now() + limit; Clock::now() < end;)
    {
        if (const auto status = exitStatus (child))
            return status;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return std::nullopt;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3 || argc > 4)
    {
        std::cout << "usage: tundra-appshot <app> <output.png> [seconds]\n"
                     "Starts the standalone app on the X display ($DISPLAY; without one run it under xvfb-run -a),\n"
                     "waits for its window to show the editor, then the given seconds more (2 by default), writes a "
                     "PNG of the\n"
                     "window and quits the app with SIGINT. Exits with the app's own exit status.\n";
        return 1;
    }
    const juce::String title (JucePlugin_Name);
    const auto paintSeconds = argc == 4 ? juce::String (argv[3]).getDoubleValue() : 2.0;
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
    if (! tundra::x11::prepareHost())
    {
        std::cerr << "error: no X display\n";
        return 1;
    }

    // The app's window takes the keyboard as it opens.
    const tundra::WindowKeyboardTurn keyboardTurn;
    pid_t child = 0;
    char* childArgs[] { argv[1], nullptr };
    if (const auto error = posix_spawn (&child, argv[1], nullptr, nullptr, childArgs, environ); error != 0)
    {
        std::cerr << "error: cannot start " << argv[1] << ": " << std::strerror (error) << "\n";
        return 1;
    }

    const auto quit = [child]
    {
        kill (child, SIGINT);
        if (const auto status = waitForExit (child, std::chrono::seconds (30)))
            return *status;
        std::cerr << "error: the app did not quit within 30 s of SIGINT\n";
        kill (child, SIGKILL);
        waitpid (child, nullptr, 0);
        return 1;
    };

    // Generous: a sanitizer build starts several times slower.
    juce::Rectangle<int> area;
    for (const auto end = Clock::now() + std::chrono::seconds (60); area.isEmpty() && Clock::now() < end;)
    {
        if (const auto status = exitStatus (child))
        {
            std::cerr << "error: the app ended (status " << *status << ") before it showed a window\n";
            return 1;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        area = tundra::x11::windowOf ((int) child, title);
    }
    if (area.isEmpty())
    {
        std::cerr << "error: no window titled \"" << title << "\" within 60 s\n";
        quit();
        return 1;
    }

    // The editor has painted once the window's body (below the title and notice bars, which JUCE
    // draws first) shows more than a few colours: a sanitizer build takes many times longer.
    const auto body = [] (const juce::Image& image)
    { return image.isValid() ? image.getClippedImage (image.getBounds().withTrimmedTop (100)) : image; };
    const auto painted = [&]
    { return colourful (body (tundra::x11::capture (tundra::x11::windowOf ((int) child, title)))); };
    for (const auto end = Clock::now() + std::chrono::seconds (60); ! painted() && Clock::now() < end;)
        std::this_thread::sleep_for (std::chrono::milliseconds (250));
    std::this_thread::sleep_for (std::chrono::milliseconds ((int) (paintSeconds * 1000.0)));
    area = tundra::x11::windowOf ((int) child, title);
    const auto shot = tundra::x11::capture (area);
    bool fine = true;
    if (! shot.isValid() || ! colourful (body (shot)))
    {
        std::cerr << "error: the window shows almost nothing: the editor did not paint\n";
        fine = false;
    }
    else if (! tundra::writePng (shot, output))
    {
        std::cerr << "error: cannot write " << output.getFullPathName() << "\n";
        fine = false;
    }
    else
    {
        std::cout << "window \"" << title << "\": " << area.getWidth() << " x " << area.getHeight() << " written to "
                  << output.getFullPathName() << "\n";
    }

    const auto status = quit();
    if (status != 0)
        std::cerr << "error: the app exited with status " << status << "\n";
    return fine ? status : 1;
}
