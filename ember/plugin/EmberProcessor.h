#pragma once

#include "ParameterLayout.h"
#include "ember/dsp/EarlyReflections.h"
#include "ember/dsp/EnvelopeFollower.h"
#include "ember/dsp/ReverbCore.h"
#include "ember/dsp/StereoSvf.h"
#include "ember/dsp/TailFlush.h"

#include <array>
#include <atomic>

namespace ember
{
/** Tundra Reverb's processor: the parameter set, the reverb behind the framework's hooks,
    its tail report and the upgrade of states saved before "Equal Power Mix" existed. */
class EmberProcessor : public atlas::AtlasProcessor,
                       private juce::AudioProcessorParameter::Listener,
                       private juce::ValueTree::Listener
{
public:
    static inline const juce::String productCode { "Ember" };

    EmberProcessor();
    ~EmberProcessor() override;

    double getTailLengthSeconds() const override;
    /** The reverb's editor; defined with the plug-in's entry point, where engine and editor meet. */
    juce::AudioProcessorEditor* createEditor() override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    void prepareEffect (double sampleRate, int maximumBlockSize) override;
    void processEffect (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain) override;
    void resetEffect() override;
    void processEffectBypassed (juce::AudioBuffer<float>& main) override;

    /** The settings record the core was last given. */
    const CoreSettings& getCoreSettings() const noexcept { return coreSettings; }

    /** Whether the network may sleep through silence (on unless a render wants to compare). */
    void allowSleep (bool allowed) noexcept { sleepAllowed = allowed; }
    /** Whether the last block left the network asleep. */
    bool isAsleep() const noexcept { return asleep; }

    /** Adds "levelMatch" = off to a saved state that predates it; anything else passes unchanged. */
    static juce::MemoryBlock upgradeLevelMatch (const void* data, int sizeInBytes);

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    template <typename Parameter>
    Parameter* parameter (const juce::String& id);
    static float peakOf (const float* x, int numSamples) noexcept
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (x, numSamples);
        return std::max (-range.getStart(), range.getEnd());
    }

    juce::AudioParameterFloat *size, *decay, *predelay, *early, *diffusion, *modulation, *lowDecay, *highDecay, *lowCut,
        *highCut, *width, *ducking, *mix, *output;
    juce::AudioParameterChoice* style;
    juce::AudioParameterBool *freeze, *levelMatch, *externalSc;

    /** Maps changed parameters through the style into the core's settings and the block
        targets; returns whether anything changed. */
    bool updateSettings();
    void setSmootherTargets (bool jump);
    void renderBlock (juce::AudioBuffer<float>& main, const float* keyL, const float* keyR);
    void renderChunk (juce::AudioBuffer<float>& main, int start, int numSamples, const float* keyL, const float* keyR);
    void feedForward (const float* inL, const float* inR, int numSamples) noexcept;
    void runCore (int numSamples) noexcept;
    void renderWet (float* outL, float* outR, int start, int numSamples, const float* keyL, const float* keyR) noexcept;
    void filterAndFollowKey (int start, int numSamples, const float* keyL, const float* keyR) noexcept;
    void refreshWetFilters() noexcept;
    void applyOutputGain (juce::AudioBuffer<float>& main) noexcept;
    /** mixSample (sample, gains) with the dry/wet law's gains of each sample, gliding or settled. */
    template <typename Mix>
    void forEachMixGain (int numSamples, Mix&& mixSample) noexcept;
    /** Whether the network may sleep after this awake block, which had a silent input or not. */
    void watchForQuiet (bool inputSilent, int numSamples) noexcept;
    /** The most the width and the output gain could raise the measured wet by. */
    float gainAfterWet() const noexcept;
    /** A block of silence while the network sleeps: the dry path, the key's envelope and the
        smoothers go on, the wet is exact silence. */
    void renderAsleep (juce::AudioBuffer<float>& main, const float* keyL, const float* keyR, float inputPeak) noexcept;

    using LinearSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    using CutoffSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;

    double sampleRate = 44100.0;
    EarlyReflections earlyStage;
    ReverbCore core;
    CoreSettings coreSettings;

    // Block control.
    std::array<float, 12> settingsSignature {};
    float heldSize = -1.0f;
    float predelayTarget = 0.0f, earlySpacingTarget = 0.0f, earlyLevelTarget = 0.0f;
    bool hasRun = false;
    float inputFade = 1.0f, inputFadeStep = 1.0f;
    TailFlush flush;
    int changeWindow = 4410, samplesSinceChange = 1 << 30;
    float tailPeak = 0.0f;

    // Sleep through silence: once the input has been silent and the wet below quietLevel for
    // quietSpan samples (the pre-delay ring's length, longer than the network's memory), the
    // network stops until input or a change comes.
    static constexpr float silentInput = 1.0e-8f, quietLevel = 1.0e-7f; // -160 and -140 dBFS
    bool sleepAllowed = true, asleep = false;
    int quietSamples = 0, quietSpan = 1;
    float quietPeak = 0.0f; // the wet's peak in this block, measured while the input is silent
    float sleepGain = 1.0f; // gainAfterWet when the network fell asleep: more wakes it

    // The wet path around the core.
    StereoSvf lowCutFilter { StereoSvf::Mode::highPass }, highCutFilter { StereoSvf::Mode::lowPass };
    bool wetFiltersMarked = true;
    float appliedLowCut = -1.0f, appliedHighCut = -1.0f;
    EnvelopeFollower duckingFollower;
    LinearSmoother mixSmoother, widthSmoother, earlyLevelSmoother, equalPowerSmoother, duckingSmoother, outputSmoother;
    CutoffSmoother lowCutSmoother, highCutSmoother;

    // Per-chunk scratch: the core runs over a chunk at once between the feed-forward stages.
    static constexpr int chunkLength = EarlyReflections::maxRun;
    std::array<float, chunkLength> dryL {}, dryR {}, fadedL {}, fadedR {}, earlyLevels {}, lateL {}, lateR {},
        earlyL {}, earlyR {};
    std::array<float, chunkLength> coreInL {}, coreInR {}, tailL {}, tailR {}, flushOutGain {}, duckGains {};
    std::array<bool, chunkLength> clearAfter {};

    // Raised from any thread by the listeners, consumed by the audio thread.
    std::atomic<bool> bypassSeen { false };
    std::atomic<bool> presetChanged { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmberProcessor)
};
} // namespace ember
