/*
 * Loads small rooms from inline XML and checks how their entities behave: attributes, placement,
 * hit tests, script hooks, clicks, child effects, animations, removal and saving. Most tests share
 * a fixture that builds a view through the rig and looks entities up by id. They then act on an
 * entity or on the view and read the outcome from entity values, the rig's log or the quest's
 * fields. Queued work such as deletion, the reaping of effects and animation reports happens in
 * the view's Update, so those tests must step it before they check.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "scene/effects/CLightenEffect.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CMiniGameEntity.h"
#include "scene/entities/CVisual.h"
#include "tests/engine/data/XmlDump.h"
#include "tests/scene/SceneRigs.h"
#include "tests/scene/SceneTestSupport.h"

namespace {

// Keeps the rig and the view it loaded together for one test. The view is null until Load runs, so
// Load, or rig.LoadRoom directly, has to come before Entity. Entity searches again on each call,
// which lets a test remove an entity and create another under the same id without holding a stale
// pointer.
class CEntityTest : public ::testing::Test {
protected:
    CEntity* Entity(const std::string& id) { return SafeCast<CEntity>(view->FindEntity(id)); }
    void Load(const std::string& children) { view = rig.LoadRoom(children); }

    TRoomRig rig;
    CView* view = nullptr;
};

// An effect that counts its end actions and is done when told.
class TCountingEffect : public CBaseEffect {
public:
    // Holds a reference to the test's own counter, so that counter must outlive the effect.
    explicit TCountingEffect(int& finishes) : finishes(finishes) {}
    void Update(float) override {}
    void OnFinish() override { ++finishes; }
    int& finishes;
};

}  // namespace

TEST_F(CEntityTest, ElementGivesIdKindValuesAndTheClassChain)
{
    Load(R"(<ENTITY id="cup" defModel="lower" pick="false" color="red"/>)");
    CEntity* cup = Entity("cup");
    ASSERT_NE(cup, nullptr);
    EXPECT_EQ(cup->GetKind(), "ENTITY");
    EXPECT_EQ(cup->GetValue("color"), "red");
    // The id is kept apart from the values: asking for it by name gives the same empty string as a
    // name that was never set.
    EXPECT_EQ(cup->GetValue("id"), "");
    EXPECT_EQ(cup->GetValue("missing"), "");
    EXPECT_TRUE(cup->IsKindOf(CBaseEntity::ClassId()));
    EXPECT_TRUE(cup->persistent);
    EXPECT_EQ(cup->GetOwner(), view);
    EXPECT_EQ(cup->GetVisual()->GetPos(), TPoint(150, 150));
    EXPECT_EQ(cup->GetLevel(), 1);  // index of the layer "lower"
}

TEST_F(CEntityTest, CentreOfTenTwentyKeepsThePictureWhereItWas)
{
    Load(R"(<ENTITY id="p" defModel="piece" cent_x="10" cent_y="20"/>)");
    CVisual* v = Entity("p")->GetVisual();
    EXPECT_EQ(v->GetVector("entity.center"), TVec2(10, 20));
    // The centre offset is added to the layer's corner: (150 + 10, 75 + 20) = (160, 95). The box
    // is measured back from that centre, so it still begins at (150, 75).
    EXPECT_EQ(v->GetPos(), TPoint(160, 95));
    // The box covers the same pixels as the layer.
    EXPECT_TRUE(v->HitTestBox({150, 75}));
    // The left edge is inside the box and the right edge outside: x runs from 150 to 249, a width
    // of 100.
    EXPECT_FALSE(v->HitTestBox({149, 75}));
    EXPECT_TRUE(v->HitTestBox({249, 124}));
    EXPECT_FALSE(v->HitTestBox({250, 124}));
}

TEST_F(CEntityTest, HitTestsFollowClickRectangleClickModeAndAlpha)
{
    Load(R"(<ENTITY id="u" defModel="upper"/><ENTITY id="full" defModel="upper" click_mode="full"/>)"
         R"(<ENTITY id="area" defModel="upper" area="hotspot"/><ENTITY id="all" defModel="upper" area="view"/>)"
         R"(<ENTITY id="p" defModel="piece"/>)");
    EXPECT_FALSE(Entity("u")->HitTest({160, 150}));  // transparent texel
    EXPECT_TRUE(Entity("u")->HitTest({210, 150}));
    // The same transparent point that "u" rejects is a hit here, because the full mode tests the
    // box and ignores the pixels.
    EXPECT_TRUE(Entity("full")->HitTest({160, 150}));
    EXPECT_TRUE(Entity("area")->HitTest({300, 300}));
    // An area replaces the entity's own picture for hit tests: this point is opaque in "upper" but
    // lies outside the hotspot.
    EXPECT_FALSE(Entity("area")->HitTest({210, 150}));
    EXPECT_TRUE(Entity("all")->HitTest({1279, 767}));
    // With the same limit of 30, x = 210 misses and x = 211 hits, so the two neighbouring points
    // lie on either side of the limit.
    EXPECT_FALSE(Entity("p")->HitTestAlpha({210, 85}, 30));
    EXPECT_TRUE(Entity("p")->HitTestAlpha({211, 85}, 30));
}

// The mode is kept as the value changes, whichever road sets it: CEntity's
// SetValue, or the base's that some kinds call past it.
TEST_F(CEntityTest, ClickModeChangedLaterSwitchesBetweenBoxAndPixelTest)
{
    Load(R"(<ENTITY id="u" defModel="upper"/>)");
    CEntity* u = Entity("u");
    const TPoint transparent(160, 150);
    // Only the exact text "full" selects the box test; "FULL" and unknown words give the pixel
    // test. Each step starts from the mode the one before left behind, so "pixel" after "full"
    // also proves the switch back.
    const std::vector<std::pair<std::string, bool>> steps = {
        {"full", true}, {"", false}, {"FULL", false}, {"full", true}, {"pixel", false}};
    for (const auto& [mode, hit] : steps) {
        u->SetValue("click_mode", mode);
        EXPECT_EQ(u->HitTest(transparent), hit) << mode;
    }
    // The qualified name turns off virtual dispatch, so this runs the base version even if CEntity
    // overrides it.
    u->CBaseEntity::SetValue("click_mode", "full");
    EXPECT_TRUE(u->HitTest(transparent));
    u->CBaseEntity::SetValue("click_mode", "");
    EXPECT_FALSE(u->HitTest(transparent));
}

TEST_F(CEntityTest, MissingLayersNamedByTheDataAreSkippedWithOneLine)
{
    // Capturing starts before Load because the message is written while the room is being built.
    testing::internal::CaptureStderr();
    Load(R"(<ENTITY id="ghost" defModel="nowhere"/><ENTITY id="g2" defModel="lower" area="nowhere"/>)");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("nowhere"), std::string::npos);
    ASSERT_NE(Entity("ghost"), nullptr);
    EXPECT_FALSE(Entity("ghost")->GetVisual()->HasTextures());
    EXPECT_FALSE(Entity("ghost")->HitTest({150, 150}));
    // An area whose layer is not found leaves a click rectangle of zero width.
    EXPECT_EQ(Entity("g2")->clickRect.right, Entity("g2")->clickRect.left);
    // An entity without textures must also get through an update and a draw.
    view->Update(0.1f);
    view->DrawView();
}

TEST_F(CEntityTest, ATransparentPixelLetsTheClickThroughToTheEntityBelow)
{
    Load(R"(<ENTITY id="lower" defModel="lower"><SCRIPT content="function Pick() return 'true' end"/></ENTITY>)"
         R"(<ENTITY id="upper" defModel="upper"><SCRIPT content="function Pick() return 'true' end"/></ENTITY>)");
    view->OnMouseDown(160, 150);
    EXPECT_TRUE(rig.Logged("hook Pick lower -> true"));
    EXPECT_FALSE(rig.Logged("hook Pick upper -> true"));
    rig.log.clear();
    view->Update(0.02f);
    view->OnMouseDown(210, 150);
    // Compares the whole log, so this also proves that the lower entity was not asked once the
    // upper one took the click.
    EXPECT_EQ(rig.log, std::vector<std::string>{"hook Pick upper -> true"});
}

TEST_F(CEntityTest, HooksRunOnlyForFunctionNameBracketAndCountOnlyTrue)
{
    // "handled" is what CallScript returns, while "called" tells whether the hook left anything in
    // the log. A hook that runs and returns nothing or 'false' is called but not handled.
    struct Case {
        const char* script;
        bool handled;
        bool called;
    } cases[] = {
        {"function Pick() return 'true' end", true, true},
        {"function Pick () return 'true' end", false, false},  // not "function Pick("
        {"function Pick() end", false, true},                   // returns nothing
        {"function Pick() return 'false' end", false, true},
        {"function Apply(id) return 'true' end", false, false},
    };
    for (const Case& c : cases) {
        rig.log.clear();
        TXmlNode root("file");
        ParseXml(std::string("<ENTITY id=\"e\" defModel=\"lower\"><SCRIPT content=\"") + c.script +
                     "\"/></ENTITY>",
                 root);
        TXmlNode* e = nullptr;
        root.NextChild(&e);
        view = view ? view : rig.LoadRoom("");
        view->CreateEntity(*e);
        // Taken from the back of the list, not looked up by id: every case uses the id "e", and a
        // removed entity is deleted only at an update, which this loop never runs.
        CBaseEntity* entity = view->GetEntities().back().get();
        EXPECT_EQ(entity->CallScript("Pick", "", ""), c.handled) << c.script;
        EXPECT_EQ(!rig.log.empty(), c.called) << c.script;
        view->RemoveEntity(entity);
    }
}

TEST_F(CEntityTest, ApplyOfAPickOnlyScriptRunsPickUnlessPickFalseCatchObjOrProbing)
{
    const char* pick = "function Pick() return 'true' end";
    // The third case has CatchObj only inside a Lua comment, where it can't run, and it still
    // stops the fallback to Pick. It is the script's text that counts. The last case repeats the
    // first with probing on.
    struct Case {
        std::string attributes, script;
        bool probe;
        bool handled;
    } cases[] = {
        {"", pick, false, true},
        {"pick=\"false\"", pick, false, false},
        {"", std::string(pick) + " -- CatchObj", false, false},
        {"", pick, true, false},
    };
    for (const Case& c : cases) {
        TXmlNode root("file");
        ParseXml("<ENTITY id=\"e\" defModel=\"lower\" " + c.attributes + "><SCRIPT content=\"" + c.script +
                     "\"/></ENTITY>",
                 root);
        TXmlNode* e = nullptr;
        root.NextChild(&e);
        view = view ? view : rig.LoadRoom("");
        view->CreateEntity(*e);
        CBaseEntity* entity = view->GetEntities().back().get();
        rig.quest->probeMode = c.probe;
        rig.log.clear();
        EXPECT_EQ(entity->CallScript("Apply", "key", ""), c.handled) << c.attributes << " " << c.script;
        EXPECT_EQ(rig.Logged("hook Pick e -> true"), c.handled);
        // Switched off again before the removal, so probing covers only the call under test.
        rig.quest->probeMode = false;
        view->RemoveEntity(entity);
    }
}

TEST_F(CEntityTest, ClickWithAHeldItemAppliesItWithoutScriptPicksUp)
{
    Load(R"(<ENTITY id="door" defModel="lower"><SCRIPT content="function Apply(id) return 'true' end"/></ENTITY>)"
         R"(<ENTITY id="coin" defModel="hotspot"/>)");
    rig.quest->TakeIntoHand(std::make_unique<CEntity>("key", nullptr, new CVisual()));
    // This is a global that outlives the test, so it is cleared first to make sure the value
    // checked below was set by this click.
    LastApplyTarget = "";
    EXPECT_TRUE(Entity("door")->OnClick(150, 150));
    EXPECT_TRUE(rig.Logged("hook Apply door key -> true"));
    EXPECT_EQ(LastApplyTarget, "door");
    // No script: a plain click and an applied item both pick the object up.
    EXPECT_TRUE(Entity("coin")->OnClick(310, 310));
    EXPECT_TRUE(rig.Logged("quest PickObj coin"));
    EXPECT_EQ(rig.quest->probeTaken, "true");
}

namespace {
// Records LastApplyTarget as the script's PickObj call sees it.
class TWitnessQuest : public TSceneQuest {
public:
    void PickObj(const std::string& id, const std::string&, const std::string&) override { seen = LastApplyTarget + "/" + id; }
    std::string seen;
};
}  // namespace

TEST(CEntity, LastApplyTargetIsSetBeforeApplyRuns)
{
    TRoomRig rig;
    // Destroys the old quest before the new one is built. A plain assignment would construct the
    // new quest while the old one was still alive.
    rig.quest.reset();
    rig.quest = std::make_unique<TWitnessQuest>();
    // The new quest needs the room before LoadRoom asks for it.
    rig.quest->AddAsset("room", rig.room);
    CView* view = rig.LoadRoom(
        R"(<ENTITY id="door" defModel="lower"><SCRIPT content="function Apply(id) PickObj(id) return 'true' end"/></ENTITY>)");
    // A value that gives a late assignment away: if the target were set after the script ran, the
    // witness would read "old/key" instead of "door/key".
    LastApplyTarget = "old";
    EXPECT_TRUE(view->FindEntity("door")->CallScript("Apply", "key", ""));
    EXPECT_EQ(static_cast<TWitnessQuest*>(rig.quest.get())->seen, "door/key");
    EXPECT_EQ(rig.quest->scriptEntity.GetRaw(), view->FindEntity("door"));
}

TEST_F(CEntityTest, WeakPointersReadNullOnceTheEntityIsDeleted)
{
    Load(R"(<ENTITY id="cup" defModel="lower"/>)");
    TSafePointer<CBaseEntity*> a(Entity("cup"));
    TSafePointer<CBaseEntity*> b = a;
    EXPECT_TRUE(a && b);
    view->RemoveEntity(Entity("cup"));
    EXPECT_TRUE(a);  // queued, deleted at the next update
    view->Update(0.02f);
    // Deleting the entity clears the first pointer and its copy alike, so neither is left
    // dangling.
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_FALSE(rig.quest->scriptEntity);
}

TEST_F(CEntityTest, OnCompleteFiresOncePerFinishedAnimation)
{
    // The animation fades "entity.trans" from 1 to 0 over 0.2 seconds.
    rig.WriteAsset("anim/swing.xml", R"(<ANIMATOR><MODEL type="sprite" id="entity"/>)"
                                     R"(<ANIMATION name="swing" active_func="f"><FUNC type="1d" name="f" handle="entity.trans">)"
                                     R"(<POINT t="0" val="1"/><POINT t="0.2" val="0"/></FUNC></ANIMATION></ANIMATOR>)");
    Load(R"(<ENTITY id="door" defModel="lower" animator="anim/swing.xml!swing">)"
         R"(<SCRIPT content="n = 0 function OnComplete(a) n = n + 1 SetValue(myId, 'seen', a .. n) end"/></ENTITY>)");
    // Thirty steps of 0.05 make 1.5 seconds, far past the end of the animation. A hook that fired
    // again on later frames would raise the count above "swing1".
    for (int i = 0; i < 30; ++i)
        view->Update(0.05f);
    EXPECT_EQ(Entity("door")->GetValue("seen"), "swing1");
    EXPECT_EQ(Entity("door")->GetValue("last_completed"), "swing");
    // Played again under the same name: not reported again until last_completed changes.
    Entity("door")->GetVisual()->PlayAnimation("swing");
    for (int i = 0; i < 10; ++i)
        view->Update(0.05f);
    EXPECT_EQ(Entity("door")->GetValue("seen"), "swing1");
    Entity("door")->SetValue("last_completed", "");
    view->Update(0.05f);
    // The count goes on from 1 to 2, so the script's globals last between hook calls; running "n =
    // 0" again would give "swing1". The single step of 0.05 is shorter than the animation, so the
    // report comes from the run that had already finished.
    EXPECT_EQ(Entity("door")->GetValue("seen"), "swing2");
}

TEST_F(CEntityTest, ChildEffectsAreReapedOnePerFrameAndDrawnWithTheEntity)
{
    Load(R"(<ENTITY id="cup" defModel="lower" draw="false"/>)");
    int finishes = 0;
    for (int i = 0; i < 2; ++i) {
        auto* e = new TCountingEffect(finishes);
        e->SetDone();
        Entity("cup")->AddEffect(e);
    }
    EXPECT_FALSE(Entity("cup")->draw);
    view->Update(0.02f);
    // Both effects were done before they were added, yet one update removes just one: 2, then 1,
    // then 0.
    EXPECT_EQ(Entity("cup")->GetEffects().Count(), 1);
    view->Update(0.02f);
    EXPECT_EQ(Entity("cup")->GetEffects().Count(), 0);
    EXPECT_EQ(finishes, 0);  // reaping is no end action
}

TEST_F(CEntityTest, ShineIsAddedOverItsLayerOutsideExpertModeAndRemovedAgain)
{
    Load(R"(<ENTITY id="door" defModel="lower"/><ENTITY id="cup" defModel="lower"/>)");
    Entity("cup")->ShowShine(true);  // no layer "shinecup"
    EXPECT_EQ(Entity("cup")->GetEffects().Count(), 0);
    Entity("door")->ShowShine(true);
    Entity("door")->ShowShine(true);  // re-bound, not added twice
    ASSERT_EQ(Entity("door")->GetEffects().Count(), 1);
    EXPECT_TRUE(SafeCast<CLightenEffect>(Entity("door")->GetEffects().At(0)));
    Entity("door")->ShowShine(false);
    EXPECT_EQ(Entity("door")->GetEffects().Count(), 0);

    CreateProfileStore();
    // The mode is stored per user, with the current user's name as part of the key.
    ProfileStore()->SetString("game_mode_" + ProfileStore()->GetCurrentUser(), "expert");
    Entity("door")->ShowShine(true);
    EXPECT_EQ(Entity("door")->GetEffects().Count(), 0);
    // The store is global, so it is destroyed here to keep expert mode from leaking into later
    // tests.
    DestroyProfileStore();
}

TEST_F(CEntityTest, SaveThenLoadThenSaveGivesTheSameElement)
{
    Load(R"(<ENTITY id="door" defModel="piece" cent_x="10" cent_y="20" pick="false" level="lower" sub_level="2">)"
         R"(<SCRIPT content="function Pick() return 'true' end"/></ENTITY>)");
    Entity("door")->GetVisual()->SetFloat("entity.trans", 0.5f);
    TXmlNode first("ENTITY");
    Entity("door")->Save(first);
    EXPECT_EQ(first.GetAttribute("cent_x"), "10");
    TXmlNode* script = nullptr;
    first.NextChild(&script);
    // The saved script carries the id and view assignments put in front of it. The comparison of
    // the two saves below shows that loading it again does not add them a second time.
    EXPECT_EQ(script->GetContent(), "myId='door';myView='room';function Pick() return 'true' end");

    view->RemoveEntity(Entity("door"));
    // Deletes the queued entity, so the lookups below can only find the one created from the saved
    // element.
    view->Update(0);
    // NextChild above moved the element's read position past the script. Without the restart,
    // CreateEntity would go on from there and miss it.
    first.RestartChildren();
    view->CreateEntity(first);
    TXmlNode second("ENTITY");
    Entity("door")->Save(second);
    EXPECT_EQ(DumpXmlTree(first), DumpXmlTree(second));
    // Adding the centre again to the saved position would give (170, 115).
    EXPECT_EQ(Entity("door")->GetVisual()->GetPos(), TPoint(160, 95));
    EXPECT_EQ(Entity("door")->GetSubLevel(), 2);
}

TEST_F(CEntityTest, MiniGameEntitySavesNoVisual)
{
    Load("");
    CMiniGameEntity piece("piece", view, new CVisual());
    piece.SetValue("state", "3");
    TXmlNode saved("PIECE");
    piece.Save(saved);
    // The element's name comes from the node passed in, and Save adds only the id and the plain
    // values, with no children.
    EXPECT_EQ(DumpXmlTree(saved), "PIECE(id=piece,state=3,)[]");
    EXPECT_TRUE(piece.IsKindOf(CEntity::ClassId()));
}

TEST_F(CEntityTest, AnIdWithQuotesOrLineBreaksReachesTheScriptIntact)
{
    // Put in front of the script as myId, the id must stay one string: an id
    // ending the literal early used to be a script error that ended the game.
    Load(R"(<ENTITY id="it's \ odd&#10;" defModel="lower">)"
         R"(<SCRIPT content="function Pick() SetValue(myId, 'seen', myId .. '|' .. myView) return 'true' end"/></ENTITY>)");
    // The id after XML and C++ escapes are resolved: a quote, one backslash and a final line
    // break, each of which would upset a quoted Lua string if pasted in raw.
    const std::string id = "it's \\ odd\n";
    ASSERT_NE(Entity(id), nullptr);
    EXPECT_TRUE(Entity(id)->CallScript("Pick", "", ""));
    // SetValue finds its entity through myId, so the value arrives here only if the id came
    // through the script unchanged.
    EXPECT_EQ(Entity(id)->GetValue("seen"), id + "|room");
}
