/*
 * Exercises animated entities in their two modes: layered ones, which move a picture between
 * layers of the room, and mesh ones, which play a model file. The usual path is to load a room,
 * choose a state with PlayAnimation, start it with BeginAnimation, let time pass with Run, and
 * then compare the recorded script hooks. Further tests save an entity or its view in the middle
 * of an animation, which also changes the live objects: carried entities go back to the view.
 * Saved nodes are flushed before they are read or loaded again.
 */
#include <gtest/gtest.h>

#include "animation/CHighlight.h"
#include "engine/data/TXmlNode.h"
#include "scene/dynamic/CDynMeshObject.h"
#include "scene/dynamic/CDynamicObject.h"
#include "tests/scene/AnimTestSupport.h"
#include "tests/scene/SceneRigs.h"

namespace {
// Both hooks answer 'true', and that answer shows up in the hook lines the tests compare, such as
// "hook OnComplete door A -> true".
const char* const kLayeredScript =
    R"(<SCRIPT content="function OnComplete(s) return 'true' end function Pick() return 'true' end"/>)";

// A layered entity "pic" over the room's layers with states A, B, C.
std::string Layered(const std::string& attributes)
{
    // Each state starts on the layer where the one before it finishes, and C ends on "lower",
    // where A starts, so a cycling entity closes its round without a jump. The attributes go into
    // the opening tag.
    return R"(<ANIM id="pic" )" + attributes + ">" +
           R"(<STATE name="A" start_layer="lower" finish_layer="upper"/>)"
           R"(<STATE name="B" start_layer="upper" finish_layer="piece"/>)"
           R"(<STATE name="C" start_layer="piece" finish_layer="lower"/>)" +
           kLayeredScript + "</ANIM>";
}

// Three one-shot states and one loop. Tests that reload the door count on exactly these four.
const char* const kDoorStates = R"(<STATE name="A"/><STATE name="B"/><STATE name="C"/><STATE name="spin" loop="true"/>)";

// The door's view saved and built again; the door of the new view.
CComplexAnimEntity* Reloaded(TAnimRig& rig, std::unique_ptr<CView>& again)
{
    // The flush comes before the new view reads the node. The door returned is found in the view
    // held by again, so the caller keeps that pointer for as long as it uses the door.
    TXmlNode saved("VIEW");
    rig.quest->GetCurrentView()->Save(saved);
    saved.Flush();
    again = std::make_unique<CView>(saved, rig.quest.get());
    return SafeCast<CComplexAnimEntity>(again->FindEntity("door"));
}
} // namespace

TEST(CComplexAnimEntity, IsKindOfItsEntityChainAndChoosesItsModeByTheModelFile)
{
    TAnimRig rig;
    CView* view = rig.LoadRoom(DoorElement("", kDoorStates) + Layered(""));
    auto* door = SafeCast<CComplexAnimEntity>(view->FindEntity("door"));
    auto* pic = SafeCast<CComplexAnimEntity>(view->FindEntity("pic"));
    ASSERT_NE(door, nullptr);
    ASSERT_NE(pic, nullptr);
    EXPECT_TRUE(door->IsKindOf(CAnimEntity::ClassId()));
    EXPECT_TRUE(door->IsKindOf(CEntity::ClassId()));
    EXPECT_TRUE(door->IsKindOf(CBaseEntity::ClassId()));
    EXPECT_EQ(door->GetKind(), "ANIM");
    EXPECT_TRUE(door->IsDynamic());
    EXPECT_FALSE(pic->IsDynamic());
    // The mode also decides the kind of visual: a mesh entity gets a CMaxVisual.
    EXPECT_NE(SafeCast<CMaxVisual>(door->GetVisual()), nullptr);
    // A model file that does not exist makes a layered entity.
    auto* other = rig.Anim(R"(<ANIM id="x" script="assets/dyn/none.dyn"/>)", "x");
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->IsDynamic());
}

