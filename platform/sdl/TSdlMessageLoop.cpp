#include "platform/sdl/TSdlMessageLoop.h"

#include <vector>

#include "engine/app/TApplication.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/TSdlMainWindow.h"

void RunMessageLoop(TSdlMainWindow& window, const std::function<void()>& afterFrame)
{
    std::vector<SAppMessage> messages;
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
        RunFrameStep();
        if (afterFrame)
            afterFrame();
    }
}
