// Renders the editor's controls in every skin and state to PNG files, headlessly, so they can be looked at.

#include "gallery/Gallery.h"
#include "gallery/Logo.h"
#include "tools/common/Pictures.h"

#include <iostream>

int main (int argc, char** argv)
{
    // Stays alive until main returns, so that fonts, images and components are used only while
    // JUCE is initialised.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    if (args.contains ("--help"))
    {
        std::cout << "tundra-gallery [--out folder] [--scale factor] [--logo file.png] [--icon file.png] "
                     "[--installer-art file.bmp]\n"
                     "Renders every control sheet as <folder>/<sheet>.png (default folder: out/gallery, scale 2).\n"
                     "--logo writes the maker's logo as the 90 x 240 PNG the plug-in embeds;\n"
                     "--icon writes the standalone app's 256 x 256 desktop icon;\n"
                     "--installer-art writes the side picture of the Windows setup program's first and last pages.\n";
        return 0;
    }

    // Gives the argument after the first occurrence of flag, or the fallback when the flag is
    // absent or comes last: a closing "--scale" still yields "2".
    const auto valueAfter = [&args] (const char* flag, const juce::String& fallback)
    {
        const auto i = args.indexOf (flag);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };

    // An empty value means the option was not given. The three single-picture options are tried in
    // turn and each ends the program, so with both --logo and --icon only the logo is written, and
    // no sheets are.
    if (const auto logo = valueAfter ("--logo", {}); logo.isNotEmpty())
        return tundra::writePng (tundra::renderMakerLogo(),
                                 juce::File::getCurrentWorkingDirectory().getChildFile (logo))
                   ? 0
                   : 1;

    if (const auto icon = valueAfter ("--icon", {}); icon.isNotEmpty())
        return tundra::writePng (tundra::renderAppIcon (256),
                                 juce::File::getCurrentWorkingDirectory().getChildFile (icon))
                   ? 0
                   : 1;

    if (const auto art = valueAfter ("--installer-art", {}); art.isNotEmpty())
        return tundra::writeBmp (tundra::renderInstallerArt(),
                                 juce::File::getCurrentWorkingDirectory().getChildFile (art))
                   ? 0
                   : 1;

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (valueAfter ("--out", "out/gallery"));
    // Text that is not a number reads as 0 and so becomes 0.5, while 10 becomes 4.
    const auto scale = juce::jlimit (0.5f, 4.0f, valueAfter ("--scale", "2").getFloatValue());
    // The first sheet that can't be written ends the run with 1; the sheets before it stay on
    // disk. A path is printed only once its file is written.
    for (const auto& sheet : tundra::gallerySheets())
    {
        const auto file = folder.getChildFile (sheet.name + ".png");
        if (! tundra::writePng (sheet.render (scale), file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << file.getFullPathName() << "\n";
    }
    return 0;
}
