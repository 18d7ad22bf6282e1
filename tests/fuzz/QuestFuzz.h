#pragma once
// What the harnesses that run a game scene over a player's profile share: the
// profile folder inside the harness's working folder, kept off the disk, and
// the hex text in which their inputs give raw saved bytes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/data/ProfileFiles.h"

// The profiles live in workDir/profiles; call before the store is created.
inline void UseFuzzProfileFolder(const std::filesystem::path& workDir)
{
    setenv("XDG_DATA_HOME", (workDir / "profiles").c_str(), 1);
}

// The scene saves the profile as it goes: "nosave.txt" keeps that off the disk.
inline void KeepProfilesOffDisk()
{
    std::filesystem::create_directories(ProfileDataFolder());
    if (std::FILE* marker = std::fopen((ProfileDataFolder() + "/nosave.txt").c_str(), "w"))
        std::fclose(marker);
}

// Pairs of hex digits as bytes (upper-case digits only when asked); anything
// else is skipped, and a last odd digit is dropped.
inline std::string FromHex(const std::string& text, bool upperDigits)
{
    std::string bytes;
    int half = -1;
    for (char c : text) {
        const int v = c >= '0' && c <= '9'                   ? c - '0'
                      : c >= 'a' && c <= 'f'                 ? c - 'a' + 10
                      : upperDigits && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                             : -1;
        if (v < 0)
            continue;
        if (half < 0) {
            half = v;
        } else {
            bytes += static_cast<char>(half * 16 + v);
            half = -1;
        }
    }
    return bytes;
}
