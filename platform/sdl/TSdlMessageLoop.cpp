#include "platform/sdl/TSdlMessageLoop.h"

#include <chrono>
#include <thread>
#include <vector>

#include "engine/app/TApplication.h"
#include "engine/app/TFramePacer.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/TSdlMainWindow.h"

namespace {
// The display's refresh rate is asked again this often (frames): the window
// may have moved to another display or changed its mode.
constexpr int kRefreshCheckFrames = 120;

int64_t SteadyMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

void RunMessageLoop(TSdlMainWindow& window, const std::function<void()>& afterFrame)
{
    std::vector<SAppMessage> messages;
    TFramePacer pacer;
    int frames = 0;
    for (;;) {
        SDL_Event e;
        if (SDL_PollEvent(&e)) {
            if (e.type == window.QuitEventType())
                return;
            messages.clear();
            TranslateSdlEvent(e, messages);
            for (const SAppMessage& m : messages)
                DeliverAppMessage(m);
            continue;
        }
        if (IsAppInactive()) {
            SDL_Delay(100);
            continue;
        }
        if (frames++ % kRefreshCheckFrames == 0)
            pacer.SetRefreshRate(window.GetRefreshRate());
        RunFrameStep();
        if (afterFrame)
            afterFrame();
        // Where the swap does not wait for the display, the loop waits here.
        if (const int64_t wait = pacer.FrameDone(SteadyMicroseconds()); wait > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(wait));
    }
}
