// The scene runner's "quest" mode: a quest loaded as the game loads it, for a
// player of the run's own profile folder, with the command line "VIEW
// ITEM..." (the start view and the items put into the inventory). The digit
// keys walk to the views the current one links to, as the location switches
// do at their switch point; H is the hint button; Q quits the game scene (it
// saves the player's progress as it is deleted) and starts it again from the
// profile files.
#include <string>
#include <utility>
#include <vector>

#include "engine/app/TAppParams.h"
#include "engine/data/TProfileStore.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/window/TWindowManager.h"
#include "platform/scenerun/SceneRunModes.h"
#include "quest/CActivePanel.h"
#include "quest/CEventManager.h"
#include "quest/CQuest.h"
#include "quest/CQuestPanel.h"
#include "quest/ViewFactoryTable.h"
#include "views/CView.h"
#include "views/effects/CQuestTalk.h"

namespace {

const char* const kPlayer = "Ada";

void StartQuestScene(const std::string& name);

// Waits for the quit game scene to be gone (its destructor saved the
// progress and the profile), then starts the next one: the run's restart.
class TQuestRestart : public TWindow {
public:
    explicit TQuestRestart(std::string questName) : name(std::move(questName))
    {
        SetName("quest_restart");
        SetRect(TRect(0, 0, 0, 0));
    }
    bool HitTest(int, int) override { return false; }
    void Update(float) override
    {
        if (CurrentQuest || done)
            return;
        done = true;
        WindowManager->Close(this);
        ProfileStore()->Reload();
        // A new start of the program: no command line this time.
        SetParam("cmd", "");
        LogEvent("view", "restart: profile files read again");
        StartQuestScene(name);
    }

private:
    std::string name;
    bool done = false;
};

class TQuestWalkScene : public CQuest {
public:
    explicit TQuestWalkScene(std::string questName) : name(std::move(questName)) {}

    // Key N walks to the Nth link of the current view; H asks for a hint as
    // the HUD bar's hint button does, without waiting for the flask; Q quits
    // and starts again.
    bool OnKey(int key) override
    {
        if (key == 'H') {
            ShowHint();
            return true;
        }
        if (key == 'Q') {
            LogEvent("view", "quit the game scene");
            WindowManager->Close(this);
            WindowManager->Show(new TQuestRestart(name));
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

private:
    std::string name;
};

void StartQuestScene(const std::string& name)
{
    auto* quest = new TQuestWalkScene(name);
    // Shown first: the window manager owns the scene from here, whatever follows.
    WindowManager->Show(quest);
    // The remark line the HUD bar will hold, drawn over the scene.
    quest->AddEffect(new CQuestTalk());
    quest->Load(name);
    std::string items;
    if (CQuestPanel* panel = quest->GetInventoryPanel()) {
        std::vector<std::string> names;
        panel->GetStrip()->GetItemNames(names);
        for (const std::string& item : names)
            items += " " + item;
    }
    CView* view = quest->GetCurrentView();
    LogEvent("note", "quest %s starts in %s with the items:%s", name.c_str(),
             view ? view->GetName().c_str() : "no view", items.c_str());
}

} // namespace

bool OpenQuestMode(const std::vector<std::string>& args)
{
    if (args.size() < 2) {
        LogError("scenerun: quest: expected NAME VIEW [ITEM...]");
        return false;
    }
    if (!StartWithEmptyProfiles("quest"))
        return false;
    TProfileStore* store = ProfileStore();
    store->AddUser(kPlayer);
    store->SetCurrentUser(kPlayer);
    // As a game starts: the player's section is read from its file, after
    // which every save writes it.
    store->SaveSection("default");
    store->Reload();
    std::string commandLine;
    for (size_t i = 1; i < args.size(); ++i)
        commandLine += (i > 1 ? " " : "") + args[i];
    SetParam("cmd", commandLine);
    const std::string& name = args[0];
    StartQuestScene(name);
    if (!CurrentQuest || !CurrentQuest->FindViewDef(args[1])) {
        LogError("scenerun: quest: quests/quest_%s/%s.xml defines no view %s", name.c_str(), name.c_str(),
                 args[1].c_str());
        return false;
    }
    return CurrentQuest->GetCurrentView() != nullptr;
}
