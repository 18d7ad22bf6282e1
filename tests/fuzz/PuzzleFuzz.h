#pragma once
// What the harnesses that play puzzle views share: sound puzzle scripts (any
// Lua error ends the program by design) and a play of a built puzzle view in
// a game scene on a headless device.
#include <cstdint>
#include <vector>

#include "quest/CQuest.h"
#include "tests/fuzz/ViewFuzzSupport.h"
#include "views/CMiniGame.h"
#include "views/CView.h"
#include "views/effects/CMiniFinish.h"

namespace puzzlefuzz {

// The scripts that stand in for every SCRIPT text of an input.
inline const std::vector<const char*> kScripts = {
    "function OnOpen() if GetViewValue(myId, 'is_done') ~= 'true' then InitMiniGame(myId) end return 'true' end "
    "function OnReady() SetViewValue(myId, 'ready', 'yes') return 'true' end",
    "function OnOpen() InitMiniGame(myId) return 'true' end function OnClose() return 'true' end",
    "function OnReady() CloseView(myId) return 'true' end function OnInit() return 'true' end",
    "function Pick() return 'true' end",
    "",
};

inline void Frames(CQuest& quest, CView& game, int count, float dt = 0.1f)
{
    for (int frame = 0; frame < count; ++frame) {
        quest.Update(dt);
        game.Update(dt);
        game.DrawView();
        game.DrawOverlay();
    }
}

// Presses, drags and releases over the entities and a few fixed points.
inline void Mouse(CView& game)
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
inline void SkipAndFinish(CQuest& quest, CMiniGame& game)
{
    if (game.IsInit() && !game.IsDone() && !CurrentMiniFinish && game.OnSkip())
        game.Finish();
    for (int i = 0; i < 60 && CurrentMiniFinish; ++i)
        Frames(quest, game, 1, 0.1f);
    game.PlayEnding(true);
    game.Solve();
    Frames(quest, game, 2);
}

// Starts the puzzle (the clock and the vault, views of their own kind, through
// their "is_init" value), opens it, runs frames and mouse strokes, and skips
// it when asked; then closes it.
inline void Exercise(CQuest& quest, CView& view, bool skip)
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
    if (game && skip)
        SkipAndFinish(quest, *game);
    else if (!game)
        Frames(quest, view, 20, 0.1f);
    view.OnClose();
}

} // namespace puzzlefuzz
