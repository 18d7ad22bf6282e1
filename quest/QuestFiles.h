#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/util/TMath.h"

class TLayeredImage;
class TXmlNode;

// Readers of the quest's own description files. Each takes the root that
// LoadXmlNode yields, whose children are the file's top-level elements (the
// files have several and no wrapper element).

// The quest files always taken from the quest "start", whatever quest is loaded.
inline constexpr const char* kQuestLocFile = "quests/quest_start/loc.xml";
inline constexpr const char* kQuestHintFile = "quests/quest_start/hint.xml";
inline constexpr const char* kQuestIconFolder = "quests/quest_start/icons/";
inline constexpr const char* kQuestIconFolder2 = "quests/quest_start/icons2/";
// The first part file and "2" to "10": later files are never read.
inline constexpr int kMaxQuestParts = 10;

// "quests/quest_<quest>/<quest>.xml" for index 0, else with index + 1 before ".xml".
std::string QuestPartFile(const std::string& quest, int index);
// "quests/quest_<quest>/<view>/": the picture folder of a view of the quest.
std::string ViewFolder(const std::string& quest, const std::string& view);

// loc.xml: the "loc" of the last top-level element; "" when there is none.
std::string ReadStartView(TXmlNode& root);

// hint.xml: the centre of every top-level LAYER under its "tex" without the
// first character (integer halves of truncated numbers). A key that has a
// point keeps it; an entry without a "tex" is skipped with one line on
// standard error.
void ReadHintPoints(TXmlNode& root, std::map<std::string, TVec2>& points);

// Whether an element name is one of the 35 view tags of the quest files.
bool IsQuestViewTag(const std::string& tag);

// A quest part: every top-level element is a group whose children are read
// in order. A SCRIPT child gives its text to script; a view child (named by
// its "name") goes to view, which may copy it (the element does not outlive
// the call). Other children are skipped.
struct SQuestPartReader {
    std::function<void(const std::string& text)> script;
    std::function<void(const std::string& name, TXmlNode& element)> view;
};
void ReadQuestPart(TXmlNode& root, const SQuestPartReader& reader);

// Where the game starts and what the command line puts into the inventory.
struct SStartChoice {
    std::string view;
    std::vector<std::string> items;
    // "cur_view_force" chose the view: the caller empties it (it is used once).
    bool forceUsed = false;
};
// The view: "cur_view_force" when set, else "cur_view", else the command
// line's first word, else loc.xml's view. The command line is split at every
// space; its further non-empty words are items. The program's own switches
// (words starting with "--") are left out.
SStartChoice ChooseStartView(const std::string& locView, const std::string& curViewForce,
                             const std::string& curView, const std::string& commandLine);

// The picture of an item put into the inventory by the command line: the icon
// sheet's layer of its name, else of its name + "_c", else the placeholder "ph".
std::string CommandItemModel(TLayeredImage* icons, const std::string& name);
