#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "animation/CHighlight.h"
#include "animation/CSpriteAnimModel.h"
#include "minigames/CArcimboldoView.h"
#include "minigames/CMiniClockView.h"
#include "minigames/CMiniFishView.h"
#include "minigames/CMiniFlowerclockView.h"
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
