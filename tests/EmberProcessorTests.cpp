/*
 * Pins the low decay curve to fixed points, then checks how EmberProcessor restores saved state,
 * and last its name, buses and latency. The state tests save or craft a block of bytes and load it
 * into another processor, except one that calls the upgrade step directly. Parameters are moved
 * off their defaults beforehand, so that a load that did nothing, or too much, shows.
 */
#include "ember/dsp/DecayCurves.h"
#include "ember/plugin/EmberProcessor.h"
#include "support/ParameterAccess.h"

#include <gtest/gtest.h>

namespace
{
TEST (LowDecayCurve, PassesThroughItsPointsAndInterpolatesLogLog)
{
    const std::pair<float, float> points[] { { 0.25f, 0.122f }, { 0.5f, 0.452f }, { 0.7f, 0.73f },
                                             { 1.0f, 1.0f },    { 2.0f, 2.7f },   { 4.0f, 9.2f } };
    for (const auto& [x, y] : points)
        EXPECT_NEAR (ember::lowDecayCurve (x), y, y * 1.0e-5f) << x;
    // Between points the curve is a straight line in log x and log y: from 1 to 2 its exponent is
    // ln 2.7 / ln 2 = 1.433, and 1.2 to that power is 1.2986.
    EXPECT_NEAR (ember::lowDecayCurve (1.2f), 1.2986f, 1.0e-4f);
    // The geometric mean of two neighbouring x values, here 2.828, must give the geometric mean of
    // their y values, 4.984.
    EXPECT_NEAR (ember::lowDecayCurve (std::sqrt (2.0f * 4.0f)), std::sqrt (2.7f * 9.2f), 1.0e-4f);
    // Outside the table the curve holds its end values instead of extrapolating.
    EXPECT_FLOAT_EQ (ember::lowDecayCurve (0.01f), 0.122f);
    EXPECT_FLOAT_EQ (ember::lowDecayCurve (100.0f), 9.2f);
}

float plainValue (ember::EmberProcessor& p, const juce::String& id)
{
    return tundra::test::plainValue (p.getValueTreeState(), id);
}

juce::MemoryBlock stateWithout (const juce::String& id, float decay)
{
    ember::EmberProcessor source;
    auto* decayParam = source.getValueTreeState().getParameter ("decay");
    decayParam->setValueNotifyingHost (decayParam->convertTo0to1 (decay));
    // The parameter is cut from the XML, not set to a value, because the loader has to see it
    // absent.
    auto xml = source.getValueTreeState().copyState().createXml();
    if (auto* child = xml->getChildByAttribute ("id", id))
        xml->removeChildElement (child, true);
    juce::MemoryBlock data;
    juce::AudioProcessor::copyXmlToBinary (*xml, data);
    return data;
}

TEST (StateUpgrade, StateWithoutLevelMatchLoadsWithTheOlderMixLaw)
{
    const auto old = stateWithout ("levelMatch", 5.0f);
    ember::EmberProcessor p;
    p.setStateInformation (old.getData(), (int) old.getSize());
    // A new processor starts at 1, so 0 can only come from the upgrade; decay shows that the rest
    // of the state still loads.
    EXPECT_EQ (plainValue (p, "levelMatch"), 0.0f);
    EXPECT_NEAR (plainValue (p, "decay"), 5.0f, 1.0e-4f);
}

TEST (StateUpgrade, StoredLevelMatchIsKept)
{
    ember::EmberProcessor source;
    juce::MemoryBlock saved;
    source.getStateInformation (saved);
    ember::EmberProcessor p;
    // Moved off its default of 1, so that the 1 expected below has to come from the saved state.
    p.getValueTreeState().getParameter ("levelMatch")->setValueNotifyingHost (0.0f);
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (plainValue (p, "levelMatch"), 1.0f);
}

TEST (StateUpgrade, UnreadableOrForeignDataChangesNothing)
{
    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("OTHER_PLUGIN"), foreign);
    const char garbage[] = "not a state at all";
    // Valid XML under another root tag, bytes that are no state, and no data at all.
    const std::pair<const void*, int> inputs[] { { foreign.getData(), (int) foreign.getSize() },
                                                 { garbage, (int) sizeof garbage },
                                                 { nullptr, 0 } };
    for (const auto& [data, size] : inputs)
    {
        ember::EmberProcessor p;
        auto* decay = p.getValueTreeState().getParameter ("decay");
        decay->setValueNotifyingHost (decay->convertTo0to1 (7.0f));
        p.setStateInformation (data, size);
        EXPECT_NEAR (plainValue (p, "decay"), 7.0f, 1.0e-4f);
        EXPECT_EQ (plainValue (p, "levelMatch"), 1.0f);
    }
}

TEST (StateUpgrade, UpgradeLeavesOtherDataByteForByte)
{
    const char garbage[] = "\x01\x02 nonsense";
    const auto out = ember::EmberProcessor::upgradeLevelMatch (garbage, (int) sizeof garbage);
    EXPECT_EQ (out, juce::MemoryBlock (garbage, sizeof garbage));
}

TEST (EmberProcessor, IdentityAndBuses)
{
    ember::EmberProcessor p;
    EXPECT_EQ (p.getName(), "Tundra Reverb");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    ASSERT_EQ (p.getBusCount (true), 2);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_FALSE (p.getBus (true, 1)->isEnabled());
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getMainBusNumOutputChannels(), 2);
    EXPECT_EQ (p.getLatencySamples(), 0);
}
} // namespace
