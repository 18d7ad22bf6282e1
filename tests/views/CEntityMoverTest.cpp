#include <gtest/gtest.h>

#include "scene/dynamic/CDynMeshObject.h"
#include "scene/dynamic/CDynamicObject.h"
#include "scene/entities/CComplexAnimEntity.h"
#include "scene/entities/CVisual.h"
#include "tests/scene/DynTestSupport.h"
#include "tests/views/HogTestSupport.h"
#include "views/effects/CEntityMover.h"

namespace {
TVec2 Key2(CScriptEffect& effect, const char* function, int key)
{
    auto* f = SafeCast<CAnimFunction2D>(effect.GetAnimator()->GetAnimation("move")->FindFunction(function));
    return f->spline.keys[static_cast<size_t>(key)].value;
}

float Key1(CScriptEffect& effect, const char* function, int key)
{
    auto* f = SafeCast<CAnimFunction1D>(effect.GetAnimator()->GetAnimation("move")->FindFunction(function));
    return f->spline.keys[static_cast<size_t>(key)].value;
}

// A strip whose places lie at (40, 8) of a panel at (200, 700), at half scale.
struct TStrip : IMoverPanels {
    TStrip() { MoverPanels = this; }
    ~TStrip() override { MoverPanels = nullptr; }
    float GetItemScale(CEntity*) override { return 0.5f; }
    TPoint GetItemPos(CEntity*) override { return TPoint(40, 8); }
    float FitScale(float w, float h) override { return std::min(1.0f, 34.0f / std::max(w, h)); }
    TRect GetPanelRect() override { return TRect(200, 700, 1000, 768); }
    void ReturnToPlace(std::unique_ptr<CBaseEntity>& entity) override { placed = std::move(entity); }
    std::unique_ptr<CBaseEntity> placed;
};

// A model standing for a particle system whose particles live while `alive` is set.
struct TTrail : CAnimModel {
    explicit TTrail(CAnimator* owner) : CAnimModel(owner, "trail") {}
    void LoadXml(TXmlNode&) override {}
    void Render() override {}
    void Update(float) override {}
    bool HasLiveParticles() const override { return alive; }
    bool alive = true;
};

// The cup of a plain scene (40 x 40 at centre (120, 120)) let go by its view.
// `more` adds further children to the scene.
std::unique_ptr<CEntity> TakeCup(THogRig& rig, const std::string& more = "")
{
    rig.Load(R"(<ENTITY id="cup" defModel="cup"><SCRIPT content="function OnPicked() SetValue('key','picked','yes') return 'true' end"/></ENTITY>)"
             R"(<ENTITY id="key" defModel="key"/>)"
             R"(<SCRIPT content="function OnAcquireItem(item) SetViewValue('hog','acquired',item) end"/>)" + more);
    CView* view = rig.quest->GetCurrentView();
    std::unique_ptr<CBaseEntity> cup = view->DetachEntity(view->FindEntity("cup"));
    return std::unique_ptr<CEntity>(static_cast<CEntity*>(cup.release()));
}
} // namespace

TEST(CEntityMover, FlightStartsAtTheMouseOnlyWhenTheClickWasFarFromTheItem)
{
    const struct {
        TPoint mouse;
        const char* scaleEffect;
        TVec2 start;
        float startScale;
    } cases[] = {
        {{130, 125}, "", {120, 120}, 1},  {{140, 140}, "", {120, 120}, 1}, {{141, 120}, "", {141, 120}, 1},
        {{120, 141}, "", {120, 141}, 1}, {{600, 600}, "0.5", {120, 120}, 0.5f}, {{600, 600}, "abc", {600, 600}, 1},
    };
    for (const auto& c : cases) {
        THogRig rig;
        TStrip strip;
        std::unique_ptr<CEntity> cup = TakeCup(rig);
        if (*c.scaleEffect)
            cup->SetValue("scale_effect", c.scaleEffect);
        MousePos = c.mouse;
        CEntityMover mover(std::move(cup), rig.quest.get(), 40, 40);
        const TVec2 start = Key2(mover, "moving", 0), target = Key2(mover, "moving", 1);
        EXPECT_EQ(start.x, c.start.x) << c.mouse.x << "," << c.mouse.y << " " << c.scaleEffect;
        EXPECT_EQ(start.y, c.start.y) << c.mouse.x << "," << c.mouse.y << " " << c.scaleEffect;
        EXPECT_EQ(Key1(mover, "scaling", 0), c.startScale);
        EXPECT_EQ(Key1(mover, "scaling", 1), 0.5f);
        // Place + panel corner + half the scaled picture (20 x 20).
        EXPECT_EQ(target.x, 250);
        EXPECT_EQ(target.y, 718);
    }
}

