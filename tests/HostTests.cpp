// Loads the built bundle through JUCE's VST3 hosting and checks what a host sees.
#include "tools/hosting/BundleHost.h"

#include <gtest/gtest.h>

#ifdef __linux__
 #include "tools/idlecpu/ThreadUsage.h"

 #include <chrono>
 #include <optional>
 #include <thread>
#endif

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

class Host : public ::testing::Test
{
protected:
    // JUCE's message manager has to exist before a plug-in is loaded and until the last one is
    // gone, so it is held for the whole suite and not for each test.
    static void SetUpTestSuite() { juceInit = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    static void TearDownTestSuite() { juceInit.reset(); }

    static tundra::hosting::LoadedPlugin load()
    {
        // Each call gives an instance of its own. The expectation records the loader's error text
        // but does not stop the test, so callers must still assert on the result before they touch
        // the instance.
        auto loaded = tundra::hosting::loadVst3 (juce::File (TUNDRA_VST3_BUNDLE), rate, blockSize);
        EXPECT_TRUE (loaded) << loaded.error;
        return loaded;
    }

    static inline std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInit;
};

TEST_F (Host, IdentityAsTheFactoryReportsIt)
{
    auto loaded = load();
    ASSERT_TRUE (loaded);
    const auto& d = loaded.description;
    EXPECT_EQ (d.name, "Tundra Reverb");
    EXPECT_EQ (d.manufacturerName, "Corvane");
    EXPECT_EQ (d.version, "1.0.12");
    EXPECT_EQ (d.category, "Fx|Fx|Reverb");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (loaded.instance->getName(), "Tundra Reverb");
    EXPECT_FALSE (loaded.instance->acceptsMidi());
}

TEST_F (Host, StereoBusesWithAnInactiveStereoSidechain)
{
    auto loaded = load();
    ASSERT_TRUE (loaded);
    auto& p = *loaded.instance;
    ASSERT_EQ (p.getBusCount (true), 2);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (p.getBus (true, 0)->isEnabled());
    EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    // A bus that is off reports a disabled layout as its current one; the last enabled layout
    // tells what it will have once a host switches it on.
    EXPECT_EQ (p.getBus (true, 1)->getLastEnabledLayout(), juce::AudioChannelSet::stereo());
    EXPECT_FALSE (p.getBus (true, 1)->isEnabled());
}

TEST_F (Host, ParametersInOrderWithTheirDefaultTexts)
{
    auto loaded = load();
    ASSERT_TRUE (loaded);
    // The order is part of what is checked, since hosts and the tests here also reach parameters
    // by index. Two texts go through fromUTF8 because they hold bytes outside ASCII, which the
    // plain string constructor does not take.
    const std::pair<const char*, juce::String> expected[] {
        { "Style", "Hall" },
        { "Size", "50%" },
        { "Decay", "2.20 s" },
        { "Predelay", "15.0 ms" },
        { "Early", "50%" },
        { "Diffusion", "75%" },
        { "Modulation", "30%" },
        { "Low Decay", juce::String::fromUTF8 ("1.20 \xc3\x97") },
        { "High Decay", juce::String::fromUTF8 ("0.50 \xc3\x97") },
        { "Low Cut", "120 Hz" },
        { "High Cut", "12.0 kHz" },
        { "Width", "100%" },
        { "Ducking", "0%" },
        { "Mix", "25%" },
        { "Freeze", "Off" },
        { "Equal Power Mix", "On" },
        { "Output", "0.0 dB" },
        { "External Sidechain", "Off" },
        { "Bypass", "Off" },
    };
    const auto& params = loaded.instance->getParameters();
    // Checked first and fatally, because the loop runs over the plug-in's list and would read past
    // the end of the expected one if that were longer.
    ASSERT_EQ (params.size(), (int) std::size (expected));
    for (int i = 0; i < params.size(); ++i)
    {
        EXPECT_EQ (params[i]->getName (64), expected[i].first) << i;
        EXPECT_EQ (params[i]->getCurrentValueAsText(), expected[i].second) << i;
    }
    EXPECT_EQ (loaded.instance->getBypassParameter(), params.getLast());
}

TEST_F (Host, StateRoundTripsIntoASecondInstance)
{
    auto first = load();
    auto second = load();
    ASSERT_TRUE (first && second);
    const auto& params = first.instance->getParameters();
    // Spreads the values over the range: 0.37, 0.66, 0.95, then 1.24 wrapped to 0.24. Neighbours
    // differ, so values restored to the wrong parameter show. The last parameter, the bypass,
    // keeps its default but is compared below with the others.
    for (int i = 0; i < params.size() - 1; ++i)
        params[i]->setValueNotifyingHost (std::fmod (0.37f + 0.29f * (float) i, 1.0f));

    juce::MemoryBlock state;
    first.instance->getStateInformation (state);
    second.instance->setStateInformation (state.getData(), (int) state.getSize());

    const auto& restored = second.instance->getParameters();
    // Texts are compared and not raw values, so a rounding difference too small to be displayed
    // does not count.
    for (int i = 0; i < params.size(); ++i)
        EXPECT_EQ (restored[i]->getCurrentValueAsText(), params[i]->getCurrentValueAsText()) << params[i]->getName (64);
}

TEST_F (Host, DryAtMixZeroAndAFiniteTailOtherwise)
{
    auto loaded = load();
    ASSERT_TRUE (loaded);
    auto& p = *loaded.instance;
    // Reached by index, with the name asserted right after, so that a change of order fails here
    // and not as a puzzling audio difference.
    auto* mix = p.getParameters()[13];
    ASSERT_EQ (mix->getName (64), "Mix");
    p.prepareToPlay (rate, blockSize);
    juce::Random random (3);
    juce::MidiBuffer midi;

    // Runs one block of noise between -0.5 and 0.5, or of silence, and returns the output. The
    // input is copied out before processing, because processBlock works in place and overwrites
    // it.
    const auto runBlock = [&] (bool silent, juce::AudioBuffer<float>& input)
    {
        juce::AudioBuffer<float> block (juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()),
                                        blockSize);
        for (int c = 0; c < block.getNumChannels(); ++c)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (c, i, silent ? 0.0f : random.nextFloat() - 0.5f);
        input.makeCopyOf (block);
        p.processBlock (block, midi);
        return block;
    };