TEST(CComplexAnimEntity, StatesFallBackToDefaultsForMissingParts)
{
    TAnimRig rig;
    // The start layer is the entity's level, or its id when it has none. A speed of 0 counts as
    // not given: the state then takes the entity's speed, or 1 if that is missing too. So speed 2
    // on the entity with 0 on the state gives 2. An entity with no states gets a single one called
    // "default".
    const struct {
        const char* xml;
        const char* name;
        const char* layer;
        float speed;
    } cases[] = {
        {R"(<ANIM id="x" level="upper"/>)", "default", "upper", 1.0f},
        {R"(<ANIM id="x"/>)", "default", "x", 1.0f},
        {R"(<ANIM id="x" speed="2"><STATE name="s" speed="0"/></ANIM>)", "s", "x", 2.0f},
        {R"(<ANIM id="x"><STATE name="s" speed="0"/></ANIM>)", "s", "x", 1.0f},
        {R"(<ANIM id="x" level="lower"><STATE name="s" speed="3" finish_layer="upper"/></ANIM>)", "s", "lower", 3.0f},
    };
    for (const auto& c : cases) {
        CComplexAnimEntity* e = rig.Anim(c.xml, "x");
        ASSERT_NE(e, nullptr) << c.xml;
        ASSERT_EQ(e->GetStates().size(), 1u) << c.xml;
        const AnimStateDef& s = e->GetStates().front();
        EXPECT_EQ(s.name, c.name) << c.xml;
        EXPECT_EQ(s.start_layer, c.layer) << c.xml;
        EXPECT_FLOAT_EQ(s.speed, c.speed) << c.xml;
        // The first state is already the current one after loading, before anything is played.
        EXPECT_EQ(e->GetValue("animation"), c.name) << c.xml;
    }
}

TEST(CComplexAnimEntity, LayeredStatesPlayInTurnCycleOrStopAfterTheFirst)
{
    const struct {
        const char* attributes;
        const char* expected;  // the states whose OnComplete fired, in order
    } cases[] = {
        {"", "ABC"},
        {R"(cycle="true")", "ABCA"},
        {R"(auto="false")", "A"},
    };
    for (const auto& c : cases) {
        // A new rig for each case, because the hook lines of one rig pile up and would mix the
        // cases.
        TAnimRig rig;
        CComplexAnimEntity* pic = rig.Anim(Layered(c.attributes), "pic");
        ASSERT_NE(pic, nullptr);
        pic->BeginAnimation();
        EXPECT_TRUE(pic->IsPlaying());
        // A layered state at speed 1 takes about a second. In 4.3 s a cycling entity therefore
        // completes four states (A, B, C and A again) and is still inside the fifth, while the
        // plain one stops after C.
        rig.Run(4.3f);
        std::string fired;
        // The state's letter follows the fixed prefix, and only one character is taken. State
        // names longer than one letter would be cut here.
        for (const std::string& line : rig.Hooks("OnComplete"))
            fired += line.substr(std::string("hook OnComplete pic ").size(), 1);
        EXPECT_EQ(fired, c.expected) << c.attributes;
    }
}

TEST(CComplexAnimEntity, ALayeredStateEndsShowingItsFinishLayer)
{
    TAnimRig rig;
    CComplexAnimEntity* pic = rig.Anim(Layered(R"(auto="false")"), "pic");
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->GetVisual()->GetVector("entity.pos"), TVec2(150, 150));  // "lower"
    pic->BeginAnimation();
    // The target is set as soon as the state begins, before any time has passed; the position
    // itself gets there at the end of the run.
    EXPECT_EQ(pic->GetVisual()->GetVector("finish.pos"), TVec2(200, 150));  // "upper"
    // A little more than the second the state needs.
    rig.Run(1.2f);
    EXPECT_FALSE(pic->IsPlaying());
    EXPECT_EQ(pic->GetValue("finished"), "true");
    EXPECT_EQ(pic->GetVisual()->GetVector("entity.pos"), TVec2(200, 150));
}

