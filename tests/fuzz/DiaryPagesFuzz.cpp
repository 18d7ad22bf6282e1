// Feeds "diary/pages.xml" to the diary: the input is the file's text. Every
// PAGE name it holds (and one it does not) is acquired, twice; the spreads are
// turned both ways, the diary is drawn, saved and restored into a second one.
// The rules that must hold whatever came in: a page is acquired once, the
// spread is odd or the end, and a restored diary holds the same pages in the
// same order and shows the newest spread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/TXmlNode.h"
#include "screens/menus/Diary.h"
#include "tests/fuzz/FuzzReach.h"
#include "tests/fuzz/SettingsFuzz.h"

namespace {
THeadlessDevice* gDevice = nullptr;

void SetUpOnce()
{
    if (gDevice)
        return;
    gDevice = StartSettingsFuzz("diary");
    WriteFuzzAsset("diary/back/layers.xml",
                   "<LAYER tex=\"book\" x=\"200\" y=\"94\" w=\"880\" h=\"580\"/>"
                   "<LAYER tex=\"_left\" x=\"250\" y=\"604\" w=\"60\" h=\"40\"/>"
                   "<LAYER tex=\"_right\" x=\"970\" y=\"604\" w=\"60\" h=\"40\"/>");
    WriteFuzzAsset("diary/back/batch.xml", "");
    // Pictures, texts of each style word, a marker and a bar.
    WriteFuzzAsset("diary/layers.xml",
                   "<LAYER tex=\"pic\" x=\"0\" y=\"0\" w=\"300\" h=\"200\"/>"
                   "<LAYER tex=\"_$flowerstylecap_a\" x=\"0\" y=\"210\" w=\"300\" h=\"40\"/>"
                   "<LAYER tex=\"_$diarycenter_b\" x=\"0\" y=\"260\" w=\"300\" h=\"40\"/>"
                   "<LAYER tex=\"_$c\" x=\"0\" y=\"300\" w=\"0\" h=\"0\"/>"
                   "<LAYER tex=\"#mark\" x=\"-5000\" y=\"0\" w=\"1\" h=\"1\"/>"
                   "<LAYER tex=\"!bar\" x=\"0\" y=\"320\" w=\"300\" h=\"10\"/>");
    WriteFuzzAsset("diary/batch.xml", "");
}

// The PAGE names of the input, in order, and a name it does not define.
std::vector<std::string> PageNames(const uint8_t* data, size_t size)
{
    std::vector<std::string> names;
    TXmlNode file;
    if (ReadFuzzXml(data, size, file)) {
        TXmlNode* root = nullptr;
        TXmlNode* page = nullptr;
        if (file.NextChild(&root))
            while (root->NextChild(&page))
                if (page->IsName("PAGE"))
                    names.push_back(page->GetAttribute("name"));
    }
    names.push_back("no such page");
    return names;
}

void CheckSpread(const Diary& diary)
{
    const int n = diary.GetPageCount(), current = diary.GetCurrent();
    if (current < 0 || current > n || (current % 2 == 0 && current != n))
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpOnce();
    WriteFuzzAsset("diary/pages.xml", std::string(reinterpret_cast<const char*>(data), size));
    Diary diary(nullptr);
    for (const std::string& name : PageNames(data, size)) {
        diary.AddPage(name);
        if (diary.FindDesign(name) && diary.AddPage(name))
            __builtin_trap();
        CheckSpread(diary);
    }
    for (const char* turn : {"left", "left", "right", "up", "right", "left"}) {
        diary.OnCommand(turn);
        CheckSpread(diary);
    }
    FuzzReached(static_cast<size_t>(diary.GetPageCount()));
    diary.Update(0.1f);
    diary.RenderTree();

    TXmlNode saved("DIARY");
    diary.Save(saved);
    saved.Flush();
    Diary restored(nullptr);
    TXmlNode* page = nullptr;
    while (saved.NextChild(&page))
        restored.AddPage(page->GetAttribute("name"));
    const int n = diary.GetPageCount();
    if (restored.GetPageCount() != n || restored.GetCurrent() != (n % 2 ? n : n - 1 + (n == 0)))
        __builtin_trap();
    for (int i = 0; i < n; ++i)
        if (restored.GetPage(i).GetName() != diary.GetPage(i).GetName())
            __builtin_trap();
    EndFuzzInput(gDevice);
    return 0;
}
