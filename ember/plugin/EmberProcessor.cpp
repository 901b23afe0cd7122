/*
 * Turns the plug-in's parameters into reverb settings for each block and decides whether that
 * block is rendered in full or with the network asleep. The listener callbacks only raise two
 * atomic flags, for bypass and for preset loads, and processEffect consumes them. The order there
 * matters: restart handling, settings, the preset flush decision, smoother targets and then the
 * sleep test, because later steps read what earlier ones left. prepareEffect has to come first,
 * since the ramp lengths, the fade step and the sleep span all depend on the sample rate.
 */
#include "EmberProcessor.h"

#include "FactoryPresets.h"
#include "atlas/presets/Snapshot.h"
#include "ember/dsp/DecayCurves.h"
#include "ember/dsp/DspMath.h"
#include "ember/dsp/SettingsMapping.h"

#include <algorithm>
#include <cmath>

#include <limits>

namespace ember
{
namespace
{
// A function, because the base constructor needs the filled-in options inside the initialiser
// list, before any constructor body runs.
atlas::AtlasProcessor::Options reverbOptions()
{
    atlas::AtlasProcessor::Options options;
    options.sidechain = true;
    options.monoToStereo = true;
    options.keptOnLoad = keptOnLoad;
    return options;
}
} // namespace

// Callers use the returned pointer without a null test, so each id must exist in the layout with
// the requested type. A mismatch yields null and stops a debug build at the assertion.
template <typename Parameter>
Parameter* EmberProcessor::parameter (const juce::String& id)
{
    auto* p = dynamic_cast<Parameter*> (getValueTreeState().getParameter (id));
    jassert (p != nullptr);
    return p;
}

// The base is constructed first from the layout, so the parameters already exist when these
// members look them up. The audio code then reuses the pointers without searching by id.
EmberProcessor::EmberProcessor()
    : atlas::AtlasProcessor (createParameterLayout(), productCode, makeFactoryPresets(), reverbOptions()),
      size (parameter<juce::AudioParameterFloat> (ids::size)),
      decay (parameter<juce::AudioParameterFloat> (ids::decay)),
      predelay (parameter<juce::AudioParameterFloat> (ids::predelay)),
      early (parameter<juce::AudioParameterFloat> (ids::early)),
      diffusion (parameter<juce::AudioParameterFloat> (ids::diffusion)),
      modulation (parameter<juce::AudioParameterFloat> (ids::modulation)),
      lowDecay (parameter<juce::AudioParameterFloat> (ids::lowDecay)),
      highDecay (parameter<juce::AudioParameterFloat> (ids::highDecay)),
      lowCut (parameter<juce::AudioParameterFloat> (ids::lowCut)),
      highCut (parameter<juce::AudioParameterFloat> (ids::highCut)),
      width (parameter<juce::AudioParameterFloat> (ids::width)),
      ducking (parameter<juce::AudioParameterFloat> (ids::ducking)),
      mix (parameter<juce::AudioParameterFloat> (ids::mix)),
      output (parameter<juce::AudioParameterFloat> (ids::output)),
      style (parameter<juce::AudioParameterChoice> (ids::style)),
      freeze (parameter<juce::AudioParameterBool> (ids::freeze)),
      levelMatch (parameter<juce::AudioParameterBool> (ids::levelMatch)),
      externalSc (parameter<juce::AudioParameterBool> (ids::externalSc))
{
    if (auto* bypass = getBypassParameter())
        bypass->addListener (this);
    // The listener belongs to this ValueTree object rather than to the data behind it, so it stays
    // registered when the state is pointed at another tree; valueTreeRedirected reports that case.
    getValueTreeState().state.addListener (this);
}

EmberProcessor::~EmberProcessor()
{
    // Both registrations must end here, while the base still owns the state and the parameters.
    getValueTreeState().state.removeListener (this);
    if (auto* bypass = getBypassParameter())
        bypass->removeListener (this);
}

double EmberProcessor::getTailLengthSeconds() const
{
    // A frozen loop holds its content, so no finite length would fit.
    if (freeze->get())
        return std::numeric_limits<double>::infinity();

    // The slowest band sets the tail, and the floor of 1 keeps short low or high bands from
    // shortening the report. With decay 2, both curves at or below 1 and a 20 ms pre-delay, 2 *
    // 1.15 * 4/3 is 3.067, and adding 0.02, 0.3 and 0.1 gives about 3.49 seconds.
    const auto bandFactor = juce::jmax (1.0f, lowDecayCurve (lowDecay->get()), highDecayCurve (highDecay->get()));
    return (double) (bandFactor * decay->get() * 1.15f * (4.0f / 3.0f) + predelay->get() / 1000.0f + 0.3f + 0.1f);
}

juce::MemoryBlock EmberProcessor::upgradeLevelMatch (const void* data, int sizeInBytes)
{
    // A negative size counts as empty, so the cast to size_t cannot turn it into a huge length.
    juce::MemoryBlock unchanged (data, (size_t) juce::jmax (0, sizeInBytes));
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (stateType.toString()))
        return unchanged;
    // Both the id and a readable value are required, so an entry with a damaged value does not
    // stop the upgrade.
    for (const auto* child : xml->getChildIterator())
        if (child->getStringAttribute ("id") == ids::levelMatch
            && atlas::storedValue (child->getStringAttribute ("value")).has_value())
            return unchanged;

