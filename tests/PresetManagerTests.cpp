/*
 * Drives preset loading, saving, renaming, deleting, favourites, search and the stored default,
 * and reads the results back from live parameters, the undo history and files on disk. The fixture
 * joins one processor to a manager built on that processor's parameter tree and undo grouping,
 * with a temporary folder for the files. Entries are addressed by their index in the manager's
 * list, so tests look an index up by name and origin before using it. Two tests do without the
 * fixture: one writes a default file and builds a whole processor over it, the other runs managers
 * over a bare product with three parameters.
 */
#include "atlas/presets/PresetManager.h"
#include "ember/plugin/EmberProcessor.h"
#include "ember/plugin/FactoryPresets.h"
#include "support/ParameterAccess.h"
#include "support/SafeToPlay.h"
#include "support/SilentProduct.h"

#include <gtest/gtest.h>

namespace
{
/** A reverb whose preset folders live in a temporary documents folder of its own. */
class Manager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::MessageManager::getInstance();
        // createTempFile only picks an unused name; the folder exists once createDirectory has
        // run.
        documents = juce::File::createTempFile ("documents");
        ASSERT_TRUE (documents.createDirectory());
        makeManager();
    }
    void TearDown() override
    {
        // The manager goes first, so none is left working on a folder that has been deleted.
        manager.reset();
        documents.deleteRecursively();
    }

    // Also called in the middle of a test, to stand for a new start on the same processor and the
    // same files.
    void makeManager()
    {
        // A plain assignment would build the new manager while the old one was still attached to
        // the tree; resetting first means there is one at a time.
        manager.reset();
        manager =
            std::make_unique<atlas::PresetManager> (processor.getValueTreeState(), processor.getUndoGrouping(), "Ember",
                                                    ember::makeFactoryPresets(), ember::keptOnLoad, documents);
    }

    // The ID must be one the processor has, because the pointer is dereferenced unchecked.
    juce::RangedAudioParameter& param (const char* id) { return *processor.getValueTreeState().getParameter (id); }
    // Parameters hold a normalised 0 to 1 value; this turns it back into the parameter's own
    // units, so that tests can compare seconds or percentages.
    float plain (const char* id) { return param (id).convertFrom0to1 (param (id).getValue()); }
    void set (const char* id, float value) { param (id).setValueNotifyingHost (param (id).convertTo0to1 (value)); }
    // Name and origin together pick an entry, since a user preset may share a factory preset's
    // name. The result is -1 when nothing matches, and it is worth looking up again after a save,
    // rename or delete has changed the list.
    int indexOf (const juce::String& name, bool factory)
    {
        const auto& e = manager->getEntries();
        for (int i = 0; i < (int) e.size(); ++i)
            if (e[(size_t) i].name == name && e[(size_t) i].isFactory == factory)
                return i;
        return -1;
    }

    // Declared before the manager, so it is destroyed after it: the manager is built on this
    // processor's tree and undo grouping.
    ember::EmberProcessor processor;
    juce::File documents;
    std::unique_ptr<atlas::PresetManager> manager;
};

TEST_F (Manager, LoadingAPresetKeepsMixAndTheLawButInitResetsMix)
{
    // Three values away from what the loads would give, each with a different fate: mix survives
    // preset loads but not Init, levelMatch survives both, and modulation survives neither.
    set ("mix", 70.0f);
    set ("levelMatch", 0.0f);
    set ("modulation", 90.0f);
    manager->loadPreset (indexOf ("Huge Ambience", true));
    EXPECT_NEAR (plain ("decay"), 9.0f, 1.0e-4f);
    EXPECT_NEAR (plain ("mix"), 70.0f, 1.0e-3f);
    EXPECT_EQ (plain ("levelMatch"), 0.0f);
    manager->loadPreset (indexOf ("Bright Plate", true));
    // Neither the 90 set by hand nor anything from the preset loaded before may show through here.
    EXPECT_NEAR (plain ("modulation"), 30.0f, 1.0e-3f) << "every load starts from the defaults";
    EXPECT_NEAR (plain ("width"), 100.0f, 1.0e-3f);
    EXPECT_EQ (manager->getCurrentPresetName(), "Bright Plate");

    manager->loadPreset (indexOf ("Vocal Booth", true));
    // The preset's 0 is clamped to the bottom of the range, 0.1, instead of being refused.
    EXPECT_NEAR (plain ("predelay"), 0.1f, 1.0e-5f) << "0 ms lies below the range";

    manager->loadInit();
    EXPECT_NEAR (plain ("mix"), 25.0f, 1.0e-3f);
    EXPECT_EQ (plain ("levelMatch"), 0.0f);
    // Init is no entry in the list, so it has a name but no index.
    EXPECT_EQ (manager->getCurrentIndex(), -1);
    EXPECT_EQ (manager->getCurrentPresetName(), "Init");
}

