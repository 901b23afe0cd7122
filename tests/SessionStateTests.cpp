/*
 * Checks what a saved session brings back and how loading copes with old, damaged or foreign data.
 * Most tests save a processor or take its value tree as XML, alter the document, pack it with
 * JUCE's binary wrapper and load it through setStateInformation as a host would. They then read
 * plain parameter values, the A/B slots or the saved document again. The last test runs seeded
 * random damage through state and preset loading and plays audio after each round.
 */
#include "atlas/presets/PresetFiles.h"
#include "atlas/presets/Snapshot.h"
#include "ember/plugin/EmberProcessor.h"
#include "support/ParameterAccess.h"
#include "support/ProbeProcessor.h"
#include "support/SafeToPlay.h"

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

// Unpacks the binary wrapper that JUCE puts around the XML, so that a test can read or edit the
// elements. The caller owns the document.
std::unique_ptr<juce::XmlElement> savedDocumentOf (juce::AudioProcessor& p)
{
    const auto block = saveOf (p);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

class SessionState : public ::testing::Test
{
protected:
    // Creating the MessageManager here makes the test's thread the message thread, which JUCE's
    // parameter and listener code relies on.
    void SetUp() override { juce::MessageManager::getInstance(); }
};

// Gives the two slots different decays, 3 in the first and 6 in the second, and saves while the
// second is active. The load must bring back the live values, the tree's properties and the slot
// that is not showing.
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
    // Width is moved away from the saved value first, so the check below fails if loading leaves
    // existing values alone.
    setPlain (t, "width", 10.0f);
    target.setStateInformation (saved.getData(), (int) saved.getSize());
    // The tolerance grows with the value: 1e-4 up to 1, but 0.01 for a width of 100.
    for (const auto* id : { "decay", "style", "width", "mix", "levelMatch" })
        EXPECT_NEAR (plain (t, id), plain (s, id), 1.0e-4f * std::max (1.0f, plain (s, id))) << id;
    EXPECT_EQ (t.state["presetName"].toString(), "My Hall");
    EXPECT_EQ ((double) t.state["uiScale"], 1.25);
    EXPECT_EQ ((int) t.state["onyxFinish"], 0);
    // The version and the A/B data belong to the saved document; left in the live tree they would
    // count as session properties.
    EXPECT_FALSE (t.state.hasProperty ("stateVersion"));
    EXPECT_FALSE (t.state.getChildWithName ("AB_COMPARE").isValid());
    EXPECT_FALSE (target.getUndoManager().canUndo());
    EXPECT_EQ (target.getABCompare().getActive(), 1);
    // This comes last because switching slots replaces the live values that the checks above read.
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
    // The preset name set above and the two stamps make at least three attributes. The check also
    // keeps the indices n - 2 and n - 1 valid.
    ASSERT_GE (n, 3);
    EXPECT_EQ (xml->getAttributeName (n - 2), "stateVersion");
    EXPECT_EQ (xml->getAttributeValue (n - 2), "1");
    EXPECT_EQ (xml->getAttributeName (n - 1), "savedBy");
    // This literal has to change together with the version the plugin writes.
    EXPECT_EQ (xml->getAttributeValue (n - 1), "1.0.12");
    EXPECT_EQ (xml->getChildElement (xml->getNumChildElements() - 1)->getTagName(), "AB_COMPARE");
    EXPECT_NE (xml->getChildByAttribute ("id", "bypass"), nullptr);
    EXPECT_FALSE (p.getValueTreeState().state.hasProperty ("savedBy")) << "saving leaves the live tree alone";
}

// Takes the width out of a document and loads it into a processor whose width is 180. Ending at
// 100 shows that a missing parameter goes to its default instead of keeping what was there; the
// decay of 9 shows that the rest was loaded.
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
    // Overrides the upgrade hook to note each version it is called with and changes nothing in the
    // tree.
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
    // The braces hold one element, the number 0, so the hook must have run exactly once. The
    // tree's own XML has no version stamp, and that counts as version 0.
    EXPECT_EQ (p.calls, std::vector<int> { 0 });
}

/** A saved document of the reverb with some PARAM values replaced by raw text. */
juce::MemoryBlock stateWithValues (std::initializer_list<std::pair<const char*, const char*>> values)
{
    ember::EmberProcessor source;
    auto xml = savedDocumentOf (source);
    // Each id must exist in the saved document, since the element found is used directly.
    for (const auto& [id, text] : values)
        xml->getChildByAttribute ("id", id)->setAttribute ("value", text);
    juce::MemoryBlock data;
    juce::AudioProcessor::copyXmlToBinary (*xml, data);
    return data;
}

