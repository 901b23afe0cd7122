// The reverb's editor as a screen reader finds it, and every help text as a sighted user reads it.
#include "atlas/gui/Announce.h"
#include "atlas/gui/Help.h"
#include "atlas/gui/Knob.h"
#include "atlas/gui/onyx/GlassDropdown.h"
#include "atlas/gui/shell/PresetBrowser.h"
#include "ember/gui/EmberScreenItem.h"
#include "tests/gui/support/OpenEditor.h"
#include "tools/common/MouseEvents.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace
{
using Role = juce::AccessibilityRole;
using tundra::test::OpenEditor;

// The roles that the title and value checks treat as controls. A handler with another role, a
// group for instance, is passed over there, so a new kind of control must have its role listed
// here before it is checked at all.
bool isInteractive (Role role)
{
    return role == Role::button || role == Role::toggleButton || role == Role::comboBox || role == Role::slider
           || role == Role::listItem || role == Role::editableText || role == Role::progressBar;
}

/** Every handler under root, each with the one it hangs from. */
void walk (juce::AccessibilityHandler& root,
           std::vector<std::pair<juce::AccessibilityHandler*, juce::AccessibilityHandler*>>& found)
{
    // Depth first: a handler is recorded before those below it, and root itself is not. The
    // pointers are borrowed from the live components, so the list must not be kept once the editor
    // changes what it shows.
    for (auto* child : root.getChildren())
    {
        found.emplace_back (child, &root);
        walk (*child, found);
    }
}

class EditorAccessibility : public OpenEditor
{
protected:
    std::vector<std::pair<juce::AccessibilityHandler*, juce::AccessibilityHandler*>> tree()
    {
        // An editor without a handler gives an empty list, on which a loop of checks passes
        // without checking anything. The tests that loop over it therefore count what they met at
        // the end.
        std::vector<std::pair<juce::AccessibilityHandler*, juce::AccessibilityHandler*>> found;
        if (auto* root = editor->getAccessibilityHandler())
            walk (*root, found);
        return found;
    }

    /** What the control paints as its value, for the kinds of control that paint one. */
    static std::optional<juce::String> paintedValue (juce::Component& c)
    {
        // Each kind of control holds its painted text in its own way, hence the casts. No value
        // means the component is none of these, and the caller then makes no comparison.
        if (auto* knob = dynamic_cast<atlas::Knob*> (&c))
            return knob->currentText();
        if (auto* dropdown = dynamic_cast<atlas::onyx::GlassDropdown*> (&c))
            return dropdown->text();
        // An edited preset is painted with a mark, so a field holding "Init" must read "Init *" to
        // a screen reader once it is edited.
        if (auto* field = dynamic_cast<atlas::HeaderBar::PresetField*> (&c))
            return field->edited ? field->text + " *" : field->text;
        return std::nullopt;
    }
};

TEST_F (EditorAccessibility, EveryControlIsTitledUniquelyDescribedAndShowsItsPaintedValue)
{
    const auto found = tree();
    // Titles are kept per parent, because two groups may each hold a control of the same name
    // while two within one group could not be told apart by ear.
    std::map<juce::AccessibilityHandler*, std::set<juce::String>> titlesByParent;
    int controls = 0, sliders = 0;
    for (const auto& [handler, parent] : found)
    {
        const auto role = handler->getRole();
        if (! isInteractive (role))
            continue;
        ++controls;
        auto& component = handler->getComponent();
        const auto title = handler->getTitle();
        // Stands in for a missing title in the failure messages: the C++ type name at least shows
        // which class to look at.
        const auto name = title.isNotEmpty() ? title : juce::String (typeid (component).name());
        EXPECT_TRUE (title.isNotEmpty()) << name << " has no title";
        // insert() returns false in second when the title is already in the set, so the later of
        // two equal titles is the one reported.
        EXPECT_TRUE (titlesByParent[parent].insert (title).second) << "\"" << title << "\" twice in one group";
        if (role != Role::listItem && role != Role::editableText)
        {
            EXPECT_TRUE (handler->getDescription().isNotEmpty()) << name << " has no description";
        }

        auto* value = handler->getValueInterface();
        if (role == Role::slider || role == Role::comboBox || role == Role::progressBar)
        {
            EXPECT_NE (value, nullptr) << name << " has no value";
        }
        if (role == Role::slider)
        {
            ++sliders;
            EXPECT_FALSE (value->isReadOnly()) << name;
        }
        if (role == Role::button || role == Role::toggleButton)
        {
            EXPECT_TRUE (handler->getActions().contains (juce::AccessibilityActionType::press))
                << name << " cannot be pressed";
        }
        const auto painted = paintedValue (component);
        // Both are needed: a control that paints no value has nothing to compare with, and one
        // without a value interface was judged by its role above.
        if (value != nullptr && painted.has_value())
        {
            EXPECT_EQ (value->getCurrentValueAsString(), *painted) << name;
        }
    }
    // Header 10, the screen's 5, style, freeze, 13 knobs, output knob and meter, footer chips.
    EXPECT_GE (controls, 10 + 5 + 2 + 14 + 1 + 4);
    // Exact, unlike the count of controls, which is a lower bound of 36: five sliders on the
    // screen and fourteen knobs, the output knob among them, make 19.
    EXPECT_EQ (sliders, 5 + 14);
}

TEST_F (EditorAccessibility, AValueSetThroughTheInterfaceReachesItsParameterAsOneUndoStep)
{
    int checked = 0;
    for (const auto& [handler, parent] : tree())
    {
        if (handler->getRole() != Role::slider)
            continue;
        // A slider is either a knob or an item on the decay screen, and each reaches its parameter
        // differently. A third kind would leave this null and stop the test at the assertion.
        juce::RangedAudioParameter* parameter = nullptr;
        if (auto* knob = dynamic_cast<atlas::Knob*> (&handler->getComponent()))
            parameter = knob->parameter;
        else if (auto* item = dynamic_cast<ember::EmberScreenItem*> (&handler->getComponent()))
            parameter = &item->getParameter();
        ASSERT_NE (parameter, nullptr) << handler->getTitle();

        auto* value = handler->getValueInterface();
        // The target lies across the middle from the present value, so it is at least 0.25 away:
        // 0.9 goes to 0.25, and 0.5 goes to 0.75. With a tolerance of 0.02, a control that ignored
        // the call cannot pass.
        const auto target = parameter->getValue() > 0.5f ? 0.25 : 0.75;
        const auto stepsBefore = undoSteps();
        value->setValue (target);
        EXPECT_NEAR (parameter->getValue(), target, 0.02) << handler->getTitle();
        EXPECT_NEAR (value->getCurrentValue(), target, 0.02) << handler->getTitle();
        // No new step would mean the user cannot undo the change, and two would mean one action
        // needs undoing twice.
        EXPECT_EQ (undoSteps(), stepsBefore + 1) << handler->getTitle();
        EXPECT_EQ (value->getCurrentValueAsString(), parameter->getCurrentValueAsText()) << handler->getTitle();
        ++checked;
    }
    EXPECT_EQ (checked, 5 + 14);
}

TEST_F (EditorAccessibility, TheBrowserShowsItsRowsAndThePresetFieldItsName)
{
    auto& header = editor->getHeader();
    auto* fieldHandler = header.getPresetField().getAccessibilityHandler();
    ASSERT_NE (fieldHandler, nullptr);
    EXPECT_EQ (fieldHandler->getRole(), Role::comboBox);
    EXPECT_EQ (fieldHandler->getValueInterface()->getCurrentValueAsString(),
               processor.getPresetManager().getCurrentPresetName());

    // Opens the browser as a screen reader would, through the field's press action and without a
    // mouse or key event.
    ASSERT_TRUE (fieldHandler->getActions().invoke (juce::AccessibilityActionType::press));
    auto* browser = header.getBrowser();
    ASSERT_NE (browser, nullptr);
    juce::StringArray rows;
    // Polled until the list has readable rows. Each poll starts from an empty array, so no row is
    // collected twice, and since rows is captured by reference the last poll's titles are the ones
    // compared below.
    const auto rowsRead = [&]
    {
        rows.clear();
        for (const auto& [handler, parent] : tree())
            if (handler->getRole() == Role::listItem)
                rows.add (handler->getTitle());
        return ! rows.isEmpty();
    };
    ASSERT_TRUE (tundra::test::dispatchMessagesUntil (rowsRead)) << "the list's rows are readable";
    // The rows on screen, by the names they paint (and then what they are).
    for (int row = 0; row < juce::jmin (browser->getNumRows(), browser->list.getNumRowsOnScreen()); ++row)
    {
        const auto painted = browser->rows[(size_t) row].text;
        // The comma keeps the prefix match honest: a painted "Init" accepts "Init" and "Init, "
        // with more after it, but not "Initial".
        EXPECT_TRUE (std::any_of (rows.begin(), rows.end(),
                                  [&] (const juce::String& title)
                                  { return title == painted || title.startsWith (painted + ", "); }))
            << painted;
    }
}

//==============================================================================
/** Every component of the editor that registered a help text, however deep. */
void helpedComponents (juce::Component& parent, std::vector<juce::Component*>& found)
{
    for (auto* child : parent.getChildren())
    {
        // A component with a help text is still searched for children with their own, and
        // visibility plays no part, so controls hidden at the moment are collected too.
        if (atlas::helpOf (*child).isNotEmpty())
            found.push_back (child);
        helpedComponents (*child, found);
    }
}

class HelpText : public ::testing::TestWithParam<float>
{
protected:
    // Runs after the members are built, so the editor already exists when the rate and block size
    // are set.
    HelpText() { processor.setRateAndBufferSizeDetails (48000.0, 512); }
    ~HelpText() override
    {
        // The processor keeps a pointer to its active editor, so it has to hear of the deletion
        // before reset() carries it out.
        processor.editorBeingDeleted (editor.get());
        editor.reset();
        // The forced skin belongs to the class and not to this editor, so it would otherwise carry
        // over into the next test.
        atlas::AtlasEditor::forcedSkin().reset();
    }

    // Declared before the editor because the editor's initialiser calls it; members are built in
    // the order of declaration.
    ember::EmberProcessor processor;
    std::unique_ptr<ember::EmberEditor> editor { dynamic_cast<ember::EmberEditor*> (processor.createEditorIfNeeded()) };
};

TEST_P (HelpText, EveryHelpTextIsShownWholeWithinTheWindow)
{
    editor->setScale (GetParam());
    auto& content = editor->getContent();
    auto& footer = editor->getFooter();
    std::vector<juce::Component*> helped;
    helpedComponents (content, helped);
    // Guards against a search that finds next to nothing, which would let the loop below pass
    // without testing much.
    ASSERT_GE (helped.size(), 30u);

    int raised = 0;
    for (auto* c : helped)
    {
        const auto text = atlas::helpOf (*c);
        // The event names c as its component but goes straight to the footer, so no real pointer
        // has to move and a control that is covered or hidden is tested as well.
        const auto over = tundra::mouseEventAt (*c, {}, {}, 0);
        footer.mouseMove (over);
        const auto layout = footer.textLayout();
        // Joining the wrapped lines with spaces must give back the exact text, which fails if
        // wrapping drops a word or shortens the end.
        EXPECT_EQ (layout.lines.joinIntoString (" "), text);
        for (const auto& line : layout.lines)
            EXPECT_LE (layout.font.getStringWidthFloat (line), layout.area.getWidth() + 0.01f) << line;
        EXPECT_LE (layout.font.getHeight() * (float) layout.lines.size(), layout.area.getHeight() + 0.01f) << text;
        // Moved into the content's coordinates because raised help leaves the footer's own bounds,
        // and it is the content that it must stay inside.
        const auto inContent = content.getLocalArea (&footer, layout.area);
        EXPECT_TRUE (content.getLocalBounds().toFloat().contains (inContent)) << text;
        if (layout.raised)
        {
            ++raised;
            auto* shown = footer.getRaisedHelp();
            ASSERT_NE (shown, nullptr) << text;
            EXPECT_TRUE (shown->getBounds().toFloat().contains (inContent)) << text;
        }
        else
        {
            // One footer serves the whole loop, so this also catches a raised panel left over from
            // the control before.
            EXPECT_EQ (footer.getRaisedHelp(), nullptr) << text;
        }
    }
    EXPECT_GE (raised, 1) << "the longest texts rise above the footer";
}

// Three runs, below, at and above full size, each with its own processor and editor.
INSTANTIATE_TEST_SUITE_P (Scales, HelpText, ::testing::Values (0.75f, 1.0f, 2.0f));
/** What a disabled control refuses by hand it refuses to a screen reader too, and typed values
    go through the text entry's rule. */
TEST_F (EditorAccessibility, DisabledControlsRefuseScreenReaderActions)
{
    auto& decay = *editor->getPlates().findKnob (ember::ids::decay);
    auto* decayValue = decay.getAccessibilityHandler()->getValueInterface();
    ASSERT_NE (decayValue, nullptr);
    const auto before = plain (ember::ids::decay);
    decayValue->setValueAsString ("loud");
    EXPECT_EQ (plain (ember::ids::decay), before) << "no number, no change, as in the text entry";

    // Freeze disables Decay; with Ducking at 0 the sidechain chip is disabled.
    auto* freeze = processor.getValueTreeState().getParameter ("freeze");
    freeze->setValueNotifyingHost (1.0f);
    // The enablement check runs at 10 Hz.
    ASSERT_TRUE (tundra::test::dispatchMessagesUntil ([&] { return ! decay.isEnabled(); })) << "Decay stayed enabled";
    EXPECT_TRUE (decayValue->isReadOnly());
    // The interface was fetched while Decay was enabled and is used again here, so the refusal
    // must follow the control's present state. Both ways in are tried, the number and the text.
    decayValue->setValue (0.9);
    decayValue->setValueAsString ("9 s");
    EXPECT_EQ (plain (ember::ids::decay), before);

    auto& sidechain = editor->getExtScChip();
    ASSERT_FALSE (sidechain.isEnabled());
    const auto& actions = sidechain.getAccessibilityHandler()->getActions();
    // The press action stays listed while the chip is disabled, so the refusal has to come from
    // the action when it is invoked.
    ASSERT_TRUE (actions.contains (juce::AccessibilityActionType::press));
    actions.invoke (juce::AccessibilityActionType::press);
    EXPECT_EQ (plain ("externalSc"), 0.0f);
}
} // namespace

