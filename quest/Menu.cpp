/*
 * Builds the animated scene behind the main menu and makes sure the dialog is drawn once per
 * frame. The constructor creates the dialog as a child window; Load then feeds the quest's first
 * part file through ReadQuestPart, picks a current view and raises the dialog again. Draw checks
 * that view on each call to decide who renders the dialog, and OnEvent turns two event types into
 * a dialog command or a wipe of profile data.
 */
#include "quest/Menu.h"

#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlSource.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "quest/CEventManager.h"
#include "quest/QuestFiles.h"
#include "scene/entities/CBaseEntity.h"
#include "screens/menus/TMainMenu.h"
#include "ui/TQuestEvent.h"
#include "ui/dialogs/TDialog.h"
#include "views/CView.h"

namespace {
// The view whose group the menu quest builds.
const char* const kMenuView = "menu";
} // namespace

Menu::Menu() : CQuest(SBaseScene())
{
    SetName("menu");
    CreateAssetsAndEvents();
    mainMenu = new TMainMenu();
    AddChild(mainMenu);
}

std::vector<std::string> Menu::FirstFolders(const std::string& questName)
{
    return {TMainMenu::kFolder, ViewFolder(questName, kMenuView)};
}

void Menu::Load(const std::string& questName)
{
    StartQuest(questName);
    // Index 0 is the part without a number: "menu" gives "quests/quest_menu/menu.xml".
    const std::string file = QuestPartFile(questName, 0);
    TXmlNode root;
    if (HasDescription(file)) {
        LoadXmlNode(file, root);
        SQuestPartReader reader;
        reader.script = [this](const std::string& text) { SetScriptText(text); };
        reader.view = [this](const std::string& view, TXmlNode& element) {
            // ReadQuestPart passes on elements of any known view tag; the ones that are not a
            // plain VIEW are dropped here.
            if (element.IsName("VIEW"))
                AddViewDef(view, element);
        };
        ReadQuestPart(root, reader);
        // Comes after the whole file is read, when the view definitions have been added.
        LoadViewGroup(kMenuView);
    } else {
        LogError("menu: %s not found: the main menu shows without its scenery", file.c_str());
    }
    SetPanels(nullptr, nullptr);
    // A fallback for when loading the group has left no current view.
    if (!GetCurrentView() && !GetLoadedViews().empty())
        SetCurrentView(GetLoadedViews().front());
    mainMenu->BringToFront();
    LogEvent("view", "menu quest %s: %zu views, current %s", questName.c_str(), GetLoadedViews().size(),
             GetCurrentView() ? GetCurrentView()->GetName().c_str() : "none");
}

bool Menu::ViewDrawsMainMenu() const
{
    CView* view = GetCurrentView();
    if (!view)
        return false;
    for (const auto& entity : view->GetEntities())
        if (entity->GetKind() == "SHADOW")
            return true;
    return false;
}

void Menu::Draw()
{
    CQuest::Draw();
    // Rendering here as well as at the entity would draw the dialog twice.
    if (!ViewDrawsMainMenu())
        DrawMainMenu();
}

void Menu::OnEvent(const TQuestEvent& event)
{
    if (event.type == "credits") {
        // The dialog's own handler knows "author": it opens the credits.
        LogEvent("event", "menu credits");
        SendAuthorCommand();
    } else if (event.type == "clear") {
        TProfileStore* store = ProfileStore();
        // Without a profile store the event is dropped, with no log entry.
        if (!store)
            return;
        const std::string player = store->GetCurrentUser();
        store->ClearUserData(player);
        LogEvent("event", "menu clear: the data of %s wiped", player.c_str());
    }
}

void Menu::DrawMainMenu() { mainMenu->animator.Render(); }

void Menu::SendAuthorCommand() { mainMenu->OnCommand("author"); }