TEST(CComplexAnimEntity, ALoopingLayeredStateRunsUntilStopLoopAndFinishNowLeavesIt)
{
    TAnimRig rig;
    CComplexAnimEntity* pic = rig.Anim(
        R"(<ANIM id="pic" auto="false"><STATE name="L" start_layer="lower" finish_layer="upper" loop="true"/>)" +
            std::string(kLayeredScript) + "</ANIM>",
        "pic");
    ASSERT_NE(pic, nullptr);
    pic->BeginAnimation();
    EXPECT_EQ(pic->GetValue("loop"), "true");
    // More than two passes of the loop, and still no OnComplete: the end of a pass is not the end
    // of the state.
    rig.Run(2.5f);
    // FinishNow does not end a state that loops; the entity goes on playing until StopLoop.
    pic->FinishNow();
    EXPECT_TRUE(pic->IsPlaying());
    EXPECT_TRUE(rig.Hooks("OnComplete").empty());
    pic->StopLoop(false);
    // The pass under way is played to its end first, so up to a full second is needed before the
    // single OnComplete.
    rig.Run(1.2f);
    EXPECT_FALSE(pic->IsPlaying());
    EXPECT_EQ(rig.Hooks("OnComplete").size(), 1u);
}

TEST(CComplexAnimEntity, MeshStatesPlayTheirAnimationsAndReportEachEndOnce)
{
    TAnimRig rig;
    CComplexAnimEntity* door = rig.Anim(DoorElement("", kDoorStates), "door");
    ASSERT_NE(door, nullptr);
    for (const char* state : {"A", "B", "C"}) {
        door->PlayAnimation(state);
        door->BeginAnimation();
        EXPECT_EQ(door->GetValue("animation"), state);
        EXPECT_EQ(door->GetValue("loop"), "false");
        // Half a second is enough for each of the door's one-shot states.
        rig.Run(0.5f);
        EXPECT_FALSE(door->IsPlaying()) << state;
    }
    // Finishing an animation that has already ended must not report it again: the list below still
    // has one line for each state.
    door->FinishNow();
    EXPECT_EQ(rig.Hooks("OnComplete"),
              (std::vector<std::string>{"hook OnComplete door A -> true", "hook OnComplete door B -> true",
                                        "hook OnComplete door C -> true"}));
}

TEST(CComplexAnimEntity, ALoopingMeshIgnoresPlayAndEndsOnceAfterStopLoop)
{
    TAnimRig rig;
    CComplexAnimEntity* door = rig.Anim(DoorElement("", kDoorStates), "door");
    ASSERT_NE(door, nullptr);
    door->PlayAnimation("spin");
    door->BeginAnimation();
    EXPECT_EQ(door->GetValue("loop"), "true");
    // A request for another state is dropped while the loop runs, not queued. After StopLoop it is
    // "spin" that ends, and A is never reported.
    door->PlayAnimation("A");
    EXPECT_EQ(door->GetValue("animation"), "spin");
    rig.Run(1.0f);
    EXPECT_TRUE(door->IsPlaying());
    EXPECT_TRUE(rig.Hooks("OnComplete").empty());
    door->StopLoop(false);
    // The loop flag clears at once, although the animation still has to run out.
    EXPECT_EQ(door->GetValue("loop"), "false");
    rig.Run(1.0f);
    EXPECT_FALSE(door->IsPlaying());
    // One line for the whole loop, however many passes were played.
    EXPECT_EQ(rig.Hooks("OnComplete"), std::vector<std::string>{"hook OnComplete door spin -> true"});
}

TEST(CComplexAnimEntity, ClicksOnAOneShotAreRefusedUnlessBreakingIsAllowed)
{
    // The first character of allow tells the two cases apart, so the same expression gives the
    // expected value for both CanBreak and OnClick.
    for (const char* allow : {"", R"(allow_break="true")"}) {
        TAnimRig rig;
        CComplexAnimEntity* door = rig.Anim(DoorElement(allow, kDoorStates), "door");
        ASSERT_NE(door, nullptr);
        door->PlayAnimation("A");
        door->BeginAnimation();
        EXPECT_EQ(door->CanBreak(), *allow != '\0') << allow;
        EXPECT_EQ(door->OnClick(150, 150), *allow != '\0') << allow;
    }
    TAnimRig rig;
    CComplexAnimEntity* door = rig.Anim(DoorElement("", kDoorStates), "door");
    door->PlayAnimation("spin");
    door->BeginAnimation();
    // A loop can be broken even without allow_break, unlike the one-shot above.
    EXPECT_TRUE(door->CanBreak());
}

