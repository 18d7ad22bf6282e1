// The scene runner's "quest" mode: a quest loaded as the game loads it, for a
// player of the run's own profile folder, with the command line "VIEW
// ITEM..." (the start view and the items put into the inventory). The digit
// keys walk to the views the current one links to, as the location switches
// do at their switch point; H is the hint button; Q quits the game scene (it
// saves the player's progress as it is deleted) and starts it again from the
// profile files. A word "seed@VIEW=N" seeds the random generator with N
// whenever the view VIEW is made: a puzzle that draws from the generator
// without seeding it (the mushrooms) then starts the same way whatever the
// views made before it drew.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/TAppParams.h"
#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "engine/util/TRandom.h"
#include "engine/window/TRest.h"
#include "engine/window/TWindowManager.h"
#include "platform/scenerun/SceneRunModes.h"
#include "quest/CActivePanel.h"
#include "quest/CEventManager.h"
#include "quest/CQuest.h"
#include "quest/CQuestPanel.h"
#include "quest/ViewFactoryTable.h"
#include "views/CView.h"

namespace {

const char* const kPlayer = "Ada";

// The seed of the generator for a view of that name, set just before it is made.
using TViewSeeds = std::map<std::string, uint32_t>;

void StartQuestScene(const std::string& name, const TViewSeeds& seeds);

// Waits for the quit game scene to be gone (its destructor saved the
// progress and the profile), then starts the next one: the run's restart.
class TQuestRestart : public TWindow {
public:
    TQuestRestart(std::string questName, TViewSeeds viewSeeds) : name(std::move(questName)), seeds(std::move(viewSeeds))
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
        StartQuestScene(name, seeds);
    }

private:
    std::string name;
    TViewSeeds seeds;
    bool done = false;
};

class TQuestWalkScene : public CQuest {
public:
    TQuestWalkScene(std::string questName, TViewSeeds viewSeeds) : name(std::move(questName)), seeds(std::move(viewSeeds))
    {
    }

    CView* CreateView(TXmlNode& definition) override
    {
        const std::string view = definition.GetAttribute("name");
        if (auto it = seeds.find(view); it != seeds.end()) {
            EngineSrand(it->second);
            LogEvent("note", "seed %u before %s is made", it->second, view.c_str());
        }
        return CQuest::CreateView(definition);
    }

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
            WindowManager->Show(new TQuestRestart(name, seeds));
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

    // Updated and drawn as the game scene is.
    bool IsAtRest(TRestWake& wake) const override { return SceneAtRest(wake); }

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
    TViewSeeds seeds;
};

void StartQuestScene(const std::string& name, const TViewSeeds& seeds)
{
    auto* quest = new TQuestWalkScene(name, seeds);
    // Shown first: the window manager owns the scene from here, whatever follows.
    WindowManager->Show(quest);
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
    TViewSeeds seeds;
    for (size_t i = 1; i < args.size(); ++i) {
        const size_t at = args[i].find('@'), equals = args[i].find('=');
        if (args[i].rfind("seed@", 0) == 0 && equals != std::string::npos && equals > at + 1) {
            seeds[args[i].substr(at + 1, equals - at - 1)] = static_cast<uint32_t>(StringToInt(args[i].substr(equals + 1)));
            continue;
        }
        commandLine += (commandLine.empty() ? "" : " ") + args[i];
    }
    SetParam("cmd", commandLine);
    const std::string& name = args[0];
    StartQuestScene(name, seeds);
    if (!CurrentQuest || !CurrentQuest->FindViewDef(args[1])) {
        LogError("scenerun: quest: quests/quest_%s/%s.xml defines no view %s", name.c_str(), name.c_str(),
                 args[1].c_str());
        return false;
    }
    return CurrentQuest->GetCurrentView() != nullptr;
}