TEST_F (SessionState, ValuesThatAreNotFiniteCountAsMissingAndHugeOnesAreClamped)
{
    struct Case
    {
        const char* text;
        float decay;     // plain value it loads as; the default is 2.2 s
        bool levelMatch; // what "levelMatch" with this text loads as: missing means the older law
    };
    // The text 1e400 is too large for a double and reads as infinity, so it counts as missing.
    // 1e300 is still finite and is clamped to the upper end: decay 20, levelMatch on. With -1e300
    // levelMatch is off because it was clamped, not because it was missing.
    const Case cases[] { { "nan", 2.2f, false },    { "-nan", 2.2f, false },  { "inf", 2.2f, false },
                         { "-inf", 2.2f, false },   { "1e400", 2.2f, false }, { "1e300", 20.0f, true },
                         { "-1e300", 0.1f, false }, { "7", 7.0f, true } };
    for (const auto& c : cases)
    {
        ember::EmberProcessor p;
        // Style and freeze get the same text but have no expected value of their own; they are
        // covered by the check that the processor can still play.
        const auto data = stateWithValues (
            { { "decay", c.text }, { "style", c.text }, { "freeze", c.text }, { "levelMatch", c.text } });
        p.setStateInformation (data.getData(), (int) data.getSize());
        auto& s = p.getValueTreeState();
        EXPECT_NEAR (plain (s, "decay"), c.decay, 1.0e-4f) << c.text;
        EXPECT_EQ (plain (s, "levelMatch") >= 0.5f, c.levelMatch) << c.text;
        EXPECT_TRUE (tundra::test::safeToPlay (p)) << c.text;
    }
}

TEST_F (SessionState, ADamagedVersionFarBelowZeroUpgradesOnce)
{
    struct Recorder : tundra::test::ProbeProcessor
    {
        std::vector<int> calls;
        void upgradeState (juce::ValueTree&, int fromVersion) override { calls.push_back (fromVersion); }
    };
    Recorder p;
    auto xml = p.getValueTreeState().copyState().createXml();
    // This is the smallest 32-bit integer. Stepping up from it one version at a time would call
    // the hook about two billion times; the expected single call with 0 shows that negative
    // versions are raised to 0 first.
    xml->setAttribute ("stateVersion", "-2147483648");
    juce::MemoryBlock data;
    juce::AudioProcessor::copyXmlToBinary (*xml, data);
    p.setStateInformation (data.getData(), (int) data.getSize());
    EXPECT_EQ (p.calls, std::vector<int> { 0 });
}

// The first PARAM for an ID is the one read, and the one an edit changes: so what the user
// hears and edits is what the next save holds.
TEST_F (SessionState, OfDuplicateParamsTheFirstIsReadEditedAndSaved)
{
    ember::EmberProcessor source;
    auto xml = savedDocumentOf (source);
    xml->getChildByAttribute ("id", "decay")->setAttribute ("value", 3.0);
    // The new element goes to the end of the document, so the decay of 3 is met first and the 9
    // must be ignored.
    auto* later = xml->createNewChildElement ("PARAM");
    later->setAttribute ("id", "decay");
    later->setAttribute ("value", 9.0);
    juce::MemoryBlock data;
    juce::AudioProcessor::copyXmlToBinary (*xml, data);

    ember::EmberProcessor p;
    p.setStateInformation (data.getData(), (int) data.getSize());
    auto& s = p.getValueTreeState();
    EXPECT_NEAR (plain (s, "decay"), 3.0f, 1.0e-4f);

    auto& decay = *s.getParameter ("decay");
    decay.beginChangeGesture();
    // The host interface takes values from 0 to 1, hence the conversion. The gesture around it
    // makes this an edit like one from the user.
    decay.setValueNotifyingHost (decay.convertTo0to1 (5.0f));
    decay.endChangeGesture();
    const auto saved = savedDocumentOf (p);
    int decayChildren = 0;
    for (const auto* child : saved->getChildWithTagNameIterator ("PARAM"))
        if (child->getStringAttribute ("id") == "decay")
        {
            ++decayChildren;
            EXPECT_NEAR (child->getDoubleAttribute ("value"), 5.0, 1.0e-4);
        }
    // Exactly one element may be left. A surviving duplicate with the old 9 could win if another
    // reader took the last one.
    EXPECT_EQ (decayChildren, 1);

    ember::EmberProcessor reloaded;
    const auto again = saveOf (p);
    reloaded.setStateInformation (again.getData(), (int) again.getSize());
    EXPECT_NEAR (plain (reloaded.getValueTreeState(), "decay"), 5.0f, 1.0e-4f);
}

