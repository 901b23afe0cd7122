#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tundra
{
/** Corvane's mark, a raven's feather, drawn into a 90 x 240 area (scaled to fit any other). */
void drawMakerLogo (juce::Graphics& g, juce::Rectangle<float> area);

/** The mark as the 90 x 240 PNG the plug-in embeds. */
juce::Image renderMakerLogo();

/** The standalone app's icon for desktops: the mark on a dark rounded square, size x size. */
juce::Image renderAppIcon (int size);

/** The side picture of the setup program's welcome and finish pages (164 x 314, opaque). */
juce::Image renderInstallerArt();
} // namespace tundra
