#pragma once
#include <SDL.h>

#include "engine/window/TCursorManager.h"

// The system pointers through SDL: the arrow is SDL's, the six game pointers
// are colour cursors made from our pictures "assets/cursors/system/<name>.png"
// (hot spot at the top-left corner). A picture that does not load falls back
// to the arrow. Also sets the window icon from "assets/cursors/system/icon.png".
class TSdlCursors : public ISystemCursor {
public:
    TSdlCursors();
    ~TSdlCursors() override;
    TSdlCursors(const TSdlCursors&) = delete;
    TSdlCursors& operator=(const TSdlCursors&) = delete;

    void SetCursor(EShape shape) override;
    EShape GetCursor() const override { return current; }
    void ShowCursor(bool show) override;
    void SetWindowIcon(SDL_Window* window);

private:
    SDL_Cursor* cursors[kApp + 1] = {};
    EShape current = kArrow;
};
