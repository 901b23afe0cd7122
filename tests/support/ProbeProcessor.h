#pragma once

#include "atlas/processor/AtlasProcessor.h"

#include <vector>

namespace tundra::test
{
/** A product that shows what the frame hands it: it records every hook call and, by default,
    replaces its input with a constant so that product and dry signal differ. */
class ProbeProcessor : public atlas::AtlasProcessor
{
public:
    ProbeProcessor() : atlas::AtlasProcessor (makeParameters(), "Probe", {}, { true, true, {} }) {}

    struct Call
    {
        int numSamples = 0;
        bool freshStart = false;
        bool hadSidechain = false;
    };

    void prepareEffect (double, int) override { ++prepareCalls; }
    void resetEffect() override { ++resetCalls; }
    void processEffectBypassed (juce::AudioBuffer<float>&) override { ++bypassedCalls; }

    void processEffect (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain) override
    {
        calls.push_back ({ main.getNumSamples(), freshStart, sidechain != nullptr });
        seenMain.makeCopyOf (main);
        if (sidechain != nullptr)
            seenSidechain.makeCopyOf (*sidechain);
        if (outputConstant.has_value())
            for (int c = 0; c < main.getNumChannels(); ++c)
                juce::FloatVectorOperations::fill (main.getWritePointer (c), *outputConstant, main.getNumSamples());
        else
            main.applyGain (gain);
    }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    void setBypass (bool on) { getBypassParameter()->setValueNotifyingHost (on ? 1.0f : 0.0f); }

    std::optional<float> outputConstant;
    float gain = 1.0f;
    std::vector<Call> calls;
    juce::AudioBuffer<float> seenMain, seenSidechain;
    int prepareCalls = 0, resetCalls = 0, bypassedCalls = 0;

private:
    static ParameterList makeParameters()
    {
        ParameterList list;
        list.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "amount", 1 }, "Amount", 0.0f,
                                                                     1.0f, 0.5f));
        return list;
    }
};

/** A millisecond counter the test moves by hand. */
struct ManualClock
{
    static inline juce::uint32 nowMs = 1000;
    static juce::uint32 read() { return nowMs; }
};

/** A play head that reports a playing transport at a chosen sample position. */
class FixedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setTimeInSamples (samplePosition);
        return info;
    }

    bool playing = true;
    juce::int64 samplePosition = 0;
};
} // namespace tundra::test
