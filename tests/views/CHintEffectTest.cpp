#include <gtest/gtest.h>

#include "animation/CInsect.h"
#include "engine/render/TRender.h"
#include "quest/CBottomPanel.h"
#include "scene/SceneModels.h"
#include "scene/entities/CVisual.h"
#include "scene/particles/CParticleEmitter.h"
#include "scene/particles/CParticleGizmo.h"
#include "tests/views/GameRigs.h"
#include "tests/views/ViewTestSupport.h"
#include "views/effects/CHintEffect.h"

// The room (see TRoomRig): "lower" covers (100..199, 100..199), "hotspot" (300..349, 300..349).
namespace {

// A particle system of that id keeping count particles of a given life.
std::string Part(const std::string& id, const std::string& count, const std::string& life = "0.5")
{
    return "<MODEL type=\"part_system\" id=\"" + id + "\"><EMITTER type=\"simple\" instant_emit=\"true\" count=\"" + count +
           "\"><SOURCE type=\"point\" x=\"0\" y=\"0\"/><DEST type=\"point\" x=\"0\" y=\"0\"/>"
           "<CREATOR><LIFETIME val=\"" +
           life + "\"/></CREATOR></EMITTER><PARTICLE geometry=\"sprite\" texture=\"dot\"/></MODEL>";
}

struct THintRig : TRoomRig {
    explicit THintRig(const std::string& burst = "12")
    {
        InstallSceneModels();
        render.WritePng("dot.png", 8, 8, [](int, int) { return 0xFFFFFFFFu; });
        WriteAsset(CHintEffect::kFile,
                   "<ANIMATOR>" + Part("part1", "5") + Part("part2", "5") + Part("part3", burst) +
                       // The burst is one puff: the file's animation shuts its emitter after it.
                       R"(<ANIMATION name="done"><FUNC type="1d" name="puff" handle="part3.emission" linear="true">
                           <POINT t="0" val="0"/><POINT t="1.8" val="0"/></FUNC></ANIMATION>)"
                       "</ANIMATOR>");
    }
    // The quest's hint table "quests/quest_start/hint.xml" with that text
    // (a key is its "tex" after the first character).
    void HintTable(const std::string& layers)
    {
        WriteAsset("quests/quest_start/hint.xml", layers);
        quest->LoadHintPoints();
    }
    CView* Room()
    {
        return LoadRoom(R"(<ENTITY id="lower" defModel="lower"/><ENTITY id="spot" defModel="hotspot" area="hotspot"/>)");
    }
};

// Runs the effect until it is done (false when it never ends).
bool RunOut(CHintEffect& effect, float step = 0.05f, int limit = 400)
{
    for (int i = 0; i < limit && !effect.IsDone(); ++i)
        effect.Update(step);
    return effect.IsDone();
}

} // namespace

TEST(CHintEffect, FliesFromTheFlaskThroughMidHeightAndBurstsOverTheEntity)
{
    THintRig rig;
    CView* view = rig.Room();
    CHintEffect effect(view->FindEntity("lower"));
    const TVec2* p = effect.GetCurve();
    // From the flask of the scene's HUD bar.
    const TVec2 flask = rig.quest->GetHudBar()->GetFlaskPoint();
    EXPECT_EQ(p[0], flask);
    EXPECT_EQ(p[1], TVec2(flask.x, flask.y - 120));
    EXPECT_EQ(p[2], TVec2(150, 384));
    EXPECT_EQ(p[3], TVec2(150, 150));
    EXPECT_EQ(effect.GetBurstEmission(), 12);
    // The trail leaves the flask; the burst waits.
    for (int i = 0; i < 10; ++i)
        effect.Update(0.05f);
    // The trail's sources ride the curve: at the tenth update, 0.45 s of 1.5.
    TVec2 expected;
    CubicBezierPoint(expected, BezierCurve{p[0], p[1], p[2], p[3]}, 0.45f / 1.5f);
    for (int i = 0; i < 2; ++i) {
        const TVec2 at = effect.GetPart(i)->GetEmitter()->GetSource()->pos.Get();
        EXPECT_NEAR(at.x, expected.x, 0.01);
        EXPECT_NEAR(at.y, expected.y, 0.01);
    }
    EXPECT_EQ(effect.GetPart(2)->GetParticleCount(), 0);
    EXPECT_FALSE(effect.IsBurstStarted());
    for (int i = 0; i < 22; ++i)
        effect.Update(0.05f);
    EXPECT_TRUE(effect.IsBurstStarted());
    effect.Update(0.05f);
    EXPECT_GT(effect.GetPart(2)->GetParticleCount(), 0);
    EXPECT_TRUE(RunOut(effect));
    EXPECT_TRUE(rig.Logged("effect CHintEffect towards lower"));
    EXPECT_TRUE(rig.Logged("effect CHintEffect bursts at 150 150"));
}

