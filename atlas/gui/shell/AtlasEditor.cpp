#include "atlas/gui/shell/AtlasEditor.h"

#include "atlas/gui/FocusOrder.h"
#include "atlas/gui/HostKeyboard.h"
#include "atlas/gui/LookAndFeel.h"
#include "atlas/gui/StoredSkin.h"
#include "atlas/gui/shell/InterfaceScale.h"
#include "atlas/gui/shell/PresetBrowser.h"
#include "atlas/processor/AtlasProcessor.h"

namespace atlas
{
namespace
{

/** All open editors share one look and feel, made when the first opens and freed with the last. */
struct SharedLookAndFeel
{
    juce::SpinLock lock;
    std::weak_ptr<LookAndFeel> current;
    int liveEditors = 0;

    static SharedLookAndFeel& get()
    {
        static SharedLookAndFeel shared;
        return shared;
    }

    std::shared_ptr<LookAndFeel> acquire()
    {
        const juce::SpinLock::ScopedLockType hold (lock);
        if (auto existing = current.lock())
            return existing;
        auto created = std::make_shared<LookAndFeel>();
        current = created;
        return created;
    }
};

juce::Path powerIcon()
{
    juce::Path icon;
    icon.addCentredArc (12.0f, 13.0f, 7.5f, 7.5f, 0.0f, juce::degreesToRadians (40.0f), juce::degreesToRadians (320.0f),
                        true);
    icon.startNewSubPath (12.0f, 3.5f);
    icon.lineTo (12.0f, 11.5f);
    return icon;
}

/** Keeps the graphics libraries loaded for the life of the process, so unloading the plug-in's
    module while the host keeps running cannot unload them under a renderer still in use. */
void pinGraphicsLibraries()
{
#if JUCE_WINDOWS
    static bool pinned = false;
    if (pinned)
        return;
    pinned = true;
    using GetModuleHandleExW = int (__stdcall*) (unsigned long, const wchar_t*, void**);
    constexpr unsigned long pinFlag = 1; // GET_MODULE_HANDLE_EX_FLAG_PIN
    juce::DynamicLibrary kernel ("kernel32.dll");
    if (auto* getModule = reinterpret_cast<GetModuleHandleExW> (kernel.getFunction ("GetModuleHandleExW")))
    {
        for (auto* name : { L"d2d1.dll", L"d3d11.dll", L"dxgi.dll", L"dcomp.dll", L"dwrite.dll" })
        {
            void* module = nullptr;
            getModule (pinFlag, name, &module);
        }
    }
    kernel.close();
#endif
}
} // namespace

//==============================================================================
AtlasEditor::AtlasEditor (AtlasProcessor& processorToEdit, ProductIdentity product, Accent accentColours,
                          int designWidth, int designHeight)
    : juce::AudioProcessorEditor (processorToEdit),
      atlasProcessor (processorToEdit),
      baseWidth (designWidth),
      baseHeight (designHeight),
      accent (accentColours),
      lookAndFeel (SharedLookAndFeel::get().acquire()),
      header (processorToEdit, std::move (product)),
      footer (content),
      bypassChip ("Bypass", processorToEdit.getValueTreeState().getParameter (AtlasProcessor::bypassId),
                  &processorToEdit.getUndoManager()),
      deltaChip ("Delta", nullptr, nullptr),
      matchChip ("Match", nullptr, nullptr),
      matchRefresh ([this] { lookAtMatchGain(); }),
      resizeSettle ([this] { settleResize(); }),
      parentCheck ([this] { checkParentSize(); })
{
    pinGraphicsLibraries();
    passUnusedKeysToHost();
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    content.addMouseListener (this, true); // hears clicks on the background, see mouseDown

    applyEffectiveSkin();
    setLookAndFeel (lookAndFeel.get());
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    ++SharedLookAndFeel::get().liveEditors;

    addAndMakeVisible (content);
    content.addAndMakeVisible (header);
    content.addAndMakeVisible (footer);

    bypassChip.icon = powerIcon();
    bypassChip.hasIcon = true;
    bypassChip.dangerWhenOn = true;
    setHelp (bypassChip, "Bypass: effect off, no clicks. Alt-click = A/B at equal loudness (Match)");
    bypassChip.onAltClick = [this]
    {
        atlasProcessor.toggleMatchedBypass();
        refreshMatch();
    };
    footer.addItem (bypassChip, 96);

    setHelp (deltaChip, "Delta: listen to what the effect adds or removes (wet minus dry)");
    deltaChip.setOn (atlasProcessor.deltaEnabled.load(), true);
    deltaChip.onToggle = [this] (bool on) { atlasProcessor.deltaEnabled.store (on); };
    footer.addItem (deltaChip, 84);

    setHelp (matchChip, "Match: level the effect to the input's loudness for a fair bypass A/B");
    matchChip.setOn (atlasProcessor.matchEnabled.load(), true);
    matchChip.onToggle = [this] (bool on)
    {
        atlasProcessor.compareActive = false;
        atlasProcessor.matchEnabled.store (on);
        refreshMatch();
    };
    footer.addItem (matchChip, 104);

    atlasProcessor.getOutputMeter().addListener (this);
    refreshMatch();

    header.onScalePicked = [this] (float scale) { setScale (scale); };
    header.onSkinPicked = [this] (Skin skin) { setSkin (skin); };
    content.layout = [this] (juce::Rectangle<int> area) { layoutContent (area); };
}

AtlasEditor::~AtlasEditor()
{
    content.removeMouseListener (this);
    if (windowKeysSource != nullptr)
        windowKeysSource->removeKeyListener (&windowKeys);
    setLookAndFeel (nullptr);
    auto& shared = SharedLookAndFeel::get();
    if (--shared.liveEditors == 0)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    atlasProcessor.getOutputMeter().removeListener (this);
    matchRefresh.stopTimer();
    resizeSettle.stopTimer();
    parentCheck.stopTimer();
}

int AtlasEditor::liveEditorCount() { return SharedLookAndFeel::get().liveEditors; }

std::optional<Skin>& AtlasEditor::forcedSkin()
{
    static std::optional<Skin> forced;
    return forced;
}

Skin AtlasEditor::effectiveSkin()
{
    if (const auto& forced = forcedSkin())
        return *forced;
    return readStoredSkin();
}

void AtlasEditor::applyEffectiveSkin()
{
    applySkin (effectiveSkin(), accent);
    loadColours (*lookAndFeel);
}

void AtlasEditor::finishSetup()
{
    setOpaque (true);
    constrainer.setFixedAspectRatio ((double) baseWidth / (double) baseHeight);
    constrainer.setSizeLimits (juce::roundToInt (0.6 * baseWidth), juce::roundToInt (0.6 * baseHeight), 3 * baseWidth,
                               3 * baseHeight);
    constrainer.isCornerDragged = [this] { return resizableCorner != nullptr && resizableCorner->isMouseButtonDown(); };
    setConstrainer (&constrainer);
    setResizable (true, true);
    content.setSize (baseWidth, baseHeight);
    setScaledSize (savedScale());
    lastWidth = getWidth();
    lastHeight = getHeight();
}

float AtlasEditor::savedScale() const
{
    return storedInterfaceScale (atlasProcessor.getValueTreeState().state); // a damaged value opens at the design size
}

void AtlasEditor::storeScale (float scale) { storeInterfaceScale (atlasProcessor.getValueTreeState().state, scale); }

void AtlasEditor::setScaledSize (float scale)
{
    scale = juce::jlimit (minimumInterfaceScale, maximumInterfaceScale, scale);
    setSize (juce::roundToInt ((float) baseWidth * scale), juce::roundToInt ((float) baseHeight * scale));
}

void AtlasEditor::setScale (float scale) { setScaledSize (scale); }

void AtlasEditor::setSkin (Skin skin)
{
    storeSkin (skin == Skin::dark ? Skin::dark : Skin::instrument);
    applyEffectiveSkin();
    content.resized();
    sendLookAndFeelChange();
    content.repaint();
}

void AtlasEditor::layoutContent (juce::Rectangle<int> r)
{
    content.instrumentFrame = {};
    if (palette().skin == Skin::instrument)
    {
        auto frame = r.withTrimmedLeft (12).withTrimmedRight (12).withTrimmedTop (10).withTrimmedBottom (16);
        frame.setSize (juce::jmax (0, frame.getWidth()), juce::jmax (0, frame.getHeight()));
        content.instrumentFrame = frame.toFloat();
        r = frame.reduced (14, 4);
        r.setSize (juce::jmax (0, r.getWidth()), juce::jmax (0, r.getHeight()));
    }
    header.setBounds (r.removeFromTop (juce::jmin (52, r.getHeight())));
    footer.setBounds (r.removeFromBottom (juce::jmin (32, r.getHeight())));
    layoutBody (r);
}

void AtlasEditor::paint (juce::Graphics& g)
{
    g.fillAll (palette().skin == Skin::onyx ? juce::Colour (0xff050506) : palette().backdrop);
}

void AtlasEditor::refreshMatch()
{
    const bool matching = atlasProcessor.matchEnabled.load();
    matchChip.setOn (matching, true);
    const auto label = matchLabel (matching, atlasProcessor.getMatchGainDb());
    if (label != matchChip.getLabel())
        quietMatchLooks = 0;
    matchChip.setLabel (label);
    if (matching && ! matchRefresh.isTimerRunning())
    {
        quietMatchLooks = 0;
        matchRefresh.startTimerHz (4);
    }
}

void AtlasEditor::lookAtMatchGain()
{
    refreshMatch();
    if (! atlasProcessor.matchEnabled.load())
    {
        matchRefresh.stopTimer(); // the chip shows no gain
        return;
    }
    // The gain moves only with sound: once it has stood still a while, sound starts the looks again.
    if (++quietMatchLooks >= 8)
    {
        matchRefresh.stopTimer();
        atlasProcessor.getOutputMeter().tellWhenSoundArrives();
    }
}

void AtlasEditor::soundArrived()
{
    if (atlasProcessor.matchEnabled.load())
        refreshMatch();
}

std::vector<juce::Component*> AtlasEditor::focusOrder()
{
    auto order = header.focusOrder();
    for (auto* c : bodyFocusOrder())
        order.push_back (c);
    for (auto* c : footer.focusOrder())
        order.push_back (c);
    return order;
}

void AtlasEditor::mouseDown (const juce::MouseEvent& e)
{
    // A click on the background is the user asking for the keyboard (a click on a control is
    // not): the editor takes it, and Tab then enters the controls. The background is what would
    // take the keyboard on a click without wanting it: no control, nor anything inside one.
    auto* clicked = e.eventComponent;
    if (clicked == nullptr || clicked->getWantsKeyboardFocus() || ! clicked->getMouseClickGrabsKeyboardFocus()
        || hasKeyboardFocus (true))
        return;
    for (auto* c = clicked; c != nullptr && c != this; c = c->getParentComponent())
        if (dynamic_cast<Control*> (c) != nullptr)
            return;
    // Wanted only for this moment: a window regaining the keyboard would otherwise hand it to the
    // editor over a focused control.
    setWantsKeyboardFocus (true);
    grabKeyboardFocus();
    setWantsKeyboardFocus (false);
}

void AtlasEditor::parentHierarchyChanged()
{
    watchWindowKeys();
    // A click brings every component from the one clicked up to the window to the front, and the
    // window's own top-level component takes the keyboard as it comes: in a host that is the
    // plug-in wrapper's, and it would take the keys from the host on a click on any control. A
    // click on the wrapper itself would hand them to the first control it finds.
    if (auto* top = getTopLevelComponent(); top != this && ! juce::JUCEApplicationBase::isStandaloneApp())
    {
        top->setBroughtToFrontOnMouseClick (false);
        top->setMouseClickGrabsKeyboardFocus (false);
    }
}

void AtlasEditor::watchWindowKeys()
{
    auto* top = getTopLevelComponent();
    auto* wanted = top != this ? top : nullptr;
    if (windowKeysSource == wanted)
        return;
    if (windowKeysSource != nullptr)
        windowKeysSource->removeKeyListener (&windowKeys);
    windowKeysSource = wanted;
    if (wanted != nullptr)
        wanted->addKeyListener (&windowKeys);
}

bool AtlasEditor::keyPressed (const juce::KeyPress& key) { return handleWindowKey (key); }

bool AtlasEditor::handleWindowKey (const juce::KeyPress& key)
{
    if (! hasNoCommandModifier (key))
        return false;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const bool noControlFocused = focused == nullptr || focused == this || focused == getTopLevelComponent();
    // A focused control's Tab passes through here on its way to the next control: left alone.
    if (key.isKeyCode (juce::KeyPress::tabKey) && noControlFocused)
    {
        const auto controls = OrderedFocusTraverser ([this] { return focusOrder(); }).reachable();
        if (controls.empty())
            return false;
        (key.getModifiers().isShiftDown() ? controls.back() : controls.front())->grabKeyboardFocus();
        return true;
    }
    // Open things (a text entry, the browser, a prompt) take their own Escape before it gets here.
    if (key == juce::KeyPress (juce::KeyPress::escapeKey) && (noControlFocused || isParentOf (focused)))
    {
        returnKeyboardToHost (*this);
        return true;
    }
    return false;
}

std::unique_ptr<juce::ComponentTraverser> AtlasEditor::createFocusTraverser()
{
    return std::make_unique<ReadingOrderTraverser> (
        [safe = juce::Component::SafePointer<AtlasEditor> (this)]
        { return safe != nullptr ? safe->readingOrder() : std::vector<juce::Component*>(); });
}

std::vector<juce::Component*> AtlasEditor::readingOrder()
{
    // A group (a focus container, such as the decay screen) stands where its first control is and
    // reads its own controls in its own order.
    const auto groupOf = [this] (juce::Component* c)
    {
        for (auto* p = c->getParentComponent(); p != nullptr && p != this; p = p->getParentComponent())
            if (p->isFocusContainer())
                return p;
        return c;
    };
    std::vector<juce::Component*> order;
    if (auto* prompt = header.getPrompt())
        order.push_back (prompt);
    for (auto* c : focusOrder())
    {
        auto* entry = groupOf (c);
        if (std::find (order.begin(), order.end(), entry) == order.end())
            order.push_back (entry);
        if (c == &header.getPresetField())
            if (auto* browser = header.getBrowser())
                order.push_back (browser);
    }
    return order;
}

std::unique_ptr<juce::ComponentTraverser> AtlasEditor::createKeyboardFocusTraverser()
{
    // Opening the editor gives no control the keyboard focus.
    return std::make_unique<OrderedFocusTraverser> (
        [safe = juce::Component::SafePointer<AtlasEditor> (this)]
        { return safe != nullptr ? safe->focusOrder() : std::vector<juce::Component*>(); });
}

juce::String matchLabel (bool matching, float gainDb)
{
    if (! matching)
        return "Match";
    const auto rounded = std::isfinite (gainDb) ? std::round (gainDb * 2.0f) / 2.0f : 0.0f;
    const auto sign = rounded > 0.0f ? "+" : (rounded < 0.0f ? "-" : "");
    return juce::String ("Match ") + sign + juce::String (std::abs (rounded), 1);
}
} // namespace atlas
