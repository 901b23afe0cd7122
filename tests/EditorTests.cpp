// Opens and closes the bundle's editor in a real window, again and again, while a host's audio
// thread plays through the plug-in. The cycles run in a child process of this program, so that
// what it prints on its way out decides the outcome too: JUCE's assertions and its leak
// detector's report (where JUCE's debug checks are on, as in the sanitizer build) and the
// sanitizers' own reports, which also end it with an error. On Linux the child runs on an X
// server with no settings manager, as under a bare window manager, and must not fork: a fork
// copies the whole process, and every page the audio thread then writes faults.
#include "support/BlockTimer.h"
#include "support/Wine.h"
#include "tools/hosting/BundleHost.h"

#if JUCE_LINUX
 #include "tools/editorshot/X11Host.h"

 #include <pthread.h>
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int editorCycles = 20;
constexpr const char* childMode = "--editor-cycles";

using Clock = std::chrono::steady_clock;

/** The host's audio thread: processBlock on the hosted instance, block after block at the pace of
    a sound card, timing each block in the thread's own CPU time once started. */
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& p) : plugin (p), thread ([this] { run(); }) {}

    ~AudioThread()
    {
        stopping = true;
        thread.join();
    }

    long blocks() const { return blocksDone.load(); }
    /** The longest block since startTiming(). */
    double longestSeconds() const { return longest.load(); }
    /** Blocks since startTiming() whose processBlock returned after their deadline, the moment
        the next block was due: there the thread had fallen behind the sound card's pace (it
        then catches up, so one stall can make several blocks late). Wall time: only reported. */
    long lateBlocks() const { return late.load(); }
    void startTiming() { timing = true; }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (
            juce::jmax (2, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        juce::Random random (3);
        tundra::test::BlockTimer timer;
        const auto blockDuration =
            std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (blockSize / rate));
        auto nextBlock = Clock::now();
        while (! stopping)
        {
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, 0.25f * (random.nextFloat() * 2.0f - 1.0f));
            timer.start();
            plugin.processBlock (buffer, midi);
            const auto took = timer.stopSeconds();
            nextBlock += blockDuration;
            if (timing && Clock::now() > nextBlock)
                ++late;
            if (timing && took > longest)
                longest = took;
            ++blocksDone;
            std::this_thread::sleep_until (nextBlock); // returns at once while behind, to catch up
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> stopping { false }, timing { false };
    std::atomic<long> blocksDone { 0 }, late { 0 };
    std::atomic<double> longest { 0.0 };
    std::thread thread;
};

/** Keeps the message loop going until the audio thread has played count more blocks; false if
    it has not after many times as long as they take (a thread stuck behind the editor). */
bool dispatchWhileBlocksPlay (const AudioThread& audio, long count)
{
    const auto target = audio.blocks() + count;
    const auto giveUp = Clock::now() + std::chrono::seconds (10);
    while (audio.blocks() < target)
    {
        if (Clock::now() > giveUp)
            return false;
        tundra::hosting::dispatchMessagesFor (5);
    }
    return true;
}

#if JUCE_LINUX
std::atomic<int> forks { 0 };
#endif

/** The child's work: prints one "name: value" line per result for the test to read. */
int runEditorCycles()
{
#if JUCE_LINUX
    // Every fork of this process from here on, the plug-in's included.
    pthread_atfork ([] { ++forks; }, nullptr, nullptr);
    // No theme name: without one JUCE would ask gsettings in a child process.
    if (! tundra::x11::prepareHost (tundra::x11::ThemeName::leaveUnpublished))
    {
        std::cerr << "error: no X display" << std::endl;
        return 1;
    }
    auto settingsManager = tundra::x11::settingsManagerRuns();
#endif
    const juce::ScopedJuceInitialiser_GUI juce;
    auto loaded = tundra::hosting::loadVst3 (juce::File (TUNDRA_VST3_BUNDLE), rate, blockSize);
    if (! loaded)
    {
        std::cerr << "error: " << loaded.error << std::endl;
        return 1;
    }
    auto& plugin = *loaded.instance;
    plugin.enableAllBuses();
    plugin.disableNonMainBuses();
    plugin.prepareToPlay (rate, blockSize);

    int shown = 0, withAudio = 0;
    double longest = 0.0;
    long blocks = 0, late = 0;
    {
        AudioThread audio (plugin);
        dispatchWhileBlocksPlay (audio, 50); // past the first blocks' one-off work
        audio.startTiming();
        for (int cycle = 0; cycle < editorCycles; ++cycle)
        {
            {
                const tundra::hosting::EditorWindow window (plugin);
                if (window.getEditor() == nullptr)
                    break;
                // Long enough to paint, with the audio thread playing through the open editor.
                tundra::hosting::dispatchMessagesFor (100);
                if (dispatchWhileBlocksPlay (audio, 10))
                    ++withAudio;
                if (window.getEditor()->isShowing() && ! window.getEditor()->getBounds().isEmpty())
                    ++shown;
            }
            tundra::hosting::dispatchMessagesFor (20);
        }
        dispatchWhileBlocksPlay (audio, 10); // and on after the last one closed
        blocks = audio.blocks();
        longest = audio.longestSeconds();
        late = audio.lateBlocks();
    }
    plugin.releaseResources();
    loaded.instance.reset();

    std::cout << "editors shown: " << shown << "\n"
              << "cycles with audio: " << withAudio << "\n"
              << "blocks: " << blocks << "\n"
              << "longest block: " << juce::String (longest, 9) << "\n"
              << "late blocks: " << late << "\n";
#if JUCE_LINUX
    settingsManager = settingsManager || tundra::x11::settingsManagerRuns();
    std::cout << "settings manager: " << (settingsManager ? 1 : 0) << "\n"
              << "forks: " << forks.load() << "\n";
#endif
    std::cout << std::flush;
    return 0;
}