TEST(CComplexAnimEntity, SavingMidOneShotStoresItFinishedAndGivesAttachedEntitiesBack)
{
    TAnimRig rig;
    CComplexAnimEntity* door =
        rig.Anim(DoorElement("", kDoorStates) + R"(<ENTITY id="key" defModel="piece"/>)", "door");
    ASSERT_NE(door, nullptr);
    CView* view = rig.quest->GetCurrentView();
    // Attaching moves the entity out of the view, so FindEntity no longer finds it there, and the
    // door notes it as "applied" under the entity's id.
    door->AttachEntity(view->FindEntity("key"));
    EXPECT_EQ(door->GetValue("key"), "applied");
    EXPECT_EQ(view->FindEntity("key"), nullptr);
    door->PlayAnimation("A");
    door->BeginAnimation();
    TXmlNode saved("ANIM");
    // Save works on the live objects as well as on the node: it empties the list of attached
    // entities and puts the key back in the view.
    door->Save(saved);
    saved.Flush();
    // No time has passed since the start, yet the one-shot is written as finished, so it will not
    // be resumed half way after loading.
    EXPECT_EQ(saved.GetAttribute("finished"), "true");
    EXPECT_EQ(door->AttachedCount(), 0u);
    ASSERT_NE(view->FindEntity("key"), nullptr);
    EXPECT_EQ(view->FindEntity("key")->GetValue("applied"), "true");
    // The item is not offered to the script a second time.
    EXPECT_FALSE(door->CallScript("Pick", "key", ""));
}

TEST(CComplexAnimEntity, TheHeldItemGoesBackToTheHandWhenTheAnimationEnds)
{
    TAnimRig rig;
    CComplexAnimEntity* door =
        rig.Anim(DoorElement("", kDoorStates) + R"(<ENTITY id="key" defModel="piece"/>)", "door");
    CView* view = rig.quest->GetCurrentView();
    // The key leaves the view before it goes into the hand, and AttachEntity then takes it out of
    // the hand. It has one holder at a time.
    rig.quest->TakeIntoHand(view->DetachEntity(view->FindEntity("key")));
    door->AttachEntity(rig.quest->GetHandItem());
    EXPECT_EQ(rig.quest->GetHandItem(), nullptr);
    door->PlayAnimation("A");
    door->BeginAnimation();
    rig.Run(0.5f);
    // An entity that came from the hand returns there when the animation ends, not to the view.
    ASSERT_NE(rig.quest->GetHandItem(), nullptr);
    EXPECT_EQ(rig.quest->GetHandItem()->GetId(), "key");
    // Saved mid-animation, it goes on to its place in the view.
    door->AttachEntity(rig.quest->GetHandItem());
    door->PlayAnimation("B");
    door->BeginAnimation();
    TXmlNode saved("ANIM");
    door->Save(saved);
    EXPECT_EQ(rig.quest->GetHandItem(), nullptr);
    EXPECT_NE(view->FindEntity("key"), nullptr);
}

TEST(CComplexAnimEntity, AnEntryIsMadeInTheViewAndCarriedFromTheStart)
{
    TAnimRig rig;
    CComplexAnimEntity* door =
        rig.Anim(DoorElement("", std::string(kDoorStates) + R"(<ENTRY><ENTITY id="coin" defModel="piece"/></ENTRY>)"),
                 "door");
    ASSERT_NE(door, nullptr);
    // The coin is carried as soon as the room is loaded, before any state is played.
    EXPECT_NE(door->FindAttached("coin"), nullptr);
    EXPECT_EQ(rig.quest->GetCurrentView()->FindEntity("coin"), nullptr);
    // Unlike an entity given through AttachEntity, one that comes from an ENTRY leaves no
    // "applied" mark on the door.
    EXPECT_EQ(door->GetValue("coin"), "");
    TXmlNode saved("ANIM");
    door->Save(saved);
    saved.Flush();
    TXmlNode* entry = nullptr;
    saved.RestartChildren();
    TXmlNode* child = nullptr;
    // Runs through all children and keeps the last ENTRY found; the node stays owned by saved.
    while (saved.NextChild(&child))
        if (child->IsName("ENTRY"))
            entry = child;
    ASSERT_NE(entry, nullptr);
}

