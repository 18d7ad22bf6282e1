#pragma once

// The system pointer held in place for a drag that must not stop at the edge
// of the screen (held relative motion). While held, the machine layer hides
// the pointer, keeps it where it was and reports every motion as a
// kInputMouseHeld event: the distance moved, in screen pixels. It works
// where the pointer cannot be put back by the program (Wayland), and with
// the canvas scaled or between black bars. The engine asks for it;
// platform/sdl provides it (SDL's relative mouse mode).
class IPointerHold {
public:
    virtual ~IPointerHold() = default;
    // Holds the pointer where it is (true), or lets it go there again (false).
    virtual void HoldPointer(bool hold) = 0;
    virtual bool IsPointerHeld() const = 0;
};

// Installed by the program; null where nothing can hold the pointer (tests,
// tools): a drag then follows the ordinary mouse moves.
extern IPointerHold* PointerHold;
