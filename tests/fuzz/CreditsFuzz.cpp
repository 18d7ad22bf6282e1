// Feeds "credits.txt" to the credits: the input is the file's text. The
// credits are built from it in a menu fader, scrolled, drawn and closed on a
// headless device; every line model must come with its position model.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/text/CText.h"
#include "screens/menus/CCredits.h"
#include "tests/fuzz/FuzzReach.h"
#include "tests/fuzz/SettingsFuzz.h"

namespace {
THeadlessDevice* gDevice = nullptr;

void SetUpOnce()
{
    if (gDevice)
        return;
    gDevice = StartSettingsFuzz("credits");
    WriteFuzzAsset("dialogs/credits/layers.xml",
                   "<LAYER tex=\"back\" x=\"440\" y=\"234\" w=\"400\" h=\"300\"/>"
                   "<LAYER tex=\"_area\" x=\"460\" y=\"244\" w=\"360\" h=\"220\"/>"
                   "<LAYER tex=\"_ok\" x=\"590\" y=\"474\" w=\"100\" h=\"40\"/>");
    WriteFuzzAsset("dialogs/credits/batch.xml", "");
    WriteFuzzAsset("effects/credits_text.xml",
                   "<ANIMATOR><MODEL type=\"v2_comm_handle\" id=\"pos\" x=\"180\" y=\"300\"/>"
                   "<ANIMATION name=\"start\" active_func=\"s\"><FUNC type=\"2d\" name=\"s\" handle=\"pos.h\" "
                   "linear=\"true\"><POINT t=\"0\" x=\"180\" y=\"300\"/><POINT t=\"5\" x=\"180\" y=\"-300\"/>"
                   "</FUNC></ANIMATION></ANIMATOR>");
}

// Every line has its position model; the lines read.
size_t CheckLines(CAnimator& lines)
{
    size_t count = 0;
    for (int i = 0; i < lines.GetModelCount(); ++i) {
        auto* text = SafeCast<CText>(lines.GetModelAt(i));
        if (text && !lines.GetModel(text->GetName() + "_pos"))
            __builtin_trap();
        count += text != nullptr;
    }
    return count;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpOnce();
    WriteFuzzAsset("credits.txt", std::string(reinterpret_cast<const char*>(data), size));
    CCredits* credits = OpenCredits();
    TSafePointer<TWindow*> fader(credits->GetFader());
    FuzzReached(CheckLines(credits->GetTextWindow()->animator));
    for (int i = 0; i < 4; ++i)
        WindowManager->Update(0.25f);
    WindowManager->Render();
    if (fader.GetRaw())
        WindowManager->Close(fader.GetRaw());
    WindowManager->Update(0);
    EndFuzzInput(gDevice);
    return 0;
}
