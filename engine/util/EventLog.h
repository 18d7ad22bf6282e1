#pragma once
#include <functional>
#include <string>

// A line per thing the game does that a reviewer wants to follow: script hooks
// called and their answers, values set, effects started and finished, sounds
// played, views and dialogs opened. Nothing is formatted or written unless a
// sink is installed; the scene runner installs one, the game itself none.
// Lines read "<kind> <text>", e.g. "hook Pick cup -> true", "sound pick_hog".
// Main thread only.
using EventLogSink = std::function<void(const std::string& line)>;

// Installs the sink (an empty function removes it).
void SetEventLogSink(EventLogSink sink);
// True while a sink is installed: callers may skip building costly texts.
bool EventLogEnabled();
// Formats one line "<kind> <text>" and hands it to the sink, if any.
void LogEvent(const char* kind, const char* format, ...) __attribute__((format(printf, 2, 3)));