TEST(CComplexAnimEntity, AHiddenMeshObjectStaysHiddenAfterSavingAndLoading)
{
    TAnimRig rig;
    CComplexAnimEntity* door = rig.Anim(DoorElement("", kDoorStates), "door");
    door->SetObjectVisible("lid", "0");
    // The visibility of a mesh object is kept as a value of the entity, under the object's name
    // with an underscore in front. That is how it gets through saving and loading.
    EXPECT_EQ(door->GetValue("_lid"), "0");
    std::unique_ptr<CView> again;
    CComplexAnimEntity* loaded = Reloaded(rig, again);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetValue("_lid"), "0");
    CDynamicObject* anim = loaded->GetAnimModel();
    ASSERT_NE(anim, nullptr);
    ASSERT_NE(anim->FindObject("lid"), nullptr);
    EXPECT_FALSE(anim->FindObject("lid")->visible);
    // Only the named object is hidden; the other one keeps its default.
    EXPECT_TRUE(anim->FindObject("door")->visible);
}

TEST(CComplexAnimEntity, ALoopSavedWhileRunningRunsAgainAfterLoading)
{
    TAnimRig rig;
    CComplexAnimEntity* door = rig.Anim(DoorElement("", kDoorStates), "door");
    door->PlayAnimation("spin");
    door->BeginAnimation();
    std::unique_ptr<CView> again;
    CComplexAnimEntity* loaded = Reloaded(rig, again);
    ASSERT_NE(loaded, nullptr);
    // Playing again straight after loading, with no call of BeginAnimation.
    EXPECT_TRUE(loaded->IsPlaying());
    EXPECT_EQ(loaded->GetValue("animation"), "spin");
    // The four states are read back once each, not added to a second set.
    EXPECT_EQ(loaded->GetStates().size(), 4u);
}

TEST(CComplexAnimEntity, AppearFadesTheMeshInOverHalfASecond)
{
    TAnimRig rig;
    CComplexAnimEntity* door = rig.Anim(DoorElement(R"(appear="true" fade="true")", kDoorStates), "door");
    CDynamicObject* anim = door->GetAnimModel();
    ASSERT_NE(anim, nullptr);
    door->SetValue("draw", "true");
    // Switching drawing on puts the mesh at fully transparent first, so that the fade has
    // somewhere to start.
    EXPECT_FLOAT_EQ(anim->trans.Get(), 0.0f);
    // At 2 a second, 0.4 s brings the transparency to about 0.8. The 0.11 s that follow take the
    // total just past half a second, where it stops at 1.
    for (int i = 0; i < 4; ++i)
        anim->Update(0.1f);
    EXPECT_GT(anim->trans.Get(), 0.7f);
    EXPECT_LT(anim->trans.Get(), 1.0f);
    anim->Update(0.11f);
    EXPECT_FLOAT_EQ(anim->trans.Get(), 1.0f);
    door->SetValue("draw", "false");
    // Switching off only starts the fade; the mesh stays fully visible until updates run.
    EXPECT_FLOAT_EQ(anim->trans.Get(), 1.0f);
    EXPECT_TRUE(anim->fadingOut);
}