TEST_F (Manager, OneUndoRevertsALoad)
{
    // With the history emptied, the load is the one step left to undo.
    processor.getUndoManager().clearUndoHistory();
    manager->loadPreset (indexOf ("Cathedral", true));
    EXPECT_EQ (processor.getUndoManager().getUndoDescription(), "Load preset");
    processor.getUndoManager().undo();
    // A single undo brings back decay and size together, which shows that the load wrote all its
    // parameters as one step. 2.2 and 50 are the values the processor started with.
    EXPECT_NEAR (plain ("decay"), 2.2f, 1.0e-4f);
    EXPECT_NEAR (plain ("size"), 50.0f, 1.0e-3f);
    EXPECT_EQ (manager->getCurrentPresetName(), "Cathedral") << "the name is outside undo";
}

TEST_F (Manager, SteppingWrapsFromEitherEnd)
{
    const auto count = (int) manager->getEntries().size();
    // The temporary folder starts empty, so these twelve are the factory presets.
    ASSERT_EQ (count, 12);
    // Nothing from the list is loaded yet. With 12 entries the index goes to 11, then +1 wraps it
    // to 0, and -1 wraps it back to 11.
    manager->step (-1);
    EXPECT_EQ (manager->getCurrentIndex(), count - 1) << "from Default, back means the last";
    manager->step (+1);
    EXPECT_EQ (manager->getCurrentIndex(), 0);
    manager->step (-1);
    EXPECT_EQ (manager->getCurrentIndex(), count - 1);
}

TEST_F (Manager, SaveRenameDeleteAndFavouritesStayInStep)
{
    set ("decay", 4.0f);
    EXPECT_FALSE (manager->saveUserPreset ("///???", {})) << "nothing legal is left of the name";
    // The outer spaces are trimmed and the slash and question mark dropped, which leaves "MyRoom"
    // as both the shown name and the file name.
    ASSERT_TRUE (manager->saveUserPreset ("  My/Room?  ", "warm and small"));
    EXPECT_EQ (manager->getCurrentPresetName(), "MyRoom");
    const auto mine = indexOf ("MyRoom", false);
    // User presets are listed after the twelve factory ones, so the first possible index is 12.
    ASSERT_GE (mine, 12);
    EXPECT_EQ (manager->getCurrentIndex(), mine);
    EXPECT_TRUE (manager->getPresetsFolder().getChildFile ("MyRoom.atlaspreset").existsAsFile());

    // Marked before the rename, so that the rename has a favourite to carry over. Setting a
    // favourite does not move entries, so the index in mine still holds afterwards.
    manager->setFavourite (mine, true);
    manager->setFavourite (indexOf ("Cathedral", true), true);
    ASSERT_TRUE (manager->renamePreset (mine, "Our Room"));
    EXPECT_EQ (manager->getCurrentPresetName(), "Our Room");
    // The file keeps the order of marking, and the renamed preset keeps its place. The prefix
    // tells a user preset (U) from a factory one (F), so namesakes do not share a mark.
    EXPECT_EQ (atlas::readFavourites (manager->getBaseFolder().getChildFile ("Favourites.txt")),
               juce::StringArray ({ "U:Our Room", "F:Cathedral" }));
    EXPECT_FALSE (manager->renamePreset (indexOf ("Cathedral", true), "Mine")) << "factory presets keep their names";

    EXPECT_FALSE (manager->deletePreset (indexOf ("Cathedral", true)));
    // The index is looked up afresh, because the rename may have moved the entry.
    EXPECT_TRUE (manager->deletePreset (indexOf ("Our Room", false)));
    EXPECT_EQ (indexOf ("Our Room", false), -1);
    // Deleting a preset also takes its line out of the favourites, and leaves the others.
    EXPECT_EQ (atlas::readFavourites (manager->getBaseFolder().getChildFile ("Favourites.txt")),
               juce::StringArray ({ "F:Cathedral" }));
    EXPECT_EQ (manager->getCurrentPresetName(), "Our Room") << "the header keeps showing the deleted preset";
    EXPECT_EQ (manager->getCurrentIndex(), -1);
}

