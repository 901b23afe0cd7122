/*
 * Runs the offline renderer the way a command line would: arguments are parsed into options, the
 * options are run, and the file that results is inspected. Parsing and running report errors
 * separately, the first in the options and the second in a string passed to run, and the table of
 * command lines pins down which stage refuses what. The fixture gives each test a temporary
 * folder, in which the relative file names are resolved. The last test checks a render's format
 * and length against the tail that a processor with the same settings reports.
 */
#include "tools/render/RenderJob.h"

#include "ember/plugin/EmberProcessor.h"

#include <gtest/gtest.h>

namespace
{
using tundra::render::Parse;

// One row of the table. For a parse error the message is looked for in the options' error,
// otherwise in the error from run; help and list rows end after the parse result.
struct CommandLine
{
    std::vector<std::string> args;
    Parse parse;
    bool renders;
    const char* message; // part of the error, if any
};

class Renderer : public ::testing::Test
{
protected:
    // JUCE is started once for the whole suite and shut down after its last test, not around each
    // test.
    static void SetUpTestSuite() { juceInit = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    static void TearDownTestSuite() { juceInit.reset(); }

    void SetUp() override
    {
        folder = juce::File::createTempFile ("render-test");
        folder.createDirectory();
    }
    void TearDown() override { folder.deleteRecursively(); }

    // Takes the arguments without a program name and by value, since argv needs writable strings.
    Parse parse (std::vector<std::string> args, tundra::render::Options& options)
    {
        // Takes the place of argv[0]. It has to go in before the pointers are gathered, as
        // inserting could move the strings they point to.
        args.insert (args.begin(), "tundra-render");
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back (a.data());
        const auto cwd = juce::File::getCurrentWorkingDirectory();
        // Relative names are resolved against the current directory during parsing. A juce::File
        // holds a full path, so the old directory can be back in place before run is called.
        folder.setAsCurrentWorkingDirectory();
        const auto result = tundra::render::parseArguments ((int) argv.size(), argv.data(), options);
        cwd.setAsCurrentWorkingDirectory();
        return result;
    }

    static inline std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInit;
    juce::File folder;
};

TEST_F (Renderer, CommandLines)
{
    // A short input file to render.
    {
        // 4800 samples at 48 kHz make a tenth of a second.
        juce::AudioBuffer<float> tone (1, 4800);
        for (int i = 0; i < 4800; ++i)
            tone.setSample (0, i, 0.3f * std::sin ((float) i * 0.05f));
        std::unique_ptr<juce::OutputStream> stream = folder.getChildFile ("in.wav").createOutputStream();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 1, 24, {}, 0));
        // The writer has taken over the stream and will delete it, so the unique_ptr must let go
        // or it would be deleted twice. The writer's own end, at the close of this block, finishes
        // the file before it is read.
        stream.release();
        writer->writeFromAudioSampleBuffer (tone, 0, 4800);
    }
    // Has the right extension but no audio in it, which sets a file that cannot be decoded apart
    // from one that is missing.
    folder.getChildFile ("junk.wav").replaceWithText ("not audio");

    // Parsing refuses what is wrong in the command line itself: a missing file name, an unknown
    // option, a malformed pair, a bad rate. Unknown parameters or presets, values out of range and
    // unreadable inputs pass it and are refused by run.
    const CommandLine table[] {
        { { "in.wav", "out.wav" }, Parse::ok, true, "" },
        { { "--impulse", "-s", "decay=3.5 s", "-s", "style=Plate", "ir.wav" }, Parse::ok, true, "" },
        { { "--demo", "--preset", "Cathedral", "--set", "mix=40", "demo.wav" }, Parse::ok, true, "" },
        { { "--help" }, Parse::help, false, "" },
        { { "--list" }, Parse::list, false, "" },
        { { "in.wav" }, Parse::error, false, "input file and an output file" },
        { { "--impulse", "--bogus", "x.wav" }, Parse::error, false, "unknown option" },
        { { "--impulse", "--set", "decay", "x.wav" }, Parse::error, false, "ID=VALUE" },
        { { "--impulse", "--rate", "100", "x.wav" }, Parse::error, false, "--rate" },
        { { "missing.wav", "none.wav" }, Parse::ok, false, "cannot read" },
        { { "junk.wav", "none.wav" }, Parse::ok, false, "cannot read" },
        { { "--impulse", "-s", "nope=1", "x.wav" }, Parse::ok, false, "unknown parameter" },
        { { "--impulse", "-s", "decay=50", "x.wav" }, Parse::ok, false, "out of range" },
        { { "--impulse", "-s", "style=Cave", "x.wav" }, Parse::ok, false, "is not a value" },
        { { "--impulse", "-p", "No Such Preset", "x.wav" }, Parse::ok, false, "unknown preset" },
    };
    for (const auto& line : table)
    {
        tundra::render::Options options;
        const auto parsed = parse (line.args, options);
        ASSERT_EQ (parsed, line.parse) << line.args.front() << ": " << options.error;
        if (parsed == Parse::error)
        {
            EXPECT_TRUE (options.error.contains (line.message)) << options.error;
            continue;
        }
        if (parsed != Parse::ok)
            continue;
        juce::String error;
        EXPECT_EQ (tundra::render::run (options, error), line.renders) << line.args.front() << ": " << error;
        EXPECT_TRUE (error.contains (line.message)) << error;
        // A refused render must leave no output behind. Rows that fail share names such as x.wav,
        // which works because no successful row writes to them.
        EXPECT_EQ (options.output.existsAsFile(), line.renders) << line.args.front();
    }
}

TEST_F (Renderer, OutputHoldsTheInputAndTheWholeTail)
{
    tundra::render::Options options;
    ASSERT_EQ (parse ({ "--impulse", "-s", "decay=1", "-s", "predelay=100", "--rate", "44100", "ir.wav" }, options),
               Parse::ok);
    juce::String error;
    ASSERT_TRUE (tundra::render::run (options, error)) << error;

    // Given the same decay and predelay as the render, and used only to ask for the tail length;
    // no audio goes through it.
    ember::EmberProcessor reference;
    auto* decay = reference.getValueTreeState().getParameter ("decay");
    decay->setValueNotifyingHost (decay->convertTo0to1 (1.0f));
    auto* predelay = reference.getValueTreeState().getParameter ("predelay");
    predelay->setValueNotifyingHost (predelay->convertTo0to1 (100.0f));

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (options.output));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    // The impulse is one sample long and the tail is rounded up to whole samples. A tail of 2.5 s,
    // for example, would give 1 + 110250 = 110251.
    EXPECT_EQ (reader->lengthInSamples, 1 + (juce::int64) std::ceil (reference.getTailLengthSeconds() * 44100.0));
}
} // namespace
