#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "animation/CHighlight.h"
#include "animation/CSpriteAnimModel.h"
#include "minigames/CArcimboldoView.h"
#include "minigames/CMiniClockView.h"
#include "minigames/CMiniFishView.h"
#include "minigames/CMiniFlowerclockView.h"
#include "minigames/CMiniKnightView.h"
#include "minigames/CMiniRostkiView.h"
#include "scene/entities/CVisual.h"
#include "tests/minigames/DemoPuzzleRig.h"

// The glow drawn with a piece's sprite: it rises while the mouse stands over
// the piece and is gone again once the mouse has left.
TEST(PuzzleHover, APiecesGlowRisesUnderTheMouseAndFadesWhenItLeaves)
{
    const struct {
        const char* slot;
        // The started puzzle of the demo definition, and the piece to hover.
        std::function<CView*(TDemoPuzzleRig&)> start;
        std::function<CEntity*(CView&)> piece;
        // A point on the piece.
        std::function<TPoint(CEntity&)> over;
    } cases[] = {
        {"letters",
         [](TDemoPuzzleRig& rig) {
             auto* view = rig.Make<CArcimboldoView>();
             view->Init();
             return view;
         },
         [](CView& view) { return static_cast<CArcimboldoView&>(view).GetTiles().at("m"); },
         [](CEntity& piece) { return piece.GetVisual()->GetPos(); }},
        {"fish",
         [](TDemoPuzzleRig& rig) {
             auto* view = rig.Make<CMiniFishView>();
             view->Init();
             return view;
         },
         [](CView& view) { return static_cast<CMiniFishView&>(view).FindButton("button_1"); },
         [](CEntity& piece) { return piece.GetVisual()->GetPos(); }},
        {"clock",
         [](TDemoPuzzleRig& rig) {
             auto* view = rig.Make<CMiniClockView>();
             view->SetValue("is_init", "true");
             return view;
         },
         [](CView& view) { return static_cast<CMiniClockView&>(view).GetHands().at("strelka_h"); },
         // Along the hand, 60 units from the pivot the hands share.
         [](CEntity& piece) {
             const float a = static_cast<CClockArrowEntity&>(piece).curAngle;
             return TPoint(400 + static_cast<int>(60 * std::sin(a)), 300 - static_cast<int>(60 * std::cos(a)));
         }},
        {"flowerclock", [](TDemoPuzzleRig& rig) { return rig.Make<CMiniFlowerclockView>(); },
         [](CView& view) { return static_cast<CMiniFlowerclockView&>(view).GetFlowers().at("cvet_03"); },
         [](CEntity& piece) { return piece.GetVisual()->GetPos(); }},
    };
    for (const auto& c : cases) {
        TDemoPuzzleRig rig(c.slot, c.slot, {"effects/rotater_fish.xml", "effects/show.xml"});
        CView* view = c.start(rig);
        ASSERT_NE(view, nullptr) << c.slot;
        view->Update(0.01f);
        CEntity* piece = c.piece(*view);
        ASSERT_NE(piece, nullptr) << c.slot;
        auto* sprite = SafeCast<CSpriteAnimModel>(piece->GetVisual()->GetAnimator()->GetModel("entity"));
        ASSERT_TRUE(sprite && sprite->GetHighlight()) << c.slot;
        const CHighlight& glow = *sprite->GetHighlight();
        const TPoint at = c.over(*piece);
        view->OnMouseMove(at.x, at.y);
        view->Update(0.3f);
        EXPECT_GT(glow.glowLevel, 0) << c.slot;
        view->OnMouseMove(1, 1);
        for (int i = 0; i < 20; ++i)
            view->Update(0.1f);
        EXPECT_EQ(glow.glowLevel, 0) << c.slot;
    }
}

