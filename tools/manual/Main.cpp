// Writes the user manual: one self-contained HTML file from the manual's source text, filled with
// the product's own parameters, help lines, presets, keys and version, and pictures of its editor.

#include "manual/ManualFacts.h"
#include "manual/ManualPage.h"
#include "manual/ManualPictures.h"
#include "tools/common/Pictures.h"

#include <cstdlib>
#include <iostream>

// Exits with 0 when everything was written or help was asked for, 1 when filling or writing
// failed, and 2 when a required option is missing.
int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    // Gives the argument right after the first occurrence of flag. A flag that is absent and one
    // that stands last both give an empty string, so the check below treats them alike.
    const auto valueAfter = [&args] (const char* flag)
    {
        const auto i = args.indexOf (flag);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : juce::String();
    };
    const auto source = valueAfter ("--template"), fonts = valueAfter ("--fonts"), out = valueAfter ("--out");
    if (args.contains ("--help") || source.isEmpty() || fonts.isEmpty() || out.isEmpty())
    {
        std::cout << "tundra-manual --template manual.html.in --fonts <typeface folder> --out manual.html\n"
                     "              [--texts texts.tsv] [--pictures folder]\n"
                     "Writes the user manual as one self-contained HTML file. --texts lists every text the manual\n"
                     "must hold (where it comes from, a tab, the text), for its checker; --pictures also writes\n"
                     "each picture as a PNG file, to look at.\n";
        return args.contains ("--help") ? 0 : 2;
    }

    // The editor reads the user's stored skin, scale and Default preset: the manual shows the factory state.
    const auto home =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tundra-manual", "");
    home.createDirectory();
#if JUCE_WINDOWS
    _putenv_s ("ATLAS_USER_FOLDERS", home.getFullPathName().toRawUTF8());
#else
    // Set before gatherFacts and renderPictures below create processors and editors: a later
    // change would miss what these read while being built.
    setenv ("ATLAS_USER_FOLDERS", home.getFullPathName().toRawUTF8(), 1);
#endif

    int status = 0;
    {
        // Declared first in this block, so it is destroyed last: the images and facts are gone
        // before JUCE shuts down, and JUCE is down before the temporary folder is deleted.
        juce::ScopedJuceInitialiser_GUI juce;
        // Relative paths on the command line start from here; getChildFile takes an absolute path
        // as it is.
        const auto cwd = juce::File::getCurrentWorkingDirectory();
        const auto facts = tundra::manual::gatherFacts();
        const auto pictures = tundra::manual::renderPictures();

        juce::String error;
        // The result is empty both on an error and for a template that is empty or cannot be read;
        // only the first fills error, and the message below is chosen by that.
        const auto html = tundra::manual::fillTemplate (cwd.getChildFile (source).loadFileAsString(), facts, pictures,
                                                        cwd.getChildFile (fonts), error);
        const auto target = cwd.getChildFile (out);
        target.getParentDirectory().createDirectory();
        if (html.isEmpty())
        {
            std::cerr << "tundra-manual: " << (error.isNotEmpty() ? error : "the template " + source + " is empty")
                      << "\n";
            status = 1;
        }
        else if (! target.replaceWithText (html, false, false, "\n"))
        {
            std::cerr << "tundra-manual: cannot write " << target.getFullPathName() << "\n";
            status = 1;
        }

        // The side outputs are written only after the page itself succeeded.
        if (const auto texts = valueAfter ("--texts"); status == 0 && texts.isNotEmpty())
        {
            juce::String lines;
            for (const auto& [where, text] : tundra::manual::textsTheManualMustHold (facts))
                lines << where << "\t" << text << "\n";
            status = cwd.getChildFile (texts).replaceWithText (lines, false, false, "\n") ? 0 : 1;
        }
        // One picture that fails sets the exit status but does not stop the ones after it.
        if (const auto folder = valueAfter ("--pictures"); status == 0 && folder.isNotEmpty())
            for (const auto& p : pictures)
                if (! tundra::writePng (p.image, cwd.getChildFile (folder).getChildFile (p.name + ".png")))
                    status = 1;
    }
    home.deleteRecursively();
    return status;
}
