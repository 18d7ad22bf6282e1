#pragma once
#include <cstdint>

// The report half of the crash handler: "dump.log", the numbered dump file,
// the profile backups and the message. The machine layer catches the fault,
// fills an SCrashRecord and calls TopLevelExceptionFilter. The report and the
// dump are written with async-signal-safe calls only (open/write on buffers
// prepared beforehand); restoring the profiles and the message come after,
// once everything that can be saved is on disk.

// What is known of a fault.
struct SCrashRecord {
    uintptr_t address = 0;                 // the faulting instruction
    int numberParameters = 0;              // at most kMaxCrashParameters
    intptr_t parameters[4] = {};           // a memory fault: write flag, then the address touched
    const SCrashRecord* nested = nullptr;  // a fault raised while handling another
};

// Writes the machine's part of the dump (registers, backtrace, stack) into
// the open file; context is what the machine layer passed to the filter.
using TCrashDumpWriter = void (*)(int fd, const void* context);
// Shows the message to the player (caption, text).
using TCrashMessageBox = void (*)(const char* caption, const char* text);

// Fixes the report folders from the environment: "$HOME/Desktop/" and the
// application-data folder. Called when the filter is installed (no lookups
// are made inside the filter itself).
void PrepareCrashReport();
void SetCrashDumpWriter(TCrashDumpWriter writer);
void SetCrashMessageBox(TCrashMessageBox messageBox);

// The filter: report, dump, profile backups and message when the engine had
// started. Returns 1: the process ends after it.
int TopLevelExceptionFilter(const SCrashRecord& record, const void* context);
// Writes prefix + "_call_stack" + N + ".dmp" with the smallest free N.
void WriteMiniDump(const char* prefix, const SCrashRecord& record, const void* context);
// Copies the "bac" companions over the "bak" ones of the section "default"
// and of the current player when both exist (the next start then falls back
// to the previous completed save).
void RestoreProfileBackups();
