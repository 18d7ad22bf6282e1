#pragma once
#include <string>

// One line to standard error (a newline is added). Every diagnostic of the
// engine goes through here; standard error is appended to "errors.txt".
void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// As LogError, but only the first time this exact message is seen: for
// failures that would otherwise repeat every frame.
void LogErrorOnce(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes the message to standard error and ends the process with exit code 1.
[[noreturn]] void FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A second place for every line: the terminal the program was started from,
// once standard error has moved into "errors.txt". -1 (the default) for none.
void SetLogMirror(int fd);
