#pragma once
// Small helpers shared by the game scene's source files.
#include <initializer_list>
#include <string>

#include "engine/util/EventLog.h"
#include "engine/window/TWindowManager.h"

// Whether the window is the topmost shown window that is not a fader. Without
// a window manager (tools, tests) a window counts as shown on top.
inline bool IsTopWindow(const TWindow* window)
{
    return !WindowManager || WindowManager->TopWindow() == window;
}

// The event-log line of a script global whose part of the game the scene
// does not have yet: "quest <Global> <arg> ..." (empty arguments left out).
// The request itself changes nothing.
inline void LogUnbuiltGlobal(const char* global, std::initializer_list<std::string> args)
{
    if (!EventLogEnabled())
        return;
    std::string line = global;
    for (const std::string& arg : args)
        if (!arg.empty())
            line += " " + arg;
    LogEvent("quest", "%s", line.c_str());
}
