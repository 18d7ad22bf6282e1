/*
 * Calls the quest's script globals for animations, pictures, text, the lift, the hand and the
 * diary on small scenes, and checks what they do to the entities. A test builds a rig, loads
 * entities from XML, calls a global through the quest and reads the result back from values,
 * visuals or the event log; where an effect needs time, Run or Update advances the scene first.
 * Many tests make the call with probeMode set and expect no change, then clear the flag and repeat
 * it, so the flag must be reset before the real call. CloseAnimation and PushFromHand are checked
 * for the opposite: they act in probe mode too.
 */
#include <gtest/gtest.h>

#include "engine/assets/TAssetManager.h"
#include "engine/render/TTexture.h"
#include "quest/CController.h"
#include "scene/dynamic/CDynMeshObject.h"
#include "scene/effects/CViewEffect.h"
#include "engine/text/CText.h"
#include "scene/entities/CStageContainer.h"
#include "scene/entities/CTextEntity.h"
#include "tests/quest/PanelTestSupport.h"
#include "tests/scene/AnimTestSupport.h"
#include "tests/views/GameRigs.h"
#include "tests/views/HogTestSupport.h"
#include "tests/views/PuzzleTestSupport.h"

namespace {
// The order of the states matters: NextAnim is expected to go from "A" to "B". "spin" alone loops,
// so it is the state Terminate has to stop.
const char* const kDoorStates = R"(<STATE name="A"/><STATE name="B"/><STATE name="C"/><STATE name="spin" loop="true"/>)";

// The extra XML goes behind the door's own element, so a test can put neighbours such as "key" or
// "pic" into the same view and still get the door back.
CComplexAnimEntity* Door(TAnimRig& rig, const std::string& more = "")
{
    return rig.Anim(DoorElement("", kDoorStates) + more, "door");
}

// The texture an entity's visual shows as "entity", null without one.
TTexture* Shown(CEntity& entity)
{
    // The visual is used unchecked, so the entity must have one; a missing texture attribute gives
    // null.
    const TTextureRef* ref = entity.GetVisual()->GetTextureAttribute("entity");
    return ref ? ref->GetTexture().GetRaw() : nullptr;
}

// A puzzle whose ending may play by itself.
class TEndingGame : public CMiniGame {
public:
    using CMiniGame::CMiniGame;
    // The answer decides what OnMiniFinish does next: true leaves the view open for its ending,
    // false makes the quest finish and close it.
    bool PlayEnding(bool fastForward) override
    {
        fastSeen = fastForward;
        return playsItself;
    }
    bool playsItself = false;
    // Stays false until PlayEnding is called with true, so it proves both that the call came and
    // which flag it carried.
    bool fastSeen = false;
};

// A game scene whose current panel is the one given.
class TStripQuest : public CQuest {
public:
    // Null until a test sets the field. The quest does not delete the panel through this pointer.
    TWindow* GetCurrentPanel() override { return panel; }
    TWindow* panel = nullptr;
};
} // namespace

