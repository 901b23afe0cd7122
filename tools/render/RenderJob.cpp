/*
 * Turns a command line into a job and carries it out: the input is read or synthesised, fed block
 * by block through an EmberProcessor, then followed by silence so the reverb can ring out, and the
 * result is saved. parseArguments fills Options without opening any audio; run then reads the
 * input, applies the preset and the settings, renders and writes, in that order. A step that fails
 * puts a message in the error string and ends the job, so a bad input, preset or setting is
 * reported before rendering starts.
 */
#include "RenderJob.h"

#include "ember/plugin/EmberProcessor.h"
#include "ember/plugin/FactoryPresets.h"

#include <cmath>
#include <iostream>
#include <limits>

namespace tundra::render
{
namespace
{
/** A dry clip made on the spot: a few plucked notes, a snare hit, then silence. */
juce::AudioBuffer<float> makeDemoClip (double rate)
{
    // The notes start 0.4 s apart and last 0.35 s, so none overlap and the last ends at 1.55 s.
    // The snare runs from 1.8 to 2.0 s, which leaves two seconds of silence. The clear is needed
    // because a new AudioBuffer is not zeroed and the loops add to what is there.
    juce::AudioBuffer<float> clip (2, (int) (4.0 * rate));
    clip.clear();
    const double notes[][2] { { 0.00, 220.0 }, { 0.40, 277.18 }, { 0.80, 329.63 }, { 1.20, 440.0 } };
    for (const auto& note : notes)
    {
        const auto start = (int) (note[0] * rate);
        for (int i = 0; i < (int) (0.35 * rate); ++i)
        {
            const auto t = i / rate;
            double s = 0;
            // Harmonic h has level 1/h and decays at 6 + 3h per second, so 9 for the first and 24
            // for the sixth: the tone gets duller as it fades, as a plucked string does. The
            // highest partial is 6 * 440 = 2640 Hz, below half of the lowest accepted rate, 8000
            // Hz.
            for (int h = 1; h <= 6; ++h)
                s += std::sin (2.0 * juce::MathConstants<double>::pi * note[1] * h * t) / h
                     * std::exp (-t * (6.0 + 3.0 * h));
            clip.addSample (0, start + i, (float) (0.3 * s));
            clip.addSample (1, start + i, (float) (0.25 * s));
        }
    }
    // The fixed seed gives the same noise on each run, so renders of the demo can be compared with
    // each other.
    juce::Random noise (42);
    const auto snare = (int) (1.8 * rate);
    for (int i = 0; i < (int) (0.2 * rate); ++i)
    {
        const auto t = i / rate;
        const auto s =
            (float) ((noise.nextFloat() * 2.0 - 1.0) * 0.5 * std::exp (-t * 30.0)
                     + 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 190.0 * t) * std::exp (-t * 40.0));
        clip.addSample (0, snare + i, s);
        clip.addSample (1, snare + i, s);
    }
    return clip;
}

bool readInput (const Options& options, juce::AudioBuffer<float>& audio, double& rate, juce::String& error)
{
    if (options.source == Options::Source::impulse)
    {
        rate = options.sampleRate;
        // One sample is enough, because run adds the silent tail after the input itself.
        audio.setSize (2, 1);
        audio.setSample (0, 0, 1.0f);
        audio.setSample (1, 0, 1.0f);
        return true;
    }
    if (options.source == Options::Source::demo)
    {
        rate = options.sampleRate;
        audio = makeDemoClip (rate);
        return true;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (options.input));
    if (reader == nullptr)
    {
        error = "cannot read " + options.input.getFullPathName() + " as WAV, AIFF or FLAC";
        return false;
    }
    // AudioBuffer counts samples in int, so a longer file has to be refused before the cast below.
    // The rate limits match those parseArguments applies to --rate.
    if (reader->numChannels < 1 || reader->numChannels > 2 || reader->lengthInSamples <= 0
        || reader->lengthInSamples > std::numeric_limits<int>::max() || reader->sampleRate < 8000.0
        || reader->sampleRate > 384000.0)
    {
        error = options.input.getFullPathName() + ": only mono or stereo files of 8 to 384 kHz are supported";
        return false;
    }
    rate = reader->sampleRate;
    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    if (! reader->read (&audio, 0, audio.getNumSamples(), 0, true, true))
    {
        error = "cannot read the audio of " + options.input.getFullPathName();
        return false;
    }
    return true;
}

/** The parameter a setting names and the plain value it asks for, checked against the range. */
juce::RangedAudioParameter* parseSetting (ember::EmberProcessor& processor, const juce::String& id,
                                          const juce::String& text, float& plain, juce::String& error)
{
    // bypass is treated as an unknown ID, so it cannot be set from the command line.
    auto* parameter = id == "bypass" ? nullptr : processor.getValueTreeState().getParameter (id);
    if (parameter == nullptr)
    {
        error = "unknown parameter '" + id + "' (see --list)";
        return nullptr;
    }

    const auto value = ember::plainValueFromText (id, text);
    if (! value.has_value())
    {
        error = "'" + text + "' is not a value of " + id;
        return nullptr;
    }
    // The limits are in plain units, so the check comes before run converts the value to 0..1. An
    // out-of-range request is reported with the allowed range instead of being quietly limited.
    const auto& range = parameter->getNormalisableRange();
    if (*value < range.start || *value > range.end)
    {
        error = id + " = " + text + " is out of range (" + juce::String (range.start) + " to "
                + juce::String (range.end) + ")";
        return nullptr;
    }
    plain = *value;
    return parameter;
}

/** A factory preset loaded the way the preset manager loads it for the editor. */
bool applyPreset (ember::EmberProcessor& processor, const juce::String& name, juce::String& error)
{
    auto& presets = processor.getPresetManager();
    const auto& entries = presets.getEntries();
    for (int i = 0; i < (int) entries.size(); ++i)
    {
        // A user preset with the same name is passed over, and case is ignored. The index given to
        // loadPreset counts all entries, not just the factory ones.
        if (entries[(size_t) i].isFactory && entries[(size_t) i].name.equalsIgnoreCase (name))
        {
            presets.loadPreset (i);
            return true;
        }
    }
    error = "unknown preset '" + name + "' (see --list)";
    return false;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, juce::String& error)
{
    file.getParentDirectory().createDirectory();
    // The audio goes to a temporary file that replaces the target only once it is complete, so a
    // failed write leaves an existing output file as it was.
    juce::TemporaryFile temporary (file);
    {
        // This inner block destroys the writer before the file is moved, which completes the WAV
        // header and closes the stream. If no writer could be made, the stream still belongs to
        // this pointer and is freed here.
        std::unique_ptr<juce::OutputStream> stream = temporary.getFile().createOutputStream();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            stream != nullptr
                ? wav.createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), 32, {}, 0)
                : nullptr);
        if (writer == nullptr)
        {
            error = "cannot write " + file.getFullPathName();
            return false;
        }
        stream.release(); // the writer owns it now
        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
        {
            error = "cannot write " + file.getFullPathName();
            return false;
        }
    }
    if (! temporary.overwriteTargetFileWithTemporary())
    {
        error = "cannot replace " + file.getFullPathName();
        return false;
    }
    return true;
}
} // namespace

