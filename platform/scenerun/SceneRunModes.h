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

// A key that the open mode takes itself, before the game sees it (true:
// taken). Modes whose windows are the game's own set it in their open.
using TRunKeyHook = bool (*)(const std::string& key);
extern TRunKeyHook SceneRunKeyHook;

// Empties the run's profile folder and starts a new profile store on it, so
// that a run starts as a first start of the game. Only a folder below
// XDG_DATA_HOME, which the runner points into its output folder, is ever
// removed; false, with a message naming the mode, otherwise.
bool StartWithEmptyProfiles(const char* mode);

// "demo/entities/scene.xml" -> "demo/entities/" (empty without a folder).
std::string FolderOfPath(const std::string& path);
// The picture folder of the view NAME of a description: the third of the
// arguments "DESCRIPTION NAME [PICTURES/]" when given, else the folder NAME/
// beside the description; always ending with '/'.
std::string ViewPictureFolder(const std::vector<std::string>& args);

class CQuest;
class TXmlNode;
// Every element with a name, at the top of a description or one level below
// it (a quest file's views), becomes a view definition of the scene.
void DefineQuestViews(TXmlNode& root, CQuest& quest, int depth = 0);
class CView;
// The views of the description defined in the scene, and the view NAME made
// by its view factory over the picture folder, with the remark line, as the
// scene's current view; null, with a message naming the mode, when it cannot.
CView* OpenDescribedView(CQuest& quest, const char* mode, const std::string& description, const std::string& name,
                         const std::string& folder);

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

// "animated DESCRIPTION NAME [PICTURES/] [hold=ID]": the view mode with the
// script globals that drive animated entities and stage containers (Animate,
// NextAnim, StopAnim, MoveLift, ShowAnimItem) and ReloadView, which saves the
// current view and builds it again from its save at the next frame.
bool OpenAnimatedMode(const std::vector<std::string>& args);

// The view mode's work on a scene the caller made (it becomes the shown
// window): the view, opened; null, with a message, when it cannot be made.
class CQuest;
class CView;
CView* OpenViewInScene(CQuest* quest, const std::vector<std::string>& args);

// "puzzle DESCRIPTION NAME [PICTURES/]": from an emptied profile folder of the
// run, a puzzle view as the view mode opens it, in a scene whose scripts also have the puzzle globals InitMiniGame and
// OnMiniFinish; while the puzzle is started and unsolved its rules text shows
// on the puzzle hint panel over it, as its close-up shows it.
bool OpenPuzzleMode(const std::vector<std::string>& args);

// "animator ANIMATOR [PICTURES/]": an animator file (models over an optional
// picture folder) as the content of a window, its first animation started.
bool OpenAnimatorMode(const std::vector<std::string>& args);

// "game": the game's own start windows (the logo over the main-menu scene), as
// the program makes them, from an emptied profile folder of the run.
bool OpenGameMode(const std::vector<std::string>& args);

// "panel DESCRIPTION [PICTURES/]": the VIEW element of a description file over
// a picture folder (default: the description's own folder, also the icon
// sheet) with the game's inventory panel (CQuestPanel); the top-level
// SCRIPT is the quest's, whose OnLoad runs once. Scripts add items with
// AddItem(id); the keys Down and Up slide the panel, Delete removes the first place.
bool OpenPanelMode(const std::vector<std::string>& args);

// "ingame [PLAYER]": a bare game scene of the player (default "Ada", made when
// missing) with the in-game windows on keys: D the diary, 1 to 3 its demo
// pages, I a received item, P the expert penalty, R a restart that saves the
// diary into the player's section and starts a new scene from the profile
// files read again.
bool OpenInGameMode(const std::vector<std::string>& args);

// "hint DESCRIPTION NAME [PICTURES/]": as "view", in a game scene whose key H
// asks for a hint (the sparkle flies to something to take, else towards the
// passage that leads to work) and P logs the player's "disable_tutor"; the
// view's tutorial plays as described, from a player whose tutorial is on.
bool OpenHintMode(const std::vector<std::string>& args);

// "effects DESCRIPTION NAME [PICTURES/] [anim=FOLDER/!ANIMATION]": as "hint",
// in a game scene whose keys play effects over the view: M the quest marker at
// the mouse, S and A the magnifier shine on the entity under the mouse (shaped
// like its picture, over its bounds), T the mesh-animation player of anim=.
bool OpenEffectsMode(const std::vector<std::string>& args);

// "screens DESCRIPTION VIEW": a game scene of the described views (each over
// the picture folder of its name beside the description) on VIEW, whose keys
// start the screen changes: C the close-up "box" in its framed popup, Z the
// location switch to "garden" zooming into the layer "door", F the flash
// switch to "hall", V the cut-scene "film_sunrise" (subtitles, story text,
// follow-up video); Q quits during a cut-scene and restarts from the profile
// files in the view the quit stored.
bool OpenScreensMode(const std::vector<std::string>& args);
// "quest NAME VIEW [ITEM...]": the quest NAME loaded as the game loads it
// (quests/quest_NAME/NAME.xml and its further parts) for the player "Ada" of
// an emptied profile folder of the run, with the command line "VIEW ITEM...":
// it starts in VIEW (its group of views loaded) with the items in the
// inventory. The keys 1 to 9 walk to the views the current one links to (its
// first "LINKS"), as a location switch does at its switch point; Q quits the
// game scene, which saves the progress, and starts it again from the profile
// files with no command line.
bool OpenQuestMode(const std::vector<std::string>& args);
// "menu PLAYER...": the main-menu scene loaded with the menu quest, for those
// players made in an emptied profile folder (the last one current, each with
// "cur_view" = "hall"). F posts "credits" and "clear" to the scene's OPENERS
// and runs them, as the end of the final film does; V logs each player's "cur_view".
bool OpenMenuMode(const std::vector<std::string>& args);
