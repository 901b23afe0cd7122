/*
 * Runs the shared block pipeline around a product's hooks. processBlock cuts oversized host blocks
 * into slices, and processSlice takes each one through pending resets, pause detection, upmix and
 * the dry copy. processProductOrBypass then either calls the product or puts out the delayed dry
 * signal, and Delta, the de-click and the meter work on that result. prepareToPlay has to come
 * first, since it sizes the buffers and so sets the slice length. Parameter callbacks on the
 * message thread feed the undo grouping and keep the reported latency current.
 */
#include "AtlasProcessor.h"

#include "SampleCleaning.h"

namespace atlas
{
namespace
{
// Half of DryDelayLine::ringLength, so a slice of up to 65536 samples still fits the ring beside
// the longest delay and can take its straight-copy path.
constexpr int maxDryDelay = 65536;
constexpr int samplesSinceFreshStartLimit = 1 << 30;
constexpr juce::uint32 deClickWindowMs = 100;
constexpr juce::uint32 longPauseMs = 250;
} // namespace

AtlasProcessor::BusesProperties AtlasProcessor::makeBuses (Options options)
{
    auto buses = BusesProperties()
                     .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                     .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
    if (options.sidechain)
        buses = buses.withInput ("Sidechain", juce::AudioChannelSet::stereo(), false);
    return buses;
}

juce::AudioProcessorValueTreeState::ParameterLayout AtlasProcessor::makeLayout (ParameterList parameters)
{
    parameters.push_back (
        std::make_unique<juce::AudioParameterBool> (juce::ParameterID { bypassId, 1 }, "Bypass", false));
    return { std::make_move_iterator (parameters.begin()), std::make_move_iterator (parameters.end()) };
}

AtlasProcessor::AtlasProcessor (ParameterList parameters, const juce::String& code, std::vector<FactoryPreset> presets,
                                Options options)
    : juce::AudioProcessor (makeBuses (options)),
      monoToStereo (options.monoToStereo),
      productCode (code)
{
    // The three objects made after this one hold on to it, and the last two also take the undo
    // grouping, so the order is fixed. The members are declared in the same order and are
    // destroyed in reverse.
    valueTreeState = std::make_unique<juce::AudioProcessorValueTreeState> (*this, &undoManager, stateType,
                                                                           makeLayout (std::move (parameters)));
    undoGrouping = std::make_unique<UndoGrouping> (*valueTreeState);
    presetManager = std::make_unique<PresetManager> (*valueTreeState, *undoGrouping, productCode, std::move (presets),
                                                     std::move (options.keptOnLoad));
    abCompare = std::make_unique<ABCompare> (*valueTreeState, *undoGrouping);
    bypassParameter = dynamic_cast<juce::AudioParameterBool*> (valueTreeState->getParameter (bypassId));
    jassert (bypassParameter != nullptr);
    addListener (this);
}

AtlasProcessor::~AtlasProcessor() { removeListener (this); }

const juce::String AtlasProcessor::getName() const { return JucePlugin_Name; }

double AtlasProcessor::getTailLengthSeconds() const { return getLatencySamples() / sampleRate; }

juce::AudioProcessorParameter* AtlasProcessor::getBypassParameter() const { return bypassParameter; }

bool AtlasProcessor::renderDryReference (juce::AudioBuffer<float>&, int, int) { return false; }
void AtlasProcessor::processEffectBypassed (juce::AudioBuffer<float>&) {}
void AtlasProcessor::upgradeState (juce::ValueTree&, int) {}

bool AtlasProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    const auto input = layouts.getMainInputChannelSet();
    const auto upmix =
        monoToStereo && input == juce::AudioChannelSet::mono() && output == juce::AudioChannelSet::stereo();
    if (input != output && ! upmix)
        return false;

    if (layouts.inputBuses.size() > 1)
    {
        const auto sidechain = layouts.getChannelSet (true, 1);
        if (! sidechain.isDisabled() && sidechain != juce::AudioChannelSet::mono()
            && sidechain != juce::AudioChannelSet::stereo())
            return false;
    }
    return true;
}

void AtlasProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    // While this is set, audioProcessorParameterChanged does not ask for the latency of a product
    // that prepareEffect is still setting up.
    preparing = true;
    const auto* outputBus = getBus (false, 0);
    const auto outputChannels = outputBus != nullptr ? outputBus->getNumberOfChannels() : 0;
    const auto samplesPerBlock = juce::jmax (1, maximumBlockSize);

    dryBuffer.setSize (outputChannels, samplesPerBlock, false, false, true);
    dryReferenceBuffer.setSize (outputChannels, samplesPerBlock, false, false, true);
    if (monoToStereo)
        sidechainCopy.setSize (2, samplesPerBlock, false, false, true);
    dryDelay.prepare (outputChannels, newSampleRate);

    bypassMix.reset (newSampleRate, 0.03);
    bypassMix.setCurrentAndTargetValue (isBypassOn() ? 0.0f : 1.0f);
    deltaMix.reset (newSampleRate, 0.02);
    deltaMix.setCurrentAndTargetValue (deltaEnabled.load() ? 1.0f : 0.0f);

    levelMatcher.prepare (newSampleRate);

    sampleRate = newSampleRate;
    deClicker.prepare (newSampleRate);
    lastBlockTime = 0;
    expectedNextSample = -1;

    prepareEffect (newSampleRate, maximumBlockSize);
    preparing = false;
    prepared = true;
    resetEffect();

    // The work of a reset has just been done, so a request still waiting is dropped. The snap
    // makes the first block take the bypass state it finds without a fade, even if that changed
    // after prepare.
    freshStart = true;
    resetPending = false;
    snapBypassMix = true;
}

void AtlasProcessor::releaseResources() { prepared = false; }

// Only leaves a request: the delay line and the product are reset at the start of the next slice,
// not in the middle of one, and several requests before it count as one.
void AtlasProcessor::reset() { resetPending = true; }

void AtlasProcessor::resetFrame() noexcept
{
    dryDelay.reset();
    resetEffect();
    freshStart = true;
}

juce::int64 AtlasProcessor::readHostPosition()
{
    if (auto* host = getPlayHead())
        if (const auto position = host->getPosition())
            if (position->getIsPlaying())
                if (const auto samples = position->getTimeInSamples())
                    return *samples;
    return -1;
}

void AtlasProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // A host block beyond the prepared size goes through in slices of that size, so the audio
    // thread never has to grow a buffer.
    const auto capacity = dryBuffer.getNumSamples();
    if (capacity > 0 && buffer.getNumSamples() > capacity)
    {
        // With 512 samples prepared, a block of 1200 goes through as 512, 512 and 176. Each slice
        // refers to the host's own memory, so the work is done in place.
        for (int start = 0; start < buffer.getNumSamples(); start += capacity)
        {
            juce::AudioBuffer<float> slice (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                            juce::jmin (capacity, buffer.getNumSamples() - start));
            processSlice (slice);
        }
        return;
    }
    processSlice (buffer);
}

