#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <utility>
#include <vector>

namespace tundra::render
{
struct Options
{
    enum class Source
    {
        file,
        impulse,
        demo
    };
    Source source = Source::file;
    juce::File input, output;
    juce::String preset;
    std::vector<std::pair<juce::String, juce::String>> settings; // ID, value text
    double sampleRate = 48000.0;
    int blockSize = 512;
    double maxTailSeconds = 30.0;
    juce::String error;
};

enum class Parse
{
    ok,
    help,
    list,
    error
};

/** Reads the command line; on Parse::error, options.error says why. */
Parse parseArguments (int argc, char** argv, Options& options);

/** Every parameter with its ID, range and default, and the factory presets. */
juce::String describeParametersAndPresets();

/** Renders the job; on failure, error says why and nothing is written. */
bool run (const Options& options, juce::String& error);
} // namespace tundra::render
