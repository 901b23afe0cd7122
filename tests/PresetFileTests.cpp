/*
 * Follows a preset between a processor's parameters and the disk: captured as a SNAPSHOT tree,
 * written as XML, read back and applied, along with the favourites list, the reset to defaults and
 * the folder layout. Tests that touch files share a fixture with a temporary folder of their own.
 * Bypass stays out of the whole path: it is not captured, applied or reset. The probe processor
 * keeps the XML short enough to compare in full, while EmberProcessor supplies the real parameter
 * set.
 */
#include "atlas/presets/PresetFiles.h"
#include "atlas/presets/Snapshot.h"
#include "ember/plugin/EmberProcessor.h"
#include "support/ParameterAccess.h"
#include "support/ProbeProcessor.h"

#include <gtest/gtest.h>

namespace
{
const auto plain = tundra::test::plainValue;
const auto setPlain = tundra::test::setPlainValue;

class PresetFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name, so the folder still has to be made. A fatal
        // failure in SetUp keeps the test body from running without it.
        folder = juce::File::createTempFile ("presets");
        ASSERT_TRUE (folder.createDirectory());
    }
    // Runs after a failed assertion too, and takes along any subfolders the test made.
    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder;
};

TEST_F (PresetFiles, WrittenBytesForASmallSnapshot)
{
    tundra::test::ProbeProcessor probe;
    setPlain (probe.getValueTreeState(), "amount", 0.25f);
    const auto plainFile = folder.getChildFile ("Plain.atlaspreset");
    const auto described = folder.getChildFile ("Described.atlaspreset");
    // An empty description leaves its attribute out altogether, while two blanks are written as
    // they stand.
    ASSERT_TRUE (atlas::writePresetFile (probe.getValueTreeState(), plainFile, "Probe", {}));
    ASSERT_TRUE (atlas::writePresetFile (probe.getValueTreeState(), described, "Probe", "  "));

    // The whole text is compared, so line endings, the blank line after the declaration,
    // indentation and attribute order are all part of the format. The savedBy value is spelled out
    // as well and has to change here when the written one does.
    const juce::String header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n";
    EXPECT_EQ (plainFile.loadFileAsString(),
               header
                   + "<SNAPSHOT plugin=\"Probe\" formatVersion=\"1\" savedBy=\"1.0.12\">\r\n"
                     "  <PARAM id=\"amount\" value=\"0.25\"/>\r\n"
                     "</SNAPSHOT>\r\n");
    EXPECT_EQ (described.loadFileAsString(),
               header
                   + "<SNAPSHOT plugin=\"Probe\" formatVersion=\"1\" description=\"  \" savedBy=\"1.0.12\">\r\n"
                     "  <PARAM id=\"amount\" value=\"0.25\"/>\r\n"
                     "</SNAPSHOT>\r\n")
        << "a description of blanks is not empty";
}

TEST_F (PresetFiles, RoundTripRestoresEveryValueButBypass)
{
    ember::EmberProcessor source;
    auto& s = source.getValueTreeState();
    setPlain (s, "decay", 7.5f);
    setPlain (s, "style", 3.0f);
    setPlain (s, "lowCut", 333.0f);
    setPlain (s, "freeze", 1.0f);
    // Switched on in the source so that the zero expected in the target shows bypass was not
    // carried over.
    setPlain (s, "bypass", 1.0f);
    // Sub does not exist yet, so the write has to create the missing folder.
    const auto file = folder.getChildFile ("Sub").getChildFile ("Trip.atlaspreset");
    ASSERT_TRUE (atlas::writePresetFile (s, file, "Ember", "A test"));

    // A second processor starts from the defaults, so a decay of 7.5 can only have come from the
    // file.
    ember::EmberProcessor target;
    auto& t = target.getValueTreeState();
    const auto tree = atlas::readPresetFile (file);
    ASSERT_TRUE (tree.has_value());
    atlas::applySnapshot (t, *tree);
    // mix and size were left at their defaults and must survive as well. The tolerance grows with
    // the value: 0.0001 for small ones, about 0.033 for a low cut of 333 Hz.
    for (const auto* id : { "decay", "style", "lowCut", "freeze", "mix", "size" })
        EXPECT_NEAR (plain (t, id), plain (s, id), 1.0e-4f * std::max (1.0f, plain (s, id))) << id;
    EXPECT_EQ (plain (t, "bypass"), 0.0f);
    EXPECT_EQ (juce::parseXML (file)->getStringAttribute ("description"), "A test");
}

