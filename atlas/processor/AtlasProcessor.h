#pragma once

#include "ABCompare.h"
#include "DeClicker.h"
#include "DryDelayLine.h"
#include "LevelMatcher.h"
#include "LevelMeterSource.h"
#include "atlas/presets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

namespace atlas
{
/** The processor every product derives from. It frames each block: cleans the input, keeps a
    dry copy, calls the product's hooks, then applies bypass, Delta, Match, the de-click after
    resets and the output meter, so no product implements those itself. */
class AtlasProcessor : public juce::AudioProcessor, public juce::AudioProcessorListener
{
public:
    struct Options
    {
        bool sidechain = false;    // add an inactive stereo "Sidechain" input
        bool monoToStereo = false; // accept a mono input on a stereo output and upmix it
        KeptOnLoad keptOnLoad;     // the parameters loading a preset, Init or Default leaves alone
    };

    using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;
    using MillisecondClock = juce::uint32 (*)();

    static inline const juce::Identifier stateType { "ATLAS_STATE" };
    static constexpr int stateVersion = 1;
    static inline const juce::String bypassId { "bypass" };

    AtlasProcessor (ParameterList parameters, const juce::String& productCode,
                    std::vector<FactoryPreset> factoryPresets, Options options);
    ~AtlasProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    void reset() override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // Hooks for the product.

    /** Once per prepare, after the frame has prepared itself. */
    virtual void prepareEffect (double sampleRate, int maximumBlockSize) = 0;
    /** Once per processed block: main is cleaned and processed in place; sidechain may be null. */
    virtual void processEffect (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain) = 0;
    /** At the end of prepare, for a requested reset and after a long pause. */
    virtual void resetEffect() {}
    /** After processEffect; returning true means reference holds a replacement dry signal. */
    virtual bool renderDryReference (juce::AudioBuffer<float>& reference, int numChannels, int numSamples);
    /** Instead of processEffect for a fully bypassed block. */
    virtual void processEffectBypassed (juce::AudioBuffer<float>& main);
    /** While loading a state saved by an older version. */
    virtual void upgradeState (juce::ValueTree& state, int fromVersion);
    /** The product's latency in samples, or -1 for none. */
    virtual int getEffectLatencySamples() { return -1; }

    //==============================================================================
    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return *valueTreeState; }
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }
    UndoGrouping& getUndoGrouping() noexcept { return *undoGrouping; }
    ABCompare& getABCompare() noexcept { return *abCompare; }
    PresetManager& getPresetManager() noexcept { return *presetManager; }
    LevelMeterSource& getOutputMeter() noexcept { return outputMeter; }
    const juce::String& getProductCode() const noexcept { return productCode; }
    float getMatchGainDb() const noexcept { return levelMatcher.getGainDb(); }

    std::atomic<bool> deltaEnabled { false };
    std::atomic<bool> matchEnabled { false };
    bool compareActive = false;

    /** Alt-click on Bypass: bypass and Match on together, or both back as they were. */
    bool toggleMatchedBypass();

    /** Tests replace the millisecond counter that long pauses and de-click arming are timed by. */
    void setMillisecondClock (MillisecondClock clock) noexcept { millisecondClock = clock; }

protected:
    /** True during processEffect when the previous block was not processed by the product. */
    bool freshStart = true;

    // juce::AudioProcessorListener
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;

private:
    static BusesProperties makeBuses (Options options);
    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout (ParameterList parameters);

    void processSlice (juce::AudioBuffer<float>& buffer);
    bool isBypassOn() const noexcept { return bypassParameter->get(); }
    juce::AudioBuffer<float>* findSidechain (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>& view,
                                             bool willUpmix, int numSamples);
    void processProductOrBypass (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain, int channels,
                                 int numSamples);
    void resetFrame() noexcept;
    juce::int64 readHostPosition();
    juce::uint32 now() const { return millisecondClock(); }

    juce::UndoManager undoManager { 30000, 30 };
    std::unique_ptr<juce::AudioProcessorValueTreeState> valueTreeState;
    std::unique_ptr<UndoGrouping> undoGrouping;
    std::unique_ptr<PresetManager> presetManager;
    std::unique_ptr<ABCompare> abCompare;
    juce::AudioParameterBool* bypassParameter = nullptr;
    const bool monoToStereo;
    const juce::String productCode;

    LevelMeterSource outputMeter;
    LevelMatcher levelMatcher;
    juce::AudioBuffer<float> dryBuffer, dryReferenceBuffer, sidechainCopy;
    DryDelayLine dryDelay;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> bypassMix, deltaMix;
    bool matchBeforeCompare = false;

    std::atomic<bool> resetPending { false };
    bool snapBypassMix = true;
    int samplesSinceFreshStart = 1 << 30;
    double sampleRate = 44100.0;
    DeClicker deClicker;
    juce::uint32 lastBlockTime = 0;
    juce::int64 expectedNextSample = -1;
    std::atomic<bool> prepared { false }, preparing { false };
    MillisecondClock millisecondClock = &juce::Time::getMillisecondCounter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AtlasProcessor)
};
} // namespace atlas
