#pragma once

// The crash filter on POSIX signals: a segmentation fault, bus error,
// floating-point error, illegal instruction or abort runs the crash report
// (engine/app/TCrashReport.h) on an alternate stack, then the process ends
// by the same signal.

// Installs the handlers (and fixes the report folders); true when all took.
bool InstallCrashFilter();
// Puts our handler back on every signal where a library replaced it; true
// when ours is in place everywhere afterwards.
bool PinExceptionFilter();
// The message box through SDL (used by the program, not by tests).
void ShowCrashMessageBox(const char* caption, const char* text);
