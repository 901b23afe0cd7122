/*
 * Builds the knobs, the style dropdown and the freeze key from the parameters, places them on two
 * plates and paints the plates behind them. One table drives the knobs: its row order is the index
 * order, the focus order and the left-to-right layout. Freeze reaches updateEnablement through its
 * attachment, style and ducking through a parameter watch, and that method alone decides which
 * knobs can be used. The owner must set plateAreas and then call resized, because layout, painting
 * and hit testing all read them.
 */
#include "ember/gui/EmberPlates.h"

#include "atlas/gui/Help.h"
#include "atlas/gui/onyx/Elements.h"
#include "ember/plugin/EmberProcessor.h"
#include "ember/plugin/ParameterLayout.h"

namespace ember
{
namespace
{
// The ID is held by reference, so the string it names must outlive the table; the constructor
// copies it into knobParameterIds.
struct KnobSpec
{
    const char* label;
    const juce::String& parameterId;
    const char* help;
};

// The first topKnobCount rows go on the top plate and the rest on the bottom one. Moving a row
// moves its knob, changes its getKnob index and may carry it across a painted divider.
const KnobSpec knobSpecs[EmberPlates::knobCount] {
    { "Decay", ids::decay, "Decay: time for the tail to fall by 60 dB (RT60). Drag M on the screen too" },
    { "Size", ids::size, "Size: how big the space sounds" },
    { "Predelay", ids::predelay,
      "Predelay: gap before the first reflection. Keeps vocals and drums clear. Early 0 or Plate: the dense tail "
      "itself starts 10-40 ms later" },
    { "Early", ids::early, "Early: level of early reflections, the room around the sound (Plate has none)" },
    { "Diffusion", ids::diffusion, "Diffusion: low = grainy and echoey, high = smooth and dense" },
    { "Mod", ids::modulation, "Modulation: movement in the tail, removes metallic ringing" },
    { "Low Decay", ids::lowDecay,
      "Low Decay: low-end decay vs mid. Above 1 = boomier, below 1 = tighter. Drag L on the screen too" },
    { "High Decay", ids::highDecay,
      "High Decay: high-end decay vs mid. Lower = darker, like air absorption. Drag H on the screen too" },
    { "Low Cut", ids::lowCut, "Low Cut: thins out the reverb (wet only)" },
    { "High Cut", ids::highCut, "High Cut: darkens the reverb (wet only)" },
    { "Width", ids::width, "Width: stereo width of the reverb" },
    { "Ducking", ids::ducking,
      "Ducking: the reverb dips while the input plays (even quiet playing, from about -42 dBFS) and blooms back within "
      "about a quarter of a second in the gaps" },
    { "Mix", ids::mix, "Mix: dry/wet balance. With Equal Power off, dry stays at full level up to 50%" },
};

// Must match the position of Plate among the style parameter's choices; the list of spoken style
// names in the constructor has it third as well, after Room and Hall.
constexpr int plateStyleIndex = 2;                 // "Plate" has no early reflections
constexpr int topTexture = 23, bottomTexture = 35; // the plates' panel texture variants

/** Six arms through the centre: the freeze key's snowflake. */
juce::Path snowflake()
{
    juce::Path icon;
    for (int i = 0; i < 3; ++i)
    {
        // Each pass draws a full diameter, so three passes make six arms. The first is at 90
        // degrees, from (12, 5) to (12, 19); the others are turned by 60 and 120 degrees.
        const auto a = (float) i * juce::MathConstants<float>::pi / 3.0f + juce::MathConstants<float>::halfPi;
        icon.startNewSubPath (12.0f - 7.0f * std::cos (a), 12.0f - 7.0f * std::sin (a));
        icon.lineTo (12.0f + 7.0f * std::cos (a), 12.0f + 7.0f * std::sin (a));
    }
    return icon;
}

/** A groove between groups of controls: a dark line with a faint highlight beside it. */
void drawDivider (juce::Graphics& g, float x, float top)
{
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    // Callers start 22 pixels below the top of a plate, so on a plate 150 high the 106 pixels
    // leave 22 at the bottom too.
    g.fillRect (x, top, 1.0f, 106.0f);
    g.setColour (juce::Colour (235, 235, 242).withAlpha (0.12f));
    g.fillRect (x + 1.0f, top, 1.0f, 106.0f);
}
} // namespace

EmberPlates::EmberPlates (EmberProcessor& reverb) : freezeKey (snowflake(), "Freeze")
{
    auto& state = reverb.getValueTreeState();
    auto* undoManager = &reverb.getUndoManager();
    // Both parameters must exist with exactly these types: updateEnablement dereferences the
    // pointers without a check.
    duckingParameter = dynamic_cast<juce::AudioParameterFloat*> (state.getParameter (ids::ducking));
    styleParameter = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (ids::style));
    jassert (duckingParameter != nullptr && styleParameter != nullptr);

