// Feeds XML text as puzzle view definitions to the game scene's view factory:
// every top element whose name is one of the twenty-eight puzzle kinds is made
// into its puzzle view over the demo quest's picture of that view name
// (data/assets/quests/quest_start/<name>/, so that the seeds taken from a
// puzzle's fragment reach its real layers; another name gets an empty
// picture). Each puzzle is started and opened, takes hovers, presses, drags
// and releases over its entities and the corners, updates, is skipped and
// finished through its burst, fast-forwards its ending, closes, and is saved
// and made again from the save through the factory: damaged definitions must
// never crash, hang or loop without end. The two puzzles that are views of
// their own kind (the clock and the vault) are started through their
// "is_init" value, as the quest's scripts start them, and have no skip.
//
// Any Lua error ends the program by design, so the text of every SCRIPT is
// replaced by one of a few sound puzzle scripts chosen by that text. The data
// folder comes from QM_SOURCE_DIR (set by the tests' environment), else the
// source folder this harness was built from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/TAssetManager.h"
#include "engine/data/TXmlNode.h"
#include "platform/headless/THeadlessDevice.h"
#include "quest/CQuest.h"
#include "quest/ViewFactoryTable.h"
#include "tests/fuzz/FuzzHeadless.h"
#include "tests/fuzz/ViewFuzzSupport.h"
#include "views/CMiniGame.h"
#include "views/effects/CMiniFinish.h"

namespace {
THeadlessDevice* gDevice = nullptr;

const std::vector<const char*> kScripts = {
    "function OnOpen() if GetViewValue(myId, 'is_done') ~= 'true' then InitMiniGame(myId) end return 'true' end "
    "function OnReady() SetViewValue(myId, 'ready', 'yes') return 'true' end",
    "function OnOpen() InitMiniGame(myId) return 'true' end function OnClose() return 'true' end",
    "function OnReady() CloseView(myId) return 'true' end function OnInit() return 'true' end",
    "function Pick() return 'true' end",
    "",
};

// The work folder sees the demo data's assets (a link, removed at exit with the folder).
void SetUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const char* source = std::getenv("QM_SOURCE_DIR");
    const std::filesystem::path data = std::filesystem::path(source ? source : QM_SOURCE_DIR_DEFAULT) / "data" / "assets";
    const std::filesystem::path workDir = EnterFuzzWorkFolder("puzzle");
    std::filesystem::remove(workDir / "assets");
    std::filesystem::create_directory_symlink(data, workDir / "assets");
    gDevice = StartHeadlessEngine();
}

// Only plain names reach the file system: anything else gets no picture.
bool PlainName(const std::string& name)
{
    if (name.empty() || name.size() > 40)
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

void Frames(CQuest& quest, CView& game, int count, float dt = 0.1f)
{
    for (int frame = 0; frame < count; ++frame) {
        quest.Update(dt);
        game.Update(dt);
        game.DrawView();
        game.DrawOverlay();
    }
}

// Presses, drags and releases over the entities and a few fixed points.
void Mouse(CView& game)
{
    const std::vector<TPoint> points = MouseTargets(game, 24);
    for (size_t i = 0; i < points.size(); ++i) {
        const TPoint& p = points[i];
        const TPoint& next = points[(i + 1) % points.size()];
        game.OnMouseMove(p.x, p.y);
        game.OnMouseDown(p.x, p.y);
        game.Update(0.02f);
        // The halfway point in 64 bits: entities may stand at the ends of the int range.
        game.OnMouseMove(static_cast<int>((int64_t{p.x} + next.x) / 2), static_cast<int>((int64_t{p.y} + next.y) / 2));
        game.OnMouseMove(next.x, next.y);
        game.OnMouseUp(next.x, next.y);
        game.Update(0.05f);
    }
}

// The skip of the hint button, then the burst run out (bounded).
void SkipAndFinish(CQuest& quest, CMiniGame& game)
{
    if (game.IsInit() && !game.IsDone() && !CurrentMiniFinish && game.OnSkip())
        game.Finish();
    for (int i = 0; i < 60 && CurrentMiniFinish; ++i)
        Frames(quest, game, 1, 0.1f);
    game.PlayEnding(true);
    game.Solve();
    Frames(quest, game, 2);
}

void Exercise(CQuest& quest, CView& view)
{
    auto* game = SafeCast<CMiniGame>(&view);
    if (game)
        game->Init();
    else
        view.SetValue("is_init", "true");
    view.OnOpen();
    Frames(quest, view, 4);
    Mouse(view);
    Frames(quest, view, 4, 0.25f);
    Mouse(view);
    if (game)
        SkipAndFinish(quest, *game);
    else
        Frames(quest, view, 20, 0.1f);
    view.OnClose();
}

// Saves the puzzle, makes it again from the save through the factory, opens and saves that.
void SaveAndRebuild(CQuest& quest, CView& game)
{
    TXmlNode saved(game.GetKind());
    game.Save(saved);
    saved.Flush();
    saved.RestartChildren();
    CView* again = quest.CreateView(saved);
    if (!again)
        return;
    again->OnOpen();
    Frames(quest, *again, 2);
    Mouse(*again);
    TXmlNode resaved(again->GetKind());
    again->Save(resaved);
    again->OnClose();
}

void RunInput(const uint8_t* data, size_t size)
{
    TXmlNode root("file");
    if (!ReadViewFuzzXml(data, size, root, kScripts, 5))
        return;
    CQuest quest;
    std::vector<std::string> names;
    TXmlNode* child = nullptr;
    while (root.NextChild(&child) && names.size() < 3) {
        const SViewMaker* row = FindViewMaker(child->GetName());
        const std::string name = child->GetAttribute("name");
        if (!row || !row->puzzle || quest.FindViewDef(name))
            continue;
        quest.AddViewDef(name, *child);
        quest.AddAsset(name, AssetManager()->GetLayers(PlainName(name) ? "quests/quest_start/" + name + "/" : "none/"));
        names.push_back(name);
    }
    for (const std::string& name : names) {
        TXmlNode* definition = quest.FindViewDef(name);
        CView* game = definition ? quest.CreateView(*definition) : nullptr;
        if (!game)
            continue;
        quest.SetCurrentView(game);
        Exercise(quest, *game);
        SaveAndRebuild(quest, *game);
        quest.SetCurrentView(nullptr);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpOnce();
    RunInput(data, size);
    EndFuzzInput(gDevice);
    return 0;
}
