#pragma once

#include <juce_graphics/juce_graphics.h>

#include <set>

namespace tundra
{
/** Writes the image as a PNG file, replacing any file there and making its folder. */
inline bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

/** How many different colours the area of the image holds, counting up to limit: a window that
    has not painted shows one or a few. */
inline int distinctColours (const juce::Image& image, juce::Rectangle<int> area, int limit)
{
    std::set<juce::uint32> seen;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom() && (int) seen.size() < limit; ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            seen.insert (image.getPixelAt (x, y).getARGB());
    return (int) seen.size();
}
} // namespace tundra
