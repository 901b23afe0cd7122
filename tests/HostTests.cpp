// Loads the built bundle through JUCE's VST3 hosting and checks what a host sees.
#include "tools/hosting/BundleHost.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

class Host : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { juceInit = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    static void TearDownTestSuite() { juceInit.reset(); }

    static tundra::hosting::LoadedPlugin load()
    {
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
    EXPECT_EQ (p.getBus (true, 1)->getLastEnabledLayout(), juce::AudioChannelSet::stereo());
    EXPECT_FALSE (p.getBus (true, 1)->isEnabled());
}

TEST_F (Host, ParametersInOrderWithTheirDefaultTexts)
{
    auto loaded = load();
    ASSERT_TRUE (loaded);
    const std::pair<const char*, juce::String> expected[] {
        { "Style", "Hall" }, { "Size", "50%" }, { "Decay", "2.20 s" }, { "Predelay", "15.0 ms" },
        { "Early", "50%" }, { "Diffusion", "75%" }, { "Modulation", "30%" },
        { "Low Decay", juce::String::fromUTF8 ("1.20 \xc3\x97") }, { "High Decay", juce::String::fromUTF8 ("0.50 \xc3\x97") },
        { "Low Cut", "120 Hz" }, { "High Cut", "12.0 kHz" }, { "Width", "100%" }, { "Ducking", "0%" }, { "Mix", "25%" },
        { "Freeze", "Off" }, { "Equal Power Mix", "On" }, { "Output", "0.0 dB" }, { "External Sidechain", "Off" },
        { "Bypass", "Off" },
    };
    const auto& params = loaded.instance->getParameters();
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
    for (int i = 0; i < params.size() - 1; ++i)
        params[i]->setValueNotifyingHost (std::fmod (0.37f + 0.29f * (float) i, 1.0f));

    juce::MemoryBlock state;
    first.instance->getStateInformation (state);
    second.instance->setStateInformation (state.getData(), (int) state.getSize());

    const auto& restored = second.instance->getParameters();
    for (int i = 0; i < params.size(); ++i)
        EXPECT_EQ (restored[i]->getCurrentValueAsText(), params[i]->getCurrentValueAsText()) << params[i]->getName (64);
}

TEST_F (Host, DryAtMixZeroAndAFiniteTailOtherwise)
{
    auto loaded = load();
    ASSERT_TRUE (loaded);
    auto& p = *loaded.instance;
    auto* mix = p.getParameters()[13];
    ASSERT_EQ (mix->getName (64), "Mix");
    p.prepareToPlay (rate, blockSize);
    juce::Random random (3);
    juce::MidiBuffer midi;

    const auto runBlock = [&] (bool silent, juce::AudioBuffer<float>& input) {
        juce::AudioBuffer<float> block (juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), blockSize);
        for (int c = 0; c < block.getNumChannels(); ++c)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (c, i, silent ? 0.0f : random.nextFloat() - 0.5f);
        input.makeCopyOf (block);
        p.processBlock (block, midi);
        return block;
    };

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
    for (int b = 0; b < 20; ++b)
        runBlock (false, input);
    float tail = 0.0f;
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
} // namespace