TEST(CEntityMover, EndActionRunsOnceAndTheCountDropsOnlyWithTheMover)
{
    THogRig rig;
    TStrip strip;
    const int before = ActiveMoverCount;
    std::unique_ptr<CEntity> taken = TakeCup(rig);
    taken->SetValue("draw", "false");
    taken->SetValue("pick", "false");
    taken->SetValue("acquire", "yes");
    auto* mover = new CEntityMover(std::move(taken), rig.quest.get(), 40, 40);
    auto* trail = new TTrail(mover->GetAnimator());
    mover->GetAnimator()->AddModelBack(trail);
    rig.quest->AddEffect(mover);
    EXPECT_EQ(ActiveMoverCount, before + 1);
    EXPECT_NE(mover->GetCarried(), nullptr);
    // 0.5 s of flight: the item lands in its place and hears OnPicked, once.
    for (int i = 0; i < 11; ++i)
        rig.Frame();
    ASSERT_NE(strip.placed, nullptr);
    EXPECT_EQ(strip.placed->GetValue("draw"), "true");
    EXPECT_EQ(strip.placed->GetValue("pick"), "true");
    EXPECT_EQ(rig.Count("hook OnPicked cup -> true"), 1);
    EXPECT_EQ(rig.Count("event acquire cup"), 1);
    EXPECT_EQ(rig.quest->FindEntity("key")->GetValue("picked"), "yes");
    // The location hears of the acquisition through the quest's events.
    rig.Frame();
    EXPECT_EQ(rig.quest->GetCurrentView()->GetValue("acquired"), "cup");
    // Landed while the trail still lives: not done, still counted, and the
    // end action does not run again, neither by the update nor when cut short.
    rig.Run(0.5f);
    EXPECT_FALSE(mover->IsDone());
    EXPECT_EQ(ActiveMoverCount, before + 1);
    mover->OnFinish();
    trail->alive = false;
    rig.Frame();
    EXPECT_TRUE(mover->IsDone());
    EXPECT_EQ(ActiveMoverCount, before + 1);
    rig.Frame();
    EXPECT_EQ(rig.quest->GetEffects().Count(), 0);
    EXPECT_EQ(ActiveMoverCount, before);
    EXPECT_EQ(rig.Count("hook OnPicked cup -> true"), 1);
}

TEST(CEntityMover, CutShortByTheQuestTheItemLandsAtOnceAndTheMoverGoesLater)
{
    // A location switch or a progress save finishes the quest's effects in mid-flight.
    THogRig rig;
    TStrip strip;
    auto* mover = new CEntityMover(TakeCup(rig), rig.quest.get(), 40, 40);
    rig.quest->AddEffect(mover);
    rig.Frame();
    ASSERT_EQ(strip.placed, nullptr);
    rig.quest->FinishEffects();
    ASSERT_NE(strip.placed, nullptr) << "the item is in its place before anything is saved";
    EXPECT_EQ(rig.Count("hook OnPicked cup -> true"), 1);
    EXPECT_TRUE(mover->IsDone());
    EXPECT_EQ(rig.quest->GetEffects().Count(), 1);
    rig.Frame();
    EXPECT_EQ(rig.quest->GetEffects().Count(), 0);
    EXPECT_EQ(rig.Count("hook OnPicked cup -> true"), 1);
}

TEST(CEntityMover, WithoutAPanelTheItemLandsBackInTheScene)
{
    THogRig rig;
    std::unique_ptr<CEntity> cup = TakeCup(rig);
    CEntityMover mover(std::move(cup), rig.quest.get(), 40, 40);
    mover.OnFinish();
    EXPECT_NE(rig.quest->GetCurrentView()->FindEntity("cup"), nullptr);
}

TEST(CHogMover, HeldItemFliesBackToItsLayerAndLandsInTheView)
{
    THogRig rig;
    CHogView* view = rig.Load(R"(<TASKS><HEAP name="t1" count="1"/></TASKS>)"
                              R"(<ENTITY id="match" defModel="hog!key"><SCRIPT content="function OnPush() return 'true' end"/></ENTITY>)"
                              R"(<HOG id="lamp" hog="t1" tool="match" defModel="lamp"/>)");
    AddHogTask(*rig.quest, "t1");
    rig.quest->TakeIntoHand(view->DetachEntity(view->FindEntity("match")));
    rig.quest->GetHandItem()->GetVisual()->SetPos(600, 300);
    const int before = ActiveMoverCount;
    // A miss: the held match flies back from where it was to the centre of its layer.
    view->OnMouseDown(900, 500);
    EXPECT_EQ(rig.quest->GetHandItem(), nullptr);
    ASSERT_EQ(ActiveMoverCount, before + 1);
    auto* mover = SafeCast<CHogMover>(rig.quest->GetEffects().At(rig.quest->GetEffects().Count() - 1));
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(Key2(*mover, "moving", 0).x, 600);
    EXPECT_EQ(Key2(*mover, "moving", 1).x, 320);
    EXPECT_EQ(Key2(*mover, "moving", 1).y, 120);
    rig.Run(0.7f);
    CBaseEntity* match = view->FindEntity("match");
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->GetVisual()->GetPos(), TPoint(320, 120));
    EXPECT_EQ(rig.Count("hook OnPush match -> true"), 1);
    EXPECT_EQ(ActiveMoverCount, before);
    // Applied where it fits, the match is used up: nothing flies back.
    rig.quest->TakeIntoHand(view->DetachEntity(match));
    view->Update(0.05f);
    EXPECT_TRUE(view->OnMouseDown(520, 120));
    EXPECT_EQ(rig.Item("lamp")->GetValue("go"), "true");
}

