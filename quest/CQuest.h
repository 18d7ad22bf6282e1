#pragma once
#include "engine/window/TWindow.h"

// The game scene: the window holding the quest's views, panels and script.
class CQuest : public TWindow {
    QM_CLASS(CQuest, TWindow)
public:
    // True while a script call runs: a close request must then wait.
    virtual bool IsRunningScript() const { return false; }
    // Set when a close request came during a script call.
    bool closeRequested = false;
};

// The game scene being played, or null.
extern CQuest* CurrentQuest;
