// The scene runner's "hint" mode: a view of a description file in a game
// scene whose H key asks for a hint as the hint button does (CQuest::ShowHint):
// something to take in the view gets the sparkle; otherwise the graph of
// linked views names the next place and the sparkle flies to the entity of
// that name, the passage's source. P logs the player's "disable_tutor". The
// view's tutorial (a TUTOR element) plays as described.
#include <string>
#include <vector>

#include "engine/data/TProfileStore.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/window/TWindowManager.h"
#include "platform/scenerun/SceneRunModes.h"
#include "quest/CQuest.h"
#include "views/CView.h"

namespace {
class THintBench : public CQuest {
public:
    THintBench() { SetName("hint"); }

    bool OnKey(int key) override
    {
        if (key == 'H') {
            // The hint button's own search, without waiting for the flask.
            ShowHint();
        } else if (key == 'P') {
            TProfileStore* store = ProfileStore();
            LogEvent("value", "profile disable_tutor reads %s",
                     store ? store->GetString("disable_tutor", "", store->GetCurrentUser()).c_str() : "(no profile)");
        } else {
            return CQuest::OnKey(key);
        }
        return true;
    }
};
} // namespace

bool OpenHintMode(const std::vector<std::string>& args)
{
    if (args.size() < 2 || args.size() > 3) {
        LogError("scenerun: hint: expected DESCRIPTION NAME [PICTURES/]");
        return false;
    }
    if (!ProfileStore())
        CreateProfileStore();
    // Every run starts with the tutorial on, whatever an earlier run's skip stored.
    ProfileStore()->SetString("disable_tutor", "", ProfileStore()->GetCurrentUser());

    auto* quest = new THintBench();
    WindowManager->Show(quest);
    // The sparkles aim at the game's hint points, as in a loaded quest.
    quest->LoadHintPoints();
    // A tutorial window made while the view was built lies under it until its
    // first update brings it to the front.
    CView* view = OpenDescribedView(*quest, "hint", args[0], args[1], ViewPictureFolder(args));
    return view != nullptr;
}
