#include "atlas/gui/shell/AtlasEditor.h"

#include "atlas/gui/LookAndFeel.h"
#include "atlas/presets/SettingsStore.h"
#include "atlas/processor/AtlasProcessor.h"

namespace atlas
{
namespace
{
constexpr float minimumScale = 0.6f, maximumScale = 3.0f;
constexpr int settleMs = 180, parentCheckMs = 250;
const juce::Identifier uiScaleProperty { "uiScale" };
const juce::String softwareRenderer { "Software Renderer" };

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

/** Opening the editor gives no control the keyboard focus. */
class NoDefaultFocusTraverser : public juce::KeyboardFocusTraverser
{
public:
    juce::Component* getDefaultComponent (juce::Component*) override { return nullptr; }
};

juce::Image makeGrain()
{
    juce::Image grain (juce::Image::ARGB, 128, 128, true);
    juce::Random random (0x5eed);
    for (int y = 0; y < grain.getHeight(); ++y)
        for (int x = 0; x < grain.getWidth(); ++x)
            grain.setPixelAt (x, y, juce::Colours::white.withAlpha ((juce::uint8) random.nextInt (7)));
    return grain;
}

juce::Path powerIcon()
{
    juce::Path icon;
    icon.addCentredArc (12.0f, 13.0f, 7.5f, 7.5f, 0.0f, juce::degreesToRadians (40.0f), juce::degreesToRadians (320.0f), true);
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
void AtlasEditor::Content::resized()
{
    if (layout)
        layout (getLocalBounds());
}

void AtlasEditor::Content::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const auto bounds = getLocalBounds().toFloat();
    const auto w = bounds.getWidth(), h = bounds.getHeight();
    switch (p.skin)
    {
        case Skin::onyx:
            g.fillAll (juce::Colour (0xff050506));
            break;
        case Skin::dark:
            g.setGradientFill ({ p.bgWindow, 0.0f, 0.0f, p.bgDeep, 0.0f, h, false });
            g.fillAll();
            g.setGradientFill ({ p.accent.primary.withMultipliedAlpha (0.1f), 0.18f * w, 0.05f * h,
                                 juce::Colours::transparentBlack, 0.18f * w, 0.75f * h, true });
            g.fillAll();
            g.setGradientFill ({ p.accent.secondary.withMultipliedAlpha (0.06f), 0.9f * w, h,
                                 juce::Colours::transparentBlack, 0.9f * w, 0.35f * h, true });
            g.fillAll();
            if (grain.isValid())
            {
                g.setTiledImageFill (grain, 0, 0, 1.0f);
                g.fillAll();
            }
            break;
        case Skin::instrument:
        {
            g.fillAll (p.backdrop);
            const auto frame = instrumentFrame;
            if (frame.getWidth() <= 0.0f || frame.getHeight() <= 0.0f)
                break;
            constexpr float corner = 14.0f;
            g.setColour (juce::Colours::black.withAlpha (0.1f));
            g.fillRoundedRectangle (frame.translated (-2.0f, 10.0f).withWidth (frame.getWidth() + 4.0f), corner);
            g.setColour (p.bgDeep);
            g.fillRoundedRectangle (frame.translated (0.0f, 6.0f), corner);
            g.setColour (p.bgWidget);
            g.fillRoundedRectangle (frame, corner);
            g.setColour (juce::Colours::white.withAlpha (0.5f));
            g.fillRect (frame.getX() + corner, frame.getY() + 1.0f, juce::jmax (0.0f, frame.getWidth() - 2.0f * corner), 1.0f);
            g.setColour (p.textFaint);
            const auto grip = frame.getBottomRight().translated (-9.0f, -9.0f);
            for (auto offset : { juce::Point<float> (0.0f, 0.0f), { -5.0f, 0.0f }, { 0.0f, -5.0f } })
                g.fillEllipse (juce::Rectangle<float> (2.4f, 2.4f).withCentre (grip + offset));
            break;
        }
    }
}

//==============================================================================
void AtlasEditor::Constrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                            const juce::Rectangle<int>& limits, bool stretchingTop, bool stretchingLeft,
                                            bool stretchingBottom, bool stretchingRight)
{
    if (isCornerDragged && isCornerDragged())
    {
        ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, stretchingTop, stretchingLeft,
                                                 stretchingBottom, stretchingRight);
        return;
    }
    // A host's resize keeps only the limits; the settle timer repairs the ratio afterwards.
    const auto ratio = getFixedAspectRatio();
    setFixedAspectRatio (0.0);
    ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, false, false, false, false);
    setFixedAspectRatio (ratio);
}

//==============================================================================
AtlasEditor::AtlasEditor (AtlasProcessor& processorToEdit, const juce::String& title, Accent accentColours,
                          int designWidth, int designHeight)
    : juce::AudioProcessorEditor (processorToEdit),
      atlasProcessor (processorToEdit),
      baseWidth (designWidth),
      baseHeight (designHeight),
      accent (accentColours),
      lookAndFeel (SharedLookAndFeel::get().acquire()),
      header (processorToEdit, title),
      footer (content),
      bypassChip ("Bypass", processorToEdit.getValueTreeState().getParameter (AtlasProcessor::bypassId),
                  &processorToEdit.getUndoManager()),
      deltaChip ("Delta", nullptr, nullptr),
      matchChip ("Match", nullptr, nullptr),
      matchRefresh ([this] { refreshMatch(); }),
      resizeSettle ([this] { settleResize(); }),
      parentCheck ([this] { checkParentSize(); })
{
    content.setOpaque (true);
    content.grain = makeGrain();

    pinGraphicsLibraries();
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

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

    matchRefresh.startTimerHz (4);
    refreshMatch();

    header.onScalePicked = [this] (float scale) { setScale (scale); };
    header.onSkinPicked = [this] (Skin skin) { setSkin (skin); };
    content.layout = [this] (juce::Rectangle<int> area) { layoutContent (area); };
}

