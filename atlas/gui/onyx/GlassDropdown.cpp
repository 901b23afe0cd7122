/*
 * Shows a value in a glass box and changes it through a pop-up menu or the arrow keys, asking
 * callbacks for the text, the index and the count whenever they are needed. ChoiceAttachment
 * supplies those callbacks from a choice parameter. A choice travels from the menu or a key
 * through select to the parameter, and comes back through parameterChanged, which repaints the
 * box. The callbacks may be empty, before an attachment is made or after it is gone, so they are
 * tested before use.
 */
#include "atlas/gui/onyx/GlassDropdown.h"

#include "atlas/gui/Announce.h"
#include "atlas/gui/Drawing.h"
#include "atlas/gui/Fonts.h"
#include "atlas/gui/Help.h"
#include "atlas/gui/PressHandler.h"
#include "atlas/gui/onyx/Elements.h"
#include "atlas/gui/onyx/Finish.h"

namespace atlas::onyx
{
namespace
{
const juce::Colour valueColour { 0xfff4f4f7 };

const juce::Path& chevron()
{
    static const juce::Path path = []
    {
        juce::Path p;
        p.startNewSubPath (6.0f, 9.0f);
        p.lineTo (12.0f, 15.0f);
        p.lineTo (18.0f, 9.0f);
        return p;
    }();
    return path;
}

/** A value with its unit ("48 kHz") splits in two; any other text stays whole. */
std::pair<juce::String, juce::String> splitNumberAndUnit (const juce::String& text)
{
    // "48 kHz" gives "48" and "kHz". "Band 2" stays whole because its first word is no number, and
    // so does "-6 dB", since the minus sign is not among the accepted characters.
    const auto blank = text.indexOfChar (' ');
    if (blank > 0 && text.substring (0, blank).containsOnly ("0123456789."))
        return { text.substring (0, blank), text.substring (blank + 1).trim() };
    return { text, {} };
}
} // namespace

GlassDropdown::GlassDropdown() = default;

// Fills a new menu at each opening, so the ticked item matches the current selection.
void GlassDropdown::showMenu()
{
    if (! isEnabled() || ! buildMenu)
        return;
    juce::PopupMenu menu;
    buildMenu (menu);
    presentMenu (menu);
}

void GlassDropdown::presentMenu (juce::PopupMenu& menu)
{
    // Returns at once; the items' callbacks run later, when the user has chosen, so they must not
    // rely on anything local to the code that built the menu.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth()));
}

void GlassDropdown::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void GlassDropdown::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void GlassDropdown::mouseDown (const juce::MouseEvent&) { showMenu(); }

// Tries the press keys first, then lets left and up step back and right and down step forward. A
// key it cannot use returns false and stays available to others.
bool GlassDropdown::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    if (pressByKey (key, [this] { showMenu(); }))
        return true;

    const bool back = code == juce::KeyPress::leftKey || code == juce::KeyPress::upKey;
    const bool forward = code == juce::KeyPress::rightKey || code == juce::KeyPress::downKey;
    if (! (back || forward) || ! hasNoCommandModifier (key) || ! isEnabled() || ! selectedIndex || ! itemCount
        || ! select)
        return false;

    const auto current = selectedIndex();
    // The inner jmax keeps the upper limit from falling below 0 when the list is empty. With 4
    // items and index 3, a step forward is limited to 3 again: nothing is selected, yet the key
    // counts as handled.
    const auto next = juce::jlimit (0, juce::jmax (0, itemCount() - 1), current + (forward ? 1 : -1));
    if (next != current)
        select (next);
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> GlassDropdown::createAccessibilityHandler()
{
    return std::make_unique<PressHandler> (
        *this, juce::AccessibilityRole::comboBox, [this] { showMenu(); }, std::function<juce::AccessibleState()>(),
        std::unique_ptr<juce::AccessibilityValueInterface> (
            std::make_unique<TextValue> ([this] { return text ? text() : juce::String(); })));
}

void GlassDropdown::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (1.0f);
    drawGlassBox (g, area, finish ? static_cast<Finish> (finish()) : Finish::purple);

    const auto alpha = ! isEnabled() ? 0.4f : hovered ? 1.0f : 0.95f;
    auto inner = area.reduced (7.2f, 0.0f);

    const auto chevronSide = juce::jmin (inner.getWidth(), 8.8f);
    drawIcon (g, chevron(), inner.withLeft (inner.getRight() - chevronSide).withSizeKeepingCentre (chevronSide, 8.8f),
              juce::Colour (0xffeeeef1).withAlpha (0.8f * alpha), 1.6f);
    auto textArea = inner.withTrimmedRight (chevronSide);

