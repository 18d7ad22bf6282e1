#pragma once
// What the harnesses that run a game scene over a player's profile share: the
// profile folder inside the harness's working folder, kept off the disk, the
// blocks of an input, and the hex text in which their inputs give raw saved bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/data/ProfileFiles.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlNode.h"
#include "tests/fuzz/FuzzHeadless.h"

// The profiles live in workDir/profiles; call before the store is created.
inline void UseFuzzProfileFolder(const std::filesystem::path& workDir)
{
    setenv("XDG_DATA_HOME", (workDir / "profiles").c_str(), 1);
}

// The scene saves the profile as it goes: "nosave.txt" keeps that off the disk.
inline void KeepProfilesOffDisk()
{
    std::filesystem::create_directories(ProfileDataFolder());
    if (std::FILE* marker = std::fopen((ProfileDataFolder() + "/nosave.txt").c_str(), "w"))
        std::fclose(marker);
}

// Pairs of hex digits as bytes (upper-case digits only when asked); anything
// else is skipped, and a last odd digit is dropped.
inline std::string FromHex(const std::string& text, bool upperDigits)
{
    std::string bytes;
    int half = -1;
    for (char c : text) {
        const int v = c >= '0' && c <= '9'                   ? c - '0'
                      : c >= 'a' && c <= 'f'                 ? c - 'a' + 10
                      : upperDigits && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                             : -1;
        if (v < 0)
            continue;
        if (half < 0) {
            half = v;
        } else {
            bytes += static_cast<char>(half * 16 + v);
            half = -1;
        }
    }
    return bytes;
}

// The parts of a text between separators (an empty text is one empty part).
inline std::vector<std::string> SplitText(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

// The input's text split at lines "====" into at most `most` blocks.
inline std::vector<std::string> SplitBlocks(const std::string& text, size_t most)
{
    std::vector<std::string> blocks;
    size_t start = 0;
    while (blocks.size() < most) {
        const size_t at = text.find("\n====\n", start);
        blocks.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            break;
        start = at + 6;
    }
    return blocks;
}

// The bytes a block of an input stands for: after "#", hex digits (the deleted
// mark, damaged images); otherwise XML text whose first top-level element's
// image is the block (edit may change the parsed tree first). False when the
// text gives no element.
inline bool SavedBlockBytes(const std::string& block, std::string& bytes,
                            const std::function<void(XmlNode&)>& edit = nullptr)
{
    if (!block.empty() && block[0] == '#') {
        bytes = FromHex(block.substr(1), false);
        return true;
    }
    TXmlNode root("file");
    TXmlNode* element = nullptr;
    if (!ReadFuzzXml(reinterpret_cast<const uint8_t*>(block.data()), block.size(), root, edit) ||
        !root.NextChild(&element))
        return false;
    TXmlNode copy;
    copy.Assign(*element);
    const std::vector<uint8_t> image = copy.GetImage();
    bytes.assign(image.begin(), image.end());
    return true;
}