TEST_F (Manager, AUserPresetShadowsItsFactoryNamesakeButRevertLoadsTheFactoryOne)
{
    // A decay unlike the factory preset's 6.0, so the value read at the end tells which of the two
    // namesakes was loaded.
    set ("decay", 11.0f);
    ASSERT_TRUE (manager->saveUserPreset ("Cathedral", {}));
    EXPECT_EQ (manager->getCurrentIndex(), indexOf ("Cathedral", false));
    manager->revert();
    EXPECT_EQ (manager->getCurrentIndex(), indexOf ("Cathedral", true));
    EXPECT_NEAR (plain ("decay"), 6.0f, 1.0e-4f);
}

TEST_F (Manager, SearchRowsAndHeadings)
{
    // One favourite is enough to bring up the Favourites heading, and it gives the search below
    // something to sort first.
    manager->setFavourite (indexOf ("Drum Room", true), true);
    const auto browse = manager->buildRows ("");
    ASSERT_FALSE (browse.empty());
    EXPECT_TRUE (browse[0].isHeader);
    EXPECT_EQ (browse[0].text, "Favourites");
    juce::StringArray headings;
    for (const auto& row : browse)
        if (row.isHeader)
            headings.add (row.text);
    EXPECT_EQ (headings, juce::StringArray ({ "Favourites", "Mix", "Vocals", "Drums", "Creative", "Bass" }));

    const auto lower = manager->buildRows ("stone");
    const auto upper = manager->buildRows ("STONE");
    // One heading row that holds the count, and one row for the match.
    ASSERT_EQ (lower.size(), 2u) << "found in the description only";
    EXPECT_EQ (lower[0].text, "1 preset");
    EXPECT_EQ (lower[1].text, "Cathedral");
    ASSERT_EQ (upper.size(), lower.size());
    EXPECT_EQ (upper[1].text, lower[1].text);

    // Four matches, with the count in row 0 and the favourite in row 1, ahead of the other three.
    const auto rooms = manager->buildRows ("room");
    EXPECT_EQ (rooms[0].text, "4 presets");
    EXPECT_EQ (rooms[1].text, "Drum Room") << "favourites first";
    // The quotes make the two words one phrase. Two rows again mean a heading and a single match.
    EXPECT_EQ (manager->buildRows ("\"vocal plate\"").size(), 2u);
    // A search without matches still returns a row, the message itself, so row 0 can be read.
    EXPECT_EQ (manager->buildRows ("nothing-like-this")[0].text, "No presets match");
}

TEST_F (Manager, EditedAfterAKnobMoveAndAfterResettingTheDefault)
{
    manager->loadPreset (indexOf ("Small Room", true));
    EXPECT_FALSE (manager->isEdited());
    set ("decay", 0.9f);
    EXPECT_TRUE (manager->isEdited());
    manager->revert();
    EXPECT_FALSE (manager->isEdited());

    // Away from the built-in 2.2, so that the stored default and the built-in one can be told
    // apart.
    set ("decay", 5.0f);
    ASSERT_TRUE (manager->saveCurrentAsDefault());
    manager->loadDefault();
    EXPECT_NEAR (plain ("decay"), 5.0f, 1.0e-4f);
    EXPECT_FALSE (manager->isEdited());
    ASSERT_TRUE (manager->resetDefaultToInit());
    // No parameter has moved: decay is still 5.0, but what it is compared with went from the
    // stored 5.0 back to the built-in 2.2.
    EXPECT_TRUE (manager->isEdited()) << "Default now means the defaults, and decay differs";
    EXPECT_FALSE (manager->hasDefaultPreset());
}

