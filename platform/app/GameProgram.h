#pragma once
#include <functional>
#include <string>

class TSdlMainWindow;

// The game as its program runs it, from the machine window to the end of the
// message loop: SDL's window and cursors, the game flow, the scene's and the
// interface's models, the audio device, the engine and its start windows.
// `restingScreen`: a frame that shows what the screen shows already is
// neither drawn nor presented (TSdlMainWindow::restingScreen). `started` runs
// once the start windows exist and may answer a step for the message loop to
// run after every frame. The answer is the program's exit status.
int RunGameProgram(const std::string& commandLine, bool restingScreen,
                   const std::function<std::function<void()>(TSdlMainWindow&)>& started);
