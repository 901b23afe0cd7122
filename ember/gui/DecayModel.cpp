#include "ember/gui/DecayModel.h"

#include "ember/plugin/EmberProcessor.h"
#include "ember/dsp/ReverbCore.h"
#include "ember/dsp/SettingsMapping.h"

#include <algorithm>
#include <cmath>

namespace ember
{
DecaySnapshot takeDecaySnapshot (EmberProcessor& processor)
{
    auto& state = processor.getValueTreeState();
    // The plain values exactly as the processor maps them: a value passed through its normalised
    // form can differ in the last bit, and the solver would show that.
    const auto plain = [&state] (const juce::String& id)
    { return dynamic_cast<juce::AudioParameterFloat&> (*state.getParameter (id)).get(); };
    const auto raw = [&state] (const juce::String& id) { return state.getRawParameterValue (id)->load(); };
    DecaySnapshot s;
    s.decay = plain (ids::decay);
    s.lowDecay = plain (ids::lowDecay);
    s.highDecay = plain (ids::highDecay);
    s.lowCut = plain (ids::lowCut);
    s.highCut = plain (ids::highCut);
    s.style = raw (ids::style);
    s.size = plain (ids::size);
    s.modulation = plain (ids::modulation);
    s.sampleRate = (float) processor.getSampleRate();
    s.freeze = raw (ids::freeze) > 0.5f;
    return s;
}

DecayModel buildDecayModel (const DecaySnapshot& snapshot) noexcept
{
    ReverbControls controls; // diffusion keeps its default: it does not touch the decay
    controls.style = std::clamp ((int) std::lround (snapshot.style), 0, 4);
    controls.size = snapshot.size;
    controls.decay = snapshot.decay;
    controls.lowDecay = snapshot.lowDecay;
    controls.highDecay = snapshot.highDecay;
    controls.modulation = snapshot.modulation;
    const auto settings = mapCoreSettings (controls);

    DecayModel model;
    model.sampleRate = snapshot.sampleRate > 0.0f ? (double) snapshot.sampleRate : 48000.0;
    model.lowCrossover = settings.lowCrossover;
    model.highCrossover = settings.highCrossover;
    const DecaySpectrum spectrum (model.sampleRate, model.lowCrossover, model.highCrossover);

    // The core's shortest and longest late lines bound what all sixteen do.
    constexpr int representativeLines[] { 0, ReverbCore::numLines - 1 };
    for (size_t i = 0; i < model.lines.size(); ++i)
    {
        auto& line = model.lines[i];
        line.loopSeconds =
            ReverbCore::loopDelays (settings, model.sampleRate, representativeLines[i]).seconds (model.sampleRate);
        line.filter = ReverbCore::decayFilterFor (spectrum, settings, line.loopSeconds);
    }
    model.floor = 0.7 * std::max (model.lines[0].loopSeconds, model.lines[1].loopSeconds) + 0.08;
    return model;
}

double DecayModel::reverbTimeAt (double frequency) const noexcept
{
    const DecaySpectrum spectrum (sampleRate, lowCrossover, highCrossover);
    const auto record = spectrum.makeRecord (frequency);
    auto longest = floor;
    for (const auto& line : lines)
    {
        const auto& f = line.filter;
        const auto r = decayResponse (record, f.low, f.mid, f.high, f.lowShelf, f.highShelf);
        const auto time = r <= 0.0 ? 0.0 : r >= 1.0 ? 1.0e6 : -3.0 * line.loopSeconds / std::log10 (r);
        longest = std::max (longest, time);
    }
    return longest;
}

double peakReverbTime (const DecayModel& model) noexcept
{
    double longest = 0.0;
    for (int i = 0; i <= 40; ++i)
        longest = std::max (longest, model.reverbTimeAt (20.0 * std::pow (1000.0, i / 40.0)));
    return longest;
}

float chooseTimeAxisTop (const DecayModel& model) noexcept
{
    return std::min (120.0f, timeAxisTopFor (peakReverbTime (model)));
}

float timeAxisTopWhileDragging (float currentTop, double peakSeconds) noexcept
{
    // Far enough apart that a fit always lands the peak well between the two (above 0.32 of the
    // axis but on its lowest top): a handle held near either never sees the axis step back and forth.
    constexpr double stepUpAbove = 0.9, stepDownBelow = 0.2;
    if (peakSeconds > stepUpAbove * currentTop || peakSeconds < stepDownBelow * currentTop)
        return std::min (120.0f, timeAxisTopFor (peakSeconds));
    return currentTop;
}

float timeAxisTopFor (double seconds) noexcept
{
    for (const auto top : { 0.4f, 0.8f, 2.0f, 4.0f, 8.0f, 20.0f, 40.0f, 80.0f, 120.0f })
        if (0.8 * top >= seconds)
            return top;
    return (float) (seconds / 0.8);
}
} // namespace ember
