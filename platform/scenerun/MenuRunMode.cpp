// The scene runner's "menu" mode: the main-menu scene on the menu quest for
// players made from an emptied profile folder, each with a saved place
// ("cur_view" = "hall"), the last one current. Key F ends the game as the
// final cut-scene does, which hands the menu the events "credits" and
// "clear"; key V logs every player's saved place.
#include <string>
#include <vector>

#include "engine/data/TProfileStore.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/window/TInputEvent.h"
#include "engine/window/TWindowManager.h"
#include "platform/scenerun/SceneRunModes.h"
#include "quest/CEventManager.h"
#include "quest/Menu.h"
#include "ui/TQuestEvent.h"

namespace {

class TMenuBench : public Menu {
public:
    explicit TMenuBench(std::vector<std::string> names) : players(std::move(names)) {}

    bool OnKey(int key) override
    {
        if (key == 'F') {
            // What the switch from the final film to a menu scene does: both
            // events wait in OPENERS and run when the switch ends.
            PostEvent(TQuestEvent("credits"), 0);
            PostEvent(TQuestEvent("clear"), 0);
            GetEventManager()->Process(0);
            return true;
        }
        if (key == 'V') {
            for (const std::string& player : players)
                LogEvent("value", "player %s cur_view = %s", player.c_str(),
                         ProfileStore()->GetString("cur_view", "", player).c_str());
            return true;
        }
        return Menu::OnKey(key);
    }

private:
    std::vector<std::string> players;
};

} // namespace

bool OpenMenuMode(const std::vector<std::string>& args)
{
    if (args.empty()) {
        LogError("scenerun: menu: expected PLAYER...");
        return false;
    }
    if (!StartWithEmptyProfiles("menu"))
        return false;
    for (const std::string& player : args) {
        ProfileStore()->AddUser(player);
        ProfileStore()->SetCurrentUser(player);
        ProfileStore()->SetString("cur_view", "hall", player);
    }
    auto* menu = new TMenuBench(args);
    menu->Load("menu");
    WindowManager->Show(menu);
    LogEvent("note", "menu for %s", ProfileStore()->GetCurrentUser().c_str());
    return true;
}
