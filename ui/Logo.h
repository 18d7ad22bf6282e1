#pragma once
#include "engine/window/TWindow.h"

// The start-up logo, played over the main menu; it shows itself when made.
class Logo : public TWindow {
    QM_CLASS(Logo, TWindow)
public:
    Logo();
};
