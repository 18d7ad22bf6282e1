#pragma once
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/IFrameRenderer.h"
#include "engine/app/TApplication.h"
#include "engine/assets/TAssetManager.h"
#include "engine/data/TProfileStore.h"
#include "engine/data/TStringTable.h"
#include "engine/render/TRender.h"
#include "engine/text/TFontManager.h"
#include "engine/util/EventLog.h"
#include "engine/window/TCursorManager.h"
#include "engine/window/TInputEvent.h"
#include "engine/window/TWindowManager.h"
#include "platform/headless/THeadlessDevice.h"
#include "screens/menus/MenuFader.h"
#include "tests/support/TestSupport.h"
#include "ui/IQuest.h"
#include "ui/dialogs/IActionCallBack.h"
#include "ui/dialogs/TDialog.h"
#include "ui/dialogs/TWindowFader.h"

// An answer that records every answer it is given and accepts or refuses as told.
class TRecordingAnswer : public IActionCallBack {
public:
    TRecordingAnswer(std::vector<std::string>& calls, bool accept) : calls(calls), accept(accept) {}
    bool Invoke(const std::string& answer) override
    {
        calls.push_back(answer);
        return accept;
    }
    std::vector<std::string>& calls;
    bool accept;
};

// The frames shown through it (install it as FrameRenderer): for each, the
// last look the button of that name was given in the event log before the
// frame was drawn, followed by " over the game" when a game scene stood then.
class TShownButtonLooks : public IFrameRenderer {
public:
    TShownButtonLooks(const std::vector<std::string>& eventLog, const std::string& button)
        : log(eventLog), prefix("button " + button + " ")
    {
    }
    bool Present() override
    {
        if (!drawn.empty())
            shown.push_back(drawn);
        return true;
    }
    void RecoverDevice() override {}
    void ClearFrame() override
    {
        std::string look;
        for (const std::string& line : log)
            if (line.rfind(prefix, 0) == 0 && line != prefix + "command")
                look = line.substr(prefix.size());
        drawn = CurrentQuest ? look + " over the game" : look;
    }
    void OnDisplayChanged() override {}
    void OnScreenLost() override {}
    std::vector<std::string> shown;

private:
    const std::vector<std::string>& log;
    const std::string prefix;
    std::string drawn;
};

// The title screens on the game's own data (data/assets: the dialog folders,
// the fader animators, the fonts and the string table) on a headless device,
// with the profile store and the event log in a sandbox, as the program runs
// them: faders are told apart, input goes through the window manager.
struct TMenuTestEnv {
    TMenuTestEnv()
    {
        // The cursor manager leaves its current animator behind when it goes;
        // a test before this one may have set it.
        CursorAnimator = nullptr;
        CursorMode.clear();
        std::filesystem::current_path(SourceDir() / "data");
        CreateAssetManager();
        TRender::Create();
        RenderContext->CreateDevice(std::make_unique<THeadlessDevice>());
        CreateWindowManager();
        WindowManager->SetFaderClass(TWindowFader::ClassId());
        CreateFontManager();
        FontManager->LoadFonts();
        LoadStringTable(strings);
        SetStringTable(&strings);
        AssetManager()->GetLayers("buttons/");
        CreateProfileStore();
        SetEventLogSink([this](const std::string& line) { log.push_back(line); });
    }
    ~TMenuTestEnv()
    {
        SetEventLogSink(nullptr);
        DestroyWindowManager();
        CursorAnimator = nullptr;
        CursorMode.clear();
        DestroyProfileStore();
        SetStringTable(nullptr);
        DestroyFontManager();
        DestroyAssetManager();
        TRender::Destroy();
        // A quit asked for by a dialog waits for the next frame step, which
        // finds nothing left to release and only takes the request back.
        if (IsQuitRequested())
            RunFrameStep();
    }

    // Window-manager updates of dt seconds each (deleting closed windows first).
    void Frames(int count, float dt = 0.1f)
    {
        for (int i = 0; i < count && WindowManager; ++i)
            WindowManager->Update(dt);
    }
    void Input(int type, int x = 0, int y = 0, int key = 0)
    {
        TInputEvent e;
        e.type = type;
        e.x = x, e.y = y, e.key = key;
        WindowManager->HandleInput(e);
    }
    void Move(int x, int y) { Input(kInputMouseMove, x, y); }
    // Press and release at a canvas point.
    void Click(int x, int y)
    {
        Input(kInputMouseMove, x, y);
        Input(kInputLeftDown, x, y);
        Input(kInputLeftUp, x, y);
    }
    // A key press as the machine layer delivers it: the key, then for Enter,
    // Escape and Backspace the character too.
    void Key(int key)
    {
        Input(kInputKeyDown, 0, 0, key);
        if (key == kVkReturn || key == kVkEscape || key == kVkBack)
            Input(kInputChar, 0, 0, key);
    }
    void Type(const std::string& text)
    {
        for (unsigned char c : text)
            Input(kInputChar, 0, 0, c);
    }

    // The dialog of the topmost fader, once it is live or while it waits.
    TDialog* TopDialog() const
    {
        auto* fader = SafeCast<TDialogFader>(WindowManager->GetTopFader());
        return fader ? fader->GetDialog() : nullptr;
    }
    template <class T>
    T* Top() const
    {
        return dynamic_cast<T*>(TopDialog());
    }
    // The canvas point at the centre of a layer of a shown dialog.
    static TPoint Centre(TDialog& dialog, const std::string& layer)
    {
        const TRect r = LayerRectOnDialog(dialog, layer);
        const TRect& at = dialog.GetAbsRect();
        return TPoint(at.left + r.left + r.Width() / 2, at.top + r.top + r.Height() / 2);
    }
    void ClickLayer(TDialog& dialog, const std::string& layer)
    {
        const TPoint p = Centre(dialog, layer);
        Click(p.x, p.y);
    }
    int Count(const std::string& line) const { return static_cast<int>(std::count(log.begin(), log.end(), line)); }

    TSandbox sandbox;
    TStringTable strings;
    std::vector<std::string> log;
};
