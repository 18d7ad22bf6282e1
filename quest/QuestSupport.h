#pragma once
// Small helpers shared by the game scene's source files.
#include "engine/window/TWindowManager.h"

// Whether the window is the topmost shown window that is not a fader. Without
// a window manager (tools, tests) a window counts as shown on top.
inline bool IsTopWindow(const TWindow* window)
{
    return !WindowManager || WindowManager->TopWindow() == window;
}
