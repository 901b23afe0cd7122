#pragma once

#include "atlas/gui/shell/AtlasEditor.h"

namespace ember
{
class EmberProcessor;

/** The reverb's window on the framework's editor shell, at its design size of 820 x 620. */
class EmberEditor : public atlas::AtlasEditor
{
public:
    static constexpr int designWidth = 820, designHeight = 620;

    explicit EmberEditor (EmberProcessor& reverb);

    /** The reverb's accent colours. */
    static atlas::Accent accentColours();

    void layoutBody (juce::Rectangle<int> area) override;
};
} // namespace ember