TEST(CHintEffect, AnEntryOfTheHintTableWinsOverTheVisual)
{
    THintRig rig;
    rig.HintTable(R"(<LAYER tex="#room:lower" x="10" y="20" w="41" h="40"/>
        <LAYER tex="#room:spot:hotspot" x="500" y="500" w="10" h="10"/>)");
    CView* view = rig.Room();
    CHintEffect table(view->FindEntity("lower"));
    EXPECT_EQ(table.GetCurve()[3], TVec2(30, 40));
    // The key of an entity with an area names the area too.
    CHintEffect area(view->FindEntity("spot"));
    EXPECT_EQ(area.GetCurve()[3], TVec2(505, 505));
}

TEST(CHintEffect, AnEntityOfAViewNotShownOpensItOutsideProbeMode)
{
    THintRig rig;
    CView* view = rig.Room();
    // A location: in probe mode the quest would only note it as the place a click leads to.
    TElement definition(R"(<VIEW name="room" type="base"/>)");
    rig.quest->AddViewDef("room", *definition);
    rig.quest->probeMode = true;
    { CHintEffect shown(view->FindEntity("lower")); }
    EXPECT_FALSE(rig.Logged("view hint opens room"));
    rig.quest->SetCurrentView(nullptr);
    { CHintEffect hidden(view->FindEntity("lower")); }
    EXPECT_TRUE(rig.Logged("view hint opens room"));
    EXPECT_EQ(rig.quest->probeLocation, "");  // the quest really opened it
    EXPECT_TRUE(rig.quest->probeMode);
    rig.quest->probeMode = false;
}

TEST(CHintEffect, WithSideBarsATargetOffScreenMovesInByAtMostHalfTheEntityWidth)
{
    const struct {
        int barLeft;
        float x, expected;
    } cases[] = {
        {0, -300, -300},    // a window: never moved
        {100, -300, -250},  // two quarter widths of 100, no more
        {100, -110, -85},   // one step reaches the visible width
        {100, 1400, 1350},  // right side: W − L = 1180
    };
    for (const auto& c : cases) {
        THintRig rig;
        rig.HintTable("<LAYER tex=\"#room:lower\" x=\"" + std::to_string(static_cast<int>(c.x) - 5) +
                      "\" y=\"0\" w=\"10\" h=\"10\"/>");
        CView* view = rig.Room();
        RenderContext->viewport = TRect(c.barLeft, 0, 1280 - c.barLeft, 768);
        CHintEffect effect(view->FindEntity("lower"));
        EXPECT_EQ(effect.GetCurve()[3].x, c.expected) << c.barLeft << " " << c.x;
        RenderContext->viewport = TRect(0, 0, 1280, 768);
    }
}

TEST(CHintEffect, APanelPointFollowsThePanelWhileItSlides)
{
    THintRig rig;
    // The scene's inventory panel, shown at the bottom of the canvas, then
    // 68 units higher on its way.
    TWindow* panel = rig.quest->GetCurrentPanel();
    const TPoint shown = rig.quest->GetPanelOrigin(panel);
    panel->MoveTo(shown.x, shown.y - 68);
    CHintEffect effect(true, 200, 40);
    EXPECT_EQ(effect.GetCurve()[3], TVec2(200, -28));
    panel->MoveTo(shown.x, shown.y);
    effect.Update(0.05f);
    EXPECT_EQ(effect.GetCurve()[3], TVec2(200, 40));
    EXPECT_EQ(effect.GetCurve()[2], TVec2(200, 384));
    CHintEffect screen(false, 200, 40);
    EXPECT_EQ(screen.GetCurve()[3], TVec2(200, 40));
}

TEST(CHintEffect, AZeroBurstIsDoneInTheUpdateAfterIt)
{
    THintRig rig("0");
    CHintEffect effect(false, 300, 300);
    int updates = 0;
    while (!effect.IsBurstStarted() && updates < 100) {
        effect.Update(0.1f);
        ++updates;
    }
    ASSERT_TRUE(effect.IsBurstStarted());
    EXPECT_FALSE(effect.IsDone());
    effect.Update(0.1f);
    EXPECT_TRUE(effect.IsDone());
}

TEST(CHintEffect, WithoutItsParticleSystemsItEndsAtOnce)
{
    THintRig rig;
    rig.WriteAsset(CHintEffect::kFile, "<ANIMATOR/>");
    CHintEffect effect(false, 1, 1);
    EXPECT_TRUE(effect.IsDone());
    effect.Update(0.1f);
    effect.Draw();
}
