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

/** Writes the image as an uncompressed 24-bit BMP, replacing any file there: the setup program's
    pictures, as NSIS takes no other format. */
inline bool writeBmp (const juce::Image& image, const juce::File& file)
{
    const auto width = image.getWidth(), height = image.getHeight();
    const auto rowBytes = (width * 3 + 3) & ~3;
    const auto pixelBytes = rowBytes * height;
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return false;
    out.write ("BM", 2);
    out.writeInt (54 + pixelBytes);
    out.writeInt (0);
    out.writeInt (54);
    out.writeInt (40); // BITMAPINFOHEADER
    out.writeInt (width);
    out.writeInt (height); // positive: rows from the bottom up
    out.writeShort (1);
    out.writeShort (24);
    out.writeInt (0); // uncompressed
    out.writeInt (pixelBytes);
    out.writeInt (2835); // 72 dpi
    out.writeInt (2835);
    out.writeInt (0);
    out.writeInt (0);
    for (int y = height - 1; y >= 0; --y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto colour = image.getPixelAt (x, y);
            out.writeByte ((char) colour.getBlue());
            out.writeByte ((char) colour.getGreen());
            out.writeByte ((char) colour.getRed());
        }
        for (int pad = width * 3; pad < rowBytes; ++pad)
            out.writeByte (0);
    }
    return out.getStatus().wasOk();
}

/** Whether two images hold the same pixels. */
inline bool sameImages (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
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