    // Saved before the switch existed (or its value is unreadable, which counts as missing):
    // keep the older wet/dry law the session was mixed with.
    auto* param = xml->createNewChildElement ("PARAM");
    param->setAttribute ("id", ids::levelMatch);
    // Zero is off: setSmootherTargets then aims the equal-power smoother at 0.
    param->setAttribute ("value", 0);
    juce::MemoryBlock upgraded;
    copyXmlToBinary (*xml, upgraded);
    return upgraded;
}

void EmberProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The upgrade works on the serialised bytes, so it has to happen before the base parses them.
    const auto upgraded = upgradeLevelMatch (data, sizeInBytes);
    atlas::AtlasProcessor::setStateInformation (upgraded.getData(), (int) upgraded.getSize());
}

namespace
{
// Ceiling for the sample counters, which also stands for "no recent change". Sums are formed in
// long long and clamped to this, so an int counter cannot overflow however long the plug-in runs.
constexpr int saturated = 1 << 30;
} // namespace

void EmberProcessor::prepareEffect (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    earlyStage.prepare (sampleRate);
    core.prepare (sampleRate, largestCoreSize());

    lowCutFilter.prepare (sampleRate);
    highCutFilter.prepare (sampleRate);
    duckingFollower.prepare (sampleRate, 10.0f, 80.0f);

    // Reset sets the 50 ms ramp length; assigning the target as the current value then ends any
    // glide left from an earlier run.
    for (auto* smoother :
         { &mixSmoother, &widthSmoother, &earlyLevelSmoother, &equalPowerSmoother, &duckingSmoother, &outputSmoother })
    {
        smoother->reset (sampleRate, 0.05);
        smoother->setCurrentAndTargetValue (smoother->getTargetValue());
    }
    for (auto* smoother : { &lowCutSmoother, &highCutSmoother })
    {
        smoother->reset (sampleRate, 0.05);
        // Multiplicative smoothing moves by ratios and cannot work with zero, hence the floor of
        // 1.
        smoother->setCurrentAndTargetValue (std::max (1.0f, smoother->getTargetValue()));
    }

    inputFade = 1.0f;
    // Gain added per sample for a 10 ms fade: at 48 kHz that is 1/480.
    inputFadeStep = (float) (1.0 / (0.01 * sampleRate));
    flush.prepare (sampleRate);
    changeWindow = (int) roundHalfAway (0.1 * sampleRate);
    quietSpan = PredelayLine::lengthFor (sampleRate);
    asleep = false;
    quietSamples = 0;

    // A negative size lets updateSettings take the size parameter even while frozen, and -1
    // matches no style index, so the signature is sure to differ and the settings are mapped
    // again.
    heldSize = -1.0f;
    settingsSignature.fill (-1.0f);
    updateSettings();
    core.finishSolving(); // not in a block: the first block starts on every line's filter
}

void EmberProcessor::resetEffect()
{
    earlyStage.reset();
    core.reset();
    lowCutFilter.reset();
    highCutFilter.reset();
    duckingFollower.reset();
    // With hasRun cleared, the next fresh start does not clear the stages a second time, and it
    // fades the input in only if a bypass was seen.
    hasRun = false;
    inputFade = 1.0f;
    bypassSeen = false;
    heldSize = -1.0f;
    presetChanged = false;
    flush.cancel();
    samplesSinceChange = saturated;
    tailPeak = 0.0f;
    asleep = false;
    quietSamples = 0;
}

// The buffer is left untouched; the flag makes the next fresh start fade the input in.
void EmberProcessor::processEffectBypassed (juce::AudioBuffer<float>&) { bypassSeen = true; }

