#pragma once
#include <cstdint>

// The report half of the crash handler: "dump.log", the numbered dump file,
// the profile backups and the message. The machine layer catches the fault,
// fills an SCrashRecord and calls TopLevelExceptionFilter, which runs inside a
// signal handler, maybe on another thread than the main one, maybe inside
// malloc: it does async-signal-safe work only (open/write on buffers prepared
// beforehand). Once the engine had started it leaves a marker, "crash.txt" in
// the profile folder, and starts the crash helper when one is set (the program
// itself, run afresh); the helper, or else the next start, restores the
// profiles the marker asks for and shows the message (FinishCrashRecovery).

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

// The marker's name in the profile folder.
constexpr const char* kCrashMarkerName = "crash.txt";

// Fixes the report folders from the environment: "$HOME/Desktop/" and the
// application-data folder. Called when the filter is installed (no lookups
// are made inside the filter itself).
void PrepareCrashReport();
void SetCrashDumpWriter(TCrashDumpWriter writer);
void SetCrashMessageBox(TCrashMessageBox messageBox);
// The program the filter starts once the marker is written, with the one
// argument (both copied; null or "" starts none). Call before any fault.
void SetCrashHelper(const char* path, const char* argument);

// The filter: report and dump; when the engine had started, the marker (which
// asks for the profile restore while a game was being started) and the crash
// helper. Returns 1: the process ends after it.
int TopLevelExceptionFilter(const SCrashRecord& record, const void* context);
// Writes prefix + "_call_stack" + N + ".dmp" with the smallest free N.
void WriteMiniDump(const char* prefix, const SCrashRecord& record, const void* context);
// Outside any fault, before the profile store is made (engine start, or the
// crash helper): when a marker is left, restores the profiles it asks for
// (RestoreProfilesAfterCrash), shows the message through the message box (to
// standard error without one) and removes the marker. True when there was one.
bool FinishCrashRecovery();