// Returns at the first help, list or error it meets, without looking at later arguments. The error
// returns use the comma operator: the message is assigned first, then Parse::error is the value
// returned.
Parse parseArguments (int argc, char** argv, Options& options)
{
    juce::StringArray positional;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (juce::CharPointer_UTF8 (argv[i]));
        // Takes the following argument and advances i, so the loop does not read the value again
        // as an option or a path.
        const auto needValue = [&] (juce::String& value)
        {
            if (i + 1 >= argc)
                return false;
            value = juce::String (juce::CharPointer_UTF8 (argv[++i]));
            return true;
        };
        juce::String value;
        if (arg == "-h" || arg == "--help")
            return Parse::help;
        if (arg == "--list")
            return Parse::list;
        if (arg == "--impulse")
            options.source = Options::Source::impulse;
        else if (arg == "--demo")
            options.source = Options::Source::demo;
        else if (arg == "-p" || arg == "--preset")
        {
            if (! needValue (options.preset))
                return options.error = "--preset needs a name", Parse::error;
        }
        else if (arg == "-s" || arg == "--set")
        {
            if (! needValue (value) || ! value.containsChar ('='))
                return options.error = "--set needs ID=VALUE", Parse::error;
            // Only the first '=' splits, so "decay=3.5 s" becomes "decay" and "3.5 s", and a
            // further '=' would stay in the value.
            options.settings.emplace_back (value.upToFirstOccurrenceOf ("=", false, false).trim(),
                                           value.fromFirstOccurrenceOf ("=", false, false).trim());
        }
        else if (arg == "--rate" || arg == "--block" || arg == "--max-tail")
        {
            // Digits and dots only, so "-5" and "1e3" are refused here. The limits for rate and
            // block size are checked after the loop.
            if (! needValue (value) || ! value.containsOnly ("0123456789."))
                return options.error = arg + " needs a positive number", Parse::error;
            if (arg == "--rate")
                options.sampleRate = value.getDoubleValue();
            else if (arg == "--block")
                options.blockSize = value.getIntValue();
            else
                options.maxTailSeconds = value.getDoubleValue();
        }
        else if (arg.startsWith ("-") && arg.length() > 1)
            return options.error = "unknown option " + arg, Parse::error;
        else
            positional.add (arg);
    }

    // Counted after the loop because --impulse or --demo may come after the paths. With either one
    // there is no input path, and the single positional argument is the output.
    const auto needed = options.source == Options::Source::file ? 2 : 1;
    if (positional.size() != needed)
        return options.error = options.source == Options::Source::file ? "give an input file and an output file"
                                                                       : "give an output file",
               Parse::error;
    if (options.sampleRate < 8000.0 || options.sampleRate > 384000.0 || options.blockSize < 1
        || options.blockSize > 65536)
        return options.error = "--rate must be 8000 to 384000 and --block 1 to 65536", Parse::error;

    // getChildFile resolves a relative path against this directory and takes an absolute path as
    // it is.
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    if (options.source == Options::Source::file)
        options.input = cwd.getChildFile (positional[0]);
    options.output = cwd.getChildFile (positional[positional.size() - 1]);
    return Parse::ok;
}

