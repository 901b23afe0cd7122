// Loads a VST3 bundle as a host would, prepares it and leaves it idle (no editor, no audio), or
// with --editor shows its editor in a window while an audio thread plays through it, and then
// again with nothing moving (the audio stopped, a few seconds to settle); each time it reports
// how much CPU each thread of the process used meanwhile, as a percentage of one core.
#include "ThreadUsage.h"
#include "tools/editorshot/X11Host.h"
#include "tools/hosting/BundleHost.h"

#include <atomic>
#include <thread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <set>
#include <string>

namespace juce
{
// JUCE's own step of the message loop: a host's main thread spends its idle time in it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using Clock = std::chrono::steady_clock;

/** Runs the host's message loop as an idle host does, blocking between messages. */
void idleFor (Clock::duration duration)
{
    const auto end = Clock::now() + duration;
    while (Clock::now() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

double secondsSince (Clock::time_point start) { return std::chrono::duration<double> (Clock::now() - start).count(); }

/** Runs the message loop for the given seconds and prints each thread's CPU and wake-ups over
    them, and the sum over every thread but the audio one: what the editor costs the host. */
void measure (double seconds, const std::set<int>& hostThreads, const std::string& plugin, const char* situation)
{
    std::map<int, tundra::threads::ThreadUsage> before;
    for (const auto& thread : tundra::threads::sampleThreads())
        before[thread.id] = thread;
    const auto start = Clock::now();
    idleFor (std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (seconds)));
    const auto after = tundra::threads::sampleThreads();
    const auto elapsed = secondsSince (start);

    std::printf ("%s for %.1f s in this host %s:\n", plugin.c_str(), elapsed, situation);
    std::printf ("  %-8s %-17s %18s %14s\n", "thread", "name", "CPU (% of a core)", "wake-ups / s");
    double total = 0.0, hostCpu = 0.0, hostWakeUps = 0.0;
    for (const auto& thread : after)
    {
        const auto earlier = before.find (thread.id);
        const auto cpu =
            100.0 * (thread.cpuSeconds - (earlier != before.end() ? earlier->second.cpuSeconds : 0.0)) / elapsed;
        const auto wakeUps =
            (double) (thread.wakeUps - (earlier != before.end() ? earlier->second.wakeUps : 0)) / elapsed;
        total += cpu;
        if (thread.name != tundra::threads::kernelThreadName ("audio"))
        {
            hostCpu += cpu;
            hostWakeUps += wakeUps;
        }
        std::printf ("  %-8d %-17s %18.3f %14.1f%s\n", thread.id, thread.name.c_str(), cpu, wakeUps,
                     hostThreads.count (thread.id) != 0 ? "" : "  (new since loading)");
    }
    std::printf ("  %-26s %18.3f %14.1f\n", "all but audio", hostCpu, hostWakeUps);
    std::printf ("  %-26s %18.3f\n", "all threads", total);
}

/** Plays quiet noise through the plug-in in 256-sample blocks, paced like a sound card at 48 kHz,
    on a thread named "audio" so the report tells it apart. */
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& plugin)
        : thread (
            [this, &plugin]
            {
                pthread_setname_np (pthread_self(), "audio");
                juce::AudioBuffer<float> block (
                    plugin.getTotalNumInputChannels() > 2 ? plugin.getTotalNumInputChannels() : 2, 256);
                juce::MidiBuffer midi;
                juce::Random random (7);
                auto due = Clock::now();
                while (! stop.load())
                {
                    for (int c = 0; c < block.getNumChannels(); ++c)
                        for (int i = 0; i < block.getNumSamples(); ++i)
                            block.setSample (c, i, 0.05f * (random.nextFloat() - 0.5f));
                    plugin.processBlock (block, midi);
                    due += std::chrono::microseconds (5333);
                    std::this_thread::sleep_until (due);
                }
            })
    {}
    ~AudioThread()
    {
        stop = true;
        thread.join();
    }

private:
    std::atomic<bool> stop { false };
    std::thread thread;
};
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    if (args.isEmpty() || args.contains ("--help"))
    {
        std::cout << "usage: tundra-idlecpu <bundle.vst3 | bundle.lv2> [--seconds N] [--editor]\n"
                     "Loads the bundle through VST3 or LV2 hosting and prepares it at 48 kHz, opens no editor and\n"
                     "plays no audio, then measures each thread's CPU time over N seconds (10 by default)\n"
                     "and prints it as a percentage of one core, with the thread's wake-ups per second.\n"
                     "--editor shows the editor in a window on the X display (run it under xvfb-run -a without\n"
                     "one) while a thread named \"audio\" plays noise through the plug-in in real time, then stops\n"
                     "the audio, lets the editor settle for 4 s and measures again with nothing moving.\n";
        return args.isEmpty() ? 1 : 0;
    }
    const auto secondsIndex = args.indexOf ("--seconds");
    const auto seconds = secondsIndex >= 0 ? args[secondsIndex + 1].getDoubleValue() : 10.0;
    if (seconds <= 0.0)
    {
        std::cerr << "error: --seconds needs a positive number\n";
        return 1;
    }

    const auto withEditor = args.contains ("--editor");
    if (withEditor && ! tundra::x11::prepareHost())
    {
        std::cerr << "error: --editor needs an X display\n";
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    std::set<int> hostThreads;
    for (const auto& thread : tundra::threads::sampleThreads())
        hostThreads.insert (thread.id);

    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    auto loaded = tundra::hosting::loadBundle (bundle, 48000.0, 256);
    if (! loaded)
    {
        std::cerr << "error: " << loaded.error << "\n";
        return 1;
    }
    loaded.instance->enableAllBuses();
    loaded.instance->disableNonMainBuses();
    loaded.instance->prepareToPlay (48000.0, 256);

    std::unique_ptr<tundra::hosting::EditorWindow> window;
    std::unique_ptr<AudioThread> audio;
    if (withEditor)
    {
        window = std::make_unique<tundra::hosting::EditorWindow> (*loaded.instance);
        audio = std::make_unique<AudioThread> (*loaded.instance);
    }

    idleFor (std::chrono::seconds (1)); // past whatever loading (and opening) left to finish
    const auto name = loaded.description.name.toStdString();
    if (! withEditor)
    {
        measure (seconds, hostThreads, name, "idle (prepared at 48 kHz, no editor, no audio)");
    }
    else
    {
        measure (seconds, hostThreads, name, "with its editor open and audio playing (48 kHz, 256-sample blocks)");
        audio.reset();
        idleFor (std::chrono::seconds (4)); // the meter falls and every animation comes to rest
        measure (seconds, hostThreads, name, "with its editor open and nothing moving (no audio, no pointer)");
    }
    audio.reset();
    window.reset();
    loaded.instance->releaseResources();
    return 0;
}