TEST(CQuestAnimGlobals, AnimationGlobalsDriveAnAnimatedEntityOutsideProbeModeOnly)
{
    TAnimRig rig;
    CComplexAnimEntity* door = Door(rig, R"(<ENTITY id="plain" defModel="piece"/>)");
    ASSERT_NE(door, nullptr);
    CQuest& quest = *rig.quest;
    // Taken after loading, so the probe checks compare with whatever state the door starts in
    // instead of a fixed name.
    const std::string restored = door->GetValue("animation");
    // A probe starts nothing; another kind of entity is ignored.
    quest.probeMode = true;
    quest.SetAnimation("door", "A");
    quest.NextAnim("door");
    quest.probeMode = false;
    quest.Animate("plain");
    quest.Terminate("plain", "true");
    EXPECT_FALSE(door->IsPlaying());
    EXPECT_EQ(door->GetValue("animation"), restored);

    quest.SetAnimation("door", "A");
    EXPECT_TRUE(door->IsPlaying());
    EXPECT_EQ(door->GetValue("animation"), "A");
    // One second is enough for "A" to end. NextAnim therefore starts from a finished state, which
    // still counts as the current one.
    rig.Run(1);
    EXPECT_FALSE(door->IsPlaying());
    // NextAnim moves on to the state after the current one and starts it.
    quest.NextAnim("door");
    EXPECT_EQ(door->GetValue("animation"), "B");
    EXPECT_TRUE(door->IsPlaying());
    // Revert takes effect when it names the state the door is in. The door is at "B" here, so "A"
    // leaves "reverse" empty and "B" sets it.
    quest.Revert("door", "A");
    EXPECT_EQ(door->GetValue("reverse"), "");
    quest.Revert("door", "B");
    EXPECT_EQ(door->GetValue("reverse"), "true");
    rig.Run(1);

    // Terminate finishes a loop only for the exact flag "true".
    const struct {
        const char* flag;
        bool finishedAtOnce;
    } cases[] = {{"TRUE", false}, {"", false}, {"true", true}};
    // All three flags switch "loop" off; they differ in when the door stops. With "TRUE" or "" the
    // round in progress is played to its end, with "true" the door stops at the next update.
    for (const auto& c : cases) {
        quest.SetAnimation("door", "spin");
        // Stops in the middle of a round. At its very start or end, an immediate stop could not be
        // told from a round that simply ran out.
        rig.Run(0.1f);
        quest.Terminate("door", c.flag);
        EXPECT_EQ(door->GetValue("loop"), "false") << c.flag;
        // A step of no length lets the door react without moving time on, so a stop seen here
        // comes from the flag and not from the round ending.
        door->Update(0);
        EXPECT_EQ(!door->IsPlaying(), c.finishedAtOnce) << c.flag;
        // With "loop" off, a further second ends the round for the other flags as well, and the
        // next case starts from a door at rest.
        rig.Run(1);
        EXPECT_FALSE(door->IsPlaying()) << c.flag;
    }
}

TEST(CQuestAnimGlobals, LinkToAnimHandsTheEntityToTheAnimationButNeverTheAnimationItself)
{
    TAnimRig rig;
    CComplexAnimEntity* door = Door(rig, R"(<ENTITY id="key" defModel="piece"/>)");
    CView* view = rig.quest->GetCurrentView();
    // Linking the door to itself must not take it out of its own view.
    rig.quest->LinkToAnim("door", "door");
    // The animation comes first and the entity second. "key" is no animated entity, so the swapped
    // call attaches nothing and the count stays 0.
    rig.quest->LinkToAnim("key", "door");
    EXPECT_EQ(view->FindEntity("door"), door);
    EXPECT_EQ(door->AttachedCount(), 0u);
    rig.quest->LinkToAnim("door", "key");
    EXPECT_EQ(door->FindAttached("key"), door->FindAttached("key"));
    ASSERT_NE(door->FindAttached("key"), nullptr);
    // Attaching moves the entity: the view no longer finds it, and the door does.
    EXPECT_EQ(view->FindEntity("key"), nullptr);
    // The animation also keeps a value under the attached entity's id.
    EXPECT_EQ(door->GetValue("key"), "applied");
}