    // The knobs come before the freeze attachment, whose callback runs updateEnablement and so
    // looks them up and dereferences them.
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto& spec = knobSpecs[i];
        knobParameterIds[i] = spec.parameterId;
        knobs[i] = std::make_unique<atlas::Knob> (*state.getParameter (spec.parameterId), undoManager, spec.label,
                                                  atlas::Knob::Style::unipolar);
    }

    styleAttachment = std::make_unique<atlas::onyx::ChoiceAttachment> (
        styleDropdown, *styleParameter, undoManager,
        juce::StringArray { "Style Room: small, strong early reflections", "Style Hall: large and smooth",
                            "Style Plate: dense, no early reflections", "Style Chamber: warm, medium size",
                            "Style Ambient: huge, slowly moving" });
    auto& freezeParameter = *state.getParameter (ids::freeze);
    freezeAttachment = std::make_unique<atlas::ParameterAttachment> (freezeParameter,
                                                                     [this] (float value)
                                                                     {
                                                                         frozen = value > 0.5f;
                                                                         freezeKey.litChanged();
                                                                         updateEnablement();
                                                                     });
    styleDropdown.finish = [this] { return (int) currentFinish(); };
    freezeKey.isLit = [this] { return frozen; };
    // A press only writes the parameter. The frozen flag follows in the attachment's callback, so
    // a press and a change from automation take the same path.
    freezeKey.onPress = [this] { freezeAttachment->setValueAsCompleteGesture (frozen ? 0.0f : 1.0f); };
    freezeAttachment->sendInitialUpdate();

    atlas::setHelp (styleDropdown, "Style: Room small, Hall big, Plate dense, Chamber warm, Ambient huge and moving");
    atlas::setHelp (freezeKey, "Freeze: holds the current tail forever; new input no longer feeds it (early "
                               "reflections still follow the input)");
    for (size_t i = 0; i < knobs.size(); ++i)
        atlas::setHelp (*knobs[i], knobSpecs[i].help);

    addAndMakeVisible (styleDropdown);
    addAndMakeVisible (freezeKey);
    for (auto& knob : knobs)
        addAndMakeVisible (*knob);

    // Freeze is not in this list because its attachment already calls updateEnablement.
    enablementInputs = std::make_unique<atlas::ParameterWatch> (
        juce::Array<juce::AudioProcessorParameter*> { styleParameter, duckingParameter },
        [this] { updateEnablement(); }, 100);
    updateEnablement();
}

EmberPlates::~EmberPlates() = default;

std::vector<juce::Component*> EmberPlates::focusOrder()
{
    std::vector<juce::Component*> order { &styleDropdown, &freezeKey };
    for (auto& knob : knobs)
        order.push_back (knob.get());
    return order;
}

std::unique_ptr<juce::AccessibilityHandler> EmberPlates::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this); // only a surface: its controls stand for themselves
}

atlas::Knob* EmberPlates::findKnob (const juce::String& parameterId) noexcept
{
    for (size_t i = 0; i < knobs.size(); ++i)
        if (knobParameterIds[i] == parameterId)
            return knobs[i].get();
    return nullptr;
}

