#pragma once
#include <string>
#include <vector>

// The kinds of content the scene runner opens ("open MODE ARGS..." in its
// script). A mode builds its content from the data folder (the working
// folder, with "assets/" below it), shows it through the window manager and
// answers false, with a message on standard error, when it cannot.
//
// Adding a mode: write its open function in platform/scenerun/<Name>RunMode.cpp,
// declare it below and add its row to the table in SceneRunModes.cpp.
struct SSceneRunMode {
    const char* name;
    const char* arguments;  // for the usage text
    const char* summary;
    bool (*open)(const std::vector<std::string>& args);
};

// Every mode, in the order the usage text lists them.
const std::vector<SSceneRunMode>& SceneRunModes();
// The mode of that name, or null.
const SSceneRunMode* FindSceneRunMode(const std::string& name);

// "demo/entities/scene.xml" -> "demo/entities/" (empty without a folder).
std::string FolderOfPath(const std::string& path);

// "entity DESCRIPTION [PICTURES/]": the entity elements at the top of a
// description file (one entity, or a small scene of several) in a view over
// a picture folder (default: the description's own folder), inside a game scene.
bool OpenEntityMode(const std::vector<std::string>& args);

// "dialog FOLDER/ [NAME[:PICTURE] | MODEL=KEY[@STYLE]]...": a dialog folder in
// a dialog fader; each NAME is a button on the sprite of that name with the
// picture region PICTURE (default NAME), each MODEL=KEY a localised text in
// the text style STYLE (default "questtalk"). Commands and Escape are logged
// and close the dialog.
bool OpenDialogMode(const std::vector<std::string>& args);

// "view DESCRIPTION NAME [PICTURES/] [hold=ID]": the view of that name among
// the elements of a description file (a quest file's views, or one VIEW), made
// by the game scene's view factory over its picture folder (default: the
// folder NAME/ beside the description) and opened as the scene's current view.
// hold=ID takes that entity of the view into the hand, as if the player had
// caught it. The other views of the file are known to the scene by name.
bool OpenViewMode(const std::vector<std::string>& args);

// "animator ANIMATOR [PICTURES/]": an animator file (models over an optional
// picture folder) as the content of a window, its first animation started.
bool OpenAnimatorMode(const std::vector<std::string>& args);

// "game": the game's own start windows (the logo over the main-menu scene), as
// the program makes them, from an emptied profile folder of the run.
bool OpenGameMode(const std::vector<std::string>& args);

// "panel DESCRIPTION [PICTURES/]": the VIEW element of a description file over
// a picture folder (default: the description's own folder, also the icon
// sheet) with an inventory panel on its layer "panel_back"; the top-level
// SCRIPT is the quest's, whose OnLoad runs once. Scripts add items with
// AddItem(id); the keys Down and Up slide the panel, Delete removes the first place.
bool OpenPanelMode(const std::vector<std::string>& args);

// "ingame [PLAYER]": a bare game scene of the player (default "Ada", made when
// missing) with the in-game windows on keys: D the diary, 1 to 3 its demo
// pages, I a received item, P the expert penalty, R a restart that saves the
// diary into the player's section and starts a new scene from the profile
// files read again.
bool OpenInGameMode(const std::vector<std::string>& args);