TEST(CQuestAnimGlobals, ShowAnimItemHidesAMeshObjectAndCloseAnimationActsInProbeMode)
{
    TAnimRig rig;
    CComplexAnimEntity* door = Door(rig, R"(<ANIM id="pic"><STATE name="A" start_layer="lower" )"
                                         R"(finish_layer="upper"/></ANIM>)");
    auto* pic = SafeCast<CComplexAnimEntity>(rig.quest->GetCurrentView()->FindEntity("pic"));
    ASSERT_NE(pic, nullptr);
    rig.quest->probeMode = true;
    rig.quest->ShowAnimItem("door", "lid", "false");
    EXPECT_EQ(door->GetValue("_lid"), "");
    // Any value other than 1 would do: going back to 1 shows that CloseAnimation acted although
    // probeMode is still set.
    pic->GetVisual()->SetFloat("entity.trans", 0.25f);
    rig.quest->CloseAnimation("pic");
    EXPECT_FLOAT_EQ(pic->GetVisual()->GetFloat("entity.trans"), 1.0f);
    rig.quest->probeMode = false;
    // The state is kept in a value named "_" plus the object's name: "false" stores "0" and "true"
    // stores "1". In probe mode above it stayed empty.
    rig.quest->ShowAnimItem("door", "lid", "false");
    EXPECT_EQ(door->GetValue("_lid"), "0");
    rig.quest->ShowAnimItem("door", "lid", "true");
    EXPECT_EQ(door->GetValue("_lid"), "1");
}

TEST(CQuestAnimGlobals, SetModelRenderComposesTheUnionIntoTheSharedBuffer)
{
    TAnimRig rig;
    // lower: 100 x 100 at (100, 100); hotspot: 50 x 50 at (300, 300).
    rig.LoadRoom(R"(<ENTITY id="a" defModel="lower"/><ENTITY id="b" defModel="hotspot"/>)"
                 R"(<ENTITY id="t1" defModel="piece"/><ENTITY id="t2" defModel="piece"/>)");
    CView* view = rig.quest->GetCurrentView();
    auto* t1 = SafeCast<CEntity>(view->FindEntity("t1"));
    auto* t2 = SafeCast<CEntity>(view->FindEntity("t2"));
    // The first two entities are the sources, the third receives the picture. Swapping the sources
    // for "t2" must give the same union.
    rig.quest->SetModelRender("a", "b", "t1");
    rig.quest->SetModelRender("b", "a", "t2");
    // One source does not exist, so the call must leave "t2" as the line before made it; the
    // buffer and position checks below would show a change.
    rig.quest->SetModelRender("a", "missing", "t2");
    TTexture* buffer = Shown(*t1);
    ASSERT_NE(buffer, nullptr);
    // Asking for the same name and size gives the texture that is already there, so both targets
    // show the shared buffer and not copies of their own.
    EXPECT_EQ(buffer, AssetManager()->CreateTexture(1024, 768, kTextureTarget, "buffer").GetRaw());
    EXPECT_EQ(Shown(*t2), buffer);
    // Union (100, 100)-(350, 350): 250 x 250 centred at (225, 225).
    const TTextureRef* ref = t1->GetVisual()->GetTextureAttribute("entity");
    // The composed picture lies in the top left corner of the buffer: the rectangle starts at (0,
    // 0) and has the size of the union, while the place in the scene is carried by the visual's
    // position.
    EXPECT_EQ(ref->GetRect(), TRect(0, 0, 250, 250));
    EXPECT_EQ(t1->GetVisual()->GetVector("size"), TVec2(250, 250));
    EXPECT_EQ(t1->GetVisual()->GetPos(), TPoint(225, 225));
    EXPECT_EQ(t2->GetVisual()->GetPos(), TPoint(225, 225));
}

TEST(CQuestAnimGlobals, ScrollTextGlobalsReachOnlyAScrollTextEntity)
{
    TAnimRig rig;
    // The animator offers a text model for the phrase and the two animations by name; "hide" is
    // the one checked at the end.
    rig.WriteAsset("effects/scroll_text.xml", R"(<ANIMATOR><MODEL type="text" id="entity"/>)"
                                              R"(<ANIMATION name="show"/><ANIMATION name="hide"/></ANIMATOR>)");
    rig.LoadRoom(R"(<SCROLLTEXT id="story" defModel="hotspot"/><ENTITY id="plain" defModel="piece"/>)");
    auto* story = SafeCast<CScrollTextEntity>(rig.quest->GetCurrentView()->FindEntity("story"));
    ASSERT_NE(story, nullptr);
    rig.quest->AddTextFrase("plain", "hello");
    rig.quest->probeMode = true;
    rig.quest->AddTextFrase("story", "hello");
    rig.quest->probeMode = false;
    // Covers both refused calls: the entity of another kind and the probe.
    EXPECT_FALSE(story->IsInProgress());
    rig.quest->AddTextFrase("story", "hello");
    EXPECT_TRUE(story->IsInProgress());
    EXPECT_EQ(story->GetValue("frase"), "hello");
    rig.quest->ScrollText("story");
    EXPECT_EQ(story->GetVisual()->GetAnimator()->GetCurrentAnimationName(), "hide");
}

