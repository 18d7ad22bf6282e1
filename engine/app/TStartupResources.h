#pragma once
#include <string>
#include <vector>

// The application's start routine, run once by CreateMainWindow after the
// window and its drawing context exist and before the window is shown: the
// software cursors, the preloaded picture folders, the render target
// "buffer", the named text styles, then the main-menu scene with the logo
// playing over it. No step checks a result: missing files fall back where
// they are used. Between resources it asks whether the player closed the
// program meanwhile (StartupCancelled) and then stops at once; false then.
bool RegisterResources();
// The sheet pictures still to load of the folders RegisterResources preloads
// and of those the game flow's start windows show first (to be decoded ahead
// while the window is made).
std::vector<std::string> StartSheets();
// The game's named text styles, into the font manager (part of RegisterResources).
void RegisterTextStyles();

// True when the working folder holds a data folder ("assets/").
bool HasGameData();
// True when that folder holds at least one of the files the game's start
// reads (the packed index, the string table, the fonts, the cursors, the logo,
// the music list).
bool HasStartupFiles();