    // Set after prepareToPlay but before the first block. The comparison is exact from the first
    // sample on, so no remainder of the default 25% mix may be heard.
    mix->setValueNotifyingHost (0.0f);
    juce::AudioBuffer<float> input;
    for (int b = 0; b < 20; ++b)
    {
        const auto out = runBlock (false, input);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (out.getSample (c, i), input.getSample (c, i)) << b << " " << c << " " << i;
    }

    mix->setValueNotifyingHost (1.0f);
    // Fills the reverb with 5120 samples of noise, about 107 ms, which is well past the default
    // predelay of 15 ms.
    for (int b = 0; b < 20; ++b)
        runBlock (false, input);
    float tail = 0.0f;
    // From here on the input is silent, so whatever comes out was stored in the plug-in. Each
    // sample is also checked for NaN and infinity, which a peak alone could miss.
    for (int b = 0; b < 20; ++b)
    {
        const auto out = runBlock (true, input);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                ASSERT_TRUE (std::isfinite (out.getSample (c, i)));
                tail = std::max (tail, std::abs (out.getSample (c, i)));
            }
    }
    EXPECT_GT (tail, 1.0e-3f) << "the reverb rings on after the input stops";
    p.releaseResources();
}

#ifdef __linux__
/** The bundle's own message thread, by the name our build of JUCE's plug-in wrapper gives it. */
std::optional<tundra::threads::ThreadUsage> pluginMessageThread()
{
    // Linux keeps at most 15 characters of a thread's name, so the comparison uses the name as the
    // kernel holds it.
    for (const auto& thread : tundra::threads::sampleThreads())
        if (thread.name == tundra::threads::kernelThreadName ("JUCE Plugin Msg"))
            return thread;
    return std::nullopt;
}