TEST(CQuestAnimGlobals, SetViewEffectMakesTheLoadedViewDizzyOutsideProbeMode)
{
    TAnimRig rig;
    CView* view = rig.LoadRoom("");
    rig.quest->probeMode = true;
    rig.quest->SetViewEffect("room", "a", "b");
    rig.quest->probeMode = false;
    // The view named here is not loaded. Together with the probe call before it, this must leave
    // the global effect null.
    rig.quest->SetViewEffect("elsewhere", "", "");
    EXPECT_EQ(ActiveViewEffect, nullptr);
    rig.quest->SetViewEffect("room", "", "");
    EXPECT_NE(ActiveViewEffect, nullptr);
    EXPECT_TRUE(rig.Logged("effect dizzy room"));
    // ActiveViewEffect is shared by the whole program, so the view is closed here, while the rig
    // still exists.
    view->OnClose();
}

TEST(CQuestAnimGlobals, ControllerTurnsTheCharactersWhenThePropellerIsDrawn)
{
    TAnimRig rig;
    rig.WriteAsset("dyn/mill.dyn", DynFileBytes("frames 0 3\nanimation turn 0 3 1\nmaterial 0 dyn/red.png\n" +
                                                DynQuad("propusc", 0, 150, 150, 0, 20, 20, 4, 0)));
    // Two different angles, so a mix-up would show: "degree1" goes to "_professor" and "degree2"
    // to "_brunkelt".
    rig.WriteAsset("effects/driver.xml", R"(<ANIMATOR><MODEL type="float" id="degree1" value="0.5"/>)"
                                         R"(<MODEL type="float" id="degree2" value="1.5"/></ANIMATOR>)");
    rig.LoadRoom(R"(<ANIM id="mill" script="assets/dyn/mill.dyn"><STATE name="turn" loop="true"/></ANIM>)"
                 R"(<ENTITY id="_professor" defModel="lower"/><ENTITY id="_brunkelt" defModel="piece"/>)"
                 R"(<ENTITY id="_controller" defModel="hotspot" animator="effects/driver.xml"/>)");
    CView* view = rig.quest->GetCurrentView();
    auto* professor = SafeCast<CEntity>(view->FindEntity("_professor"));
    auto* second = SafeCast<CEntity>(view->FindEntity("_brunkelt"));
    // This room has no entity "plain", so the call has to pass without effect.
    rig.quest->AttachController("plain");
    rig.quest->AttachController("mill");
    auto* mill = SafeCast<CAnimEntity>(view->FindEntity("mill"));
    ASSERT_NE(mill->GetAnimModel(), nullptr);
    ASSERT_NE(mill->GetAnimModel()->controller, nullptr);
    // Another mesh object changes nothing; the propeller turns both.
    CDynMeshObject* propeller = mill->GetAnimModel()->FindObject("propusc");
    ASSERT_NE(propeller, nullptr);
    mill->GetAnimModel()->controller->OnEvent(nullptr);
    EXPECT_FLOAT_EQ(professor->GetVisual()->GetFloat("entity.degree"), 0.0f);
    // Drawing is what triggers the controller: no Update runs between the check for 0 and the
    // check for 0.5.
    mill->GetVisual()->Render();
    EXPECT_FLOAT_EQ(professor->GetVisual()->GetFloat("entity.degree"), 0.5f);
    EXPECT_FLOAT_EQ(second->GetVisual()->GetFloat("entity.degree"), 1.5f);
    // The characters may go: the controller then skips them.
    view->RemoveEntity(professor);
    view->Update(0);
    // No expectation follows. The test passes here if the draw gets through with one of the two
    // characters gone.
    mill->GetVisual()->Render();
}

