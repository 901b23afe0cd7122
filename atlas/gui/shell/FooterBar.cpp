/*
 * Turns mouse and focus events over the content into one help text and shows it beside the
 * footer's items. textLayout decides from that text and the room left whether it fits on one line,
 * on two smaller ones, or has to rise over the body. The strip paints the first two cases itself,
 * and a child of the content paints the third. Whatever changes the text or the footer's bounds
 * must therefore call updateRaisedHelp as well as repaint.
 */
#include "atlas/gui/shell/FooterBar.h"

#include "atlas/gui/Drawing.h"
#include "atlas/gui/Fonts.h"
#include "atlas/gui/Help.h"
#include "atlas/gui/Palette.h"

namespace atlas
{
namespace
{
constexpr int minimumTextWidth = 90;
constexpr float raisedPadding = 8.0f;

/** The strip's surface; an opaque one (the raised help) first covers what lies under it. */
void paintStrip (juce::Graphics& g, juce::Rectangle<float> area, bool opaque)
{
    const auto& p = palette();
    if (opaque)
    {
        // The normal fill below is translucent, and the instrument skin has none at all, so the
        // body would show through the raised help without this cover.
        g.setColour (p.skin == Skin::onyx ? juce::Colour (0xff050506) : p.backdrop);
        g.fillRect (area);
    }
    if (p.skin == Skin::instrument)
    {
        g.setColour (p.text);
        g.fillRect (area.getX(), area.getY() + 1.0f, area.getWidth(), 1.5f);
        return;
    }
    g.setColour (p.bgDeep.withMultipliedAlpha (0.7f));
    g.fillRect (area);
    g.setColour (p.line);
    g.fillRect (area.withHeight (1.0f));
}

void paintLines (juce::Graphics& g, const FooterBar::TextLayout& layout, juce::Colour colour)
{
    g.setColour (colour);
    g.setFont (layout.font);
    // The floor of 1 avoids dividing by zero when there are no lines.
    const auto lineHeight = layout.area.getHeight() / (float) juce::jmax (1, layout.lines.size());
    auto row = layout.area;
    for (const auto& line : layout.lines)
        drawText (g, line, row.removeFromTop (lineHeight), juce::Justification::centredLeft, false);
}
} // namespace

// Fills each line greedily, measuring the line with the next word before accepting it. The first
// word of a line is taken unmeasured, which is how an overlong word ends up alone.
juce::StringArray wrapText (const juce::String& text, const juce::Font& font, float width)
{
    juce::StringArray words;
    for (auto rest = text;;)
    {
        const auto space = rest.indexOfChar (' ');
        if (space < 0)
        {
            words.add (rest);
            break;
        }
        // Two spaces in a row leave an empty word between them: "a  b" becomes "a", "" and "b".
        // That keeps the original spacing when the words are joined again.
        words.add (rest.substring (0, space));
        rest = rest.substring (space + 1);
    }

    juce::StringArray lines;
    auto line = words[0];
    for (int i = 1; i < words.size(); ++i)
    {
        const auto longer = line + " " + words[i];
        if (font.getStringWidthFloat (longer) <= width)
        {
            line = longer;
            continue;
        }
        lines.add (line);
        line = words[i];
    }
    lines.add (line);
    return lines;
}

/** The long help text, raised over the body from the footer's bottom edge; the mouse goes through. */
class FooterBar::RaisedHelp : public juce::Component
{
public:
    explicit RaisedHelp (FooterBar& owner) : footer (owner)
    {
        setInterceptsMouseClicks (false, false);
        setOpaque (true);
        setAccessible (false); // what it shows is each control's description already
    }