void EmberPlates::updateEnablement()
{
    // The lookups here are not checked for null, so these IDs and the one for Early must keep
    // their rows in knobSpecs.
    for (const auto& id : { ids::decay, ids::lowDecay, ids::highDecay })
        findKnob (id)->setEnabled (! frozen);
    const auto style = styleParameter->getIndex();
    findKnob (ids::early)->setEnabled (style != plateStyleIndex);

    // Only a crossing of 0 is reported: a move from 10 to 50 returns here, a move from 10 to 0
    // calls back with false. The flag starts as false, so the first report is always true.
    const auto active = duckingParameter->get() > 0.0f;
    if (active == duckingActive)
        return;
    duckingActive = active;
    if (onDuckingActiveChanged)
        onDuckingActiveChanged (active);
}

// JUCE asks a parent's hitTest before it looks at the children, so a control placed outside both
// plates would get no mouse events.
bool EmberPlates::hitTest (int x, int y) { return plateAreas[0].contains (x, y) || plateAreas[1].contains (x, y); }

void EmberPlates::resized()
{
    const auto top = plateAreas[0].toFloat(), bottom = plateAreas[1].toFloat();
    // The first setBounds arrives before the editor has set the plate areas, and there is nothing
    // to lay out then.
    if (top.isEmpty())
        return;
    const auto place = [] (juce::Component& c, float x, float y, float w, float h)
    { c.setBounds (juce::roundToInt (x), juce::roundToInt (y), juce::roundToInt (w), juce::roundToInt (h)); };
    // Asks for each panel with the same area, finish and texture that paint later passes to
    // drawPanel.
    panelCaches[0].prefetch (*this, plateAreas[0], currentFinish(), topTexture);
    panelCaches[1].prefetch (*this, plateAreas[1], currentFinish(), bottomTexture);
    // The dropdown and the freeze key share a centre 66 pixels from the plate's left edge: 14 +
    // 104 / 2 and 50.5 + 31 / 2. Paint centres their labels on the same 66.
    place (styleDropdown, top.getX() + 14.0f, top.getY() + 38.0f, 104.0f, 30.0f);
    place (freezeKey, top.getX() + 50.5f, top.getY() + 106.5f, 31.0f, 31.0f);
    for (int i = 0; i < knobCount; ++i)
    {
        const bool onTop = i < topKnobCount;
        // The half puts the knob in the middle of its column. On a plate 696 wide, a top column is
        // (696 - 140) / 6 = 92.7 wide and the first knob is centred at 180.3; a bottom column is
        // (696 - 12) / 7 = 97.7 wide and its first knob is centred at 54.9.
        const auto column = (float) (onTop ? i : i - topKnobCount) + 0.5f;
        const auto x = onTop ? top.getX() + 134.0f + column * (top.getWidth() - 140.0f) / 6.0f
                             : bottom.getX() + 6.0f + column * (bottom.getWidth() - 12.0f) / 7.0f;
        place (*knobs[(size_t) i], x - 40.0f, (onTop ? top.getY() : bottom.getY()) + 18.0f, 80.0f, 118.0f);
    }
}

void EmberPlates::paint (juce::Graphics& g)
{
    const auto top = plateAreas[0], bottom = plateAreas[1];
    if (top.isEmpty())
        return;
    panelCaches[0].drawPanel (g, *this, top, currentFinish(), topTexture);
    panelCaches[1].drawPanel (g, *this, bottom, currentFinish(), bottomTexture);

    const auto styleCentre = (float) top.getX() + 66.0f;
    atlas::onyx::drawEngravedLabel (g, "Style", styleCentre, (float) top.getY() + 30.0f, 11.5f, 0.92f, 0.0f);
    atlas::onyx::drawEngravedLabel (g, "Freeze", styleCentre, (float) top.getY() + 96.0f, 11.5f, 0.8f, 0.0f);

    // The groove is two pixels wide and so ends at 134, where the knob columns of resized begin.
    drawDivider (g, (float) top.getX() + 132.0f, (float) top.getY() + 22.0f);
    // The same column width as in resized, so the dividers fall on the borders after the fourth
    // and the sixth knob: decays and cuts, then Width and Ducking, then Mix. Rounding to whole
    // pixels keeps the thin lines sharp.
    const auto column = (float) (bottom.getWidth() - 12) / 7.0f;
    for (auto groupEnd : { 4.0f, 6.0f })
        drawDivider (g, (float) juce::roundToInt ((float) bottom.getX() + 6.0f + groupEnd * column),
                     (float) bottom.getY() + 22.0f);
}
} // namespace ember