TEST(CComplexAnimEntity, ReverseOnlyTurnsTheCurrentAnimation)
{
    TAnimRig rig;
    CComplexAnimEntity* door = rig.Anim(DoorElement("", kDoorStates), "door");
    door->PlayAnimation("A");
    // B is not the current animation, so the call has no effect.
    door->ReverseAnimation("B");
    EXPECT_EQ(door->GetValue("reverse"), "");
    door->ReverseAnimation("A");
    EXPECT_EQ(door->GetValue("reverse"), "true");
    EXPECT_TRUE(door->GetAnimModel()->reverse);
    EXPECT_TRUE(door->IsPlaying());
    // Reversing twice restores the forward direction, and the value is then empty, not "false".
    door->ReverseAnimation("A");
    EXPECT_EQ(door->GetValue("reverse"), "");
}

TEST(CComplexAnimEntity, GlowFadesInOnHoverUnlessPlaying)
{
    TAnimRig rig;
    CComplexAnimEntity* door = rig.Anim(DoorElement(R"(light="true" max_light="0.6")", kDoorStates), "door");
    ASSERT_NE(door->GetHighlight(), nullptr);
    // The first pair of numbers is the old mouse position and the second the new one. The result
    // tells whether the new one hits the door.
    EXPECT_TRUE(door->OnHover(0, 0, 150, 150));
    EXPECT_TRUE(door->GetHighlight()->fadingIn);
    EXPECT_FALSE(door->OnHover(150, 150, 400, 400));
    EXPECT_TRUE(door->GetHighlight()->fadingOut);
}

TEST(CComplexAnimEntity, RestsOnlyWhileNoStatePlaysAndNoGlowFades)
{
    TAnimRig rig;
    CComplexAnimEntity* door = rig.Anim(DoorElement(R"(light="true" max_light="0.6")", kDoorStates) + Layered(""), "door");
    auto* pic = SafeCast<CComplexAnimEntity>(rig.quest->GetCurrentView()->FindEntity("pic"));
    ASSERT_NE(door, nullptr);
    ASSERT_NE(pic, nullptr);
    EXPECT_TRUE(door->IsAtRest());
    EXPECT_TRUE(pic->IsAtRest());
    door->PlayAnimation("A");
    door->BeginAnimation();
    pic->BeginAnimation();
    EXPECT_FALSE(door->IsAtRest());
    EXPECT_FALSE(pic->IsAtRest());
    // Long enough for all three states of the layered entity, which follow one another, and for
    // the door's single one.
    rig.Run(4.3f);
    EXPECT_TRUE(door->IsAtRest());
    EXPECT_TRUE(pic->IsAtRest());
    // The glow fades in on hover and rests once it is full.
    door->OnHover(0, 0, 150, 150);
    // A glow that is still changing counts as activity, even though no state plays.
    EXPECT_FALSE(door->IsAtRest());
    rig.Run(1.0f);
    EXPECT_TRUE(door->IsAtRest());
}

TEST(CComplexAnimEntity, AViewSavedWhileItsAnimationCarriesAnEntityWritesThatEntityOnce)
{
    TAnimRig rig;
    CComplexAnimEntity* door =
        rig.Anim(R"(<ENTITY id="a" defModel="lower"/><ENTITY id="b" defModel="lower"/>)" +
                     DoorElement("", std::string(kDoorStates) + R"(<ENTRY><ENTITY id="coin" defModel="piece"/></ENTRY>)"),
                 "door");
    // The loop keeps the door playing, so the save happens while the coin is still being carried.
    door->PlayAnimation("spin");
    door->BeginAnimation();
    TXmlNode saved("VIEW");
    rig.quest->GetCurrentView()->Save(saved);
    saved.Flush();
    int coins = 0, doors = 0;
    TXmlNode* child = nullptr;
    // Counts direct children of the view only; a coin inside the door's own ENTRY would not be
    // seen. Each comparison adds 0 or 1.
    saved.RestartChildren();
    while (saved.NextChild(&child)) {
        coins += child->GetAttribute("id") == "coin";
        doors += child->GetAttribute("id") == "door";
    }
    // Saving gives the coin back to the view, so it could end up written twice or not at all.
    // Exactly one is right.
    EXPECT_EQ(coins, 1);
    EXPECT_EQ(doors, 1);
    EXPECT_NE(rig.quest->GetCurrentView()->FindEntity("coin"), nullptr);
}