bool EmberProcessor::updateSettings()
{
    // Holds only the parameters that feed the mapping. Width, ducking, mix, output and level match
    // go straight to smoothers, so moving them does not count as a change and cannot cause a
    // preset flush.
    const std::array<float, 12> signature { (float) style->getIndex(),
                                            size->get(),
                                            decay->get(),
                                            predelay->get(),
                                            early->get(),
                                            diffusion->get(),
                                            modulation->get(),
                                            lowDecay->get(),
                                            highDecay->get(),
                                            lowCut->get(),
                                            highCut->get(),
                                            freeze->get() ? 1.0f : 0.0f };
    if (signature == settingsSignature)
        return false;
    settingsSignature = signature;

    const ReverbControls controls { style->getIndex(), size->get(),       decay->get(),     lowDecay->get(),
                                    highDecay->get(),  modulation->get(), diffusion->get(), freeze->get(),
                                    predelay->get(),   early->get() };
    auto record = mapCoreSettings (controls);
    // While frozen the core keeps its size, so its lengths do not move under the frozen loop.
    if (! controls.freeze || heldSize < 0.0f)
        heldSize = record.size;
    // Releasing freeze changes the signature too, so a size moved while frozen is picked up at
    // that point.
    record.size = heldSize;
    // The decay solve is the costly part: only a record that changed reaches the core.
    if (record != coreSettings || core.isSnapPending())
    {
        coreSettings = record;
        core.setSettings (record);
    }

    const auto targets = mapSignalTargets (controls);
    earlySpacingTarget = targets.earlySpacing;
    // Milliseconds to samples: 20 ms at 48 kHz is 960.
    predelayTarget = targets.predelayMs * 0.001f * (float) sampleRate;
    earlyLevelTarget = targets.earlyLevel;
    return true;
}

// Must follow updateSettings, which computes the early level, spacing and pre-delay targets used
// here. With jump set, values take effect at once instead of gliding.
void EmberProcessor::setSmootherTargets (bool jump)
{
    const auto set = [jump] (auto& smoother, float value)
    {
        if (jump)
            smoother.setCurrentAndTargetValue (value);
        else
            smoother.setTargetValue (value);
    };
    set (mixSmoother, mix->get() / 100.0f);
    set (widthSmoother, width->get() / 100.0f);
    set (earlyLevelSmoother, earlyLevelTarget);
    set (equalPowerSmoother, levelMatch->get() ? 1.0f : 0.0f);
    // Decibels to linear gain, so -6 dB gives about 0.501; -1000 or lower is treated as complete
    // silence.
    set (outputSmoother, output->get() > -1000.0f ? std::pow (10.0f, 0.05f * output->get()) : 0.0f);
    set (duckingSmoother, ducking->get() / 100.0f);
    set (lowCutSmoother, lowCut->get());
    set (highCutSmoother, highCut->get());
    earlyStage.setTargets (predelayTarget, earlySpacingTarget, jump);
    // The filters need new coefficients after a jump, during a glide, or when a glide ended
    // between two refresh points and the last applied cutoff still differs from the parameter.
    wetFiltersMarked = jump || lowCutSmoother.isSmoothing() || highCutSmoother.isSmoothing()
                       || appliedLowCut != lowCut->get() || appliedHighCut != highCut->get();
}

