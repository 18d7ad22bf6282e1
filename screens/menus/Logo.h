#pragma once
#include "engine/window/TWindow.h"

// The start-up window that shows the splash pictures "logo/1.png",
// "logo/2.png" ... one after another, each through the animation "go" of
// "effects/logo.xml", until a number has no picture; a click skips the rest.
// Made once at start-up over the main menu: it shows itself and closes itself
// (the window manager deletes it).
class Logo : public TWindow {
    QM_CLASS(Logo, TWindow)
public:
    Logo();

    // The first update starts picture 1; each ended "go" moves to the next.
    void Update(float dt) override;
    bool OnMouseDown(int x, int y) override;

    // Shows the next picture and restarts "go"; without that picture the
    // window closes and the answer is false.
    bool Next();
    // The number of the current picture (0 before the first).
    int GetIndex() const { return index; }

private:
    int index = 0;
};
