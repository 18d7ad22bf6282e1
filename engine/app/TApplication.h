#pragma once
#include <string>

struct TInputEvent;

// The application shell: start-up, the frame tick, the event entry and the
// orderly end. Everything runs on the main thread; the machine layer runs the
// message loop and calls in here.
//
// Start-up, in order: EngineInit, SetParam("cmd", ...), AppInit,
// CreateMainWindow; then the machine's message loop runs RunFrameStep whenever
// no message waits and the application is active, and hands every input
// message to HandleInputEvent (a close button to OnCloseRequest). Quitting runs
// QuitApplication, which releases the engine and posts the quit message.

// Appends standard error to "errors.txt" in the player data folder from now
// on; every log line also goes on to the terminal the program was started
// from. The program calls it first, so that no start-up message misses the
// file; a later call opens the file of the data folder of that time again.
void StartErrorLog();
// Creates the global services: AppParams, the asset manager, the render
// context (its device comes with the main window), the frame clock, the window
// manager.
void EngineInit();
// Seeds the random generator with the time; stores "GameName" and "Fullscreen".
void AppInit();
// Starts the error log (StartErrorLog) when not yet done, chooses the display mode, creates the machine window and its context, creates the start
// windows and shows the window. False (with a message on standard error and on
// the terminal) when the window or its context cannot be made.
bool CreateMainWindow();

// True when the player asked to close the program while it starts (the
// close button, a termination signal): the start then skips what is left and
// the message loop, taking the request, ends the program at once.
bool StartupCancelled();

// Takes the global lock and runs one frame tick while the window manager exists.
void RunFrameStep();
// One frame: dt from the clock (at most 0.1 s), the updates, then the drawing
// through the frame renderer. Call with GlobalLock held and a window manager.
void FrameTick();
// Shows the window tree as it stands at once, without advancing it: for a
// handler about to block the main thread (a scene load), so that the player
// sees the press taken. Takes GlobalLock; nothing without a window manager.
void ShowFrameNow();

// The single entry of input into the engine (takes GlobalLock): Alt+Enter
// switches full screen, a close event quits, everything else goes to the
// window manager.
void HandleInputEvent(const TInputEvent& event);
// The window's close button: deferred while a script runs, else a close event.
void OnCloseRequest();
// Activation of the application: while inactive no frame runs and input is dropped.
void SetAppActive(bool active);
bool IsAppInactive();
// Alt+Enter: switches between windowed and full screen when the desktop holds the canvas.
void ToggleFullscreen();
// A maximised window: switches to full screen when windowed.
void SwitchToFullscreen();
// Applies the mode: the setting, the machine window, then the canvas mapping
// for the size the window has now.
void SwitchFullscreen(bool fullscreen);
// The window's drawing surface may have a new size (it was created or switched,
// or the window manager resized it): its size is read again and feeds both the
// canvas mapping of input and the device's viewport and projection.
void OnScreenResized();
// The window's picture was lost (it was uncovered): the next frame is drawn
// and shown even where it shows what the last one showed.
void OnScreenExposed();

// The orderly end: saves what the top window and the game scene must save,
// releases the engine and posts the quit message.
void QuitApplication();
// Asks for QuitApplication from inside the window tree (a menu's exit button, a
// dialog's answer): the engine is released at the start of the next frame step,
// never under the handler that asked.
void RequestQuit();
bool IsQuitRequested();
// Releases the global services under the asset manager's device lock and GlobalLock.
void EngineShutdown();

// Writes a start-up failure to the log: "errors.txt" and the terminal.
void ReportStartupFailure(const std::string& message);
