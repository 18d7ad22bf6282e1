#pragma once
#include <cstdint>

// Input event type codes (bit values, one per event).
enum : int32_t {
    kInputLeftDown = 1,
    kInputLeftUp = 2,
    kInputMouseMove = 4,
    kInputRightDown = 8,
    kInputRightUp = 16,
    kInputChar = 32,
    kInputKeyDown = 64,
    kInputClose = 128,
    kInputQuit = 256,
    kInputMouseLeave = 512,
    kInputKeyUp = 1024,
    // Held relative motion (IPointerHold): x and y are the distance moved in
    // screen pixels, flags the buttons held; the pointer itself stays.
    kInputMouseHeld = 2048,
};

// Flags of mouse-move events: the buttons held.
enum : int32_t {
    kMouseLeftHeld = 1,
    kMouseRightHeld = 8,
};

// Flags of key events: what the key itself is, not the state of other keys.
enum : int32_t {
    kKeyShift = 1,
    kKeyAltEnter = 2,
    kKeyRightCtrl = 4,
};

// Bits of the high word of a key event's y (the key message's status word).
enum : int32_t {
    kKeyStatusExtended = 0x0100,
    kKeyStatusAltDown = 0x2000,
    kKeyStatusWasDown = 0x4000,
    kKeyStatusReleased = 0x8000,
};

// Virtual-key codes the game and the engine test.
enum : int32_t {
    kVkBack = 0x08,
    kVkTab = 0x09,
    kVkReturn = 0x0D,
    kVkShift = 0x10,
    kVkControl = 0x11,
    kVkMenu = 0x12,
    kVkEscape = 0x1B,
    kVkSpace = 0x20,
    kVkF11 = 0x7A,
    kVkLShift = 0xA0,
    kVkRShift = 0xA1,
};

// One input event, built on the stack by the machine layer and handed to the
// engine's event entry. Mouse events carry the pixel position in the window;
// key and character events carry the repeat count in x and the status word
// (scan code, extended, Alt, previous-state and release bits) in y.
struct TInputEvent {
    int32_t type = 0;
    int32_t x = 0, y = 0;
    int32_t key = 0;
    int32_t flags = 0;
};

// The flags of a key-down or key-up event from its status word and key code.
// A repeated key (previous-state bit set) is never Alt+Enter, right Ctrl or a
// first Shift press, but a Shift key code always marks Shift.
int32_t ComputeKeyFlags(int32_t status, int32_t keyCode);
