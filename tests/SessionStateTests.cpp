#include "atlas/presets/PresetFiles.h"
#include "atlas/presets/Snapshot.h"
#include "ember/dsp/EmberProcessor.h"
#include "support/ParameterAccess.h"
#include "support/ProbeProcessor.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
const auto plain = tundra::test::plainValue;
const auto setPlain = tundra::test::setPlainValue;

juce::MemoryBlock saveOf (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

class SessionState : public ::testing::Test
{
protected:
    void SetUp() override { juce::MessageManager::getInstance(); }
};

TEST_F (SessionState, SaveThenLoadRestoresEverything)
{
    ember::EmberProcessor source;
    auto& s = source.getValueTreeState();
    setPlain (s, "decay", 3.0f);
    source.getABCompare().switchTo (1);
    setPlain (s, "decay", 6.0f);
    setPlain (s, "style", 4.0f);
    s.state.setProperty ("presetName", "My Hall", nullptr);
    s.state.setProperty ("uiScale", 1.25, nullptr);
    s.state.setProperty ("onyxFinish", 0, nullptr);
    const auto saved = saveOf (source);

    ember::EmberProcessor target;
    auto& t = target.getValueTreeState();
    setPlain (t, "width", 10.0f);
    target.setStateInformation (saved.getData(), (int) saved.getSize());
    for (const auto* id : { "decay", "style", "width", "mix", "levelMatch" })
        EXPECT_NEAR (plain (t, id), plain (s, id), 1.0e-4f * std::max (1.0f, plain (s, id))) << id;
    EXPECT_EQ (t.state["presetName"].toString(), "My Hall");
    EXPECT_EQ ((double) t.state["uiScale"], 1.25);
    EXPECT_EQ ((int) t.state["onyxFinish"], 0);
    EXPECT_FALSE (t.state.hasProperty ("stateVersion"));
    EXPECT_FALSE (t.state.getChildWithName ("AB_COMPARE").isValid());
    EXPECT_FALSE (target.getUndoManager().canUndo());
    EXPECT_EQ (target.getABCompare().getActive(), 1);
    target.getABCompare().switchTo (0);
    EXPECT_NEAR (plain (t, "decay"), 3.0f, 1.0e-4f) << "the hidden slot came back";
}

TEST_F (SessionState, SavedDocumentShape)
{
    ember::EmberProcessor p;
    p.getValueTreeState().state.setProperty ("presetName", "X", nullptr);
    const auto saved = saveOf (p);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "ATLAS_STATE");
    const auto n = xml->getNumAttributes();
    ASSERT_GE (n, 3);
    EXPECT_EQ (xml->getAttributeName (n - 2), "stateVersion");
    EXPECT_EQ (xml->getAttributeValue (n - 2), "1");
    EXPECT_EQ (xml->getAttributeName (n - 1), "savedBy");
    EXPECT_EQ (xml->getAttributeValue (n - 1), "1.0.12");
    EXPECT_EQ (xml->getChildElement (xml->getNumChildElements() - 1)->getTagName(), "AB_COMPARE");
    EXPECT_NE (xml->getChildByAttribute ("id", "bypass"), nullptr);
    EXPECT_FALSE (p.getValueTreeState().state.hasProperty ("savedBy")) << "saving leaves the live tree alone";
}

TEST_F (SessionState, MissingParametersLoadAtTheirDefaults)
{
    ember::EmberProcessor source;
    setPlain (source.getValueTreeState(), "decay", 9.0f);
    auto xml = source.getValueTreeState().copyState().createXml();
    xml->removeChildElement (xml->getChildByAttribute ("id", "width"), true);
    juce::MemoryBlock old;
    juce::AudioProcessor::copyXmlToBinary (*xml, old);

    ember::EmberProcessor target;
    setPlain (target.getValueTreeState(), "width", 180.0f);
    target.setStateInformation (old.getData(), (int) old.getSize());
    EXPECT_NEAR (plain (target.getValueTreeState(), "width"), 100.0f, 1.0e-4f);
    EXPECT_NEAR (plain (target.getValueTreeState(), "decay"), 9.0f, 1.0e-4f);
}