TEST_F (Manager, AStoredDefaultIsAppliedAtStartUpAndCannotBeUndone)
{
    set ("decay", 7.0f);
    ASSERT_TRUE (manager->saveCurrentAsDefault());
    // Moved off the saved value, so that the 7.0 found later can only have come from the file.
    set ("decay", 1.0f);
    processor.getValueTreeState().copyState(); // the tree's periodic update
    // Must follow the flush above; otherwise the hand-made changes would reach the tree later and
    // count as undoable steps.
    processor.getUndoManager().clearUndoHistory();
    makeManager();
    // Flushes once more. Values the new manager had left waiting would enter the tree here, after
    // its clearing of the history, and make canUndo true.
    processor.getValueTreeState().copyState();
    EXPECT_NEAR (plain ("decay"), 7.0f, 1.0e-4f);
    EXPECT_FALSE (processor.getUndoManager().canUndo()) << "the values reached the tree before the history was cleared";
    EXPECT_EQ (manager->getCurrentPresetName(), "Default");
}

// The kept "mix" goes back inside the load's own step: the next gesture's step holds only what
// that gesture changed, even when the tree's periodic update falls inside it.
TEST_F (Manager, KeptParametersAreWrittenInsideTheLoadsStep)
{
    set ("mix", 70.0f);
    processor.getValueTreeState().copyState();
    // The history now begins with mix at 70 already in the tree, so no undo below can take it back
    // further.
    processor.getUndoManager().clearUndoHistory();
    manager->loadPreset (indexOf ("Cathedral", true));
    const auto cathedralDecay = plain ("decay");

    auto& decay = param ("decay");
    decay.beginChangeGesture();
    decay.setValueNotifyingHost (decay.convertTo0to1 (1.0f));
    // The critical moment: a write of mix still pending from the load would be flushed here and
    // become part of the decay gesture's step.
    processor.getValueTreeState().copyState();
    decay.endChangeGesture();

    auto& undo = processor.getUndoManager();
    // Takes back the gesture alone, so decay goes from 1.0 to the preset's value; the load is
    // still there as the next step.
    undo.undo();
    EXPECT_NEAR (plain ("decay"), cathedralDecay, 1.0e-4f);
    EXPECT_NEAR (plain ("mix"), 70.0f, 1.0e-3f);
    EXPECT_EQ (undo.getUndoDescription(), "Load preset");
    // Takes back the load, so decay returns to 2.2, while mix stays at the 70 it had before and
    // during the load.
    undo.undo();
    EXPECT_NEAR (plain ("decay"), 2.2f, 1.0e-4f);
    EXPECT_NEAR (plain ("mix"), 70.0f, 1.0e-3f);
}