AtlasEditor::~AtlasEditor()
{
    setLookAndFeel (nullptr);
    auto& shared = SharedLookAndFeel::get();
    if (--shared.liveEditors == 0)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    matchRefresh.stopTimer();
    resizeSettle.stopTimer();
    parentCheck.stopTimer();
}

int AtlasEditor::liveEditorCount()
{
    return SharedLookAndFeel::get().liveEditors;
}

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
    constrainer.setSizeLimits (juce::roundToInt (0.6 * baseWidth), juce::roundToInt (0.6 * baseHeight),
                               3 * baseWidth, 3 * baseHeight);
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
    const auto stored = atlasProcessor.getValueTreeState().state.getProperty (uiScaleProperty, 1.0);
    const auto scale = (double) stored;
    return std::isfinite (scale) ? (float) scale : 1.0f; // a damaged value opens at the design size
}

void AtlasEditor::storeScale (float scale)
{
    atlasProcessor.getValueTreeState().state.setProperty (uiScaleProperty, scale, nullptr); // not an undo step
}

void AtlasEditor::setScaledSize (float scale)
{
    scale = juce::jlimit (minimumScale, maximumScale, scale);
    setSize (juce::roundToInt ((float) baseWidth * scale), juce::roundToInt ((float) baseHeight * scale));
}

void AtlasEditor::setScale (float scale)
{
    setScaledSize (scale);
}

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

void AtlasEditor::resized()
{
    if (baseWidth <= 0 || baseHeight <= 0)
        return;
    const auto scale = juce::jmin ((float) getWidth() / (float) baseWidth, (float) getHeight() / (float) baseHeight);
    if (scale <= 0.0f)
        return;
    content.setTransform (juce::AffineTransform::scale (scale).translated (
        std::floor (((float) getWidth() - scale * (float) baseWidth) / 2.0f),
        std::floor (((float) getHeight() - scale * (float) baseHeight) / 2.0f)));
    storeScale (scale);

    if (stableScale <= 0.0f)
        return;
    if (! liveResizing)
        beginLiveResize();
    resizeSettle.startTimer (settleMs);
}

void AtlasEditor::beginLiveResize()
{
    liveResizing = true;
    auto* peer = getPeer();
    if (peer == nullptr)
        return;
    const auto software = peer->getAvailableRenderingEngines().indexOf (softwareRenderer);
    const auto current = peer->getCurrentRenderingEngine();
    if (software >= 0 && software != current)
    {
        savedRenderer = current;
        peer->setCurrentRenderingEngine (software);
    }
}

void AtlasEditor::endLiveResize()
{
    lastWidth = getWidth();
    lastHeight = getHeight();
    liveResizing = false;
    if (savedRenderer >= 0)
        if (auto* peer = getPeer())
            peer->setCurrentRenderingEngine (savedRenderer);
    savedRenderer = -1;
    content.repaint();
}

void AtlasEditor::settleResize()
{
    resizeSettle.stopTimer();
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
    {
        resizeSettle.startTimer (settleMs);
        return;
    }

    if (correctionPending)
    {
        correctionPending = false;
        if (auto* parent = getParentComponent())
            if (parent->getLocalBounds() != getBounds())
                setBounds (parent->getLocalBounds());
    }

    const auto width = getWidth(), height = getHeight();
    const auto designRatio = (double) baseWidth / (double) baseHeight;
    const bool offRatio = height > 0 && std::abs (((double) width / height) / designRatio - 1.0) >= 0.004;
    if (offRatio && (width != correctedWidth || height != correctedHeight))
    {
        correctedWidth = width;
        correctedHeight = height;
        const auto relW = lastWidth > 0 ? std::abs ((double) width / lastWidth - 1.0) : 1.0;
        const auto relH = lastHeight > 0 ? std::abs ((double) height / lastHeight - 1.0) : 0.0;
        const auto scale = relW >= relH ? (float) width / (float) baseWidth : (float) height / (float) baseHeight;
        correctionPending = true;
        setScaledSize (scale);
        return;
    }
    endLiveResize();
}

void AtlasEditor::parentSizeChanged()
{
    parentCheck.startTimer (parentCheckMs);
}

void AtlasEditor::checkParentSize()
{
    parentCheck.stopTimer();
    auto* parent = getParentComponent();
    if (parent == nullptr || liveResizing)
        return;
    const auto pw = parent->getWidth(), ph = parent->getHeight();
    if (std::abs (pw - getWidth()) <= 2 && std::abs (ph - getHeight()) <= 2)
        return;
    if (pw == lastParentWidth && ph == lastParentHeight)
        return;
    lastParentWidth = pw;
    lastParentHeight = ph;
    // A size that changes and comes back makes the host read the editor's size again.
    const auto width = getWidth(), height = getHeight();
    setSize (width, height + 1);
    setSize (width, height);
}

void AtlasEditor::refreshMatch()
{
    const bool matching = atlasProcessor.matchEnabled.load();
    matchChip.setOn (matching, true);
    matchChip.setLabel (matchLabel (matching, atlasProcessor.getMatchGainDb()));
}

std::unique_ptr<juce::ComponentTraverser> AtlasEditor::createKeyboardFocusTraverser()
{
    return std::make_unique<NoDefaultFocusTraverser>();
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
