// Feeds a dialog folder to the dialog kit: the input is the folder's
// "layers.xml", then (after a line "====") its "batch.xml", then (after a
// second "====") its "animator.xml". The dialog is built from it, every layer
// is tried as a button and as a text, the dialog is pressed, hovered and
// released, and it is shown and closed in a dialog fader on a headless device:
// damaged or odd folders must give a dialog (or none) without a crash.
#include <lodepng.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/TAssetManager.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/XmlSource.h"
#include "engine/render/TRender.h"
#include "engine/window/TInputEvent.h"
#include "engine/window/TWindowManager.h"
#include "platform/headless/THeadlessDevice.h"
#include "tests/fuzz/FuzzReach.h"
#include "ui/dialogs/TDialog.h"
#include "ui/dialogs/TWindowFader.h"

namespace {
std::filesystem::path gWorkDir;

void RemoveWorkDir() { std::filesystem::remove_all(gWorkDir); }

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A working folder with one sheet picture for the folder under test, the
// common button sheet and the fader animators.
void MakeWorkDir()
{
    gWorkDir = std::filesystem::temp_directory_path() / ("qm-fuzz-dialog-" + std::to_string(getpid()));
    const std::filesystem::path assets = gWorkDir / "assets";
    std::filesystem::create_directories(assets / "d");
    std::filesystem::create_directories(assets / "buttons");
    std::atexit(RemoveWorkDir);
    std::vector<unsigned char> rgba(64 * 64 * 4);
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<unsigned char>(i * 31);
    lodepng::encode((assets / "d/sheet0.png").string(), rgba, 64, 64);
    lodepng::encode((assets / "buttons/sheet0.png").string(), rgba, 64, 64);
    WriteText(assets / "buttons/batch.xml",
              "<BATCH name=\"sheet0\" w=\"64\" h=\"64\"><ITEM id=\"b\" left=\"0\" top=\"0\" right=\"32\" bottom=\"16\"/>"
              "<ITEM id=\"b_move\" left=\"0\" top=\"16\" right=\"32\" bottom=\"32\"/></BATCH>");
    WriteText(assets / "buttons/layers.xml", "");
    const std::string show = "<ANIMATION name=\"show\" active_func=\"f\"><FUNC type=\"1d\" name=\"f\" "
                             "handle=\"window.trans\"><POINT t=\"0\" val=\"0\"/><POINT t=\"0.2\" val=\"1\"/></FUNC>"
                             "</ANIMATION>";
    const std::string hide = "<ANIMATION name=\"hide\" active_func=\"f\"><FUNC type=\"1d\" name=\"f\" "
                             "handle=\"window.trans\"><POINT t=\"0\" val=\"1\"/><POINT t=\"0.2\" val=\"0\"/></FUNC>"
                             "</ANIMATION>";
    WriteText(assets / "effects/window_menu.xml",
              "<ANIMATOR><MODEL type=\"sprite\" id=\"window\"/>" + show + hide + "</ANIMATOR>");
    WriteText(assets / "effects/fade_menu.xml", "<ANIMATOR/>");
    std::filesystem::current_path(gWorkDir);
}

void SetUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    MakeWorkDir();
    CreateAssetManager();
    // Descriptions are read from the files every time: the manager's cache
    // would keep the first input's folder.
    SetXmlImageSource(nullptr);
    AssetManager()->GetLayers("buttons/");
    TRender::Create();
    RenderContext->CreateDevice(std::make_unique<THeadlessDevice>());
    CreateWindowManager();
}

// The input's three parts, split at lines "====".
std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts(3);
    size_t start = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        size_t end = i + 1 < parts.size() ? text.find("\n====\n", start) : std::string::npos;
        parts[i] = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end == std::string::npos)
            break;
        start = end + 6;
    }
    return parts;
}

void Mouse(int type, int x, int y)
{
    TInputEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    WindowManager->HandleInput(e);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpOnce();
    std::vector<std::string> parts = Split(std::string(reinterpret_cast<const char*>(data), size));
    const std::filesystem::path folder = gWorkDir / "assets/d";
    WriteText(folder / "layers.xml", parts[0]);
    WriteText(folder / "batch.xml", parts[1]);
    if (parts[2].empty())
        std::filesystem::remove(folder / "animator.xml");
    else
        WriteText(folder / "animator.xml", parts[2]);
    AssetManager()->layerCache.erase("d/");

    auto* fader = new TDialogFader("effects/window_menu.xml", nullptr);
    TSafePointer<TWindow*> watch(fader);
    auto* dialog = new TDialog("d/");
    if (TLayeredImage* layers = dialog->GetLayers()) {
        FuzzReached(layers->GetLayers().size());
        for (const TLayerItem& layer : layers->GetLayers()) {
            dialog->AddButton(layer.name, "", "b");
            dialog->SetText(layer.name, layer.name, true, true, "default");
        }
    }
    fader->AddPending(dialog);
    fader->Show();
    for (int i = 0; i < 3; ++i)
        WindowManager->Update(0.1f);
    // The dialog's centre and corner, held on the canvas.
    const TRect& r = dialog->GetRect();
    const int cx = static_cast<int>(std::clamp((int64_t{r.left} + r.right) / 2, int64_t{0}, int64_t{1279}));
    const int cy = static_cast<int>(std::clamp((int64_t{r.top} + r.bottom) / 2, int64_t{0}, int64_t{767}));
    const int lx = std::clamp(r.left, 0, 1279) + 1, ty = std::clamp(r.top, 0, 767) + 1;
    Mouse(kInputMouseMove, cx, cy);
    Mouse(kInputLeftDown, lx, ty);
    Mouse(kInputLeftUp, cx, cy);
    WindowManager->Render();
    if (watch.GetRaw())
        fader->RequestClose();
    for (int i = 0; i < 4; ++i)
        WindowManager->Update(0.1f);
    if (watch.GetRaw())
        WindowManager->Close(fader);
    WindowManager->Update(0);
    // Releases the capture textures nobody points at any more.
    AssetManager()->Update(0);
    return 0;
}