// HogReplace: an animated entity of the current task becomes an item showing its snapshot and is taken at once.
TEST(CQuestAnimGlobals, HogReplaceTurnsTheAnimationIntoAnItemThatIsTakenAtOnce)
{
    THogRig rig;
    rig.render.WritePng("dyn/red.png", 4, 4, [](int, int) { return 0xFF0000FFu; });
    rig.WriteAsset("dyn/door.dyn", DynFileBytes(DoorDyn()));
    rig.Load(R"(<TASKS><HEAP name="t1" count="2"/></TASKS>)"
             R"(<ANIM id="door" hog="t1" script="assets/dyn/door.dyn"><STATE name="A"/></ANIM>)"
             R"(<ANIM id="gate" hog="t2" script="assets/dyn/door.dyn"><STATE name="A"/></ANIM>)"
             R"(<HOG id="cup" hog="t1" effect="hide" defModel="cup"/>)");
    // Makes "t1" the task in play. "door" and "cup" belong to it, "gate" belongs to "t2", which
    // decides whether the new item can be taken.
    AddHogTask(*rig.quest, "t1");
    CView* view = rig.quest->GetCurrentView();
    auto* door = SafeCast<CAnimEntity>(view->FindEntity("door"));
    ASSERT_NE(door, nullptr);
    // Level and bounds are read before the call, because the door is replaced by an item with the
    // same id and its model can't be asked afterwards.
    const int level = door->GetLevel();
    // The door spans (110, 110)-(190, 190) with its lid over it: (130, 95)-(190, 190) at frame 0.
    const TRect bounds = door->GetAnimModel()->GetBounds("", false);
    rig.quest->probeMode = true;
    rig.quest->HogReplace("door");
    rig.quest->probeMode = false;
    rig.quest->HogReplace("cup");
    EXPECT_EQ(view->FindEntity("door"), door);

    rig.quest->HogReplace("door");
    CHogItem* item = rig.Item("door");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetLevel(), level);
    EXPECT_EQ(item->GetValue("hog"), "t1");
    // The door's XML names no effect, so this value is supplied by the replacement.
    EXPECT_EQ(item->GetValue("effect"), "hide");
    // "go" tells the two outcomes apart: "true" on an item taken at once, empty on "gate" below,
    // which is refused.
    EXPECT_EQ(item->GetValue("go"), "true");
    EXPECT_TRUE(item->IsFound());
    EXPECT_EQ(Shown(*item), AssetManager()->CreateTexture(1024, 768, kTextureTarget, "buffer").GetRaw());
    // The snapshot sits at the corner of the shared buffer in the size of the door's bounds, and
    // the item is centred on those bounds, so the picture does not jump when the door is
    // exchanged.
    EXPECT_EQ(item->GetVisual()->GetTextureAttribute("entity")->GetRect(),
              TRect(0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top));
    EXPECT_EQ(item->GetVisual()->GetPos(), TPoint(bounds.left + (bounds.right - bounds.left) / 2,
                                                  bounds.top + (bounds.bottom - bounds.top) / 2));
    EXPECT_EQ(rig.Count("hook Pick door -> true"), 1);
    EXPECT_EQ(rig.Count("sound pick_hog"), 1);
    // Three seconds cover the item's way out: it is collected once and then gone from the view.
    rig.Run(3);
    EXPECT_EQ(rig.Count("event collect door"), 1);
    EXPECT_EQ(rig.Item("door"), nullptr);

    // Of another task: replaced all the same, but the item refuses the take.
    rig.quest->HogReplace("gate");
    CHogItem* gate = rig.Item("gate");
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->GetValue("go"), "");
    EXPECT_FALSE(gate->IsFound());
}

