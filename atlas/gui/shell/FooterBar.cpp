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
}

FooterBar::FooterBar (juce::Component& contentToWatch) : content (contentToWatch)
{
    content.addMouseListener (this, true);
}

FooterBar::~FooterBar()
{
    content.removeMouseListener (this);
}

void FooterBar::addItem (juce::Component& item, int preferredWidth)
{
    items.emplace_back (&item, preferredWidth);
    addAndMakeVisible (item);
    resized();
}

void FooterBar::showHelpOf (juce::Component* component)
{
    juce::String text;
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
    {
        if (c->getProperties().contains ("atlasHelp"))
        {
            text = helpOf (*c);
            break;
        }
    }
    if (text != helpText)
    {
        helpText = text;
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
    repaint();
}

void FooterBar::resized()
{
    auto strip = getLocalBounds().withTrimmedTop (2);
    const auto itemHeight = juce::jmin (strip.getHeight() - 8, 22);
    const auto itemY = strip.getY() + (strip.getHeight() - itemHeight) / 2;
    auto remaining = juce::jmax (0, getWidth() - 16);
    const auto left = 8;
    for (auto& [item, preferred] : items)
    {
        const auto width = juce::jmin (preferred, remaining);
        item->setBounds (left + remaining - width, itemY, width, juce::jmax (0, itemHeight));
        remaining -= width;
        remaining -= juce::jmin (8, remaining);
    }
}

juce::Rectangle<int> FooterBar::textArea() const
{
    auto right = getWidth() - 14;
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
    return textFont().getStringWidthFloat (idleHint) <= (float) area.getWidth() ? idleHint : shortHint;
}

void FooterBar::paint (juce::Graphics& g)
{
    const auto& p = palette();
    if (p.skin == Skin::instrument)
    {
        g.setColour (p.text);
        g.fillRect (0.0f, 1.0f, (float) getWidth(), 1.5f);
    }
    else
    {
        g.setColour (p.bgDeep.withMultipliedAlpha (0.7f));
        g.fillRect (getLocalBounds());
        g.setColour (p.line);
        g.fillRect (0, 0, getWidth(), 1);
    }

    const auto text = shownText();
    if (text.isEmpty())
        return;
    const auto area = textArea();
    g.setColour (helpText.isNotEmpty() ? p.textDim : p.textFaint);
    g.setFont (textFont());
    if (g.getCurrentFont().getStringWidthFloat (text) <= (float) area.getWidth())
    {
        drawText (g, text, area.toFloat(), juce::Justification::centredLeft, true);
        return;
    }
    g.setFont (uiFont (11.0f, 0));
    drawFittedText (g, text, area, juce::Justification::centredLeft, 2, 1.0f);
}
} // namespace atlas