void EmberProcessor::processEffect (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain)
{
    const auto numSamples = main.getNumSamples();
    const float* keyL = nullptr;
    const float* keyR = nullptr;
    // A sidechain shorter than the block is ignored, because the key is read for every sample of
    // it. Both key pointers are set together or stay null together, and a mono sidechain feeds
    // both.
    if (externalSc->get() && sidechain != nullptr && sidechain->getNumChannels() > 0
        && sidechain->getNumSamples() >= numSamples)
    {
        keyL = sidechain->getReadPointer (0);
        keyR = sidechain->getReadPointer (std::min (1, sidechain->getNumChannels() - 1));
    }

    const auto* bypass = getBypassParameter();
    const auto hostBypass = bypass != nullptr && bypass->getValue() >= 0.5f;
    if (! freshStart)
    {
        // Playing on without a restart makes an earlier bypass irrelevant, so the flag is dropped
        // unless bypass is still on.
        if (! hostBypass)
            bypassSeen = false;
    }
    else
    {
        const auto wasBypassed = bypassSeen.exchange (false);
        if (hasRun)
        {
            earlyStage.reset();
            if (! freeze->get())
                core.reset(); // a frozen network keeps its content
            lowCutFilter.reset();
            highCutFilter.reset();
            duckingFollower.reset();
            inputFade = 0.0f;
        }
        else if (wasBypassed)
        {
            inputFade = 0.0f;
        }
        // Both calls must precede updateSettings: the cleared signature forces a new mapping, and
        // the pending snap makes the core receive it.
        core.snapOnNextSettings();
        settingsSignature.fill (-1.0f);
    }

    hasRun = true;
    const auto changed = updateSettings();
    // Consumed in every block, so a preset load that does not qualify for a flush is not acted on
    // later.
    const auto presetLoad = presetChanged.exchange (false);

    if (freshStart)
    {
        flush.cancel();
        samplesSinceChange = saturated;
        // No old tail counts after a restart, so a preset load in the next block looks only at
        // what this one renders.
        tailPeak = 0.0f;
    }
    else if (presetLoad && ! flush.isFadingOut() && ! freeze->get() && tailPeak > 1.0e-5f
             && (changed || samplesSinceChange <= changeWindow))
    {
        // A new preset while the old tail still sounds: fade it out, clear, fade the input back in.
        flush.start();
    }
    if (! freshStart)
        samplesSinceChange =
            changed ? 0 : (int) std::min ((long long) samplesSinceChange + numSamples, (long long) saturated);
    // Cleared after the flush decision, which needed the previous block's peak; renderWet gathers
    // the new one.
    tailPeak = 0.0f;

    setSmootherTargets (freshStart);

    auto inputPeak = 0.0f;
    for (int c = 0; c < main.getNumChannels(); ++c)
        inputPeak = std::max (inputPeak, peakOf (main.getReadPointer (c), numSamples));
    const auto inputSilent = inputPeak <= silentInput;
    // Runs after the smoother targets are set, so a raised output or width is noticed at once. If
    // the network fell asleep at unity gain, output at +6 dB gives about 1.995, above sleepGain,
    // and wakes it.
    if (asleep
        && (! inputSilent || changed || freshStart || ! sleepAllowed || ! flush.isIdle() || gainAfterWet() > sleepGain))
    {
        asleep = false;
        // After waking, the full quiet span has to pass again before the next sleep.
        quietSamples = 0;
    }
    if (asleep)
    {
        renderAsleep (main, keyL, keyR, inputPeak);
        return;
    }
    quietPeak = inputSilent ? 0.0f : quietLevel * 2.0f; // above quietLevel: the wet goes unmeasured
    renderBlock (main, keyL, keyR);
    watchForQuiet (inputSilent, numSamples);
}

float EmberProcessor::gainAfterWet() const noexcept
{
    // The wet is measured before the width and the output gain, which may raise it on its way
    // out (the mix's wet gain never does): quiet means quiet at the output. Never laxer than at
    // unity, so a tail kept asleep under a low output stays below hearing when it comes up.
    const auto widthGain = std::max ({ 1.0f, widthSmoother.getCurrentValue(), widthSmoother.getTargetValue() });
    // Taking the larger of current and target covers a glide in either direction.
    const auto outputGain = std::max ({ 1.0f, outputSmoother.getCurrentValue(), outputSmoother.getTargetValue() });
    return widthGain * outputGain;
}

void EmberProcessor::watchForQuiet (bool inputSilent, int numSamples) noexcept
{
    sleepGain = gainAfterWet();
    // With width gain 2 and unity output, the wet must stay below 5e-8 rather than 1e-7.
    const auto level = quietLevel / sleepGain;
    // The core holds freeze back from sleep, and the fade out of it.
    const auto quiet =
        inputSilent && quietPeak <= level && flush.isIdle() && inputFade >= 1.0f && core.canSleepBelow (level);
    // One block that is not quiet restarts the count. With 512-sample blocks and a span of 24000,
    // sleep comes after 47 quiet blocks, and the following block is the first to take the sleeping
    // path.
    quietSamples = quiet ? (int) std::min ((long long) quietSamples + numSamples, (long long) saturated) : 0;
    asleep = sleepAllowed && quietSamples >= quietSpan;
}

void EmberProcessor::parameterValueChanged (int, float newValue)
{
    // Only switching on is recorded, so a bypass turned on and off again between two blocks still
    // leaves its mark.
    if (newValue >= 0.5f)
        bypassSeen = true;
}

void EmberProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Parameter values live in child trees, so the comparison with the root keeps their changes
    // from counting as preset loads.
    if (property.toString() == "presetName" && tree == getValueTreeState().state)
        presetChanged = true;
}

// Replacing the whole state counts as a preset load; processEffect still flushes only if settings
// changed and a tail is sounding.
void EmberProcessor::valueTreeRedirected (juce::ValueTree&) { presetChanged = true; }
} // namespace ember