// JUCE's Linux plug-in message thread polls its queue about a thousand times a second; the
// wrapper we build lets it sleep until there is work: a few dozen wake-ups a second while idle,
// more while loading leaves messages behind or an X display sends events. The bound sits far
// from both, so neither a busy machine nor a display decides the outcome.
TEST_F (Host, IdlePluginMessageThreadSleepsUntilThereIsWork)
{
    auto loaded = load();
    ASSERT_TRUE (loaded);
    loaded.instance->prepareToPlay (rate, blockSize);
    std::this_thread::sleep_for (std::chrono::milliseconds (500)); // past what loading left to do
    // The wake-ups are a running count, so only the difference between two samples says anything
    // about the idle time.
    const auto before = pluginMessageThread();
    ASSERT_TRUE (before.has_value())
        << "no thread named \"JUCE Plugin Msg\": the bundle was built with JUCE's own message thread";
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for (std::chrono::seconds (1));
    const auto after = pluginMessageThread();
    // The elapsed time is measured, since a sleep may last longer than asked: 60 wake-ups in 1.2 s
    // are 50 a second, not 60.
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE (after.has_value());
    // Counts of two different threads cannot be subtracted, so it has to be the same thread both
    // times.
    ASSERT_EQ (after->id, before->id);
    EXPECT_LT ((double) (after->wakeUps - before->wakeUps) / seconds, 300.0) << "wake-ups a second";
    loaded.instance->releaseResources();
}
#endif

/** The hosted parameter with that name, or null. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& p, const juce::String& name)
{
    for (auto* parameter : p.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    return nullptr;
}

// Hosts pick their block size freely and change it between sessions: a static setting must
// sound the same, sample for sample, whatever the blocks are.
TEST_F (Host, OutputDoesNotDependOnTheHostsBlockSize)
{
    struct Setting
    {
        const char* name;
        // Values are on the host's 0 to 1 scale. The five styles are spread evenly over it, so
        // plate, the third, is 2 / 4 = 0.5.
        std::vector<std::pair<const char*, float>> normalised;
    };
    const Setting settings[] {
        { "defaults", {} },
        { "plate at full mix", { { "Style", 0.5f }, { "Mix", 1.0f } } },
        { "ambient, long and moving",
          { { "Style", 1.0f }, { "Decay", 0.8f }, { "Modulation", 1.0f }, { "Width", 0.3f } } },
        { "room with ducking and cuts",
          { { "Style", 0.0f }, { "Ducking", 0.5f }, { "Low Cut", 0.6f }, { "High Cut", 0.3f } } },
    };

    // An impulse with 28800 samples to ring in, at a different level on each channel so that
    // swapped channels would not go unnoticed.
    juce::AudioBuffer<float> impulse (2, (int) (0.6 * rate));
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    impulse.setSample (1, 0, 0.5f);

    for (const auto& setting : settings)
    {
        juce::AudioBuffer<float> reference;
        // The first size gives the reference for the others. 17 and 1000 do not divide the 28800
        // samples, so those runs also end in a shorter remainder, and 1 puts a block boundary at
        // every sample.
        for (const auto hostBlock : { 256, 64, 17, 1000, 1 })
        {
            // A new instance for every run, so that no tail or moving modulation is carried over
            // from the run before.
            auto loaded = load();
            ASSERT_TRUE (loaded);
            auto& p = *loaded.instance;
            for (const auto& [name, value] : setting.normalised)
            {
                auto* parameter = findParameter (p, name);
                ASSERT_NE (parameter, nullptr) << name;
                parameter->setValueNotifyingHost (value);
            }
            const auto out = tundra::hosting::render (p, impulse, rate, hostBlock);
            // The reference is declared inside the loop over settings, so it is empty exactly on
            // the first block size of each.
            if (reference.getNumSamples() == 0)
            {
                reference = out;
                continue;
            }
            // Equality is exact: smoothing or modulation that advanced once per host block, and
            // not by samples, would differ here.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < out.getNumSamples(); ++i)
                    ASSERT_EQ (out.getSample (c, i), reference.getSample (c, i))
                        << setting.name << ", blocks of " << hostBlock << ", channel " << c << ", sample " << i;
        }
    }
}

/** The plug-in's own saved state inside a VST3 host's state, and back. */
struct ComponentState
{
    // The host's state is XML with the plug-in's bytes as encoded text in the IComponent element.
    // The result is an empty block if the data is not such XML or has no such element.
    static juce::MemoryBlock read (const juce::MemoryBlock& hostState)
    {
        juce::MemoryBlock component;
        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
            if (const auto* element = xml->getChildByName ("IComponent"))
                component.fromBase64Encoding (element->getAllSubText());
        return component;
    }

