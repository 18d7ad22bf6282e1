#pragma once
#include <lodepng.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/data/TProfileStore.h"
#include "engine/util/EventLog.h"
#include "engine/window/TInputEvent.h"
#include "tests/ui/DialogTestEnv.h"
#include "ui/dialogs/TWindowFader.h"

// The world of the settings and in-game windows: the dialog world with a
// profile store in the sandbox, fader animators of 0.3 s, the common sheet's
// dialog button "def", the controls' animator files over small pictures, and
// the event log collected in `log`.
//
// effects/slider.xml: the track "slider_back" (200 × 10 picture), the fill
// "slider" (its "degree" is the value), the knobs "music" and "volume"
// (10 × 20, hidden), the caption "text"; "pos" moves track, fill and caption.
// effects/checkbox.xml: the tick "check" (20 × 20, hidden) and the caption
// "text"; "pos" moves both.
struct TSettingsTestEnv : TDialogTestEnv {
    TSettingsTestEnv()
    {
        CreateProfileStore();
        WindowManager->SetFaderClass(TWindowFader::ClassId());
        WriteAsset("effects/window_menu.xml", FaderAnimator("window"));
        WriteAsset("effects/mini_view.xml", FaderAnimator("window"));
        WriteAsset("effects/fade_menu.xml", FaderAnimator("shade"));
        WriteFolder("buttons/", {SolidPicture("def", 100, 40, 0xFF808080u, 0, 0, false)});
        AssetManager()->GetLayers("buttons/");
        WritePng("effects/track.png", 200, 10, 0xFF406080u);
        WritePng("effects/knob.png", 10, 20, 0xFFE0E0E0u);
        WritePng("effects/tick.png", 20, 20, 0xFF20A020u);
        WriteAsset("effects/slider.xml",
                   "<ANIMATOR>"
                   "<MODEL type=\"sprite\" id=\"slider_back\" texture=\"effects/track.png\"/>"
                   "<MODEL type=\"sprite_progress\" id=\"slider\" texture=\"effects/track.png\"/>"
                   "<MODEL type=\"sprite\" id=\"music\" texture=\"effects/knob.png\" trans=\"0\"/>"
                   "<MODEL type=\"sprite\" id=\"volume\" texture=\"effects/knob.png\" trans=\"0\"/>"
                   "<MODEL type=\"text\" id=\"text\" width=\"200\" height=\"30\"/>"
                   "<MODEL type=\"v2_comm_handle\" id=\"pos\"><HNDLE name=\"slider_back.pos\"/>"
                   "<HNDLE name=\"slider.pos\"/><HNDLE name=\"text.pos\"/></MODEL>"
                   "</ANIMATOR>");
        WriteAsset("effects/checkbox.xml",
                   "<ANIMATOR>"
                   "<MODEL type=\"sprite\" id=\"check\" texture=\"effects/tick.png\" trans=\"0\"/>"
                   "<MODEL type=\"text\" id=\"text\" width=\"120\" height=\"20\"/>"
                   "<MODEL type=\"v2_comm_handle\" id=\"pos\"><HNDLE name=\"check.pos\"/>"
                   "<HNDLE name=\"text.pos\"/></MODEL>"
                   "</ANIMATOR>");
        SetEventLogSink([this](const std::string& line) { log.push_back(line); });
    }
    ~TSettingsTestEnv()
    {
        SetEventLogSink(nullptr);
        DestroyProfileStore();
    }

    // A picture "show" and "hide" fade of 0.3 s on the model.
    static std::string FaderAnimator(const std::string& model)
    {
        auto fade = [&](const char* name, const char* from, const char* to) {
            return std::string("<ANIMATION name=\"") + name + "\" active_func=\"f\"><FUNC type=\"1d\" name=\"f\" handle=\"" +
                   model + ".trans\" linear=\"true\"><POINT t=\"0\" val=\"" + from + "\"/><POINT t=\"0.3\" val=\"" +
                   to + "\"/></FUNC></ANIMATION>";
        };
        return "<ANIMATOR><MODEL type=\"sprite\" id=\"" + model + "\" x=\"640\" y=\"384\"/>" + fade("show", "0", "1") +
               fade("hide", "1", "0") + "</ANIMATOR>";
    }

    // A w × h picture of one colour (0xAARRGGBB) under assets/.
    void WritePng(const std::string& name, int w, int h, uint32_t argb)
    {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < w * h; ++i)
            rgba.insert(rgba.end(), {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)});
        std::vector<unsigned char> png;
        lodepng::encode(png, rgba, static_cast<unsigned>(w), static_cast<unsigned>(h));
        WriteAsset(name, std::string(png.begin(), png.end()));
    }

    // Window-manager input at a canvas point, and frames.
    static void Mouse(int type, int x, int y, int flags = 0)
    {
        TInputEvent e;
        e.type = type;
        e.x = x;
        e.y = y;
        e.flags = flags;
        WindowManager->HandleInput(e);
    }
    static void Click(int x, int y)
    {
        Mouse(kInputLeftDown, x, y);
        Mouse(kInputLeftUp, x, y);
    }
    static void Key(int key)
    {
        TInputEvent e;
        e.type = kInputKeyDown;
        e.key = key;
        WindowManager->HandleInput(e);
    }
    static void Frames(int count, float dt = 0.05f)
    {
        for (int i = 0; i < count; ++i)
            WindowManager->Update(dt);
    }

    int Count(const std::string& line) const
    {
        int n = 0;
        for (const std::string& l : log)
            n += l == line;
        return n;
    }
    bool Logged(const std::string& line) const { return Count(line) > 0; }

    std::vector<std::string> log;
};

// Captures standard error while the body runs.
inline std::string CapturedStderr(const std::function<void()>& body)
{
    testing::internal::CaptureStderr();
    body();
    return testing::internal::GetCapturedStderr();
}
