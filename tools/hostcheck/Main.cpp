// Loads a built or installed VST3 or LV2 bundle as a host would, prints what the host sees and renders
// a short test signal through it into a 32-bit float WAV file.
#include "tools/hosting/BundleHost.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <iostream>

namespace
{
// Loading, the test signal, rendering and the WAV header share this rate, so pitch and length
// agree throughout.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;

/** A plucked tone burst followed by silence: enough to hear a reverb tail. */
juce::AudioBuffer<float> makeTestSignal (double seconds)
{
    juce::AudioBuffer<float> signal (2, (int) (seconds * sampleRate));
    // A new buffer's samples are not initialised, and only the burst is written below, so the
    // silence has to be set here.
    signal.clear();
    // The burst is 12000 samples long. Its 440 Hz sine completes 110 whole cycles and has decayed
    // to about 0.025 by then, so it passes into the silence without a click.
    const auto burst = (int) (0.25 * sampleRate);
    for (int i = 0; i < burst; ++i)
    {
        const auto t = i / sampleRate;
        const auto s =
            (float) (0.5 * std::exp (-12.0 * t) * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * t));
        signal.setSample (0, i, s);
        signal.setSample (1, i, s);
    }
    return signal;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    file.getParentDirectory().createDirectory();
    // JUCE's file stream appends to an existing file, so an old rendering has to go first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
    // The stream still belongs to this function here, so it is closed and freed when no writer
    // could be made.
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}
} // namespace

int main (int argc, char** argv)
{
    // Handled before JUCE starts. A missing argument is an error and returns 1, while an explicit
    // --help returns 0.
    if (argc < 2 || juce::String (argv[1]) == "--help")
    {
        std::cout << "usage: tundra-hostcheck <bundle.vst3 | bundle.lv2> [output.wav]\n"
                     "Loads the bundle through VST3 or LV2 hosting, lists its buses and parameters and,\n"
                     "with an output path, renders a test signal through it as 32-bit float WAV.\n";
        return argc < 2 ? 1 : 0;
    }

    // Declared before the loaded plug-in, so the message manager is still there when the instance
    // is destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    auto loaded = tundra::hosting::loadBundle (bundle, sampleRate, blockSize);
    if (! loaded)
    {
        std::cerr << "error: " << loaded.error << "\n";
        return 1;
    }

    const auto& d = loaded.description;
    std::cout << d.name << " by " << d.manufacturerName << ", version " << d.version << ", " << d.pluginFormatName
              << " \"" << d.category << "\"\n"
              << tundra::hosting::describe (*loaded.instance);

    // Without an output path the listing is the whole job, and no audio is processed.
    if (argc < 3)
        return 0;

    auto& plugin = *loaded.instance;
    // Together these leave just the main buses active. It happens before render prepares the
    // plug-in, as a bus layout can't be changed while it is prepared.
    plugin.enableAllBuses();
    plugin.disableNonMainBuses();
    const auto signal = makeTestSignal (3.0);
    const auto audio = tundra::hosting::render (plugin, signal, sampleRate, blockSize);

    // Hosts choose their block size freely: the same settings must give the same samples.
    for (const auto otherBlockSize : { 64, 37 })
    {
        // The same instance is prepared and released for each pass, so a tail left over from the
        // pass before would show up as a difference too. The 144000 samples divide evenly by 480
        // and 64 but not by 37, whose last block holds just 33.
        const auto again = tundra::hosting::render (plugin, signal, sampleRate, otherBlockSize);
        // The comparison is exact, with no tolerance for rounding; one differing sample ends the
        // run with 1.
        for (int c = 0; c < audio.getNumChannels(); ++c)
            if (! std::equal (audio.getReadPointer (c), audio.getReadPointer (c) + audio.getNumSamples(),
                              again.getReadPointer (c)))
            {
                std::cerr << "error: the output with blocks of " << otherBlockSize << " differs from blocks of "
                          << blockSize << "\n";
                return 1;
            }
    }
    std::cout << "the same output, sample for sample, with blocks of " << blockSize << ", 64 and 37\n";

    // Reached only when all passes agree, so a failed comparison leaves an existing output file
    // untouched. The file gets the 480-sample rendering.
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
    if (! writeWav (output, audio))
    {
        std::cerr << "error: cannot write " << output.getFullPathName() << "\n";
        return 1;
    }
    std::cout << "rendered " << audio.getNumSamples() / sampleRate << " s through the plug-in into "
              << output.getFullPathName() << "\n";
    return 0;
}
