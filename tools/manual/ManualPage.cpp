/*
 * Turns the manual's source text into the finished page. fillTemplate scans once from left to
 * right, copies the text between placeholders as it stands and hands each placeholder to a builder
 * chosen by its name. Builders that look up a subject return an optional, and no value ends the
 * run with an error. Text from the facts is escaped on its way into the HTML, while the source
 * text is not. Pictures and typefaces go in as data URIs, so they need no files beside the page.
 */
#include "manual/ManualPage.h"

#include <optional>

namespace tundra::manual
{
namespace
{
// Base64 writes 4 characters for every 3 bytes, so a 300 KB typeface adds about 400 KB to the
// page. juce::Base64 gives the standard encoding that browsers read; MemoryBlock::toBase64Encoding
// has a format of its own.
juce::String dataUri (const juce::String& mimeType, const juce::MemoryBlock& bytes)
{
    return "data:" + mimeType + ";base64," + juce::Base64::toBase64 (bytes.getData(), bytes.getSize());
}

juce::String pngUri (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return dataUri ("image/png", out.getMemoryBlock());
}

/** A table with a header row of column headings and a first column of row headings. */
juce::String table (const juce::String& caption, const juce::StringArray& headings,
                    const std::vector<juce::StringArray>& rows)
{
    // Caption, headings and cells must arrive as plain text: escaping happens here, and text
    // escaped before would show its entities to the reader.
    juce::String html = "<table>\n<caption>" + escapeHtml (caption) + "</caption>\n<thead><tr>";
    for (const auto& h : headings)
        html << "<th scope=\"col\">" << escapeHtml (h) << "</th>";
    html << "</tr></thead>\n<tbody>\n";
    for (const auto& row : rows)
    {
        html << "<tr>";
        // Rows are not padded, so each needs as many cells as there are headings.
        for (int i = 0; i < row.size(); ++i)
            html << (i == 0 ? "<th scope=\"row\">" : "<td>") << escapeHtml (row[i]) << (i == 0 ? "</th>" : "</td>");
        html << "</tr>\n";
    }
    return html + "</tbody>\n</table>";
}

juce::String rangeOf (const ParameterFacts& p) { return p.minimum + " to " + p.maximum; }

juce::String parametersTable (const Facts& facts)
{
    std::vector<juce::StringArray> rows;
    for (const auto& p : facts.parameters)
        rows.push_back ({ p.name, p.minimum, p.maximum, p.defaultValue, p.id });
    return table ("Every parameter, in the order hosts list them",
                  { "Parameter", "Lowest", "Highest", "Default", "ID (automation, tundra-render)" }, rows);
}

// The group must match exactly. A group without controls gives no value, so a misspelt group in
// the source text stops the build instead of leaving an empty table.
std::optional<juce::String> controlsTable (const Facts& facts, const juce::String& group)
{
    std::vector<juce::StringArray> rows;
    bool anyParameter = false;
    for (const auto& c : facts.controls)
    {
        if (c.group != group)
            continue;
        const auto* p = facts.findParameter (c.parameter);
        anyParameter = anyParameter || p != nullptr;
        // The number is taken before the row is added, so each group counts from 1 in focus order,
        // as the badges on the pictures do.
        rows.push_back ({ juce::String ((int) rows.size() + 1) + ". " + c.title, c.help,
                          p != nullptr ? rangeOf (*p) : juce::String(),
                          p != nullptr ? p->defaultValue : juce::String() });
    }
    if (rows.empty())
        return std::nullopt;
    const auto caption = group + ": the controls in the order Tab reaches them";
    if (! anyParameter)
    {
        // Without any parameter in the group, cells 2 and 3 are empty in every row; removing them
        // leaves the title and the help to match the two headings.
        for (auto& row : rows)
            row.removeRange (2, 2);
        return table (caption, { "Control", "What it does" }, rows);
    }
    return table (caption, { "Control", "What it does", "Range", "Default" }, rows);
}

juce::String stylesTable (const Facts& facts)
{
    std::vector<juce::StringArray> rows;
    for (const auto& s : facts.styles)
        rows.push_back ({ s.name, s.help });
    // The caption states the number of styles in words, so it has to change when a style is added
    // or removed.
    return table ("The five styles", { "Style", "What the editor says of it" }, rows);
}

juce::String presetsTable (const Facts& facts)
{
    std::vector<juce::StringArray> rows;
    for (const auto& p : facts.presets)
        rows.push_back ({ p.name, p.category, p.description, p.settings });
    return table ("The factory presets, in the order the browser lists them; each sets what it names and leaves the "
                  "rest at the defaults",
                  { "Preset", "Category", "Description", "Settings" }, rows);
}

juce::String keyboardTable (const Facts& facts)
{
    std::vector<juce::StringArray> rows;
    for (const auto& k : facts.keys)
    {
        juce::StringArray where;
        for (auto t : k.targets)
            where.add (atlas::nameOf (t));
        rows.push_back ({ k.keys, where.joinIntoString (", "), k.action });
    }
    return table ("Keys, where they act and what they do", { "Keys", "Where", "What they do" }, rows);
}

// Controls are searched before places and the first match wins. A subject that is found but has an
// empty help line gives an empty text, which is not an error.
std::optional<juce::String> helpOf (const Facts& facts, const juce::String& subject)
{
    for (const auto& c : facts.controls)
        if (c.title == subject)
            return escapeHtml (c.help);
    for (const auto& h : facts.placeHelp)
        if (h.place == subject)
            return escapeHtml (h.help);
    return std::nullopt;
}

// Matches by prefix, so "Preset browser" collects both the entry for the browser as a whole and
// those of its parts.
std::optional<juce::String> placeHelpTable (const Facts& facts, const juce::String& place)
{
    std::vector<juce::StringArray> rows;
    for (const auto& h : facts.placeHelp)
        if (h.place.startsWith (place))
        {
            // "Preset browser: X" becomes "X"; a place without the separator gives an empty part,
            // and the row then shows the whole place.
            const auto part = h.place.fromFirstOccurrenceOf (": ", false, false);
            rows.push_back ({ part.isNotEmpty() ? part : h.place, h.help });
        }
    if (rows.empty())
        return std::nullopt;
    return table (place + ": help lines", { "Part", "Help line" }, rows);
}

std::optional<juce::String> figure (const std::vector<Picture>& pictures, const juce::String& name)
{
    for (const auto& p : pictures)
    {
        if (p.name != name)
            continue;
        // The page shows the picture at its size in the editor: 1800 pixels at scale 2 are laid
        // out 900 wide, and dense screens use the extra pixels.
        const auto width = juce::roundToInt ((float) p.image.getWidth() / p.scale);
        const auto height = juce::roundToInt ((float) p.image.getHeight() / p.scale);
        juce::String html;
        html << "<figure id=\"picture-" << name << "\">\n<img src=\"" << pngUri (p.image) << "\" width=\"" << width
             << "\" height=\"" << height << "\" alt=\"" << escapeHtml (p.alt) << "\">\n<figcaption>"
             << escapeHtml (p.caption);
        if (! p.legend.isEmpty())
        {
            html << "\n<ol class=\"legend\">";
            for (const auto& item : p.legend)
                html << "<li>" << escapeHtml (item) << "</li>";
            html << "</ol>";
        }
        return html + "</figcaption>\n</figure>";
    }
    return std::nullopt;
}

std::optional<juce::String> fontUri (const juce::File& folder, const juce::String& file)
{
    juce::MemoryBlock bytes;
    // A name with a slash or backslash is refused, so typefaces are taken only from the folder
    // itself. A missing or empty file counts as not found too.
    if (file.containsAnyOf ("/\\") || ! folder.getChildFile (file).loadFileAsData (bytes) || bytes.isEmpty())
        return std::nullopt;
    return dataUri ("font/ttf", bytes);
}
} // namespace

juce::String escapeHtml (const juce::String& text)
{
    // The ampersand has to go first: after the others it would turn "&lt;" into "&amp;lt;". Single
    // quotes stay as they are, so attributes filled with this text need double quotes.
    return text.replace ("&", "&amp;").replace ("<", "&lt;").replace (">", "&gt;").replace ("\"", "&quot;");
}

juce::String fillTemplate (const juce::String& source, const Facts& facts, const std::vector<Picture>& pictures,
                           const juce::File& fontFolder, juce::String& error)
{
    juce::String out;
    // Index of the first character not yet copied to out.
    int from = 0;
    while (true)
    {
        const auto open = source.indexOf (from, "{{");
        if (open < 0)
            break;
        const auto close = source.indexOf (open, "}}");
        if (close < 0)
        {
            // The position counts from 0.
            error = "an unclosed {{ at character " + juce::String (open);
            return {};
        }
        out << source.substring (from, open);
        // Outer spaces do not matter, so "{{ version }}" works, but a space after the colon stays
        // part of the subject and "controls: Header" finds no group.
        const auto placeholder = source.substring (open + 2, close).trim();
        const auto name = placeholder.upToFirstOccurrenceOf (":", false, false);
        // Only the first colon splits, so "help:Preset browser: X" asks for the subject "Preset
        // browser: X".
        const auto subject = placeholder.fromFirstOccurrenceOf (":", false, false);

        // Stays unset both for an unknown placeholder and for a subject that was not found, and
        // both end in the same error. The placeholders without a subject are compared whole, so
        // "version:x" is unknown.
        std::optional<juce::String> html;
        if (placeholder == "version")
            html = escapeHtml (facts.version);
        else if (placeholder == "parameters")
            html = parametersTable (facts);
        else if (placeholder == "styles")
            html = stylesTable (facts);
        else if (placeholder == "presets")
            html = presetsTable (facts);
        else if (placeholder == "keyboard")
            html = keyboardTable (facts);
        else if (name == "controls")
            html = controlsTable (facts, subject);
        else if (name == "help")
            html = helpOf (facts, subject);
        else if (name == "place-help")
            html = placeHelpTable (facts, subject);
        else if (name == "picture")
            html = figure (pictures, subject);
        else if (name == "font")
            html = fontUri (fontFolder, subject);

        // Tests for a missing value, not for an empty text.
        if (! html)
        {
            error = "nothing to put in {{" + placeholder + "}}";
            return {};
        }
        out << *html;
        // Continues behind the closing braces in the source, so braces inside inserted text are
        // not taken for placeholders.
        from = close + 2;
    }
    return out + source.substring (from);
}
} // namespace tundra::manual