void AtlasProcessor::processSlice (juce::AudioBuffer<float>& buffer)
{
    juce::ScopedNoDenormals noDenormals;
    const auto numSamples = buffer.getNumSamples();

    if (resetPending.exchange (false))
    {
        resetFrame();
        snapBypassMix = true;
        // Less than 100 ms after the last block the old sound has only just stopped, so the step
        // is smoothed. After a longer gap, or with no block since prepare (lastBlockTime is 0),
        // there is nothing to continue from.
        if (lastBlockTime != 0 && now() - lastBlockTime < deClickWindowMs)
            deClicker.arm();
    }

    const auto hostPosition = readHostPosition();

    // An offline render may take its time between blocks without the music having stopped.
    if (lastBlockTime != 0 && ! isNonRealtime())
    {
        // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFFF0 to
        // 0x10 gives 32.
        const auto elapsedMs = now() - lastBlockTime;
        if (elapsedMs > longPauseMs)
        {
            const auto missedSamples = elapsedMs * 0.001 * sampleRate;
            // Seamless means the host moved on by about as much as the clock did. After 1000 ms at
            // 48000 Hz, 48000 samples were missed and the tolerance is 4800 + 7200, so an advance
            // of 36000 to 60000 passes. An unknown position on either side does not.
            const auto seamless = hostPosition >= 0 && expectedNextSample >= 0
                                  && std::abs ((double) (hostPosition - expectedNextSample) - missedSamples)
                                         <= 0.1 * missedSamples + 0.15 * sampleRate;
            resetFrame();
            snapBypassMix = ! seamless;
            // The transport simply went on: fade the effect in instead of starting at full level.
            if (seamless && ! isBypassOn())
                bypassMix.setCurrentAndTargetValue (0.0f);
        }
    }

    for (auto c = getTotalNumInputChannels(); c < getTotalNumOutputChannels(); ++c)
        buffer.clear (c, 0, numSamples);

    auto main = getBusBuffer (buffer, false, 0);
    const auto mainChannels = main.getNumChannels();
    const auto* input = getBus (true, 0);
    const auto upmix = input != nullptr && input->getNumberOfChannels() == 1 && mainChannels == 2;
    juce::AudioBuffer<float> sidechainView;
    // Has to come before the upmix copy. With a mono main and a stereo sidechain, buffer channels
    // 1 and 2 are the sidechain while main's outputs are 0 and 1, so that copy overwrites the
    // sidechain's first channel.
    auto* sidechain = findSidechain (buffer, sidechainView, upmix, numSamples);
    if (upmix && numSamples > 0 && ! main.hasBeenCleared())
        main.copyFrom (1, 0, main, 0, 0, numSamples);

    cleanBuffer (main, numSamples);
    if (sidechain != nullptr)
        cleanBuffer (*sidechain, numSamples);

    // A reset or prepare has put the delay back to 0. Setting it before the dry signal is read
    // lets a snapped bypass start at the right latency instead of fading there.
    if (snapBypassMix && isBypassOn())
        if (const auto latency = getEffectLatencySamples(); latency >= 0)
            dryDelay.setDelayImmediately (juce::jmin (latency, maxDryDelay));

    const auto channels = juce::jmin (dryBuffer.getNumChannels(), mainChannels);
    dryDelay.process (main, dryBuffer, channels, numSamples);

    const auto bypassTarget = isBypassOn() ? 0.0f : 1.0f;
    if (snapBypassMix)
    {
        snapBypassMix = false;
        bypassMix.setCurrentAndTargetValue (bypassTarget);
    }
    else
    {
        bypassMix.setTargetValue (bypassTarget);
    }

    processProductOrBypass (main, sidechain, channels, numSamples);

    // Works on the result of the bypass mix: at amount 1, an output equal to the dry signal
    // becomes silence. After Delta is switched off, the loop runs on until the 20 ms ramp has
    // reached 0.
    deltaMix.setTargetValue (deltaEnabled.load() ? 1.0f : 0.0f);
    if (deltaMix.isSmoothing() || deltaMix.getTargetValue() > 0.0f)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto amount = deltaMix.getNextValue();
            for (int c = 0; c < channels; ++c)
                main.getWritePointer (c)[i] -= amount * dryBuffer.getSample (c, i);
        }
    }

    // Last to change the audio, and run on each slice even when not armed, because it has to
    // remember the final samples really put out to continue from them after a reset.
    deClicker.process (main, channels, numSamples);

    if (numSamples > 0)
        lastBlockTime = juce::jmax ((juce::uint32) 1, now());
    expectedNextSample = hostPosition >= 0 ? hostPosition + numSamples : -1;

    outputMeter.add (main);
}

juce::AudioBuffer<float>* AtlasProcessor::findSidechain (juce::AudioBuffer<float>& buffer,
                                                         juce::AudioBuffer<float>& view, bool willUpmix, int numSamples)
{
    const auto* bus = getBusCount (true) > 1 ? getBus (true, 1) : nullptr;
    if (bus == nullptr || ! bus->isEnabled() || bus->getNumberOfChannels() == 0)
        return nullptr;

    view = getBusBuffer (buffer, true, 1);
    if (! willUpmix)
        return &view;

    // The upmix writes main channel 1, which may share memory with the sidechain: read a copy.
    const auto channels = view.getNumChannels();
    if (sidechainCopy.getNumChannels() < channels || sidechainCopy.getNumSamples() < numSamples)
        sidechainCopy.setSize (juce::jmax (2, channels), numSamples, false, false, true);
    for (int c = 0; c < channels; ++c)
    {
        if (view.hasBeenCleared())
            sidechainCopy.clear (c, 0, numSamples);
        else
            sidechainCopy.copyFrom (c, 0, view, c, 0, numSamples);
    }
    // view belongs to the caller, so the returned pointer lives as long as the caller's object. It
    // now refers to the copy, so cleaning it leaves the host's channels alone.
    view = juce::AudioBuffer<float> (sidechainCopy.getArrayOfWritePointers(), channels, numSamples);
    return &view;
}