juce::String describeParametersAndPresets()
{
    ember::EmberProcessor processor;
    juce::String text ("parameters (ID: range, default):\n");
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            // getText expects a normalised value, so 0 and 1 give the two ends of the range in the
            // parameter's own wording.
            text << "  " << ranged->getParameterID().paddedRight (' ', 12) << ranged->getName (64).paddedRight (' ', 20)
                 << ranged->getText (0.0f, 32) << " to " << ranged->getText (1.0f, 32) << ", default "
                 << ranged->getText (ranged->getDefaultValue(), 32) << "\n";
        }
    text << "factory presets:\n";
    for (const auto& preset : ember::makeFactoryPresets())
        text << "  " << preset.name.paddedRight (' ', 20) << preset.category << "\n";
    return text;
}

bool run (const Options& options, juce::String& error)
{
    juce::AudioBuffer<float> input;
    double rate = 0;
    if (! readInput (options, input, rate, error))
        return false;

    ember::EmberProcessor processor;
    // The preset goes first so that the settings below override it.
    if (options.preset.isNotEmpty() && ! applyPreset (processor, options.preset, error))
        return false;
    for (const auto& [id, text] : options.settings)
    {
        float plain = 0;
        auto* parameter = parseSetting (processor, id, text, plain, error);
        if (parameter == nullptr)
            return false;
        // The host-facing setter takes 0..1, hence the conversion from the plain value.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    // Only the input bus follows the file's channel count. The layout has to be settled before
    // prepareToPlay, and the loop below relies on two output channels.
    auto layout = processor.getBusesLayout();
    layout.inputBuses.getReference (0) =
        input.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    if (! processor.setBusesLayout (layout))
    {
        error = "the reverb does not accept this channel layout";
        return false;
    }

    // The cap bounds the render however long a tail the processor reports. An impulse at 48000 Hz
    // with a 30 s tail gives 1 + 1440000 samples.
    const auto tailSeconds = std::min (processor.getTailLengthSeconds(), options.maxTailSeconds);
    const auto inputLength = input.getNumSamples();
    const auto totalLength = inputLength + (int) std::ceil (tailSeconds * rate);
    processor.setNonRealtime (true);
    processor.prepareToPlay (rate, options.blockSize);

    juce::AudioBuffer<float> output (2, totalLength);
    // processBlock reads its input from and writes its output to the same buffer, so a mono input
    // with stereo output still needs two channels.
    juce::AudioBuffer<float> block (
        std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), options.blockSize);
    juce::MidiBuffer midi;
    const auto showProgress = totalLength > (int) (20.0 * rate);
    int lastPercent = -1;
    for (int start = 0; start < totalLength; start += options.blockSize)
    {
        const auto n = std::min (options.blockSize, totalLength - start);
        // The view shares the memory of block and is shorter only for the last block. Clearing
        // removes the previous output and supplies the silence: with 1000 input samples and blocks
        // of 512, the second block copies 488 samples and leaves 24 at zero, and later blocks are
        // all silent.
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), block.getNumChannels(), n);
        view.clear();
        for (int c = 0; c < input.getNumChannels(); ++c)
            if (start < inputLength)
                view.copyFrom (c, 0, input, c, start, std::min (n, inputLength - start));
        processor.processBlock (view, midi);
        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, start, view, c, 0, n);

        // Progress goes to standard error, only for renders over 20 s and only when the whole
        // percentage changes, so standard output carries just the final line.
        const auto percent = (int) (100.0 * (start + n) / totalLength);
        if (showProgress && percent != lastPercent)
        {
            std::cerr << "\rrendering " << percent << "%" << std::flush;
            lastPercent = percent;
        }
    }
    if (showProgress)
        std::cerr << "\n";
    processor.releaseResources();

    if (! writeWav (options.output, output, rate, error))
        return false;
    std::cout << "wrote " << options.output.getFullPathName() << " (" << juce::String (totalLength / rate, 2) << " s, "
              << juce::String (rate, 0) << " Hz, stereo, 32-bit float)\n";
    return true;
}
} // namespace tundra::render
