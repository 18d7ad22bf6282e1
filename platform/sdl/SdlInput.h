#pragma once
#include <vector>

#include <SDL2/SDL.h>

#include "engine/window/TInputEvent.h"

// What one machine event means to the application shell.
enum class EAppMessage {
    Input,       // an input event for HandleInputEvent
    Close,       // the close button (or a termination request)
    Activate,    // the application became active
    Deactivate,  // the application lost activation
    Maximize,    // the window was maximised: switch to full screen
    Resized,     // the window's drawing surface changed its size
    Exposed,     // the window's picture was lost (uncovered): it is drawn again
};

struct SAppMessage {
    EAppMessage kind = EAppMessage::Input;
    TInputEvent event;
};

// Turns an SDL event into the shell's messages (none for events the game does
// not use). Keys carry virtual-key codes and the status word of a key message:
// PC scan code, extended bit, Alt bit, previous-state and release bits. With
// Alt held a key press becomes a system character (the key's character as the
// code, Alt bit set) and its release is dropped, so Alt+Enter arrives as key
// 13 with status 0x201C. Text becomes characters 0..255 (Windows-1252).
void TranslateSdlEvent(const SDL_Event& e, std::vector<SAppMessage>& out);

// Delivers a message to the shell, dropping input while no window manager
// exists and everything but activation and close while the application is inactive.
void DeliverAppMessage(const SAppMessage& message);

// The virtual-key code of an SDL key (0 when the game has none for it).
int VirtualKeyOf(const SDL_Keysym& key);
// The PC scan code of an SDL key, with kKeyStatusExtended for the extended keys.
int ScanStatusOf(SDL_Scancode code);

// The mouse motions and presses of the window that wait in SDL's queue, made
// by the pointer before the picture moved under it (a display switch), are
// put at (x, y): the window position that shows now the point the pointer was
// on. Everything stays queued, in its order.
void PlaceQueuedMouseEvents(Uint32 windowId, int x, int y);

// A player's hand as machine events queued for the window (the self-test and
// the benchmarks drive the program with them): the pointer moved to a canvas
// point, by the canvas mapping as it stands; a left click there; a key pressed
// and released (with Alt held when alt is set), with the text it types.
void QueuePointerMove(SDL_Window* window, int canvasX, int canvasY);
void QueueClick(SDL_Window* window, int canvasX, int canvasY);
void QueueKeyPress(SDL_Window* window, int scancode, int keycode, bool alt, const char* text);