TEST_F (PresetFiles, ForeignFilesApplyTheirMatchingIdsClampedAndSnapped)
{
    const auto file = folder.getChildFile ("Foreign.atlaspreset");
    // A different root name, plugin and format version do not stop the file from being read;
    // children are matched by id alone. Out-of-range values are clamped, 100 to 20 and -5 to 0,
    // and the unknown threshold is passed over.
    file.replaceWithText (
        "<?xml version=\"1.0\"?>\n<OTHER plugin=\"Somebody\" formatVersion=\"7\">"
        "<PARAM id=\"decay\" value=\"100\"/><PARAM id=\"style\" value=\"2.6\"/>"
        "<PARAM id=\"size\" value=\"-5\"/><PARAM id=\"threshold\" value=\"3\"/>"
        "<PARAM id=\"bypass\" value=\"1\"/><THING id=\"width\" value=\"150\"/><PARAM id=\"mix\"/></OTHER>");
    ember::EmberProcessor p;
    auto& s = p.getValueTreeState();
    const auto tree = atlas::readPresetFile (file);
    ASSERT_TRUE (tree.has_value());
    atlas::applySnapshot (s, *tree);
    EXPECT_EQ (plain (s, "decay"), 20.0f);
    EXPECT_EQ (plain (s, "style"), 3.0f) << "between two choices: the nearer";
    EXPECT_EQ (plain (s, "size"), 0.0f);
    EXPECT_EQ (plain (s, "bypass"), 0.0f);
    EXPECT_NEAR (plain (s, "width"), 150.0f, 1.0e-3f) << "the child's type plays no part";
    EXPECT_EQ (plain (s, "mix"), 0.0f) << "a missing value reads as 0";
}

TEST_F (PresetFiles, UnreadableFilesYieldNothing)
{
    const auto broken = folder.getChildFile ("Broken.atlaspreset");
    // The XML breaks off inside a tag. Like a missing file or binary data, that yields no tree at
    // all, which a caller can tell apart from an empty snapshot.
    broken.replaceWithText ("<SNAPSHOT><PARAM id=\"decay\" value=\"5\"");
    EXPECT_FALSE (atlas::readPresetFile (broken).has_value());
    EXPECT_FALSE (atlas::readPresetFile (folder.getChildFile ("Missing.atlaspreset")).has_value());
    const auto binary = folder.getChildFile ("Binary.atlaspreset");
    // The length is given explicitly because the data begins with a zero byte, which would end a C
    // string at once.
    binary.replaceWithData ("\x00\x01\x02\xff", 4);
    EXPECT_FALSE (atlas::readPresetFile (binary).has_value());
}

TEST_F (PresetFiles, FailedWritesReportFailureAndLeaveWhatWasThere)
{
    tundra::test::ProbeProcessor probe;
    // A plain file stands where the preset's parent folder would have to be, so that folder cannot
    // be created.
    const auto blocker = folder.getChildFile ("NotAFolder");
    blocker.replaceWithText ("I am a file");
    EXPECT_FALSE (
        atlas::writePresetFile (probe.getValueTreeState(), blocker.getChildFile ("P.atlaspreset"), "Probe", {}));
    EXPECT_EQ (blocker.loadFileAsString(), "I am a file");

    const auto occupied = folder.getChildFile ("Occupied.atlaspreset");
    // Here the target path itself is a folder. The write must fail without replacing it, and the
    // file inside shows that its contents survived.
    ASSERT_TRUE (occupied.createDirectory());
    occupied.getChildFile ("keep").replaceWithText ("kept");
    EXPECT_FALSE (atlas::writePresetFile (probe.getValueTreeState(), occupied, "Probe", {}));
    EXPECT_EQ (occupied.getChildFile ("keep").loadFileAsString(), "kept");
    EXPECT_FALSE (atlas::writeFavourites (blocker.getChildFile ("Favourites.txt"), { "F:A" }));
}

TEST_F (PresetFiles, FavouritesLineRules)
{
    const auto file = folder.getChildFile ("Favourites.txt");
    // Lines may end in CR LF, LF or CR alone, and the last needs no ending. Empty and all-blank
    // lines are dropped, but a leading blank on a real entry is kept.
    file.replaceWithText ("F:Concert Hall\r\n\r\n   \r\nU:Mine\n U:Spaced\rF:Last");
    EXPECT_EQ (atlas::readFavourites (file), juce::StringArray ({ "F:Concert Hall", "U:Mine", " U:Spaced", "F:Last" }));
    EXPECT_TRUE (atlas::readFavourites (folder.getChildFile ("none.txt")).isEmpty());

    const auto written = folder.getChildFile ("New").getChildFile ("Favourites.txt");
    ASSERT_TRUE (atlas::writeFavourites (written, { "F:A", "U:B" }));
    juce::MemoryBlock bytes;
    written.loadFileAsData (bytes);
    // Compared as raw bytes because reading the list back accepts several line endings and would
    // not reveal which was written; each entry ends in CR LF, the last included.
    EXPECT_EQ (bytes.toString(), "F:A\r\nU:B\r\n");
    EXPECT_EQ (atlas::readFavourites (written), juce::StringArray ({ "F:A", "U:B" }));
}

