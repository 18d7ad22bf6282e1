/*
 * Turns a profile section held in memory into readable text, and splits a semicolon-separated
 * player list. The dump walks the section's typed maps in turn and hands each block to DumpBlock,
 * which picks its form by size first and then by whether the bytes attach as an element image. The
 * section itself is left unchanged.
 */
#include "engine/data/ProfileDump.h"

#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlNode.h"
#include "engine/util/StringUtil.h"

namespace {
// Every line of the text indented; a missing last line break is added.
std::string Indented(const std::string& text)
{
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a break runs to the end of the text; start then passes the size and
        // ends the loop.
        if (end == std::string::npos)
            end = text.size();
        out += "  " + text.substr(start, end - start) + "\n";
        start = end + 1;
    }
    return out;
}

std::string DumpBlock(const std::string& key, const SBinary& block)
{
    std::string out = key + ": " + std::to_string(block.GetSize()) + " bytes";
    if (block.GetSize() == 1)
        return out + (block.GetData()[0] == '0' ? " (deleted view)\n" : "\n");
    if (block.GetSize() < 2)
        return out + "\n";
    TXmlNode image;
    // Read from a copy: Attach may complain on standard error, never read past the bytes.
    image.Attach(block.GetData(), block.GetSize());
    if (!image.IsValid())
        return out + " (not an element image)\n";
    XmlNode element;
    element.FromBinary(image);
    return out + "\n" + Indented(element.PrintToString());
}
} // namespace

std::string DumpProfileSection(const TProfileSection& section)
{
    std::string out = "[" + section.name + "]\n";
    for (const auto& [key, value] : section.ints)
        out += key + " = " + std::to_string(value) + "\n";
    // Six significant digits hide the float's rounding: 0.1f prints as 0.1.
    for (const auto& [key, value] : section.floats)
        out += key + " = " + Format("%g", static_cast<double>(value)) + "\n";
    for (const auto& [key, value] : section.strings)
        out += key + " = \"" + value + "\"\n";
    // A key may hold a null block; it is skipped, as DumpBlock needs a reference.
    for (const auto& [key, block] : section.binaries)
        if (block)
            out += DumpBlock(key, *block);
    return out;
}

std::vector<std::string> SplitUserList(const std::string& users)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start < users.size()) {
        size_t end = users.find(';', start);
        if (end == std::string::npos)
            end = users.size();
        // Empty pieces add no name: in ";ann;bob;" the first separator gives start 0, end 0, then
        // 1 to 4 gives "ann".
        if (end > start)
            names.push_back(users.substr(start, end - start));
        start = end + 1;
    }
    return names;
}
