#pragma once
#include <filesystem>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with the object.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const { return path; }
    std::string Str() const { return path.string(); }
    // Writes a file below the folder (creating its parents) and returns its path.
    std::filesystem::path Write(const std::string& relative, const std::string& bytes) const;

private:
    std::filesystem::path path;
};

// Sets an environment variable for the lifetime of the object.
class TScopedEnv {
public:
    TScopedEnv(const char* name, const std::string& value);
    ~TScopedEnv();

private:
    std::string name, old;
    bool hadOld;
};

// Makes a temporary folder the working folder and XDG_DATA_HOME, so that a
// test never writes into the source tree or the user's real profile folder.
class TSandbox {
public:
    TSandbox();
    ~TSandbox();
    const TTempDir& Dir() const { return dir; }

private:
    TTempDir dir;
    std::filesystem::path oldCwd;
    TScopedEnv xdg;
};

// Reads a whole file as bytes ("" when missing).
std::string ReadFileBytes(const std::filesystem::path& path);
// The source tree's root (from QM_SOURCE_DIR, else the compile-time path).
std::filesystem::path SourceDir();

// An X server of its own (Xvfb, 24-bit, at that size) with openbox on it
// when asked, and other programs started beside them; each ended with the
// object, by its own process id. The pid files go into `dir`.
class TXServer {
public:
    TXServer(const std::string& dir, int width, int height, bool windowManager);
    ~TXServer();
    TXServer(const TXServer&) = delete;
    TXServer& operator=(const TXServer&) = delete;

    // ":N"; empty when the server did not start.
    const std::string& Display() const { return display; }
    // Runs the command in the background under that name (the command execs
    // in place of its shell, so that exactly that process is ended).
    void Spawn(const std::string& command, const std::string& name);
    // Ends it with the signal (then KILL after ten seconds); once.
    void Stop(const std::string& name, const char* signal);

private:
    std::string dir, display;
    std::vector<std::string> started;
};