namespace {
// The mesh of a tree with the objects "leaf" (60 x 40 around (300, 200)) and
// "stem", for an entity <ANIM id="tree" script="assets/dyn/two.dyn"/>.
void WriteTree(THogRig& rig)
{
    rig.render.WritePng("dyn/red.png", 4, 4, [](int, int) { return 0xFF0000FFu; });
    rig.render.sandbox.Dir().Write(
        "assets/dyn/two.dyn", DynFileBytes(std::string("frames 0 0\nmaterial 0 dyn/red.png\n") +
                                           DynQuad("leaf", 0, 300, 200, 0, 30, 20, 1, 0) +
                                           DynQuad("stem", 0, 600, 200, 0, 10, 10, 1, 0)));
}
const char* const kTree = R"(<ANIM id="tree" script="assets/dyn/two.dyn"/>)";
} // namespace

TEST(CEntityMover, FlightFromAMeshObjectStartsAtItsCentreAndHidesItAtTheFirstDraw)
{
    THogRig rig;
    TStrip strip;
    WriteTree(rig);
    std::unique_ptr<CEntity> cup = TakeCup(rig, kTree);
    auto* source = SafeCast<CComplexAnimEntity>(rig.quest->GetCurrentView()->FindEntity("tree"));
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->IsDynamic());
    CDynamicObject* mesh = source->GetAnimModel();
    auto* mover = new CEntityMover(rig.quest.get(), std::move(cup), source, "leaf");
    rig.quest->AddEffect(mover);
    // The leaf's box is 60 x 40 around (300, 200); 34 / 60 fits it into the strip.
    EXPECT_EQ(Key2(*mover, "moving", 0).x, 300);
    EXPECT_EQ(Key2(*mover, "moving", 0).y, 200);
    EXPECT_NEAR(Key1(*mover, "scaling", 1), 34.0f / 60, 1e-6);
    // The carried cup is found by id while it flies.
    EXPECT_EQ(rig.quest->FindEntity("cup"), mover->GetCarried());
    EXPECT_TRUE(mesh->FindObject("leaf")->visible);
    // The leaf leaves the tree as its flying copy shows, and the tree keeps
    // that in its values, so that it stays gone after a save.
    rig.quest->DrawOverlay();
    EXPECT_FALSE(mesh->FindObject("leaf")->visible);
    EXPECT_TRUE(mesh->FindObject("stem")->visible);
    EXPECT_EQ(source->GetValue("_leaf"), "0");
}

TEST(CEntityMover, FlightFromAMeshObjectEndedBeforeItsFirstDrawStillTakesTheObject)
{
    // An item given back at once ("applied"), and a save or location switch
    // in the frame the flight began.
    for (const bool applied : {true, false}) {
        THogRig rig;
        TStrip strip;
        WriteTree(rig);
        rig.Load(std::string(R"(<ENTITY id="cup" defModel="cup" applied=")") + (applied ? "true" : "false") +
                 "\"/>" + kTree);
        auto* source = SafeCast<CComplexAnimEntity>(rig.quest->GetCurrentView()->FindEntity("tree"));
        ASSERT_NE(source, nullptr);
        rig.quest->PickObj("cup", "tree", "leaf");
        if (!applied)
            rig.quest->FinishEffects();
        ASSERT_NE(strip.placed, nullptr) << "applied " << applied;
        EXPECT_EQ(source->GetValue("_leaf"), "0") << "applied " << applied;
        rig.Frame();
        EXPECT_FALSE(source->GetAnimModel()->FindObject("leaf")->visible) << "applied " << applied;
        EXPECT_TRUE(source->GetAnimModel()->FindObject("stem")->visible);
    }
}

TEST(CDiaryMover, EntityFadesInItsViewAndLeavesItAtTheEnd)
{
    THogRig rig;
    rig.Load(R"(<ENTITY id="note" defModel="cup"/>)");
    CView* view = rig.quest->GetCurrentView();
    auto* note = SafeCast<CEntity>(view->FindEntity("note"));
    const int before = ActiveMoverCount;
    auto* mover = new CDiaryMover(note, rig.quest.get(), "page3");
    rig.quest->AddEffect(mover);
    EXPECT_EQ(mover->GetCarried(), nullptr);
    // The file fades "entity.trans" from 1 to 0.5 over 0.5 s; the note follows.
    rig.Run(0.25f);
    const float half = note->GetVisual()->GetFloat("entity.trans");
    EXPECT_GT(half, 0.5f);
    EXPECT_LT(half, 1.0f);
    rig.Run(0.5f);
    EXPECT_EQ(view->FindEntity("note"), nullptr);
    EXPECT_EQ(rig.Count("event diary page page3"), 1);

    EXPECT_EQ(ActiveMoverCount, before);
}
