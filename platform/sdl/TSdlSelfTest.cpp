/*
 * Plays a fixed script of clicks, key presses and a closing request against the running program,
 * and logs what arrives. Start shows a probe window that reports its input; AfterFrame, to be
 * called once a frame, counts frames and starts the steps. A step only queues events, so its
 * effects appear in the log after later turns of the message loop.
 */
#include "platform/sdl/TSdlSelfTest.h"

#include <SDL2/SDL.h>

#include "engine/app/TDisplay.h"
#include "engine/util/Log.h"
#include "engine/window/TWindowManager.h"
#include "platform/sdl/SdlInput.h"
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
        // Both scripted clicks, at 640,384 and 560,300, fall inside this rectangle.
        SetRect(TRect(540, 284, 740, 484));
    }
    // Start keeps no pointer to the probe, so this log entry is what shows that it was deleted.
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
    // Step 1 runs at frame 5 and step 8 at frame 40; the frames between let the queued events be
    // handled before the next step.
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
    case 1: QueueClick(window.GetSdlWindow(), 640, 384); break;
    case 2: QueueKeyPress(window.GetSdlWindow(), SDL_SCANCODE_A, SDLK_a, false, "a"); break;
    // Alt+Enter is sent here and again in step 5, each time with a mode report one step later.
    case 3: QueueKeyPress(window.GetSdlWindow(), SDL_SCANCODE_RETURN, SDLK_RETURN, true, nullptr); break;
    case 4: ReportMode(); break;
    case 5: QueueKeyPress(window.GetSdlWindow(), SDL_SCANCODE_RETURN, SDLK_RETURN, true, nullptr); break;
    case 6: ReportMode(); break;
    // QueueClick uses the canvas mapping as it stands, so this off-centre point also exercises the
    // mapping left after both key presses.
    case 7: QueueClick(window.GetSdlWindow(), 560, 300); break;
    case 8:
        LogError("selftest: closing");
        window.PostClose();
        break;
    default: break;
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