/** The number after "name: " on its own line of the child's output, or -1. */
double reported (const juce::String& output, const juce::String& name)
{
    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith (name + ": "))
            return line.fromFirstOccurrenceOf (": ", false, false).getDoubleValue();
    return -1.0;
}

#if JUCE_LINUX
juce::File findOnPath (const juce::String& program)
{
    for (const auto& folder :
         juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", ""), ":", ""))
        if (const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (folder).getChildFile (program);
            file.existsAsFile())
            return file;
    return {};
}
#endif

/** Wine makes windows only through an X server. */
bool windowsNeedAnXServerThatIsMissing()
{
    return tundra::testing::runningUnderWine() && juce::SystemStats::getEnvironmentVariable ("DISPLAY", "").isEmpty();
}

TEST (Editor, OpensAndClosesTwentyTimesWhileAudioPlays)
{
    juce::StringArray command;
#if JUCE_LINUX
    // An X server of its own has no settings manager, nor can another test process start one
    // there meanwhile; $DISPLAY serves only where there is none.
    if (const auto xvfbRun = findOnPath ("xvfb-run"); xvfbRun != juce::File())
    {
        command.addArray ({ xvfbRun.getFullPathName(), "-a", "-s", "-screen 0 1920x1200x24" });
    }
    else if (tundra::x11::screenArea().isEmpty() || tundra::x11::settingsManagerRuns())
    {
        GTEST_SKIP() << "no xvfb-run (Debian's xvfb) to start an X server, and no X display without a settings manager";
    }
#endif
    if (windowsNeedAnXServerThatIsMissing())
    {
        GTEST_SKIP() << "Wine has no X display (DISPLAY) to make windows on";
    }

    command.addArray (
        { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(), childMode });
    juce::ChildProcess child;
    ASSERT_TRUE (child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        << command.joinIntoString (" ");
    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (-1);
    const auto exitCode = child.getExitCode();

    EXPECT_EQ (exitCode, 0u) << output;
    EXPECT_FALSE (output.contains ("JUCE Assertion failure")) << output;
    EXPECT_FALSE (output.contains ("*** Leaked objects detected")) << output;
    EXPECT_EQ (reported (output, "editors shown"), editorCycles) << output;
    EXPECT_EQ (reported (output, "cycles with audio"), editorCycles) << output;

    const auto longest = reported (output, "longest block");
    const auto budget = blockSize / rate;
    std::cout << "audio thread: " << reported (output, "blocks") << " blocks, the longest " << longest * 1000.0
              << " ms of " << tundra::test::BlockTimer::clock << ", " << longest / budget << " x its "
              << budget * 1000.0 << " ms budget; " << reported (output, "late blocks")
              << " late (done after the next block was due)" << std::endl;
#if JUCE_LINUX
    EXPECT_EQ (reported (output, "settings manager"), 0)
        << "a settings manager ran on the display, where JUCE needs no fork to find a theme name\n"
        << output;
    // The guard itself: opening the editor must start no child process (gsettings, dconf).
    EXPECT_EQ (reported (output, "forks"), 0) << output;
#endif
    // Times are reported, not held to a budget: on a shared machine even a thread's own CPU time
    // counts the stalls other processes cause. What the editor must not do (fork) is checked above.
    ASSERT_GT (longest, 0.0) << output;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 2 && juce::String (argv[1]) == childMode)
        return runEditorCycles();
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
