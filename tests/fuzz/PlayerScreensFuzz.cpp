// Feeds the player screens what comes from outside: the profile's player list
// and the keyboard. The input's first line is the string "users" of the
// profile (the current player is its first name); every later byte is one
// step on the player list opened over it: 0xF1 "new", 0xF2 "edit", 0xF3
// "delete" answered "yes", 0xF4 a click on the label the next byte picks,
// 0xF5 half a second of frames, 0xF6 Enter, 0xF7 Escape, 0xF8 Backspace; any
// other byte is a typed character for the dialog on top. Runs on the game's
// own data (QM_SOURCE_DIR/data, else ./data) on a headless device, with the
// profiles in a temporary folder. A name entry never holds more than ten
// bytes or a refused mark, and the current player always has a label.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/TAssetManager.h"
#include "engine/data/TProfileStore.h"
#include "engine/data/TStringTable.h"
#include "engine/render/TRender.h"
#include "engine/text/TFontManager.h"
#include "engine/window/TInputEvent.h"
#include "engine/window/TWindowManager.h"
#include "platform/headless/THeadlessDevice.h"
#include "screens/menus/CChoosePlayer.h"
#include "screens/menus/CConfirmMenu.h"
#include "screens/menus/CEnterName.h"
#include "screens/menus/MenuFader.h"
#include "tests/fuzz/FuzzReach.h"
#include "ui/dialogs/TWindowFader.h"

namespace {
std::filesystem::path gProfiles;

void RemoveProfiles() { std::filesystem::remove_all(gProfiles); }

void SetUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const char* source = std::getenv("QM_SOURCE_DIR");
    std::filesystem::current_path(source ? std::filesystem::path(source) / "data" : std::filesystem::path("data"));
    gProfiles = std::filesystem::temp_directory_path() / ("qm-fuzz-players-" + std::to_string(getpid()));
    setenv("XDG_DATA_HOME", gProfiles.c_str(), 1);
    std::atexit(RemoveProfiles);
    CreateAssetManager();
    TRender::Create();
    RenderContext->CreateDevice(std::make_unique<THeadlessDevice>());
    CreateWindowManager();
    WindowManager->SetFaderClass(TWindowFader::ClassId());
    CreateFontManager();
    FontManager->LoadFonts();
    static TStringTable strings;
    LoadStringTable(strings);
    SetStringTable(&strings);
    AssetManager()->GetLayers("buttons/");
}

void Input(int type, int key)
{
    TInputEvent e;
    e.type = type;
    e.key = key;
    WindowManager->HandleInput(e);
}

void Key(int key)
{
    Input(kInputKeyDown, key);
    Input(kInputChar, key);
}

TDialog* TopDialog()
{
    auto* fader = SafeCast<TDialogFader>(WindowManager->GetTopFader());
    return fader ? fader->GetDialog() : nullptr;
}

void Frames(int count)
{
    for (int i = 0; i < count; ++i)
        WindowManager->Update(0.1f);
}

// The rules the screens keep whatever came in: what was typed into a name
// entry (beyond the current name it may start from) holds no refused mark and
// keeps the entry within ten bytes; the current player has a label.
void Check(CChoosePlayer& list)
{
    const std::string current = ProfileStore()->GetCurrentUser();
    if (auto* entry = dynamic_cast<CEnterName*>(TopDialog())) {
        const std::string& typed = entry->GetTypedText();
        size_t common = 0;
        while (common < typed.size() && common < current.size() && typed[common] == current[common])
            ++common;
        const std::string added = typed.substr(common);
        if (!added.empty() && typed.size() > CEnterName::kMaxLength)
            __builtin_trap();
        for (char c : added)
            if (!IsNameCharacter(static_cast<unsigned char>(c)))
                __builtin_trap();
    }
    bool labelled = current == "default";
    for (TUserLabel* label : list.GetLabels())
        labelled |= label->IsName(current);
    if (!labelled)
        __builtin_trap();
}

void Step(CChoosePlayer& list, const uint8_t*& at, const uint8_t* end)
{
    const uint8_t op = *at++;
    switch (op) {
    case 0xF1: list.OnCommand("new"); break;
    case 0xF2: list.OnCommand("edit"); break;
    case 0xF3:
        list.OnCommand("delete");
        if (auto* question = dynamic_cast<CConfirmMenu*>(TopDialog()))
            question->OnCommand("yes");
        break;
    case 0xF4:
        if (at < end && !list.GetLabels().empty())
            list.OnCommand(list.GetLabels()[*at++ % list.GetLabels().size()]->GetName());
        break;
    case 0xF5: Frames(5); break;
    case 0xF6: Key(kVkReturn); break;
    case 0xF7: Key(kVkEscape); break;
    case 0xF8: Key(kVkBack); break;
    default: Input(kInputChar, op); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpOnce();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t newline = text.find('\n');
    const std::string users = text.substr(0, newline);
    CreateProfileStore();
    ProfileStore()->SetString("users", users);
    const std::vector<std::string> names = ParsePlayerList(users);
    ProfileStore()->SetCurrentUser(names.empty() ? "default" : names.front());

    auto* list = OpenInMenuFader<CChoosePlayer>();
    TSafePointer<TWindow*> watch(list);
    Frames(4);
    FuzzReached(list->GetLabels().size());
    const uint8_t* at = data + (newline == std::string::npos ? size : newline + 1);
    const uint8_t* end = data + size;
    while (at < end && watch.GetRaw()) {
        Step(*list, at, end);
        if (watch.GetRaw())
            Check(*list);
    }
    WindowManager->Render();
    // Everything shown goes, and is deleted with the profile store.
    std::vector<TWindow*> shown = ShownWindows;
    for (TWindow* w : shown)
        WindowManager->Close(w);
    WindowManager->Update(0);
    DestroyProfileStore();
    RemoveProfiles();
    AssetManager()->Update(0);
    return 0;
}
