// The gallery's pictures against committed references. Set TUNDRA_REGENERATE_GOLDEN=1 to rewrite the
// references after an intended change (and look at them before committing); a failing comparison
// writes the picture and a magnified difference into golden-diff/ in the test's working folder.
// Linux and Windows keep separate references: their glyph outlines and advances differ by fractions of a pixel.

#include "gallery/Gallery.h"

#include <gtest/gtest.h>

namespace
{
const juce::File goldenFolder { TUNDRA_GOLDEN_DIR };

struct Difference
{
    double meanDifference = 0.0;    // average over all channels and pixels, 0 ... 255
    double differingFraction = 0.0; // share of pixels where a channel differs by more than 48
    juce::Image picture;
};

Difference compare (const juce::Image& actual, const juce::Image& expected)
{
    Difference d;
    d.picture = juce::Image (juce::Image::RGB, actual.getWidth(), actual.getHeight(), true);
    double sum = 0.0;
    int differing = 0;
    for (int y = 0; y < actual.getHeight(); ++y)
    {
        for (int x = 0; x < actual.getWidth(); ++x)
        {
            const auto a = actual.getPixelAt (x, y), e = expected.getPixelAt (x, y);
            const int channels[] { std::abs (a.getRed() - e.getRed()), std::abs (a.getGreen() - e.getGreen()),
                                   std::abs (a.getBlue() - e.getBlue()), std::abs (a.getAlpha() - e.getAlpha()) };
            const auto worst = *std::max_element (std::begin (channels), std::end (channels));
            sum += channels[0] + channels[1] + channels[2] + channels[3];
            differing += worst > 48 ? 1 : 0;
            d.picture.setPixelAt (x, y, juce::Colour::greyLevel (juce::jmin (1.0f, (float) worst / 32.0f)));
        }
    }
    const auto pixels = (double) actual.getWidth() * actual.getHeight();
    d.meanDifference = sum / (4.0 * pixels);
    d.differingFraction = differing / pixels;
    return d;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

} // namespace

namespace tundra
{
void PrintTo (const GallerySheet& sheet, std::ostream* out) { *out << sheet.name; }
} // namespace tundra

namespace
{
class GallerySheets : public ::testing::TestWithParam<tundra::GallerySheet>
{};

TEST_P (GallerySheets, MatchTheirReferencePictures)
{
    const auto& sheet = GetParam();
    const auto actual = sheet.render (1.0f);
    const auto reference = goldenFolder.getChildFile (sheet.name + ".png");

    if (juce::SystemStats::getEnvironmentVariable ("TUNDRA_REGENERATE_GOLDEN", {}).isNotEmpty())
    {
        ASSERT_TRUE (writePng (actual, reference)) << reference.getFullPathName();
        GTEST_SKIP() << "regenerated " << reference.getFullPathName();
    }

    const auto expected = juce::ImageFileFormat::loadFrom (reference);
    ASSERT_TRUE (expected.isValid()) << "no reference picture " << reference.getFullPathName()
                                     << " (run with TUNDRA_REGENERATE_GOLDEN=1)";
    ASSERT_EQ (actual.getBounds(), expected.getBounds());

    const auto difference = compare (actual, expected);
    // Room for the last bit of anti-aliasing that differs between platforms' glyph outlines.
    const bool matches = difference.meanDifference < 1.0 && difference.differingFraction < 0.002;
    if (! matches)
    {
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("golden-diff");
        writePng (actual, folder.getChildFile (sheet.name + ".png"));
        writePng (difference.picture, folder.getChildFile (sheet.name + "-diff.png"));
    }
    EXPECT_TRUE (matches) << sheet.name << ": mean difference " << difference.meanDifference << ", "
                          << difference.differingFraction * 100.0 << " % of pixels differ; pictures in "
                          << juce::File::getCurrentWorkingDirectory().getChildFile ("golden-diff").getFullPathName();
}

INSTANTIATE_TEST_SUITE_P (Gallery, GallerySheets, ::testing::ValuesIn (tundra::gallerySheets()),
                          [] (const auto& sheet)
                          { return sheet.param.name.replaceCharacter ('-', '_').toStdString(); });

TEST (GalleryComparison, NoticesASmallChangeInAPicture)
{
    const auto sheet = tundra::gallerySheets().front();
    const auto picture = sheet.render (1.0f);
    auto changed = picture.createCopy();
    {
        juce::Graphics g (changed);
        g.setColour (juce::Colours::red);
        g.fillRect (10, 10, 30, 30);
    }
    EXPECT_EQ (compare (picture, picture).meanDifference, 0.0);
    const auto d = compare (changed, picture);
    EXPECT_GT (d.differingFraction, 0.002) << "a 30 x 30 pixel patch must fail the comparison";
}
} // namespace