void AtlasProcessor::processProductOrBypass (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain,
                                             int channels, int numSamples)
{
    // Reached only once the fade to bypass has ended. While that fade runs, the product is still
    // called, so there is an effect signal to fade out.
    if (! bypassMix.isSmoothing() && bypassMix.getTargetValue() == 0.0f)
    {
        if (const auto latency = getEffectLatencySamples(); latency >= 0)
        {
            const auto wanted = juce::jmin (latency, maxDryDelay);
            const auto current = dryDelay.getPendingDelay() >= 0 ? dryDelay.getPendingDelay() : dryDelay.getDelay();
            if (wanted != current)
                dryDelay.requestDelay (wanted, dryDelay.getFadeLength());
        }
        for (int c = 0; c < channels; ++c)
        {
            if (dryBuffer.hasBeenCleared())
                main.clear (c, 0, numSamples);
            else
                main.copyFrom (c, 0, dryBuffer, c, 0, numSamples);
        }
        processEffectBypassed (main);
        freshStart = true;
        return;
    }

    processEffect (main, sidechain);
    // Cleared only after processEffect, so the product sees the flag in its first call after a gap
    // and not in the calls that follow.
    if (freshStart)
    {
        freshStart = false;
        samplesSinceFreshStart = 0;
    }

    if (renderDryReference (dryReferenceBuffer, channels, numSamples))
    {
        for (int m = 0; m < numSamples; ++m)
        {
            // The dry signal moves from the delayed input, which a bypassed block puts out, to the
            // product's reference over 256 samples: 64 samples in, g is 0.25. The count carries on
            // across blocks, so the ramp does not depend on their size.
            const auto since = samplesSinceFreshStart + m;
            const auto g = since < 1 ? 0.0f : juce::jmin (1.0f, (float) since / 256.0f);
            for (int c = 0; c < channels; ++c)
            {
                auto* dry = dryBuffer.getWritePointer (c);
                dry[m] += (dryReferenceBuffer.getSample (c, m) - dry[m]) * g;
            }
        }
    }
    samplesSinceFreshStart =
        (int) juce::jmin ((juce::int64) samplesSinceFreshStart + numSamples, (juce::int64) samplesSinceFreshStartLimit);

    // Comes after the reference has been mixed into dryBuffer, which is what gets measured, and
    // before the bypass mix, so the matching gain scales the effect and not the dry signal.
    levelMatcher.process (dryBuffer, main, channels, numSamples, matchEnabled.load());

    if (bypassMix.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto effect = bypassMix.getNextValue();
            for (int c = 0; c < channels; ++c)
            {
                auto* out = main.getWritePointer (c);
                out[i] = (1.0f - effect) * dryBuffer.getSample (c, i) + effect * out[i];
            }
        }
    }
}

// Starting with Match off, the first call remembers that, turns Match and bypass on and returns
// true; the second turns Match off again, releases the bypass and returns false.
bool AtlasProcessor::toggleMatchedBypass()
{
    const auto setBypass = [this] (float value)
    {
        bypassParameter->beginChangeGesture();
        bypassParameter->setValueNotifyingHost (value);
        bypassParameter->endChangeGesture();
    };

    // A plain Bypass click or an undo that released the bypass since has ended the comparison.
    if (compareActive && ! bypassParameter->get())
    {
        // Match is put back first, because the new comparison below saves it again and would
        // otherwise save the true set by the old one.
        compareActive = false;
        matchEnabled = matchBeforeCompare;
    }

    if (! compareActive)
    {
        matchBeforeCompare = matchEnabled.load();
        compareActive = true;
        matchEnabled = true;
        setBypass (1.0f);
        return true;
    }

    compareActive = false;
    matchEnabled = matchBeforeCompare;
    setBypass (0.0f);
    return false;
}

void AtlasProcessor::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    // Gestures from other threads are passed over, so the undo grouping is fed from the message
    // thread only.
    if (juce::MessageManager::existsAndIsCurrentThread())
        undoGrouping->gestureBegan (parameterIndex);
}

void AtlasProcessor::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        undoGrouping->gestureEnded (parameterIndex);
}

void AtlasProcessor::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;
    undoGrouping->parameterChanged (parameterIndex, newValue);
    // The undo grouping above hears of the change in any case; the latency waits until the product
    // is prepared.
    if (! prepared.load() || preparing.load())
        return;
    if (const auto latency = getEffectLatencySamples(); latency >= 0 && latency != getLatencySamples())
        setLatencySamples (latency);
}

} // namespace atlas