TEST(CQuestAnimGlobals, OnMiniFinishLeavesAnEndingThatPlaysItselfAloneElseFinishesAndCloses)
{
    TPuzzleRig rig;
    TXmlNode root("file");
    ParseXml(std::string(R"(<MINI name="room" type="child">)") + kPuzzleScript + "</MINI>", root);
    TXmlNode* element = nullptr;
    root.NextChild(&element);
    auto* game = new TEndingGame(*element, rig.quest.get());
    rig.quest->AddLoadedView(game);
    game->playsItself = true;
    rig.quest->probeMode = true;
    rig.quest->OnMiniFinish("room");
    rig.quest->probeMode = false;
    // The probe call must not reach PlayEnding with true; a later true can then only come from the
    // real call.
    EXPECT_FALSE(game->fastSeen);
    rig.quest->OnMiniFinish("elsewhere");
    rig.quest->OnMiniFinish("room");
    EXPECT_TRUE(game->fastSeen);
    // PlayEnding answered true, so the view stays open and its OnClose hook has not run.
    EXPECT_EQ(rig.Count("hook OnClose room -> true"), 0);
    // Same view, other answer: PlayEnding now returns false and the quest itself has to close the
    // view, once.
    game->playsItself = false;
    rig.quest->OnMiniFinish("room");
    EXPECT_EQ(rig.Count("hook OnClose room -> true"), 1);
}

TEST(CQuestAnimGlobals, PushFromHandReturnsAStripItemToItsPlaceEvenInProbeMode)
{
    TPanelRig rig;
    auto* quest = new TStripQuest();
    // Replaces the rig's quest by one whose current panel can be set. The icons, the panel and the
    // area are then set up again on the new quest, since the rest of the rig works through them.
    rig.quest.reset(quest);
    quest->AddAsset("icon", rig.icons);
    rig.panel = new TTestPanel(quest);
    quest->AddChild(rig.panel);
    rig.area = rig.panel->Area();
    quest->panel = rig.panel;
    CEntity* key = rig.Add("key");
    ASSERT_NE(key, nullptr);
    // TakeFromPlace hands the item over and leaves its place in the strip empty but present, which
    // is what PushFromHand needs to find the way back.
    quest->TakeIntoHand(rig.area->TakeFromPlace(key));
    ASSERT_EQ(quest->GetHandItem(), key);
    EXPECT_EQ(rig.Place("key")->GetEntity(), nullptr);
    quest->probeMode = true;
    quest->PushFromHand();
    quest->probeMode = false;
    EXPECT_EQ(quest->GetHandItem(), nullptr);
    EXPECT_EQ(rig.Place("key")->GetEntity(), key);
    // An item the strip has no place for stays in the hand when there is no view to return to.
    quest->TakeIntoHand(rig.MakeItem("coin"));
    quest->PushFromHand();
    ASSERT_NE(quest->GetHandItem(), nullptr);
    EXPECT_EQ(quest->GetHandItem()->GetId(), "coin");
}

TEST(CQuestAnimGlobals, SetAnimationMarksAHiddenObjectItemFoundOutsideProbeModeOnly)
{
    THogRig rig;
    rig.Load(kThreeItems);
    AddHogTask(*rig.quest, "t1");
    rig.quest->probeMode = true;
    rig.quest->SetAnimation("cup", "done");
    rig.quest->probeMode = false;
    EXPECT_FALSE(rig.Item("cup")->IsFound());
    rig.quest->SetAnimation("cup", "done");
    EXPECT_TRUE(rig.Item("cup")->IsFound());
    EXPECT_EQ(rig.Item("cup")->GetValue("animation"), "done");
    // Only the named item is found; its neighbour in the same task is untouched.
    EXPECT_FALSE(rig.Item("key")->IsFound());
}

