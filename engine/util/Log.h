#pragma once
#include <string>

// One line to standard error (a newline is added). Every diagnostic of the
// engine goes through here; standard error is appended to "errors.txt".
void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// As LogError, but only the first time this exact message is seen: for
// failures that would otherwise repeat every frame.
void LogErrorOnce(const char* format, ...) __attribute__((format(printf, 1, 2)));
// As LogError, but only the first time the key is given in the run of the
// program, whatever the line says: for a cause that one key names (a file's
// attribute and its text) however often and by whomever it is met.
void LogErrorOnceFor(const std::string& key, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes the message to standard error and ends the process with exit code 1.
[[noreturn]] void FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A second place for every line: the terminal the program was started from,
// once standard error has moved into "errors.txt". -1 (the default) for none.
void SetLogMirror(int fd);
