// Loads the built LV2 bundle through JUCE's LV2 hosting, as Linux LV2 hosts do, and holds what
// it shows and plays to the processor's own parameters and to the VST3 bundle.
#include "ember/plugin/EmberProcessor.h"
#include "tools/hosting/BundleHost.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

class Lv2Host : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { juceInit = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    static void TearDownTestSuite() { juceInit.reset(); }

    static tundra::hosting::LoadedPlugin load (const char* bundle)
    {
        auto loaded = tundra::hosting::loadBundle (juce::File (bundle), rate, blockSize);
        EXPECT_TRUE (loaded) << loaded.error;
        return loaded;
    }

    /** A block through the instance, which hands it the parameter changes made since the last. */
    static void playOneBlock (juce::AudioPluginInstance& p)
    {
        juce::AudioBuffer<float> block (juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()),
                                        blockSize);
        block.clear();
        juce::MidiBuffer midi;
        p.processBlock (block, midi);
    }

    static inline std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInit;
};

/** The hosted parameter with that name that is not the host's own bypass, or null. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& p, const juce::String& name)
{
    for (auto* parameter : p.getParameters())
        if (parameter->getName (64) == name && parameter != p.getBypassParameter())
            return parameter;
    return nullptr;
}

TEST_F (Lv2Host, IdentityBusesAndEveryParametersRangeAndDefault)
{
    auto loaded = load (TUNDRA_LV2_BUNDLE);
    ASSERT_TRUE (loaded);
    const auto& d = loaded.description;
    EXPECT_EQ (d.name, "Tundra Reverb");
    EXPECT_EQ (d.manufacturerName, "Corvane");
    EXPECT_EQ (d.pluginFormatName, "LV2");
    EXPECT_EQ (d.fileOrIdentifier, TUNDRA_LV2_URI);
    EXPECT_FALSE (d.isInstrument);

    auto& p = *loaded.instance;
    ASSERT_EQ (p.getBusCount (true), 2);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p.getBus (true, 1)->getLastEnabledLayout(), juce::AudioChannelSet::stereo());
    EXPECT_FALSE (p.getBus (true, 1)->isEnabled()) << "the sidechain waits for the host to connect it";
    EXPECT_NE (p.getBypassParameter(), nullptr) << "LV2's enabled port";

    // LV2 carries plain values between a minimum and a maximum, without the knob's own travel, a
    // unit or a step (a choice's names travel as scale points): the hosted texts are plain numbers.
    ember::EmberProcessor reference;
    int checked = 0;
    for (auto* own : reference.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (own);
        ASSERT_NE (ranged, nullptr);
        const auto name = own->getName (64);
        auto* hosted = findParameter (p, name);
        ASSERT_NE (hosted, nullptr) << name;
        const auto& range = ranged->getNormalisableRange();
        const auto tolerance = 1.0e-5 * (range.end - range.start);
        EXPECT_NEAR (hosted->getCurrentValueAsText().getDoubleValue(),
                     range.convertFrom0to1 (ranged->getDefaultValue()), 10.0 * tolerance)
            << name;
        EXPECT_NEAR (hosted->getText (0.0f, 64).getDoubleValue(), range.start, tolerance) << name;
        EXPECT_NEAR (hosted->getText (1.0f, 64).getDoubleValue(), range.end, tolerance) << name;
        ++checked;
    }
    EXPECT_EQ (checked, 19);
}

TEST_F (Lv2Host, StateRoundTripsIntoASecondInstance)
{
    auto first = load (TUNDRA_LV2_BUNDLE);
    auto second = load (TUNDRA_LV2_BUNDLE);
    ASSERT_TRUE (first && second);
    first.instance->prepareToPlay (rate, blockSize);
    second.instance->prepareToPlay (rate, blockSize);

    // A legal plain value for every parameter but bypass (LV2's enabled port drives it).
    ember::EmberProcessor reference;
    std::vector<std::tuple<juce::String, float, float>> set; // name, plain value, range span
    int i = 0;
    for (auto* own : reference.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (own);
        const auto name = own->getName (64);
        if (ranged == nullptr || own == reference.getBypassParameter())
            continue;
        const auto& range = ranged->getNormalisableRange();
        const auto plain =
            range.snapToLegalValue (range.convertFrom0to1 (std::fmod (0.37f + 0.29f * (float) i++, 1.0f)));
        auto* hosted = findParameter (*first.instance, name);
        ASSERT_NE (hosted, nullptr) << name;
        hosted->setValueNotifyingHost ((plain - range.start) / (range.end - range.start));
        set.emplace_back (name, plain, range.end - range.start);
    }
    playOneBlock (*first.instance);

    juce::MemoryBlock state;
    first.instance->getStateInformation (state);
    second.instance->setStateInformation (state.getData(), (int) state.getSize());
    playOneBlock (*second.instance);

    for (const auto& [name, plain, span] : set)
    {
        auto* restored = findParameter (*second.instance, name);
        ASSERT_NE (restored, nullptr) << name;
        EXPECT_NEAR (restored->getCurrentValueAsText().getDoubleValue(), plain, 1.0e-4 * span) << name;
    }
    first.instance->releaseResources();
    second.instance->releaseResources();
}

// The same processor behind both formats: an impulse through the LV2 bundle comes out as it
// does through the VST3 bundle, sample for sample. The settings are plain values both formats
// carry exactly (ends of ranges, choices).
TEST_F (Lv2Host, AnImpulseRendersAsThroughTheVst3Bundle)
{
    struct Setting
    {
        const char* name;
        std::vector<std::pair<const char*, float>> plain;
    };
    const Setting settings[] {
        { "defaults", {} },
        { "plate at full mix", { { "Style", 2.0f }, { "Mix", 100.0f } } },
        { "ambient, largest and longest",
          { { "Style", 4.0f }, { "Size", 100.0f }, { "Decay", 20.0f }, { "Modulation", 100.0f }, { "Width", 0.0f } } },
    };

    juce::AudioBuffer<float> impulse (2, (int) (0.5 * rate));
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    impulse.setSample (1, 0, 0.5f);

    ember::EmberProcessor reference;
    for (const auto& setting : settings)
    {
        auto lv2 = load (TUNDRA_LV2_BUNDLE);
        auto vst3 = load (TUNDRA_VST3_BUNDLE);
        ASSERT_TRUE (lv2 && vst3);
        for (const auto& [name, value] : setting.plain)
        {
            const juce::RangedAudioParameter* own = nullptr;
            for (auto* candidate : reference.getParameters())
                if (candidate->getName (64) == name)
                    own = dynamic_cast<juce::RangedAudioParameter*> (candidate);
            ASSERT_NE (own, nullptr) << name;
            auto* throughLv2 = findParameter (*lv2.instance, name);
            auto* throughVst3 = findParameter (*vst3.instance, name);
            ASSERT_TRUE (throughLv2 != nullptr && throughVst3 != nullptr) << name;
            const auto& range = own->getNormalisableRange();
            throughLv2->setValueNotifyingHost ((value - range.start) / (range.end - range.start));
            throughVst3->setValueNotifyingHost (own->convertTo0to1 (value));
        }

        const auto viaLv2 = tundra::hosting::render (*lv2.instance, impulse, rate, blockSize);
        const auto viaVst3 = tundra::hosting::render (*vst3.instance, impulse, rate, blockSize);
        float peak = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < impulse.getNumSamples(); ++i)
            {
                ASSERT_EQ (viaLv2.getSample (c, i), viaVst3.getSample (c, i))
                    << setting.name << ", channel " << c << ", sample " << i;
                peak = std::max (peak, std::abs (viaLv2.getSample (c, i)));
            }
        EXPECT_GT (peak, 1.0e-3f) << setting.name;
    }
}
} // namespace