TEST(CQuestAnimGlobals, SetAnimatorGivesTheEntityANewPictureAndSetTextWritesIntoItsTextModel)
{
    TAnimRig rig;
    rig.WriteAsset("effects/label.xml", R"(<ANIMATOR><MODEL type="text" id="entity"/><ANIMATION name="show"/></ANIMATOR>)");
    rig.LoadRoom(R"(<ENTITY id="sign" defModel="piece"/>)");
    auto* sign = SafeCast<CEntity>(rig.quest->FindEntity("sign"));
    ASSERT_NE(sign, nullptr);
    rig.quest->probeMode = true;
    rig.quest->SetAnimator("sign", "effects/label.xml");
    rig.quest->SetText("sign", "closed");
    rig.quest->probeMode = false;
    // After the probe calls "entity" is still no text model, and the value "text" was not written
    // either.
    EXPECT_EQ(SafeCast<CText>(sign->GetVisual()->GetHandle("entity")), nullptr);
    EXPECT_EQ(sign->GetValue("text"), "");

    rig.quest->SetAnimator("sign", "effects/label.xml");
    // Fetched after SetAnimator, because the text model comes with the new animator.
    auto* text = SafeCast<CText>(sign->GetVisual()->GetHandle("entity"));
    ASSERT_NE(text, nullptr);
    rig.quest->SetText("sign", "closed");
    // SetText writes twice: into the entity's value and into the model that is drawn.
    EXPECT_EQ(sign->GetValue("text"), "closed");
    EXPECT_EQ(text->text, "closed");
    rig.quest->SetText("nobody", "open");  // no such entity: nothing
}

TEST(CQuestAnimGlobals, MoveLiftSendsTheCabinToAStageItHasOutsideProbeModeOnly)
{
    TLiftRig rig;
    CView* view = rig.MakeView("VIEW", "lift", TLiftRig::Stages());
    rig.quest->SetCurrentView(view);
    CStageContainer* stages = rig.Container(view);
    ASSERT_NE(stages, nullptr);
    rig.quest->probeMode = true;
    rig.quest->MoveLift("stages", "3");
    rig.quest->probeMode = false;
    // There is no stage "9". The check below covers this call and the probe before it.
    rig.quest->MoveLift("stages", "9");
    EXPECT_FALSE(stages->IsMoving());

    rig.quest->MoveLift("stages", "3");
    EXPECT_TRUE(stages->IsMoving());
    // Gives up after 10 seconds, about 200 steps of 0.05, so a lift that never arrives fails the
    // checks below instead of hanging the test.
    for (float t = 0; stages->IsMoving() && t < 10; t += 0.05f)
        view->Update(0.05f);
    EXPECT_EQ(stages->GetValue("cur_stage"), "3");
    // Compared as a whole list, so a second OnComplete for the same ride would fail.
    EXPECT_EQ(rig.Hooks("OnComplete"), std::vector<std::string>{"hook OnComplete stages 3 -> true"});
}

TEST(CQuestAnimGlobals, ToDiaryFliesTheEntityOutOfItsViewToTheJournalOutsideProbeModeOnly)
{
    THogRig rig;
    rig.Load(R"(<ENTITY id="note" defModel="cup"/>)");
    CView* view = rig.quest->GetCurrentView();
    rig.quest->probeMode = true;
    rig.quest->ToDiary("note", "page3");
    rig.quest->probeMode = false;
    EXPECT_EQ(view->FindEntity("note")->GetValue("pick"), "");
    rig.quest->ToDiary("note", "page3");
    // Taken once: a second click on the flying note finds nothing to pick.
    EXPECT_EQ(view->FindEntity("note")->GetValue("pick"), "false");
    // One second is enough for the flight to end; the note then leaves the view and the page is
    // reported.
    rig.Run(1.0f);
    EXPECT_EQ(view->FindEntity("note"), nullptr);
    // The journal's side (the page added to the book) is CDiaryMover's, tested with the HUD bar.
    EXPECT_EQ(rig.Count("event diary page page3"), 1);
}