    void paint (juce::Graphics& g) override
    {
        paintStrip (g, getLocalBounds().toFloat(), true);
        auto layout = footer.textLayout();
        // The layout is in footer coordinates, but this component is a child of the content, so
        // the area has to be converted before drawing.
        layout.area = getLocalArea (&footer, layout.area);
        paintLines (g, layout, palette().textDim);
    }

private:
    FooterBar& footer;
};

FooterBar::FooterBar (juce::Component& contentToWatch) : content (contentToWatch)
{
    // The flag includes nested children, so eventComponent is the control actually under the
    // pointer.
    content.addMouseListener (this, true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

FooterBar::~FooterBar()
{
    // The desktop and the content hold pointers to this footer, and the raised child refers back
    // to it. All three ties are cut here, so the content must outlive the footer.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    content.removeMouseListener (this);
    if (raisedHelp != nullptr)
        content.removeChildComponent (raisedHelp.get());
}

void FooterBar::addItem (juce::Component& item, int preferredWidth)
{
    // Only the pointer is kept; the item still belongs to the caller.
    items.emplace_back (&item, preferredWidth);
    addAndMakeVisible (item);
    resized();
}

std::unique_ptr<juce::AccessibilityHandler> FooterBar::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this); // the help line is each control's description
}

std::vector<juce::Component*> FooterBar::focusOrder() const
{
    std::vector<juce::Component*> order;
    // Items are placed from the right edge, so walking the list backwards gives left to right.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        order.push_back (it->first);
    return order;
}

void FooterBar::showHelpOf (juce::Component* component)
{
    juce::String text;
    // Climbs to the nearest component carrying a help text, so the inner parts of a control show
    // the control's own. If none has one, the text becomes empty and the idle hint returns.
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
    {
        if (c->getProperties().contains ("atlasHelp"))
        {
            text = helpOf (*c);
            break;
        }
    }
    // Mouse moves arrive constantly; unchanged text costs no new layout or repaint.
    if (text != helpText)
    {
        helpText = text;
        updateRaisedHelp();
        repaint();
    }
}

void FooterBar::mouseEnter (const juce::MouseEvent& e) { showHelpOf (e.eventComponent); }
void FooterBar::mouseMove (const juce::MouseEvent& e) { showHelpOf (e.eventComponent); }

void FooterBar::mouseExit (const juce::MouseEvent&)
{
    if (helpText.isEmpty())
        return;
    helpText.clear();
    updateRaisedHelp();
    repaint();
}

void FooterBar::globalFocusChanged (juce::Component* focused)
{
    // Keyboard users read the help of the control they reach, as mouse users do of the one under the pointer.
    if (focused != nullptr && content.isParentOf (focused))
        showHelpOf (focused);
}

void FooterBar::resized()
{
    // At a height of 30 the strip is 28 high, the items 20, and they start at y = 6.
    auto strip = getLocalBounds().withTrimmedTop (2);
    const auto itemHeight = juce::jmin (strip.getHeight() - 8, 22);
    const auto itemY = strip.getY() + (strip.getHeight() - itemHeight) / 2;
    auto remaining = juce::jmax (0, getWidth() - 16);
    const auto left = 8;
    for (auto& [item, preferred] : items)
    {
        // With a width of 300, 284 pixels are shared out: a first item of 60 spans 232 to 292, and
        // after a gap of 8 the next one ends at 224. Once the room is used up, further items get
        // zero width.
        const auto width = juce::jmin (preferred, remaining);
        item->setBounds (left + remaining - width, itemY, width, juce::jmax (0, itemHeight));
        remaining -= width;
        remaining -= juce::jmin (8, remaining);
    }
    updateRaisedHelp();
}

void FooterBar::moved() { updateRaisedHelp(); }

juce::Rectangle<int> FooterBar::textArea() const
{
    auto right = getWidth() - 14;
    // Hidden items and those squeezed to nothing take no room from the text.
    for (auto& [item, preferred] : items)
        if (item->isVisible() && item->getWidth() > 0)
            right = juce::jmin (right, item->getX() - 12);
    return juce::Rectangle<int>::leftTopRightBottom (14, 2, juce::jmax (14, right), getHeight());
}

juce::Font FooterBar::textFont() const
{
    return palette().skin == Skin::instrument ? uiFont (11.5f, 0) : uiFont (12.0f, 0);
}

juce::String FooterBar::shownText() const
{
    const auto area = textArea();
    if (area.getWidth() < minimumTextWidth)
        return {};
    if (helpText.isNotEmpty())
        return helpText;
    // The short hint is not measured here; textLayout wraps it if it is still too wide.
    return textFont().getStringWidthFloat (idleHint) <= (float) area.getWidth() ? idleHint : shortHint;
}

FooterBar::TextLayout FooterBar::textLayout() const
{
    const auto text = shownText();
    const auto area = textArea().toFloat();
    if (text.isEmpty())
        return { {}, area, textFont(), false };

    const auto font = textFont();
    if (font.getStringWidthFloat (text) <= area.getWidth())
        return { juce::StringArray (text), area, font, false };

    const auto smaller = uiFont (11.0f, 0);
    // If the smaller font gets by with one line, that line is centred in the two-line area.
    if (auto lines = wrapText (text, smaller, area.getWidth()); lines.size() <= 2)
        return { lines, area.withSizeKeepingCentre (area.getWidth(), 2.0f * smaller.getHeight()), smaller, false };

    // Too long for the strip: the whole text, in the strip's own font, on an area that rises from its bottom.
    auto lines = wrapText (text, font, area.getWidth());
    // In a footer 30 high, four lines of 14 need 56 and end at 22, so the area starts at -34,
    // above the footer.
    const auto height = (float) lines.size() * font.getHeight();
    const auto bottom = (float) getHeight() - raisedPadding;
    return { lines, { area.getX(), bottom - height, area.getWidth(), height }, font, true };
}

const juce::Component* FooterBar::getRaisedHelp() const noexcept
{
    return raisedHelp != nullptr && raisedHelp->isVisible() ? raisedHelp.get() : nullptr;
}

void FooterBar::updateRaisedHelp()
{
    const auto layout = textLayout();
    if (! layout.raised)
    {
        if (raisedHelp != nullptr)
            raisedHelp->setVisible (false);
        return;
    }
    // Made on first need and afterwards only hidden and shown again.
    if (raisedHelp == nullptr)
    {
        raisedHelp = std::make_unique<RaisedHelp> (*this);
        content.addChildComponent (*raisedHelp);
    }
    // The right edge stops 6 pixels past the text area; the nearest visible item begins at least
    // 12 past it, so the raised panel does not cover the items.
    const auto inFooter = layout.area.expanded (raisedPadding)
                              .withRight ((float) textArea().getRight() + 6.0f)
                              .withBottom ((float) getHeight());
    raisedHelp->setBounds (content.getLocalArea (this, inFooter).getSmallestIntegerContainer());
    raisedHelp->setVisible (true);
    raisedHelp->toFront (false);
    // The bounds may be the same as before although the text is new, so a repaint is asked for
    // explicitly.
    raisedHelp->repaint();
}

void FooterBar::paint (juce::Graphics& g)
{
    paintStrip (g, getLocalBounds().toFloat(), false);
    const auto layout = textLayout();
    // Raised text is painted by the child; drawing it here too would show it twice.
    if (layout.lines.isEmpty() || layout.raised)
        return;
    paintLines (g, layout, helpText.isNotEmpty() ? palette().textDim : palette().textFaint);
}
} // namespace atlas
