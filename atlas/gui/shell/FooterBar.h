#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace atlas
{
/** The strip along the editor's bottom: the help line of whatever is under the mouse or has the
    keyboard focus, and the shell's chips at the right. A help text too long for the strip's two
    lines is shown whole on a raised area that grows upward over the body while it shows. */
class FooterBar : public juce::Component, private juce::FocusChangeListener
{
public:
    static inline const juce::String idleHint {
        "Knobs: drag, Shift = fine, double-click = type value, Ctrl-click = reset"
    };
    static inline const juce::String shortHint { "Shift = fine, double-click = type, Ctrl-click = reset" };

    /** How the shown text is set: its lines in order, the area they fill (footer coordinates; it
        reaches above the footer when raised) and their font. */
    struct TextLayout
    {
        juce::StringArray lines;
        juce::Rectangle<float> area;
        juce::Font font;
        bool raised = false;
    };

    /** Listens to the mouse over the content and everything inside it. */
    explicit FooterBar (juce::Component& content);
    ~FooterBar() override;

    /** Adds an item; items line up from the right edge leftwards in the order they were added. */
    void addItem (juce::Component& item, int preferredWidth);

    const juce::String& getHelpText() const noexcept { return helpText; }

    /** The items in reading order, left to right. */
    std::vector<juce::Component*> focusOrder() const;

    /** Where the help line goes; narrower than 90 pixels it shows nothing. */
    juce::Rectangle<int> textArea() const;

    /** What the help line shows now: the help, the idle hint or its short form; empty when there is no room. */
    juce::String shownText() const;

    /** How shownText() is laid out: one line, two smaller lines, or raised over the body. */
    TextLayout textLayout() const;

    /** The raised area while a long help text shows (a child of the content), else null. */
    const juce::Component* getRaisedHelp() const noexcept;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void moved() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    class RaisedHelp;

    void globalFocusChanged (juce::Component* focused) override;
    void showHelpOf (juce::Component* component);
    void updateRaisedHelp();
    juce::Font textFont() const;

    juce::Component& content;
    std::vector<std::pair<juce::Component*, int>> items;
    juce::String helpText;
    std::unique_ptr<RaisedHelp> raisedHelp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FooterBar)
};

/** Breaks a text at its spaces into lines no wider than width in the font; a word wider than
    that gets a line of its own. Joined with single spaces, the lines give the text back. */
juce::StringArray wrapText (const juce::String& text, const juce::Font& font, float width);
} // namespace atlas
