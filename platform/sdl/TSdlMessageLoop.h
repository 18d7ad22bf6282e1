#pragma once
#include <functional>

class TSdlMainWindow;

// The main thread's loop: takes machine events one by one and delivers them;
// when none waits it sleeps 100 ms while the application is inactive, else runs
// one frame step (and afterFrame, when given) and sleeps what is left of the
// display's refresh period (TFramePacer). Ends at the quit message.
void RunMessageLoop(TSdlMainWindow& window, const std::function<void()>& afterFrame = nullptr);