TEST_F (SessionState, UpgradeIsCalledForEachOlderVersion)
{
    struct Recorder : tundra::test::ProbeProcessor
    {
        std::vector<int> calls;
        void upgradeState (juce::ValueTree&, int fromVersion) override { calls.push_back (fromVersion); }
    };
    Recorder p;
    auto current = saveOf (p);
    p.setStateInformation (current.getData(), (int) current.getSize());
    EXPECT_TRUE (p.calls.empty());

    juce::MemoryBlock unversioned;
    juce::AudioProcessor::copyXmlToBinary (*p.getValueTreeState().copyState().createXml(), unversioned);
    p.setStateInformation (unversioned.getData(), (int) unversioned.getSize());
    EXPECT_EQ (p.calls, std::vector<int> { 0 });
}

TEST_F (SessionState, BShowingWithAnEmptyA)
{
    ember::EmberProcessor p;
    auto xml = p.getValueTreeState().copyState().createXml();
    xml->createNewChildElement ("AB_COMPARE")->setAttribute ("active", 7);
    juce::MemoryBlock data;
    juce::AudioProcessor::copyXmlToBinary (*xml, data);
    setPlain (p.getValueTreeState(), "decay", 4.0f);
    p.setStateInformation (data.getData(), (int) data.getSize());
    EXPECT_EQ (p.getABCompare().getActive(), 1) << "clamped into 0 ... 1";
    p.getABCompare().switchTo (0);
    EXPECT_NEAR (plain (p.getValueTreeState(), "decay"), 2.2f, 1.0e-4f) << "A takes a copy of the current values";
}

TEST_F (SessionState, ForeignOrBrokenDataChangesNothing)
{
    ember::EmberProcessor p;
    auto& s = p.getValueTreeState();
    setPlain (s, "decay", 7.0f);
    p.matchEnabled = true;

    juce::MemoryBlock preset;
    juce::AudioProcessor::copyXmlToBinary (*atlas::captureSnapshot (s).createXml(), preset);
    auto truncated = saveOf (p);
    truncated.setSize (truncated.getSize() / 2);
    std::mt19937 random (1);
    juce::MemoryBlock noise (512);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random();

    setPlain (s, "decay", 5.0f);
    for (const auto& data : { juce::MemoryBlock(), noise, truncated, preset })
    {
        p.setStateInformation (data.getData(), (int) data.getSize());
        EXPECT_NEAR (plain (s, "decay"), 5.0f, 1.0e-4f);
    }
    EXPECT_TRUE (p.matchEnabled.load()) << "a load never switches Match";
}

/** Seeded mutations of a valid state and a valid preset file: whatever the bytes, loading
    neither crashes nor leaves a parameter outside its range. */
TEST_F (SessionState, MutatedStatesAndPresetsLoadSafely)
{
    ember::EmberProcessor source;
    setPlain (source.getValueTreeState(), "decay", 6.0f);
    source.getABCompare().copyToOther();
    const auto valid = saveOf (source);
    const auto presetFile = juce::File::createTempFile ("fuzz.atlaspreset");
    ASSERT_TRUE (atlas::writePresetFile (source.getValueTreeState(), presetFile, "Ember", "fuzz"));
    juce::MemoryBlock presetBytes;
    presetFile.loadFileAsData (presetBytes);

    std::mt19937 random (2024);
    ember::EmberProcessor target;
    for (int round = 0; round < 1500; ++round)
    {
        auto bytes = round % 2 == 0 ? valid : presetBytes;
        const auto edits = 1 + (int) (random() % 8);
        for (int e = 0; e < edits && bytes.getSize() > 0; ++e)
        {
            const auto at = random() % bytes.getSize();
            switch (random() % 3)
            {
                case 0: bytes[at] = (char) random(); break;
                case 1: bytes.removeSection (at, 1 + random() % 16); break;
                default: bytes.insert ("<\"=>&/", 1 + random() % 6, at); break;
            }
        }
        if (round % 2 == 0)
        {
            target.setStateInformation (bytes.getData(), (int) bytes.getSize());
        }
        else
        {
            presetFile.replaceWithData (bytes.getData(), bytes.getSize());
            if (const auto tree = atlas::readPresetFile (presetFile))
                atlas::applySnapshot (target.getValueTreeState(), *tree);
        }
        for (auto* p : target.getParameters())
            ASSERT_TRUE (p->getValue() >= 0.0f && p->getValue() <= 1.0f) << round;
    }
    presetFile.deleteFile();
}
} // namespace