    // Puts other plug-in bytes into a copy of the host's state and leaves its remaining elements
    // as they were. It needs a state that does have an IComponent element, such as one that read
    // got bytes from.
    static juce::MemoryBlock replace (const juce::MemoryBlock& hostState, const juce::MemoryBlock& component)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        auto* element = xml->getChildByName ("IComponent");
        // The old text is a child element too; if it stayed, the new text would be added behind it
        // and the two would be decoded as one.
        element->deleteAllChildElements();
        // MemoryBlock has its own text encoding, so this must be paired with fromBase64Encoding in
        // read and not with a standard Base64 decoder.
        element->addTextElement (component.toBase64Encoding());
        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*xml, result);
        return result;
    }
};

TEST_F (Host, ABSlotsTravelWithTheState)
{
    auto first = load();
    auto second = load();
    ASSERT_TRUE (first && second);

    // Give the first instance a state with B showing and A hidden, as the editor would leave it.
    juce::MemoryBlock hostState;
    first.instance->getStateInformation (hostState);
    const auto component = ComponentState::read (hostState);
    auto document = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
    ASSERT_NE (document, nullptr);
    ASSERT_EQ (document->getTagName(), "ATLAS_STATE");
    // JUCE's binary XML: magic, text length, the text, a zero byte; the wrapper may add more.
    const auto stateLength =
        9 + (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (component.getData()) + 4);
    // Lookups by name return the first match, so a pair of slots already in the state would hide
    // the one added here.
    if (auto* old = document->getChildByName ("AB_COMPARE"))
        document->removeChildElement (old, true);
    auto* slots = document->createNewChildElement ("AB_COMPARE");
    slots->setAttribute ("active", 1);
    auto* hidden = slots->createNewChildElement ("SNAPSHOT");
    auto* decay = hidden->createNewChildElement ("PARAM");
    decay->setAttribute ("id", "decay");
    // Not the default decay of 2.20 s, so finding 3.5 at the end means that it travelled all the
    // way from this snapshot.
    decay->setAttribute ("value", 3.5);
    juce::MemoryBlock crafted;
    juce::AudioProcessor::copyXmlToBinary (*document, crafted);
    // The crafted XML differs in length from the original, so the extra bytes are found by the
    // original's length: with 1000 bytes of text they start at 4 + 4 + 1000 + 1 = 1009.
    if (component.getSize() > stateLength) // what the wrapper keeps after the plug-in's own bytes
        crafted.append (static_cast<const char*> (component.getData()) + stateLength,
                        component.getSize() - stateLength);
    const auto craftedHost = ComponentState::replace (hostState, crafted);
    first.instance->setStateInformation (craftedHost.getData(), (int) craftedHost.getSize());

    // Through the real interface into a second instance, and out of it again.
    juce::MemoryBlock saved;
    // Saved anew by the first instance and not passed on as crafted, so the slots must survive a
    // load and a save in each of the two instances.
    first.instance->getStateInformation (saved);
    second.instance->setStateInformation (saved.getData(), (int) saved.getSize());
    juce::MemoryBlock resaved;
    second.instance->getStateInformation (resaved);
    const auto again = ComponentState::read (resaved);
    const auto result = juce::AudioProcessor::getXmlFromBinary (again.getData(), (int) again.getSize());
    ASSERT_NE (result, nullptr);
    const auto* restoredSlots = result->getChildByName ("AB_COMPARE");
    ASSERT_NE (restoredSlots, nullptr);
    // B must still be the one showing, with the hidden snapshot beside it and not merged into the
    // live parameters.
    EXPECT_EQ (restoredSlots->getIntAttribute ("active"), 1);
    const auto* snapshot = restoredSlots->getChildByName ("SNAPSHOT");
    ASSERT_NE (snapshot, nullptr);
    const auto* restoredDecay = snapshot->getChildByAttribute ("id", "decay");
    ASSERT_NE (restoredDecay, nullptr);
    EXPECT_DOUBLE_EQ (restoredDecay->getDoubleAttribute ("value"), 3.5);
}
} // namespace
