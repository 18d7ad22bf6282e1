/*
 * Turns the quest's description files and the command line into plain values: paths, hint points,
 * a start view and item pictures. The functions share no changing state; the readers walk a parsed
 * tree passed in by the caller. ReadQuestPart builds nothing itself but hands scripts and views to
 * the caller's callbacks in file order, using IsQuestViewTag to tell views from other elements.
 */
#include "quest/QuestFiles.h"

#include <array>
#include <cstdlib>

#include "engine/assets/TLayeredImage.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/Log.h"

namespace {
// The size must match the list: with fewer tags than 35 the remaining entries would be null, and
// IsQuestViewTag would compare a string with a null pointer.
const std::array<const char*, 35> kViewTags = {
    "VIEW",           "MINI",           "MINI_MADGONG",        "MINIPIANO",         "LIFT",
    "FROGS",          "HOG",            "WEIGHTER",            "LIANGAMEVIEW",      "BRICKGAMEVIEW",
    "ELELAMPGAMEVIEW", "MINIGEMSVIEW",  "MINIGAMEDVERVIEW",    "ARCIMBOLDOVIEW",    "MINICLOCKVIEW",
    "LIANOWLGAMEVIEW", "MINIRADIOVIEW", "MINIKNIGHTVIEW",      "MINIMORZEVIEW",     "MINICOGWHEEL",
    "MINIGRIBS",      "MINIZAMOK",      "MINIPEDESTALVIEW",    "MINIGAMEROSTKIVIEW", "MINIFISHVIEW",
    "MINIMICROSCOPEVIEW", "MINIKARTINAVIEW", "MINIFOODCHAIN",  "MINIBATHVIEW",      "MINIPORTRET",
    "MINIMACHINEVIEW", "MINIVAULTVIEW", "MINIFLOWERCLOCKVIEW", "MINISPYGLASSVIEW",  "MINITOWERSVIEW"};

} // namespace

std::string QuestPartFile(const std::string& quest, int index)
{
    // File numbers start at 2 for index 1: quest "start" gives "start.xml", "start2.xml",
    // "start3.xml" for indexes 0, 1 and 2.
    const std::string suffix = index == 0 ? std::string() : std::to_string(index + 1);
    return "quests/quest_" + quest + "/" + quest + suffix + ".xml";
}

std::string ViewFolder(const std::string& quest, const std::string& view)
{
    return "quests/quest_" + quest + "/" + view + "/";
}

std::string ReadStartView(TXmlNode& root)
{
    std::string view;
    root.RestartChildren();
    TXmlNode* element = nullptr;
    while (root.NextChild(&element))
        view = element->GetAttribute("loc");
    return view;
}

void ReadHintPoints(TXmlNode& root, std::map<std::string, TVec2>& points)
{
    root.RestartChildren();
    TXmlNode* layer = nullptr;
    while (root.NextChild(&layer)) {
        if (!layer->IsName("LAYER"))
            continue;
        const std::string tex = layer->GetAttribute("tex");
        if (tex.empty()) {
            LogError("quest: %s: a LAYER without \"tex\" is skipped", kQuestHintFile);
            continue;
        }
        auto read = [&](const char* key) { return ReadWhole("quest", kQuestHintFile, *layer, key, kCoordinateRange); };
        const int x = read("x"), y = read("y"), w = read("w"), h = read("h");
        // The test for an empty "tex" above is what makes substr(1) valid. The halves are integer
        // divisions: x = 10 and w = 5 give 12, not 12.5. emplace leaves an existing key untouched,
        // so the first of two equal names wins.
        points.emplace(tex.substr(1), TVec2(static_cast<float>(x + w / 2), static_cast<float>(y + h / 2)));
    }
}

bool IsQuestViewTag(const std::string& tag)
{
    for (const char* known : kViewTags)
        if (tag == known)
            return true;
    return false;
}

void ReadQuestPart(TXmlNode& root, const SQuestPartReader& reader)
{
    root.RestartChildren();
    TXmlNode* group = nullptr;
    while (root.NextChild(&group)) {
        // A node keeps the place of its own child walk, so each group is rewound before it is
        // read.
        group->RestartChildren();
        TXmlNode* child = nullptr;
        while (group->NextChild(&child)) {
            if (child->IsName("SCRIPT")) {
                // Either callback may be left unset; its elements are then passed over.
                if (reader.script)
                    reader.script(child->GetContent());
            } else if (IsQuestViewTag(child->GetName())) {
                if (reader.view)
                    reader.view(child->GetAttribute("name"), *child);
            }
        }
    }
}

// Splits the command line first, then ranks the sources of the view. "hall  key" (two spaces)
// splits into "hall", "" and "key": "hall" becomes the default view, the empty word is dropped and
// "key" becomes an item. The items are returned even when one of the saved views wins over "hall".
SStartChoice ChooseStartView(const std::string& locView, const std::string& curViewForce,
                             const std::string& curView, const std::string& commandLine)
{
    SStartChoice choice;
    std::string defaultView = locView;
    std::vector<std::string> words;
    size_t start = 0;
    // The bound includes the size itself, so an empty command line or a trailing space yields one
    // last empty word.
    while (start <= commandLine.size()) {
        const size_t space = commandLine.find(' ', start);
        const size_t end = space == std::string::npos ? commandLine.size() : space;
        const std::string word = commandLine.substr(start, end - start);
        // The program's own switches ("--after-crash", "--self-test") name no view or item.
        if (word.rfind("--", 0) != 0)
            words.push_back(word);
        start = end + 1;
    }
    if (!words.empty()) {
        // An empty first word (a leading space) would leave the game nowhere to start.
        if (!words.front().empty())
            defaultView = words.front();
        for (size_t i = 1; i < words.size(); ++i)
            if (!words[i].empty())
                choice.items.push_back(words[i]);
    }
    if (!curViewForce.empty()) {
        choice.view = curViewForce;
        // Set even if the forced view equals the current one, since the caller clears the value by
        // this flag.
        choice.forceUsed = true;
    } else {
        choice.view = curView;
    }
    if (choice.view.empty())
        choice.view = defaultView;
    return choice;
}

std::string CommandItemModel(TLayeredImage* icons, const std::string& name)
{
    // The exact name is tried before the "_c" form, and a null sheet falls through to the
    // placeholder.
    if (icons && icons->FindLayer(name))
        return "icon!" + name;
    if (icons && icons->FindLayer(name + "_c"))
        return "icon!" + name + "_c";
    return "icon!ph";
}
