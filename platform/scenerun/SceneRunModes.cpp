/*
 * Looks up by name what the scene runner can show, and works out the folders a mode reads its
 * pictures from. One constant table ties each mode's word and usage texts to the function that
 * opens it; the lookup hands out pointers into that table, and the caller calls the open function
 * itself. The two path helpers work on the text alone and never touch the disk, so a folder that
 * does not exist goes unnoticed here.
 */
#include "platform/scenerun/SceneRunModes.h"

TRunKeyHook SceneRunKeyHook = nullptr;

namespace {
// Fields stand in the order of SSceneRunMode: name, arguments, summary, open. The vector is const,
// so pointers and references into it stay valid while the program runs. It is filled during
// start-up, so the initialiser of a global in another source must not rely on it.
const std::vector<SSceneRunMode> kModes = {
    {"entity", "DESCRIPTION [PICTURES/]",
     "entity elements of a description file in a view over a picture folder", OpenEntityMode},
    {"dialog", "FOLDER/ [NAME[:PICTURE] | MODEL=KEY[@STYLE]]...",
     "a dialog folder in a dialog fader with those buttons and texts; any command or Escape closes it",
     OpenDialogMode},
    {"view", "DESCRIPTION NAME [PICTURES/] [hold=ID]",
     "the view NAME of a description file, made by the view factory over its pictures, optionally with an "
     "entity in the hand",
     OpenViewMode},
    {"puzzle", "DESCRIPTION NAME [PICTURES/] [seed=N]",
     "a puzzle view of a description file as the view mode opens it, with the puzzle globals and its hint panel; "
     "seed=N seeds the random generator just before the view is made (a shuffled puzzle starts the same way)",
     OpenPuzzleMode},
    {"animated", "DESCRIPTION NAME [PICTURES/] [hold=ID]",
     "the view mode with script globals that play animated entities and move stage containers, and "
     "ReloadView (save the view and build it again)",
     OpenAnimatedMode},
    {"animator", "ANIMATOR [PICTURES/]", "an animator file in a window, its first animation started", OpenAnimatorMode},
    {"game", "[resume]",
     "the game's start (logo, main menu) as a first start, from an empty profile folder; with \"resume\" on the "
     "profiles an earlier run left in the run's profile folder; F in the game scene plays the final film",
     OpenGameMode},
    {"panel", "DESCRIPTION [PICTURES/]",
     "a view and the inventory panel; the description's SCRIPT fills the strip (AddItem); Down/Up slide, Delete removes",
     OpenPanelMode},
    {"ingame", "[PLAYER]",
     "a bare game scene whose keys open the diary (D), grant pages (1-3), hand over an item (I), start the "
     "penalty (P) and restart from the saved profile (R)",
     OpenInGameMode},
    {"hint", "DESCRIPTION NAME [PICTURES/]",
     "a view as in \"view\" whose H key asks for a hint as the hint button does and P logs the player's disable_tutor", OpenHintMode},
    {"effects", "DESCRIPTION NAME [PICTURES/] [anim=FOLDER/!ANIMATION]",
     "a view as in \"view\" whose keys play effects: M a quest marker at the mouse, S and A a magnifier shine on "
     "the entity under the mouse (picture-shaped, over its bounds), T the mesh-animation player of anim=",
     OpenEffectsMode},
    {"screens", "DESCRIPTION VIEW",
     "the described views with the screen changes on keys: C a close-up, Z a zoom switch, F a flash switch, V a "
     "cut-scene with story text and follow-up, Q a quit during it and a restart that resumes",
     OpenScreensMode},
    {"quest", "NAME VIEW [ITEM...] [seed@VIEW=N...]",
     "the quest NAME loaded with the command line \"VIEW ITEM...\" (start view, items in the inventory); the keys "
     "1-9 walk to the current view's links, Q quits (saving) and starts again from the profile; seed@VIEW=N seeds "
     "the random generator whenever that view is made",
     OpenQuestMode},
    {"menu", "PLAYER...",
     "the main-menu scene on the menu quest for those players (the last current, each with cur_view = hall); F ends "
     "the game as the final film does (\"credits\", \"clear\"), V logs every player's cur_view",
     OpenMenuMode},
};
} // namespace

const std::vector<SSceneRunMode>& SceneRunModes() { return kModes; }

// The match is exact and case-sensitive: "view" is found, "View" gives null. With two rows of one
// name the first would win, so names must be unique.
const SSceneRunMode* FindSceneRunMode(const std::string& name)
{
    for (const SSceneRunMode& mode : kModes)
        if (name == mode.name)
            return &mode;
    return nullptr;
}

std::string FolderOfPath(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    // The slash is kept so that a name can be appended directly. "scene.xml" gives an empty
    // string, which leaves the appended name relative to the working folder; "/scene.xml" gives
    // "/".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ViewPictureFolder(const std::vector<std::string>& args)
{
    // Needs at least DESCRIPTION and NAME. {"demo/a.xml", "hall"} gives "demo/hall/". Whatever
    // stands third is taken as the folder, so an option such as hold=ID must be removed before the
    // call.
    std::string folder = args.size() > 2 ? args[2] : FolderOfPath(args[0]) + args[1] + "/";
    // Only a folder given as an argument can lack the slash: "pics" becomes "pics/". It must not
    // be empty, since back() needs a character.
    if (folder.back() != '/')
        folder += '/';
    return folder;
}