    const auto [plainText, plainUnit] = splitNumberAndUnit (text ? text() : juce::String());
    const auto mainText = displayCaps (plainText), unit = displayCaps (plainUnit);
    const auto mainWidth = valueFont (14.0f, 3).getStringWidthFloat (mainText);
    const auto unitWidth = unit.isEmpty() ? 0.0f : valueFontsFor (14.0f).unit.getStringWidthFloat (unit) + 3.0f;

    // The icon appears only when the text, its unit, 22.4 for the slot and its gap, and 4 to spare
    // fit. Text 40 wide thus needs an inner width of 66.4; in a narrower box the text gets the
    // icon's room.
    if (icon && inner.getWidth() >= mainWidth + unitWidth + 22.4f + 4.0f)
    {
        // The slot is taken even if the path turns out to be empty, so the text starts at the same
        // place either way.
        const auto slot = textArea.removeFromLeft (juce::jmin (inner.getWidth(), 19.2f));
        auto path = icon();
        if (! path.isEmpty())
        {
            const auto box = juce::Rectangle<float> (17.6f, 12.8f).withCentre (slot.getCentre());
            // Scaling comes before stroking, so the line stays 1.7 thick whatever size the icon
            // was drawn at.
            path.applyTransform (path.getTransformToScaleToFit (box, true));
            g.setColour (valueColour.withAlpha (alpha));
            g.strokePath (path,
                          juce::PathStrokeType (1.7f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        textArea.removeFromLeft (juce::jmin (3.2f, textArea.getWidth()));
    }

    drawValueAndUnit (g, textArea, mainText, 14.0f, unit, alpha, true, valueColour);

    if (focusShown())
        drawOnyxFocusRing (g, getLocalBounds(), 3.5f);
}

// The dropdown is held by reference and must outlive this object, whose destructor still writes to
// it.
ChoiceAttachment::ChoiceAttachment (GlassDropdown& d, juce::AudioParameterChoice& p, juce::UndoManager*,
                                    juce::StringArray help)
    : dropdown (d),
      parameter (p),
      helpTexts (std::move (help)),
      attachment (p, [this] (float value) { parameterChanged (value); })
{
    dropdown.setTitle (parameter.getName (32));
    dropdown.text = [this] { return parameter.choices[currentIndex()]; };
    dropdown.selectedIndex = [this] { return currentIndex(); };
    dropdown.itemCount = [this] { return parameter.choices.size(); };
    dropdown.select = [this] (int index) { selectChoice (index); };
    dropdown.buildMenu = [this] (juce::PopupMenu& menu)
    {
        const auto current = currentIndex();
        // The menu can still be open when the dropdown or this attachment goes away. The safe
        // pointer covers the first case and the test of select the second, because the destructor
        // empties it; hence the item does not capture this.
        for (int i = 0; i < parameter.choices.size(); ++i)
            menu.addItem (parameter.choices[i], true, i == current,
                          [safe = juce::Component::SafePointer<GlassDropdown> (&dropdown), i]
                          {
                              if (safe != nullptr && safe->select)
                                  safe->select (i);
                          });
    };
    // Comes last, when the dropdown's functions are in place, since an update leads to a repaint
    // and an announcement that ask for the text.
    attachment.sendInitialUpdate();
}

ChoiceAttachment::~ChoiceAttachment()
{
    dropdown.text = nullptr;
    dropdown.selectedIndex = nullptr;
    dropdown.itemCount = nullptr;
    dropdown.select = nullptr;
    dropdown.buildMenu = nullptr;
}

int ChoiceAttachment::currentIndex() const { return parameter.getIndex(); }

// Leaves the dropdown alone: its new text appears once parameterChanged repaints it and the
// parameter is asked again.
void ChoiceAttachment::selectChoice (int index) { attachment.setValueAsCompleteGesture ((float) index); }

void ChoiceAttachment::parameterChanged (float value)
{
    dropdown.repaint();
    announce (dropdown, juce::AccessibilityEvent::valueChanged);
    // Rounding keeps a value such as 1.9999 on choice 2. An index beyond the help texts leaves the
    // help as it is.
    const auto index = juce::roundToInt (value);
    if (juce::isPositiveAndBelow (index, helpTexts.size()))
        setHelp (dropdown, helpTexts[index]);
}
} // namespace atlas::onyx
