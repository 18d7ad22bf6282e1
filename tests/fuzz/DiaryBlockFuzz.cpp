// Feeds the player's saved "diary" block to its reader: the input is the
// block's bytes as the profile store keeps them (normally the image of a
// DIARY element), or, when it starts with "<", XML text whose first top-level
// element's image is the block (so that seeds can be written by hand). The pages read go into a diary whose "diary/pages.xml"
// defines "garden", "lighthouse" and "key". The rules that must hold whatever
// came in: a block that is not read gives no page; the pages read, saved again
// as the journal saves them, read back to the same list; the diary holds each
// defined page once, in the order first read, and nothing else.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/TXmlNode.h"
#include "quest/CQuestProgress.h"
#include "screens/menus/Diary.h"
#include "tests/fuzz/FuzzReach.h"
#include "tests/fuzz/SettingsFuzz.h"

namespace {
THeadlessDevice* gDevice = nullptr;
const char* const kDefined[] = {"garden", "lighthouse", "key"};

void SetUpOnce()
{
    if (gDevice)
        return;
    gDevice = StartSettingsFuzz("diaryblock");
    WriteFuzzAsset("diary/back/layers.xml", "<LAYER tex=\"book\" x=\"200\" y=\"94\" w=\"880\" h=\"580\"/>");
    WriteFuzzAsset("diary/back/batch.xml", "");
    WriteFuzzAsset("diary/layers.xml", "<LAYER tex=\"pic\" x=\"0\" y=\"0\" w=\"300\" h=\"200\"/>");
    WriteFuzzAsset("diary/batch.xml", "");
    WriteFuzzAsset("diary/pages.xml", "<PAGES><PAGE name=\"garden\"><LAYER id=\"pic\"/></PAGE>"
                                      "<PAGE name=\"lighthouse\"><LAYER id=\"pic\"/></PAGE>"
                                      "<PAGE name=\"key\"><LAYER id=\"pic\"/></PAGE></PAGES>");
}

bool IsDefined(const std::string& name)
{
    return std::find(std::begin(kDefined), std::end(kDefined), name) != std::end(kDefined);
}

// The block of an input: its own bytes, or the image of the first element of its XML text.
std::vector<uint8_t> Block(const uint8_t* data, size_t size)
{
    if (size == 0 || data[0] != '<')
        return std::vector<uint8_t>(data, data + size);
    TXmlNode root("file");
    TXmlNode* element = nullptr;
    if (!ReadFuzzXml(data, size, root) || !root.NextChild(&element))
        return {};
    TXmlNode copy;
    copy.Assign(*element);
    return copy.GetImage();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpOnce();
    const std::vector<uint8_t> block = Block(data, size);
    std::vector<std::string> pages;
    const bool read = ReadDiaryBlock(block.data(), static_cast<uint32_t>(block.size()), pages);
    if (!read && !pages.empty())
        __builtin_trap();
    FuzzReached(pages.size());

    TXmlNode again("DIARY");
    for (const std::string& page : pages)
        if (TXmlNode* child = again.AddChild("PAGE"))
            child->AddAttribute("name", page);
    again.Flush();
    const std::vector<uint8_t> image = again.GetImage();
    std::vector<std::string> reread;
    if (!ReadDiaryBlock(image.data(), static_cast<uint32_t>(image.size()), reread) || reread != pages)
        __builtin_trap();

    Diary diary(nullptr);
    std::vector<std::string> expected;
    for (const std::string& page : pages) {
        diary.AddPage(page);
        if (IsDefined(page) && std::find(expected.begin(), expected.end(), page) == expected.end())
            expected.push_back(page);
    }
    if (diary.GetPageCount() != static_cast<int>(expected.size()))
        __builtin_trap();
    for (size_t i = 0; i < expected.size(); ++i)
        if (diary.GetPage(static_cast<int>(i)).GetName() != expected[i])
            __builtin_trap();
    EndFuzzInput(gDevice);
    return 0;
}
