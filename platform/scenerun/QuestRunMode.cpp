// The scene runner's "quest" mode: a quest's views walked by keys. The quest
// file gives the script and the view definitions; the view named on the
// command line starts, with its group of views, as a loaded quest starts.
// The digit keys walk to the views the current one links to, as the location
// switches do at their switch point; H is the hint button.
#include <string>
#include <vector>

#include "engine/data/TXmlNode.h"
#include "engine/data/XmlSource.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/window/TWindowManager.h"
#include "platform/scenerun/SceneRunModes.h"
#include "quest/CEventManager.h"
#include "quest/CQuest.h"
#include "quest/ViewFactoryTable.h"
#include "views/CView.h"
#include "views/effects/CQuestTalk.h"

namespace {

// The part file's groups: SCRIPT makes the quest's script, a view element
// (one of the factory's tags) becomes a definition; anything else is skipped.
int ReadQuestPart(TXmlNode& root, CQuest& quest)
{
    int views = 0;
    TXmlNode* group = nullptr;
    root.RestartChildren();
    while (root.NextChild(&group)) {
        TXmlNode* child = nullptr;
        group->RestartChildren();
        while (group->NextChild(&child)) {
            if (child->IsName("SCRIPT")) {
                quest.SetScriptText(child->GetContent());
            } else if (FindViewMaker(child->GetName())) {
                quest.AddViewDef(child->GetAttribute("name"), *child);
                ++views;
            }
        }
    }
    return views;
}

class TQuestWalkScene : public CQuest {
public:
    // Key N walks to the Nth link of the current view; H asks for a hint as
    // the HUD bar's hint button does, without waiting for the flask.
    bool OnKey(int key) override
    {
        if (key == 'H') {
            ShowHint();
            return true;
        }
        if (key < '1' || key > '9')
            return CQuest::OnKey(key);
        CView* view = GetCurrentView();
        std::vector<std::string> links = ViewGroupNames("", view ? FindViewDef(view->GetName()) : nullptr);
        links.erase(links.begin());
        const size_t index = static_cast<size_t>(key - '1');
        if (index >= links.size()) {
            LogEvent("note", "no link %zu from %s", index + 1, view ? view->GetName().c_str() : "nowhere");
            return true;
        }
        Walk(links[index]);
        return true;
    }

    // A location switch at its switch point: the view closes, the group
    // changes, the target opens and the openers run.
    void Walk(const std::string& target)
    {
        if (CView* view = GetCurrentView()) {
            view->OnClose();
            RemoveChild(view);
            SetCurrentView(nullptr);
        }
        LoadViewGroup(target);
        if (CView* view = FindLoadedView(target))
            SetCurrentView(view);
        if (GetEventManager())
            GetEventManager()->Process(0);
    }
};

} // namespace

bool OpenQuestMode(const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        LogError("scenerun: quest: expected NAME VIEW");
        return false;
    }
    if (!StartWithEmptyProfiles("quest"))
        return false;
    auto* quest = new TQuestWalkScene();
    // Shown first: the window manager owns the scene from here, whatever follows.
    WindowManager->Show(quest);
    const std::string& name = args[0];
    quest->Load(name);
    TXmlNode root;
    const std::string part = "quests/quest_" + name + "/" + name + ".xml";
    LoadXmlNode(part, root);
    if (ReadQuestPart(root, *quest) == 0) {
        LogError("scenerun: quest: %s defines no view", part.c_str());
        return false;
    }
    const std::string& start = args[1];
    if (!quest->FindViewDef(start)) {
        LogError("scenerun: quest: %s defines no view %s", part.c_str(), start.c_str());
        return false;
    }
    // The remark line the HUD bar will hold, drawn over the scene.
    quest->AddEffect(new CQuestTalk());
    quest->LoadViewGroup(start);
    if (!quest->GetCurrentView() && !quest->GetLoadedViews().empty())
        quest->SetCurrentView(quest->GetLoadedViews().front());
    quest->GetEventManager()->Process(0);
    LogEvent("note", "quest %s starts in %s", name.c_str(), start.c_str());
    return quest->GetCurrentView() != nullptr;
}
