#pragma once
#include "engine/window/TWindow.h"

// A window that fades the screen in or out over the windows below it. The
// window manager tells faders from other shown windows by this class alone.
class TWindowFader : public TWindow {
    QM_CLASS(TWindowFader, TWindow)
};
