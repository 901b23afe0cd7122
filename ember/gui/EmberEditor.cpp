/*
 * Assembles the reverb's window: the constructor binds the output knob and the footer chips to
 * parameters, stacks the plates over the screen, and gives the strip and the knobs one shared
 * finish function. The plates report when ducking starts or stops, which enables or disables the
 * Ext SC chip. layoutBody then decides all geometry from the area it is given: the plates and the
 * screen share one panel, so it also hands each of them the part of that panel it draws in.
 */
#include "ember/gui/EmberEditor.h"

#include "atlas/gui/Help.h"
#include "atlas/gui/onyx/Finish.h"
#include "ember/plugin/EmberProcessor.h"
#include "ember/plugin/ParameterLayout.h"

namespace ember
{
atlas::Accent EmberEditor::accentColours()
{
    return { juce::Colour (0xffb07cff), juce::Colour (0xff5b5bff), juce::Colour (0xff7b61ff),
             juce::Colour (0xffb8abd9) };
}

EmberEditor::EmberEditor (EmberProcessor& reverb)
    : atlas::AtlasEditor (reverb, identity(), accentColours(), designWidth, designHeight),
      screen (reverb),
      plates (reverb),
      outputKnob (*reverb.getValueTreeState().getParameter (ids::output), &reverb.getUndoManager(), "Output",
                  atlas::Knob::Style::bipolar),
      outputStrip (reverb.getOutputMeter(), std::vector<atlas::Knob*> { &outputKnob }, "Peak"),
      equalPowerChip ("Equal Power", reverb.getValueTreeState().getParameter (ids::levelMatch),
                      &reverb.getUndoManager()),
      extScChip ("Ext SC", reverb.getValueTreeState().getParameter (ids::externalSc), &reverb.getUndoManager())
{
    // A screen reader finds the screen's handles and lines as one group, apart from the knobs of the same names.
    screen.setFocusContainerType (FocusContainerType::focusContainer);
    screen.setTitle ("Decay screen");
    getContent().addAndMakeVisible (screen);
    getContent().addAndMakeVisible (plates); // over the screen, which takes the mouse outside the plates
    getContent().addAndMakeVisible (outputStrip);

    // Read at every paint, so one change of the Colour choice recolours everything.
    const auto tree = reverb.getValueTreeState().state;
    const auto finish = [tree] { return atlas::onyx::finishOf (tree); };
    plates.finish = finish;
    outputStrip.finish = finish;
    outputKnob.finish = finish;
    for (int i = 0; i < EmberPlates::knobCount; ++i)
        plates.getKnob (i).finish = finish;

    // The plates report changes only, and their constructor has already run by now, so a ducking
    // amount that was above 0 from the start went unheard. The next line therefore reads the
    // parameter once for the chip's first state.
    plates.onDuckingActiveChanged = [this] (bool active) { extScChip.setEnabled (active); };
    extScChip.setEnabled (reverb.getValueTreeState().getRawParameterValue (ids::ducking)->load() > 0.0f);

    atlas::setHelp (outputKnob, "Output: level after the mix (0 dB = as before)");
    atlas::setHelp (
        equalPowerChip,
        "Equal Power: equal-power dry/wet crossfade, so dry and wet do not stack. Off = the older curve (sessions "
        "saved before this option load with it off). Not the same as Match (A/B loudness) next to it");
    atlas::setHelp (extScChip,
                    "Ext SC (needs Ducking above 0): Ducking listens to the sidechain input (e.g. the vocal feeding "
                    "this send) instead of the effect's input; with nothing routed it uses the input");
    getFooter().addItem (equalPowerChip, equalPowerChip.idealWidth());
    getFooter().addItem (extScChip, extScChip.idealWidth());

    getHeader().onSettingsMenu = [this, tree] (juce::PopupMenu& menu)
    {
        // The menu's callback holds a weak reference, so a choice made after the window has closed
        // finds null and repaints nothing.
        atlas::onyx::addFinishMenu (menu, tree,
                                    [safe = juce::WeakReference<EmberEditor> (this)]
                                    {
                                        if (safe != nullptr)
                                            safe->getContent().repaint();
                                    });
    };

    finishSetup();
}

// Cleared before the members go, so that a weak reference held by a menu callback reads null and
// not a half-destroyed editor.
EmberEditor::~EmberEditor() { masterReference.clear(); }

std::vector<juce::Component*> EmberEditor::bodyFocusOrder()
{
    std::vector<juce::Component*> order;
    // Relies on the item values running without a gap from lowHandle to highCutLine.
    for (int item = EmberScreen::lowHandle; item <= EmberScreen::highCutLine; ++item)
        order.push_back (&screen.getItemControl (item));
    for (auto* c : plates.focusOrder())
        order.push_back (c);
    order.push_back (&outputStrip.getMeterAccess());
    order.push_back (&outputKnob);
    return order;
}

void EmberEditor::layoutBody (juce::Rectangle<int> area)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto stripWidth = juce::jmin (w, 88);
    // The strip sits in the right-hand 88 pixels with 6 free at either side, so it is 76 wide.
    outputStrip.setBounds (x + w - stripWidth + 6, y + 10, juce::jmax (0, stripWidth - 12), juce::jmax (0, h - 20));

    const juce::Rectangle<int> panel (x, y, w - stripWidth, h);
    screen.setBounds (panel);
    plates.setBounds (panel);
    const auto W = w - stripWidth, H = juce::jmax (0, h - 20);
    // With h = 520, H is 500: the bottom plate spans 360 to 510 and the top one 196 to 346,
    // leaving 14 pixels between them and 10 below.
    plates.plateAreas[1] = { 22, H - 140, W - 36, 150 };
    plates.plateAreas[0] = { 22, H - 304, W - 36, 150 };
    // setBounds above placed the controls by the old plate areas, or not at all if the size was
    // unchanged, so the layout runs again with the new ones.
    plates.resized();
    plates.repaint();
    // Needs the top plate's new position. At h = 520 the height is min (188, 196 - 24) = 172, so
    // the plot ends at 182, 14 pixels above the plate.
    screen.setPlotArea ({ 22, 10, W - 36, juce::jmin (188, plates.plateAreas[0].getY() - 24) });
}
} // namespace ember
