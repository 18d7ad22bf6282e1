#include "platform/sdl/TSdlSelfTest.h"

#include <cstring>

#include <SDL2/SDL.h>

#include "engine/app/TDisplay.h"
#include "engine/util/Log.h"
#include "engine/window/TCanvasMapping.h"
#include "engine/window/TWindowManager.h"
#include "platform/sdl/TSdlMainWindow.h"

namespace {
const int kFramesPerStep = 5;
// A step count far past the last step: the run is stuck, so it is closed.
const int kGiveUpFrame = 3000;

// Reports what reaches it; sits over a corner of the canvas.
class TProbeWindow : public TWindow {
public:
    TProbeWindow()
    {
        SetName("probe");
        SetRect(TRect(540, 284, 740, 484));
    }
    ~TProbeWindow() override { LogError("selftest: probe deleted"); }
    bool OnMouseDown(int x, int y) override
    {
        LogError("selftest: probe mouse down at %d,%d", x, y);
        return true;
    }
    bool OnMouseUp(int x, int y) override
    {
        LogError("selftest: probe mouse up at %d,%d", x, y);
        return true;
    }
    bool OnKey(int key) override
    {
        LogError("selftest: probe key %d", key);
        return true;
    }
    bool OnChar(int key) override
    {
        LogError("selftest: probe char %d", key);
        return true;
    }
};

void Push(SDL_Event& e) { SDL_PushEvent(&e); }
} // namespace

void TSdlSelfTest::Start()
{
    WindowManager->Show(new TProbeWindow());
    LogError("selftest: started");
    ReportMode();
}

void TSdlSelfTest::AfterFrame()
{
    ++frame;
    if (frame % kFramesPerStep == 0)
        RunStep(frame / kFramesPerStep);
    if (frame == kGiveUpFrame) {
        LogError("selftest: gave up waiting");
        window.PostClose();
    }
}

void TSdlSelfTest::RunStep(int step)
{
    switch (step) {
    case 1: Click(640, 384); break;
    case 2: PressKey(SDL_SCANCODE_A, SDLK_a, false, "a"); break;
    case 3: PressKey(SDL_SCANCODE_RETURN, SDLK_RETURN, true, nullptr); break;
    case 4: ReportMode(); break;
    case 5: PressKey(SDL_SCANCODE_RETURN, SDLK_RETURN, true, nullptr); break;
    case 6: ReportMode(); break;
    case 7: Click(560, 300); break;
    case 8:
        LogError("selftest: closing");
        window.PostClose();
        break;
    default: break;
    }
}

void TSdlSelfTest::Click(int canvasX, int canvasY)
{
    const TPoint screen = CanvasToScreen(Display.GetMapping(), canvasX, canvasY);
    const int x = screen.x, y = screen.y;
    const Uint32 id = SDL_GetWindowID(window.GetSdlWindow());
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = x;
    e.motion.y = y;
    Push(e);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        e = SDL_Event{};
        e.type = type;
        e.button.windowID = id;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
}

void TSdlSelfTest::PressKey(int scancode, int keycode, bool alt, const char* text)
{
    const Uint32 id = SDL_GetWindowID(window.GetSdlWindow());
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = id;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
        e.key.keysym.sym = keycode;
        e.key.keysym.mod = alt ? KMOD_LALT : KMOD_NONE;
        Push(e);
        if (type == SDL_KEYDOWN && text) {
            SDL_Event t{};
            t.type = SDL_TEXTINPUT;
            t.text.windowID = id;
            std::strncpy(t.text.text, text, sizeof(t.text.text) - 1);
            Push(t);
        }
    }
}

void TSdlSelfTest::ReportMode()
{
    int w = 0, h = 0;
    SDL_GetWindowSize(window.GetSdlWindow(), &w, &h);
    const TRect& v = Display.GetMapping().viewport;
    LogError("selftest: mode %s window %dx%d viewport %d,%d,%d,%d", window.IsFullscreen() ? "fullscreen" : "windowed",
             w, h, v.left, v.top, v.right, v.bottom);
}