TEST_F (SessionState, BShowingWithAnEmptyA)
{
    ember::EmberProcessor p;
    auto xml = p.getValueTreeState().copyState().createXml();
    // The element names an active slot, far out of range, but holds no data for either. The
    // document is made before the decay is set to 4, so it carries the default of 2.2, and an
    // empty A has to take that over rather than the 4.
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
    // This block is wrapped correctly and contains valid XML, but of a preset snapshot, so it has
    // to be refused for its content and not for its packing.
    juce::AudioProcessor::copyXmlToBinary (*atlas::captureSnapshot (s).createXml(), preset);
    auto truncated = saveOf (p);
    truncated.setSize (truncated.getSize() / 2);
    std::mt19937 random (1);
    juce::MemoryBlock noise (512);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random();

    // The preset and the truncated state were made while the decay was 7. Moving it to 5 now means
    // that any of them being accepted, even in part, shows as a changed value.
    setPlain (s, "decay", 5.0f);
    for (const auto& data : { juce::MemoryBlock(), noise, truncated, preset })
    {
        p.setStateInformation (data.getData(), (int) data.getSize());
        EXPECT_NEAR (plain (s, "decay"), 5.0f, 1.0e-4f);
    }
    EXPECT_TRUE (p.matchEnabled.load()) << "a load never switches Match";
}

/** Seeded mutations of a valid state and a valid preset file, bytes or numbers: whatever they
    hold, loading neither crashes nor leaves a parameter outside its range, and what then plays
    stays finite. */
TEST_F (SessionState, MutatedStatesAndPresetsLoadSafely)
{
    ember::EmberProcessor source;
    setPlain (source.getValueTreeState(), "decay", 6.0f);
    // Fills the other slot before the save, so that the damage can also hit A/B data.
    source.getABCompare().copyToOther();
    const auto valid = saveOf (source);
    const auto presetFile = juce::File::createTempFile ("fuzz.atlaspreset");
    ASSERT_TRUE (atlas::writePresetFile (source.getValueTreeState(), presetFile, "Ember", "fuzz"));
    juce::MemoryBlock presetBytes;
    presetFile.loadFileAsData (presetBytes);

    // Numbers a damaged or hand-edited file may hold, spliced into a random PARAM's value.
    const char* const numbers[] { "nan",    "-nan",   "NaN",   "inf",    "-inf",   "Infinity",   "1e400",
                                  "-1e999", "3.5e38", "1e308", "-1e308", "1e-320", "0x7f800000", "" };
    // Parses intact bytes, overwrites the value of three randomly drawn parameters, possibly the
    // same one twice, and packs the result as it came. It must be given undamaged input with at
    // least one PARAM, as it uses the parsed document and the list without a check.
    const auto withNumber = [&numbers] (const juce::MemoryBlock& bytes, bool isState, std::mt19937& random)
    {
        auto xml = isState ? juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize())
                           : juce::parseXML (bytes.toString());
        std::vector<juce::XmlElement*> params;
        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
            params.push_back (child);
        for (int k = 0; k < 3; ++k)
            params[random() % params.size()]->setAttribute ("value", numbers[random() % std::size (numbers)]);
        juce::MemoryBlock result;
        if (isState)
            juce::AudioProcessor::copyXmlToBinary (*xml, result);
        else
            result.append (xml->toString().toRawUTF8(), xml->toString().getNumBytesAsUTF8());
        return result;
    };

    // The fixed seed gives the same sequence on every run, so the round number in a failure
    // message is enough to find it again. Mutations and audio draw from this one generator, so an
    // added draw changes every round after it.
    std::mt19937 random (2024);
    // One processor takes all the rounds, so each load meets whatever state the previous ones left
    // behind.
    ember::EmberProcessor target;
    target.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> block (4, 256);
    juce::MidiBuffer midi;
    for (int round = 0; round < 1500; ++round)
    {
        auto bytes = round % 2 == 0 ? valid : presetBytes;
        // Four rounds make a cycle: numbers in a state, numbers in a preset, byte edits in a
        // state, byte edits in a preset.
        const auto injected = round % 4 < 2;
        if (injected)
            bytes = withNumber (bytes, round % 2 == 0, random);
        const auto edits = 1 + (int) (random() % 8);
        // The size check ends the loop once removals have emptied the block, because the position
        // is taken modulo the size.
        for (int e = 0; e < edits && bytes.getSize() > 0 && ! injected; ++e)
        {
            const auto at = random() % bytes.getSize();
            // One byte is overwritten, up to 16 are removed, or the first one to six characters of
            // a string of XML markup are inserted, which tends to break the structure and not just
            // a value.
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
            // A file that cannot be read as a preset yields nothing and leaves the processor as it
            // was; the checks below run all the same.
            if (const auto tree = atlas::readPresetFile (presetFile))
                atlas::applySnapshot (target.getValueTreeState(), *tree);
        }
        // Written as two comparisons that must both hold, so a NaN fails too, being neither above
        // 0 nor below 1.
        for (auto* p : target.getParameters())
            ASSERT_TRUE (p->getValue() >= 0.0f && p->getValue() <= 1.0f) << round;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                block.setSample (c, i, (float) (random() % 2001) / 1000.0f - 1.0f);
        target.processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (c, i))) << round;
    }
    presetFile.deleteFile();
}
} // namespace