// Through a whole processor, as a user's Default file is met when a host creates the plug-in.
TEST (ManagerStartUp, NumbersInTheDefaultThatAreNotFiniteLoadAsDefaults)
{
    juce::MessageManager::getInstance();
    const auto file = atlas::PresetLocations ("Ember").defaultPreset;
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // Covers three outcomes. Values that are not finite fall back to the default, the finite but
    // huge 1e300 is clamped to the top of mix's range, 100, and for the repeated width the nan
    // does not displace the 150 before it.
    ASSERT_TRUE (file.replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<SNAPSHOT plugin="Ember" formatVersion="1" savedBy="1.0.12">
  <PARAM id="decay" value="nan"/><PARAM id="size" value="inf"/><PARAM id="mix" value="1e300"/>
  <PARAM id="style" value="-inf"/><PARAM id="width" value="150"/><PARAM id="width" value="nan"/>
</SNAPSHOT>)"));

    // Built after the file is written, because the default is read while the processor is being
    // constructed.
    ember::EmberProcessor p;
    auto& s = p.getValueTreeState();
    EXPECT_NEAR (tundra::test::plainValue (s, "decay"), 2.2f, 1.0e-4f);
    EXPECT_NEAR (tundra::test::plainValue (s, "size"), 50.0f, 1.0e-3f);
    EXPECT_NEAR (tundra::test::plainValue (s, "mix"), 100.0f, 1.0e-3f);
    EXPECT_EQ (tundra::test::plainValue (s, "style"), 1.0f);
    EXPECT_NEAR (tundra::test::plainValue (s, "width"), 150.0f, 1.0e-3f);
    EXPECT_TRUE (tundra::test::safeToPlay (p));
    // Left in place, the file would be met by the next processor built with this product name.
    file.deleteFile();
}
// What a load leaves alone is the product's to say: the frame keeps nothing of its own accord,
// whatever the product is called and whatever its parameters are named.
TEST (ManagerKeptOnLoad, LeavesExactlyTheParametersTheProductNames)
{
    juce::MessageManager::getInstance();
    const auto documents = juce::File::createTempFile ("documents");
    ASSERT_TRUE (documents.createDirectory());

    // Each parameter runs from 0 to 1 with a default of 0.5, and the preset below sets each to
    // 0.9.
    tundra::test::SilentProduct::ParameterList parameters;
    for (const auto* id : { "levelMatch", "mix", "tone" })
        parameters.push_back (
            std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, id, 0.0f, 1.0f, 0.5f));
    tundra::test::SilentProduct product (std::move (parameters), "Ember");
    auto& state = product.getValueTreeState();
    const atlas::FactoryPreset preset {
        "Bright", "Test", { { "levelMatch", 0.9f }, { "mix", 0.9f }, { "tone", 0.9f } }, {}
    };

    // The three possible results are all different, so each number names its source: 0.9 from the
    // preset, 0.5 from the default, 0.2 kept from before the load.
    struct Case
    {
        const char* what;
        // The first list is kept on every load, the second on preset loads only. With levelMatch
        // in the first and mix in the second, a preset leaves both at 0.2, while Init puts mix
        // back to 0.5.
        atlas::KeptOnLoad keep;
        bool presetLoad;
        float levelMatch, mix, tone; // after the load, every parameter having been 0.2 before it
    };
    const Case cases[] {
        { "a preset, nothing kept", {}, true, 0.9f, 0.9f, 0.9f },
        { "Init, nothing kept", {}, false, 0.5f, 0.5f, 0.5f },
        { "a preset, one kept always and one for presets", { { "levelMatch" }, { "mix" } }, true, 0.2f, 0.2f, 0.9f },
        { "Init, one kept always and one for presets", { { "levelMatch" }, { "mix" } }, false, 0.2f, 0.5f, 0.5f },
        { "an ID the product lacks", { { "absent" }, { "absent" } }, true, 0.9f, 0.9f, 0.9f },
    };
    for (const auto& c : cases)
    {
        // The kept lists are handed over at construction, so each case needs its own manager.
        atlas::PresetManager manager (state, product.getUndoGrouping(), "Ember", { preset }, c.keep, documents);
        // Done after the manager is built, so that nothing its construction does to the parameters
        // can disturb the starting values.
        for (const auto* id : { "levelMatch", "mix", "tone" })
            tundra::test::setPlainValue (state, id, 0.2f);
        if (c.presetLoad)
            manager.loadPreset (0);
        else
            manager.loadInit();
        EXPECT_NEAR (tundra::test::plainValue (state, "levelMatch"), c.levelMatch, 1.0e-6f) << c.what;
        EXPECT_NEAR (tundra::test::plainValue (state, "mix"), c.mix, 1.0e-6f) << c.what;
        EXPECT_NEAR (tundra::test::plainValue (state, "tone"), c.tone, 1.0e-6f) << c.what;
    }
    documents.deleteRecursively();
}
} // namespace