namespace {

float SpriteGlow(CEntity& piece)
{
    auto* sprite = SafeCast<CSpriteAnimModel>(piece.GetVisual()->GetAnimator()->GetModel("entity"));
    return sprite && sprite->GetHighlight() ? sprite->GetHighlight()->glowLevel : -1;
}

// A press at a point the mouse has moved to, then the frames of the game.
void PressAt(CView& view, TPoint at)
{
    view.OnMouseMove(at.x, at.y);
    view.OnMouseDown(at.x, at.y);
    view.OnMouseUp(at.x, at.y);
    view.Update(0.01f);
}

} // namespace

// A move carries pieces away from a pointer that stays where it pressed and
// brings others under it: once the pieces rest, the one under the pointer
// glows and the one that left does not, before the mouse moves again.
TEST(PuzzleHover, AfterAMoveTheGlowFollowsWhatLiesUnderTheStillPointer)
{
    const struct {
        const char* slot;
        // Starts the demo puzzle and plays the move; the pieces that must
        // glow and stay dark afterwards.
        std::function<void(CView&, CEntity*& lit, CEntity*& dark)> play;
        std::function<float(CEntity&)> glow;
    } cases[] = {
        {"letters",
         [](CView& view, CEntity*& lit, CEntity*& dark) {
             auto& letters = static_cast<CArcimboldoView&>(view);
             letters.Init();
             letters.Update(0.01f);
             // The pair of slot 3 goes to the end; the tile of slot 5 slides into slot 3.
             dark = letters.GetSlot(3)->tile.In(letters);
             lit = letters.GetSlot(5)->tile.In(letters);
             PressAt(letters, dark->GetVisual()->GetPos());
             for (int i = 0; i < 400 && !(letters.GetArm()->IsIdle() && letters.GetSlot(3)->tile.In(letters) == lit);
                  ++i)
                 letters.Update(0.05f);
         },
         SpriteGlow},
        {"knights",
         [](CView& view, CEntity*& lit, CEntity*& dark) {
             auto& knights = static_cast<CMiniKnightView&>(view);
             knights.Init();
             knights.Update(0.01f);
             // The white knight jumps from a1 to b3 and the pointer stays on b3.
             dark = knights.FindCell("cell_a1");
             lit = knights.FindCell("cell_b3");
             PressAt(knights, dark->GetVisual()->GetPos());
             PressAt(knights, lit->GetVisual()->GetPos());
             for (int i = 0; i < 200 && knights.GetState() != CMiniKnightView::kIdle; ++i)
                 knights.Update(0.05f);
         },
         [](CEntity& cell) { return static_cast<CKnightCellEntity&>(cell).GetHighlight()->glowLevel; }},
        {"sprouts",
         [](CView& view, CEntity*& lit, CEntity*& dark) {
             auto& sprouts = static_cast<CMiniRostkiView&>(view);
             sprouts.Init();
             sprouts.Update(0.01f);
             // Two jars change places; the one picked first glides under the pointer.
             lit = sprouts.GetJars().at("banka_1_1").GetRaw();
             dark = sprouts.GetJars().at("banka_3_2").GetRaw();
             PressAt(sprouts, lit->GetVisual()->GetPos());
             PressAt(sprouts, dark->GetVisual()->GetPos());
             for (int i = 0; i < 100 && sprouts.GetMovingCount() > 0; ++i)
                 sprouts.Update(0.05f);
         },
         // The hover's glow (a jar standing right glows less).
         [](CEntity& jar) {
             const CHighlight& glow = static_cast<CMiniRostkiBankaEntity&>(jar).GetHighlight();
             return glow.maxLevel > 0.6f ? glow.glowLevel : 0.f;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        TDemoPuzzleRig rig(c.slot, c.slot);
        CView* view = rig.Make<CView>();
        ASSERT_NE(view, nullptr);
        CEntity *lit = nullptr, *dark = nullptr;
        c.play(*view, lit, dark);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(lit && dark);
        for (int i = 0; i < 20; ++i)
            view->Update(0.1f);
        EXPECT_GT(c.glow(*lit), 0);
        EXPECT_EQ(c.glow(*dark), 0);
    }
}
