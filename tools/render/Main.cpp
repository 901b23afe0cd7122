// Renders audio through Tundra Reverb offline: a file (WAV, AIFF, FLAC), an impulse or a
// generated demo clip, with parameters and factory presets, into a 32-bit float WAV file.
#include "RenderJob.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
// Printed on standard output when help is asked for, and on standard error below the message when
// the command line is wrong. The defaults and limits quoted here are plain text, so they have to
// be changed by hand together with Options and parseArguments.
const char* usage = R"(usage: tundra-render [options] <input-file | --impulse | --demo> <output.wav>

Processes the input through Tundra Reverb at the input's sample rate and writes a 32-bit
float WAV, including the reverb tail after the input ends.

inputs:
  <input-file>         a WAV, AIFF or FLAC file (mono or stereo)
  --impulse            a single unit impulse (an impulse response)
  --demo               a short generated dry clip: plucked notes and a snare hit

options:
  -p, --preset NAME    start from a factory preset (Mix and Equal Power Mix are kept)
  -s, --set ID=VALUE   set a parameter by ID, as a plain value or typed text:
                       decay=3.5  decay="3.5 s"  style=Plate  lowCut=2k  freeze=on
      --rate HZ        sample rate for --impulse and --demo (default 48000)
      --block N        samples per processing block (default 512)
      --max-tail S     longest tail rendered after the input, in seconds (default 30)
      --list           list the parameters and the factory presets, then exit
  -h, --help           show this text
)";
} // namespace

// Exit code 2 means the command line was not understood, and only then does the usage text follow
// the error. Exit code 1 means the job was understood but could not be carried out.
int main (int argc, char** argv)
{
    // Sets up JUCE's message manager, which plugin parameter and timer code relies on. It is
    // declared first so that it outlives the processors created inside
    // describeParametersAndPresets and run.
    juce::ScopedJuceInitialiser_GUI juce;
    tundra::render::Options options;
    const auto parsed = tundra::render::parseArguments (argc, argv, options);
    if (parsed == tundra::render::Parse::help)
    {
        std::cout << usage;
        return 0;
    }
    if (parsed == tundra::render::Parse::list)
    {
        std::cout << tundra::render::describeParametersAndPresets();
        return 0;
    }
    if (parsed == tundra::render::Parse::error)
    {
        std::cerr << "error: " << options.error << "\n\n" << usage;
        return 2;
    }

    juce::String error;
    if (! tundra::render::run (options, error))
    {
        std::cerr << "error: " << error << "\n";
        return 1;
    }
    return 0;
}