namespace
{
/** The titles a screen reader walks, groups (the decay screen) read through. */
void readingTitles (juce::AccessibilityHandler& handler, juce::StringArray& titles)
{
    for (auto* child : handler.getChildren())
    {
        // Only a handler without children is read out. A group adds no title of its own, since it
        // is no stop in the tab order that this list is compared with.
        if (child->getChildren().empty())
            titles.add (child->getTitle());
        else
            readingTitles (*child, titles);
    }
}

TEST_F (EditorAccessibility, AScreenReaderReadsTheControlsInTheTabOrder)
{
    // The handles lie across the plot by their values; the reading order must not follow them.
    auto* lowDecay = processor.getValueTreeState().getParameter ("lowDecay");
    lowDecay->setValueNotifyingHost (1.0f);
    // Places the handles by the new value at once, without waiting for a display frame.
    editor->getScreen().refresh();

    juce::StringArray expected, read;
    for (auto* control : editor->focusOrder())
        expected.add (control->getTitle());
    // Compared as one string, so a control that is missing, added or out of place fails, and the
    // message shows both orders whole.
    readingTitles (*editor->getAccessibilityHandler(), read);
    EXPECT_EQ (read.joinIntoString (", "), expected.joinIntoString (", "));
}

/** Every control tells a screen reader when its value changes, by the user or by the host, and
    the Match chip when its caption does. */
TEST_F (EditorAccessibility, EveryKindOfControlAnnouncesItsChanges)
{
    std::vector<std::pair<juce::Component*, juce::AccessibilityEvent>> heard;
    // Listens for as long as it lives, so it must stay in scope although nothing names it again.
    // It writes into heard, which is declared first and so outlives it.
    const atlas::AnnouncementObserver observer ([&] (juce::Component& c, juce::AccessibilityEvent e)
                                                { heard.emplace_back (&c, e); });
    auto& plates = editor->getPlates();
    auto& header = editor->getHeader();
    auto& state = processor.getValueTreeState();
    // Returns the change for later instead of making it. The id and value are copied because the
    // inner function outlives this call; state is a local of the test and can be held by
    // reference.
    const auto setParameter = [&] (const char* id, float normalised)
    { return [&, id, normalised] { state.getParameter (id)->setValueNotifyingHost (normalised); }; };
    using Event = juce::AccessibilityEvent;

    struct Case
    {
        const char* name;
        juce::Component& control;
        std::function<void()> change;
        Event event;
    };
    // The cases share one editor and run in this order. The Decay knob comes before the Freeze key
    // because an engaged Freeze disables it, and a disabled knob could not be arrowed.
    const Case cases[] {
        { "a knob arrowed", *plates.findKnob ("decay"),
          [&]
          {
              focusOn (*plates.findKnob ("decay"));
              press (juce::KeyPress::upKey);
          },
          Event::valueChanged },
        { "a knob automated", *plates.findKnob ("mix"), setParameter ("mix", 0.1f), Event::valueChanged },
        { "a handle", editor->getScreen().getItemControl (ember::EmberScreen::highHandle),
          [&]
          {
              setParameter ("highDecay", 0.2f)();
              editor->getScreen().refresh();
          },
          Event::valueChanged },
        { "Style", plates.getStyleDropdown(), setParameter ("style", 1.0f), Event::valueChanged },
        { "a chip", editor->getBypassChip(), [&] { editor->getBypassChip().toggle(); }, Event::valueChanged },
        { "a key", plates.getFreezeKey(), setParameter ("freeze", 1.0f), Event::valueChanged },
        { "the preset field", header.getPresetField(),
          [&] { processor.getPresetManager().loadPreset (processor.getPresetManager().getCurrentIndex() + 1); },
          Event::valueChanged },
        { "the Match chip's caption", editor->getMatchChip(), [&] { editor->getMatchChip().toggle(); },
          Event::titleChanged },
    };
    for (const auto& c : cases)
    {
        // Forgets what earlier cases announced, so that only an event caused by this change can
        // satisfy the search.
        heard.clear();
        c.change();
        // Asks for this very control, by address, together with the expected kind of event; others
        // may announce things too without failing the case.
        const auto announced = [&]
        { return std::find (heard.begin(), heard.end(), std::make_pair (&c.control, c.event)) != heard.end(); };
        EXPECT_TRUE (tundra::test::dispatchMessagesUntil (announced)) << c.name;
    }
}
} // namespace
