#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace atlas
{
/** The strip along the editor's bottom: the help line of whatever is under the mouse, and the
    shell's chips at the right. */
class FooterBar : public juce::Component
{
public:
    static inline const juce::String idleHint { "Knobs: drag, Shift = fine, double-click = type value, Ctrl-click = reset" };
    static inline const juce::String shortHint { "Shift = fine, double-click = type, Ctrl-click = reset" };

    /** Listens to the mouse over the content and everything inside it. */
    explicit FooterBar (juce::Component& content);
    ~FooterBar() override;

    /** Adds an item; items line up from the right edge leftwards in the order they were added. */
    void addItem (juce::Component& item, int preferredWidth);

    const juce::String& getHelpText() const noexcept { return helpText; }

    /** Where the help line goes; narrower than 90 pixels it shows nothing. */
    juce::Rectangle<int> textArea() const;

    /** What the help line shows now: the help, the idle hint or its short form; empty when there is no room. */
    juce::String shownText() const;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void showHelpOf (juce::Component* component);
    juce::Font textFont() const;

    juce::Component& content;
    std::vector<std::pair<juce::Component*, int>> items;
    juce::String helpText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FooterBar)
};
} // namespace atlas