TEST (Snapshots, CaptureSkipsBypassAndKeepsParameterOrder)
{
    ember::EmberProcessor p;
    auto& s = p.getValueTreeState();
    const auto first = atlas::captureSnapshot (s);
    // The nineteen parameters less bypass.
    ASSERT_EQ (first.getNumChildren(), 18);
    EXPECT_EQ (first.getChild (0)["id"].toString(), "style");
    EXPECT_EQ (first.getChild (17)["id"].toString(), "externalSc");
    // The comparison covers the trees' contents, so two separate captures of unchanged parameters
    // must match.
    EXPECT_TRUE (first.isEquivalentTo (atlas::captureSnapshot (s)));
    // Child 2 is decay, after style and size. The snapshot stores its plain value in seconds, not
    // the normalised one.
    EXPECT_DOUBLE_EQ ((double) first.getChild (2)["value"], (double) plain (s, "decay"));
}

TEST (Snapshots, ApplyChangesOnlyWhatDiffersOneGestureEach)
{
    // Counts the gestures a host would be told about. The two empty overrides are there because
    // the base class declares them pure virtual.
    struct GestureCounter : juce::AudioProcessorListener
    {
        int begins = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
    } counter;

    ember::EmberProcessor p;
    auto& s = p.getValueTreeState();
    // Starting from a capture makes every other entry equal to the current value, so just the two
    // edited ones differ.
    auto tree = atlas::captureSnapshot (s);
    tree.getChildWithProperty ("id", "decay").setProperty ("value", 9.0, nullptr);
    tree.getChildWithProperty ("id", "width").setProperty ("value", 20.0, nullptr);
    p.addListener (&counter);
    atlas::applySnapshot (s, tree);
    EXPECT_EQ (counter.begins, 2);
    atlas::applySnapshot (s, juce::ValueTree ("SNAPSHOT"));
    EXPECT_EQ (counter.begins, 2) << "an empty snapshot changes nothing";
    // The processor keeps a plain pointer to its listener, so the counter is detached once the
    // counting is done.
    p.removeListener (&counter);
    EXPECT_NEAR (plain (s, "decay"), 9.0f, 1.0e-4f);
}

TEST (Snapshots, ResetToDefaultsLeavesBypassAlone)
{
    ember::EmberProcessor p;
    auto& s = p.getValueTreeState();
    setPlain (s, "decay", 9.0f);
    setPlain (s, "style", 4.0f);
    // Bypass gets a non-default value too, so a reset that included it would be noticed.
    setPlain (s, "bypass", 1.0f);
    atlas::resetToDefaults (s);
    EXPECT_NEAR (plain (s, "decay"), 2.2f, 1.0e-4f);
    EXPECT_EQ (plain (s, "style"), 1.0f);
    EXPECT_EQ (plain (s, "bypass"), 1.0f);
}

TEST (PresetLocationsTest, FoldersUnderTheDocumentsFolder)
{
    // The documents folder is passed in, so the expected paths do not depend on the user's real
    // one.
    const auto documents =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("someone/Documents");
    const atlas::PresetLocations where ("Ember", documents);
    EXPECT_EQ (where.base, documents.getChildFile ("Corvane/Ember"));
    EXPECT_EQ (where.presets, documents.getChildFile ("Corvane/Ember/Presets"));
    EXPECT_EQ (where.defaultPreset, documents.getChildFile ("Corvane/Ember/Default.atlaspreset"));
    EXPECT_EQ (where.favourites, documents.getChildFile ("Corvane/Ember/Favourites.txt"));
    // createLegalFileName drops characters such as the slash, colon and question mark, giving "AB
    // C.atlaspreset"; a slash left in would point into a subfolder.
    EXPECT_EQ (where.presetFile ("A/B: C?"),
               where.presets.getChildFile (juce::File::createLegalFileName ("A/B: C?") + ".atlaspreset"));
}
} // namespace
