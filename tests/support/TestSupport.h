#pragma once
#include <filesystem>
#include <string>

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
