// The quest's save goes through the profile store's one write path: a game
// killed at any step of writing its progress must start again with the old or
// the new progress, never with a damaged or mixed one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/TAppParams.h"
#include "engine/data/ProfileFiles.h"
#include "engine/data/TProfileStore.h"
#include "quest/CActivePanel.h"
#include "quest/CQuest.h"
#include "quest/CQuestPanel.h"
#include "tests/scene/SceneTestSupport.h"
#include "views/CView.h"

namespace {

struct TCrashRig : TSceneRig {
    TCrashRig()
    {
        for (const char* file : {"panel_move.xml", "entity_collector.xml", "item_hint.xml"})
            WriteAsset(std::string("effects/") + file, ReadFileBytes(SourceDir() / "data/assets/effects" / file));
        WritePictureFolder("dialogs/panel", {{"back", 0, 0, 640, 130}});
        WritePictureFolder("quests/quest_start/icons", {{"key", 0, 0, 110, 50}, {"lamp", 120, 0, 70, 100}});
        WriteAsset("quests/quest_start/start.xml", R"(<PART><VIEW name="hall"/><VIEW name="attic"/></PART>)");
        oldParams = AppParams;
        AppParams = &params;
    }
    ~TCrashRig() { AppParams = oldParams; }

    // A game started with that command line, its progress saved; the items it then holds.
    std::vector<std::string> Play(const std::string& commandLine, bool save)
    {
        params.params["cmd"] = commandLine;
        CreateProfileStore();
        if (ProfileStore()->IsUserNameFree("ann")) {
            ProfileStore()->AddUser("ann");
            ProfileStore()->SetCurrentUser("ann");
            // As the game starts: "default" is saved, then the sections are loaded.
            ProfileStore()->SaveSection("default");
        }
        ProfileStore()->Reload();
        std::vector<std::string> items;
        {
            auto quest = std::make_unique<CQuest>();
            quest->Load("start");
            quest->GetInventoryPanel()->GetStrip()->GetItemNames(items);
            items.push_back(quest->GetCurrentView() ? quest->GetCurrentView()->GetName() : "(none)");
            if (save) {
                quest->SaveState();
                ProfileStore()->SaveAll(true);
            }
            // The destructor's own save would hide a kill above: it is not reached in the child.
        }
        DestroyProfileStore();
        return items;
    }

    TAppParams params;
    TAppParams* oldParams = nullptr;
};

} // namespace

TEST(CQuestSaveCrash, AGameKilledWhileSavingStartsAgainWithTheOldOrTheNewProgress)
{
    TCrashRig rig;
    const std::vector<std::string> oldItems = rig.Play("hall key", true);
    ASSERT_EQ(oldItems, (std::vector<std::string>{"key", "hall"}));
    const std::vector<std::string> newItems{"key", "lamp", "attic"};
    int kills = 0;
    for (int step = 1;; ++step) {
        // Back to the old progress on disk.
        rig.Play("hall key", true);
        const pid_t pid = fork();
        if (pid == 0) {
            int steps = 0;
            SetProfileFileHookForTest([&](const char*, const std::string&) {
                if (++steps == step)
                    raise(SIGKILL);
            });
            // The new progress: the view forced once, an item from the command line.
            rig.params.params["cmd"] = "porch lamp";
            CreateProfileStore();
            ProfileStore()->SetCurrentUser("ann");
            ProfileStore()->Reload();
            ProfileStore()->SetString("cur_view_force", "attic", "ann");
            {
                auto quest = std::make_unique<CQuest>();
                quest->Load("start");
                quest->SaveState();
                ProfileStore()->SaveAll(true);
            }
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        const std::vector<std::string> found = rig.Play("", false);
        EXPECT_TRUE(found == oldItems || found == newItems) << "step " << step << ": " << testing::PrintToString(found);
        if (!killed) {
            EXPECT_EQ(found, newItems);
            break;
        }
        ++kills;
    }
    EXPECT_GT(kills, 3);
}
