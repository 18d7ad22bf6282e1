// The script globals the scene carries out so far (the others only note the
// request in the event log until their parts exist).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/CMusicLine.h"
#include "engine/audio/CMusicPlayer.h"
#include "engine/audio/IPlayList.h"
#include "engine/audio/TSound.h"
#include "engine/data/TProfileStore.h"
#include "animation/CHighlight.h"
#include "animation/CSpriteAnimModel.h"
#include "engine/data/TXmlNode.h"
#include "engine/window/TCursorManager.h"
#include "engine/window/TWindowManager.h"
#include "quest/CQuest.h"
#include "quest/CQuestPanel.h"
#include "quest/ICollectPanel.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CLightEntity.h"
#include "scene/entities/CVisual.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/views/GameRigs.h"
#include "tests/views/ViewTestSupport.h"
#include "views/CHogView.h"

namespace {

// The room of TRoomRig with an entity "e" on the layer "lower" (centre (150, 150),
// 100 x 100) whose OnPush notes the push, and a view script.
struct TGlobalsRig : TRoomRig {
    TGlobalsRig()
    {
        // "mood" is read back by the view value test. Ask answers 'true' for 'x' and 'no' for
        // anything else, which lets a test see how RunGlobalView passes on an answer other than
        // 'true'.
        room = LoadRoom(R"(<ENTITY id="e" defModel="lower">
              <SCRIPT><![CDATA[function OnPush() SetValue(myId, 'pushed', 'yes') end]]></SCRIPT></ENTITY>
            <SCRIPT><![CDATA[function Ask(a) if a == 'x' then return 'true' end return 'no' end]]></SCRIPT>)",
                        R"(type="base" mood="calm")");
    }
    // Looks the entity up anew at each call through the quest, so it also finds "e" while it is in
    // the hand and gives null once it is deleted.
    CEntity* E() { return SafeCast<CEntity>(quest->FindEntity("e")); }
    CView* room = nullptr;
};

// Gives an element with a single attribute in the binary form in which a profile keeps a view's
// values.
std::vector<uint8_t> ElementImage(const std::string& name, const std::string& key, const std::string& value)
{
    TXmlNode element(name);
    element.AddAttribute(key, value);
    return element.GetImage();
}

}  // namespace

TEST(CQuest, ViewValuesComeFromLoadedViewsOrTheSavedValuesOfDeletedOnes)
{
    TGlobalsRig rig;
    CreateProfileStore();
    const std::string player = ProfileStore()->GetCurrentUser();
    std::vector<uint8_t> saved = ElementImage("VALUELIST", "door", "open");
    // The saved values of a view lie under its name plus "_values", here for the player who is
    // current. "attic" itself is never loaded or defined, so its answers below can only come from
    // the profile.
    ProfileStore()->SetBinary("attic_values", saved.data(), static_cast<uint32_t>(saved.size()), player);
    TXmlNode root("file");
    ParseXml(R"(<VIEW name="cellar" k="v"/>)", root);
    TXmlNode* cellar = nullptr;
    root.NextChild(&cellar);
    rig.quest->AddViewDef("cellar", *cellar);

    rig.quest->probeMode = true;  // getters answer in probe mode, setters change nothing
    // Three setters in probe mode; the checks below expect the mood, the deleted mark and the
    // activation queue to be as before.
    rig.quest->SetViewValue("room", "mood", "wild");
    rig.quest->DeleteView("room");
    rig.quest->Activise("hall");
    EXPECT_EQ(rig.quest->GetViewValue("room", "mood"), "calm");
    EXPECT_EQ(rig.quest->GetViewValue("attic", "door"), "open");
    // The saved list exists but holds no "window", which reads as empty.
    EXPECT_EQ(rig.quest->GetViewValue("attic", "window"), "");
    EXPECT_EQ(rig.quest->GetViewValue("cellar", "k"), "");  // defined, but neither loaded nor deleted
    EXPECT_EQ(rig.room->GetValue("deleted"), "");
    EXPECT_FALSE(rig.quest->IsViewActivated("hall"));

    rig.quest->probeMode = false;
    rig.quest->SetViewValue("room", "mood", "wild");
    EXPECT_EQ(rig.quest->GetViewValue("room", "mood"), "wild");
    rig.quest->DeleteView("room");
    // DeleteView only marks the loaded view here: the object still exists and answers for its
    // values.
    EXPECT_EQ(rig.room->GetValue("deleted"), "true");
    DestroyProfileStore();
}

TEST(CQuest, ActiviseWakesAnInactiveLoadedViewOrQueuesTheNameOnce)
{
    TGlobalsRig rig;
    rig.quest->Activise("room");
    EXPECT_EQ(rig.room->GetValue("active"), "");  // only "false" changes
    rig.room->SetValue("active", "false");
    rig.quest->Activise("room");
    EXPECT_EQ(rig.room->GetValue("active"), "true");
    // "hall" is not loaded, so its name is remembered until the activation is applied. The second
    // call must not queue it again.
    rig.quest->Activise("hall");
    rig.quest->Activise("hall");
    EXPECT_TRUE(rig.quest->IsViewActivated("hall"));
    rig.quest->ApplyPendingActivation("hall");
    EXPECT_FALSE(rig.quest->IsViewActivated("hall"));  // queued once: one application forgets it
}

TEST(CQuest, SetCenterTruncatesAndMovesThePictureFromWhereItIsEachTime)
{
    TGlobalsRig rig;
    CVisual* visual = rig.E()->GetVisual();
    ASSERT_EQ(visual->GetPos(), TPoint(150, 150));
    // "12.9" is cut to 12, not rounded to 13. The picture is 100 x 100, so its corner lies 50
    // before its position: 150 - 50 + 12 = 112 and 150 - 50 + 7 = 107.
    rig.quest->SetCenter("e", "12.9", "7");
    EXPECT_EQ(visual->GetVector("entity.center"), TVec2(12, 7));
    EXPECT_EQ(visual->GetPos(), TPoint(112, 107));
    // The same call moves the picture again, because it starts from the current position: 112 - 50
    // + 12 = 74 and 107 - 50 + 7 = 64. Calling SetCenter twice is therefore not the same as
    // calling it once.
    rig.quest->SetCenter("e", "12.9", "7");
    EXPECT_EQ(visual->GetPos(), TPoint(74, 64));
    rig.quest->SetCenter("e", "1e300", "nan");  // out of range: saturated, never undefined
}

TEST(CQuest, AnEntityCaughtIntoTheHandGoesBackToItsViewWithItsPictureAndOnPush)
{
    TGlobalsRig rig;
    rig.quest->probeMode = true;
    // In probe mode the catch only notes what it would do: both probe fields are set and the hand
    // stays empty.
    rig.quest->CatchObj("e");
    EXPECT_EQ(rig.quest->probeTaken, "true");
    EXPECT_EQ(rig.quest->probeCaught, "true");
    EXPECT_EQ(rig.quest->GetHandName(), "");
    rig.quest->probeMode = false;

    CEntity* e = rig.E();
    rig.quest->CatchObj("e");
    EXPECT_EQ(rig.quest->GetHandName(), "e");
    // A caught entity leaves its view. The check after PushFromHand compares pointers, so the same
    // object has to come back and not a copy.
    EXPECT_EQ(rig.room->FindEntity("e"), nullptr);
    rig.quest->PushFromHand();
    EXPECT_EQ(rig.quest->GetHandName(), "");
    EXPECT_EQ(rig.room->FindEntity("e"), e);
    EXPECT_EQ(e->GetValue("pushed"), "yes");
    EXPECT_EQ(e->GetVisual()->GetPos(), TPoint(150, 150));  // the layer "lower" again

    // PutObj places it at a layer's centre and level; an empty layer keeps the place.
    rig.quest->CatchObj("e");
    rig.quest->PutObj("e", "room", "hotspot");
    EXPECT_EQ(rig.room->FindEntity("e"), e);
    // The centre of "hotspot", 50 x 50 at (300, 300): 300 + 50 / 2 = 325. The level is taken from
    // that layer too.
    EXPECT_EQ(e->GetVisual()->GetVector("entity.pos"), TVec2(325, 325));
    EXPECT_EQ(e->GetVisual()->level, 4);
    rig.quest->PutObj("e", "room", "");
    EXPECT_EQ(e->GetVisual()->GetVector("entity.pos"), TVec2(325, 325));
    // The second PutObj found "e" already in the room; it must not be listed twice.
    EXPECT_EQ(rig.room->GetEntities().size(), 1u);
}

TEST(CQuest, AnEntityCaughtFromTheSceneRidesWithTheApplyCursorAsItsOwnPicture)
{
    TGlobalsRig rig;
    rig.WriteAsset("cursors/apply.xml", R"(<ANIMATOR><MODEL type="vector" id="pos.h" x="0" y="0"/>)"
                                        R"(<MODEL type="sprite" id="item" x="8" y="8"/><ANIMATION name="default"/></ANIMATOR>)");
    rig.WriteAsset("cursors/plain.xml", R"(<ANIMATOR><ANIMATION name="default"/></ANIMATOR>)");
    CreateCursorManager();
    CursorManager->RegisterCursor("cursors/plain.xml", "default");
    CursorManager->RegisterCursor("cursors/apply.xml", "apply");
    // Starts from a known mode, so the change to "apply" below is the work of CatchObj.
    CursorManager->SetCursorMode("default");
    // No inventory item was taken before: the caught entity alone gives the cursor its picture.
    rig.quest->CatchObj("e");
    EXPECT_EQ(CursorMode, "apply");
    auto* item = SafeCast<CSpriteAnimModel>(CursorAnimator->GetModel("item"));
    ASSERT_NE(item, nullptr);
    const TTextureRef* picture = rig.E()->GetVisual()->GetEntityTexture();
    ASSERT_NE(picture, nullptr);
    // Checked before the comparison, since two null textures would be equal as well.
    EXPECT_NE(item->GetTexture().GetRaw(), nullptr);
    // The cursor shows the entity's own texture, not a copy of it.
    EXPECT_EQ(item->GetTexture().GetRaw(), picture->GetTexture().GetRaw());
    // The hand is emptied while the cursor manager still exists; it is destroyed only afterwards.
    rig.quest->PushFromHand();
    DestroyCursorManager();
}

TEST(CQuest, PutObjIntoAViewNotLoadedEmptiesTheHandWithoutDeletingTheItem)
{
    TGlobalsRig rig;
    CEntity* e = rig.E();
    rig.quest->CatchObj("e");
    // The hand must be empty after this even though the view can't take the item.
    rig.quest->PutObj("e", "nowhere", "");
    EXPECT_EQ(rig.quest->GetHandName(), "");
    // Callers may still hold the entity (a balance pan keeps its weights): it stays in its view.
    EXPECT_EQ(rig.room->FindEntity("e"), e);
    EXPECT_EQ(e->GetId(), "e");
}

TEST(CQuest, ScriptsReachAnInventoryItemAndPutObjTakesItOutOfTheStripUnderItsCursor)
{
    TGlobalsRig rig;
    TTestCursors cursors(rig);
    CEntity* e = rig.E();
    e->SetValue("cursor_over", "hand");
    // "e" leaves the room for a place of the scene's own inventory strip.
    std::unique_ptr<CBaseEntity> owned = rig.room->DetachEntity(e);
    std::unique_ptr<CEntity> item(static_cast<CEntity*>(owned.release()));
    // "e" has left the room, so it must no longer name it as its owner. PutObj sets the room
    // again, which is checked below.
    e->SetOwner(nullptr);
    ICollectPanel* strip = rig.quest->GetInventoryPanel()->GetCollectPanel();
    // AddItem comes first because it makes the place; ReturnToPlace then puts the item, with its
    // ownership, into that place.
    ASSERT_TRUE(strip->AddItem(e));
    ASSERT_TRUE(strip->ReturnToPlace(item));

    // Set to the room on purpose: the null found afterwards shows that the lookup clears it for an
    // item that lies in no view.
    IView* view = rig.room;
    EXPECT_EQ(rig.quest->FindEntityInView("e", view), e);
    EXPECT_EQ(view, nullptr);
    rig.quest->SetText("e", "a note");
    EXPECT_EQ(e->GetValue("text"), "a note");

    rig.quest->PutObj("e", "room", "hotspot");
    EXPECT_EQ(rig.room->FindEntity("e"), e);
    EXPECT_EQ(e->GetOwner(), rig.room);
    // PutObj removes the place along with the item. TakeFromPlace, by contrast, leaves an empty
    // place for the item to return to.
    EXPECT_EQ(strip->FindPlace("e"), nullptr);  // no gap left in the strip
    // The cursor follows the value "cursor_over" of the entity just put down; with that value
    // empty, the next PutObj brings back "default".
    EXPECT_EQ(cursors.Mode(), "hand");
    e->SetValue("cursor_over", "");
    rig.quest->PutObj("e", "room", "");
    EXPECT_EQ(cursors.Mode(), "default");
}

TEST(CQuest, DeleteObjUnlinksAViewEntityAndEmptiesTheHand)
{
    TGlobalsRig rig;
    rig.quest->probeMode = true;
    rig.quest->DeleteObj("e");
    EXPECT_NE(rig.E(), nullptr);
    rig.quest->probeMode = false;
    rig.quest->DeleteObj("e");
    // Gone for lookups at once, without an update in between.
    EXPECT_EQ(rig.quest->FindEntity("e"), nullptr);
    EXPECT_EQ(rig.quest->Exist("e"), "false");

    TTestCursors cursors(rig);
    rig.room->AddEntity(new CEntity("h", rig.room, new CVisual()));
    rig.quest->CatchObj("h");
    // Turns null when the object it watches is destroyed. It shows that DeleteObj really deletes
    // the held entity and does not just drop it from the hand.
    TSafePointer<CBaseEntity*> held(rig.quest->GetHandItem());
    ASSERT_TRUE(held);
    // Makes sure that the cursor had changed, so "default" at the end is a real return.
    EXPECT_EQ(CursorMode, "apply");
    rig.quest->DeleteObj("h");
    EXPECT_EQ(rig.quest->GetHandItem(), nullptr);
    EXPECT_FALSE(held);
    EXPECT_EQ(CursorMode, "default");
}

TEST(CQuest, ValueGettersAnswerInProbeModeWhileSettersChangeNothing)
{
    TGlobalsRig rig;
    std::vector<std::string> log;
    rig.room->AddEntity(new TLogEntity("plain", 0, log));
    rig.room->AddEntity(new CEntity("gone", rig.room, new CVisual()));
    // An entity marked with "del" is still in the view, yet Exist has to answer "false" for it.
    rig.quest->SetValue("gone", "del", "true");
    rig.quest->SetValue("e", "colour", "red");
    rig.quest->probeMode = true;
    rig.quest->SetValue("e", "colour", "blue");
    EXPECT_EQ(rig.quest->GetValue("e", "colour"), "red");
    EXPECT_EQ(rig.quest->GetValue("nobody", "colour"), "");
    const struct {
        const char* id;
        const char* exists;
    } cases[] = {{"e", "true"}, {"gone", "false"}, {"plain", "false"}, {"nobody", "false"}};
    for (const auto& c : cases)
        EXPECT_EQ(rig.quest->Exist(c.id), c.exists) << c.id;
    // RunEffect answers "true" in probe mode even for names that stand for nothing in this scene.
    EXPECT_EQ(rig.quest->RunEffect("a", "b", "c"), "true");
    rig.quest->probeMode = false;
}

TEST(CQuest, ScriptAndTimingGlobals)
{
    TGlobalsRig rig;
    EXPECT_EQ(rig.quest->RunGlobalView("room", "Ask", "x", ""), "true");
    // Ask returns 'no' here, and the caller gets "false".
    EXPECT_EQ(rig.quest->RunGlobalView("room", "Ask", "y", ""), "false");
    EXPECT_EQ(rig.quest->RunGlobalView("nowhere", "Ask", "x", ""), "false");
    // Names the text mentions without defining them are not called (a call would end the program).
    for (const char* named : {"Ask(a)", "if", "return", "A", ""})
        EXPECT_EQ(rig.quest->RunGlobalView("room", named, "x", ""), "false") << named;
    rig.quest->probeMode = true;
    // The same call gave "true" above; in probe mode the script is not asked.
    EXPECT_EQ(rig.quest->RunGlobalView("room", "Ask", "x", ""), "false");
    rig.quest->probeMode = false;

    // A delay that is no number is no delay: the text runs at the first update.
    rig.quest->DelayAction("soon", "SetValue('e', 'late', 'yes')");
    EXPECT_EQ(rig.E()->GetValue("late"), "");
    rig.quest->Update(0.0f);
    EXPECT_EQ(rig.E()->GetValue("late"), "yes");
    for (const char* never : {"nan", "inf"}) {
        // Cleared each round, so that "yes" can't be left over from the text run before.
        rig.E()->SetValue("late", "");
        rig.quest->DelayAction(never, "SetValue('e', 'late', 'yes')");
        rig.quest->Update(0.0f);
        rig.quest->Update(0.0f);  // the first update reaps the previous delay
        EXPECT_EQ(rig.E()->GetValue("late"), "yes") << never;
    }
    // A delay beyond an hour waits an hour, and says so.
    rig.E()->SetValue("late", "");
    testing::internal::CaptureStderr();
    rig.quest->DelayAction("1e300", "SetValue('e', 'late', 'yes')");
    // The delay is cut to the upper end of the range, 3600 seconds, and the message quotes the
    // text as it was given.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("DelayAction: seconds 1e300 lies outside 0 .. 3600"),
              std::string::npos);
    rig.quest->Update(0.0f);
    // 3599 seconds is still inside the hour, so nothing may have run. The 2 seconds that follow
    // make 3601 and go past the limit.
    rig.quest->Update(3599.0f);
    EXPECT_EQ(rig.E()->GetValue("late"), "");
    rig.quest->Update(2.0f);
    EXPECT_EQ(rig.E()->GetValue("late"), "yes");

    // Only the first remark of the scene is said.
    rig.log.clear();
    rig.quest->QuestTalk("hello", "");
    rig.quest->QuestTalk("again", "");
    // Compared as a whole, so the second remark must leave no line at all. The flag "true" in
    // talkFlag stays set after the first one.
    EXPECT_EQ(rig.log, (std::vector<std::string>{"talk hello", "effect CQuestTalk says hello"}));
    EXPECT_EQ(rig.quest->talkFlag, "true");
}

TEST(CQuest, TheHiddenObjectTaskIsTheCurrentHogViewsOnly)
{
    TGlobalsRig rig;
    // The room is the current view and has a "curTask", but it is no hidden object view, so its
    // task is not reported.
    rig.room->SetValue("curTask", "hog1");
    EXPECT_EQ(rig.quest->GetCurHog(), "");
    TXmlNode root("file");
    ParseXml(R"(<HOG name="hog" curTask="hog2"/>)", root);
    TXmlNode* element = nullptr;
    root.NextChild(&element);
    auto* hog = new CHogView(*element, rig.quest.get());
    rig.quest->AddLoadedView(hog);
    // Loading the view is not enough; it must be the current one for its task to count.
    rig.quest->SetCurrentView(hog);
    EXPECT_EQ(rig.quest->GetCurHog(), "hog2");
}

TEST(CQuest, OpeningAViewInProbeModeOnlyNotesWhereItLeads)
{
    TGlobalsRig rig;
    CreateProfileStore();
    TXmlNode root("file");
    ParseXml(R"(<VIEW name="hall" type="base"/><VIEW name="shelf" type="child"/>)", root);
    TXmlNode* element = nullptr;
    while (root.NextChild(&element))
        rig.quest->AddViewDef(element->GetAttribute("name"), *element);
    const uint8_t mark = 1;
    // A single byte under the view's name marks "cellar" as present in the profile. No definition
    // is added for it, which separates this case from "hall" and from "nowhere".
    ProfileStore()->SetBinary("cellar", &mark, 1, ProfileStore()->GetCurrentUser());

    struct Case {
        bool probe;
        const char* global;
        const char* view;
        const char* location;
        const char* popup;
    } cases[] = {
        {true, "OpenView", "hall", "hall", ""},     {true, "OpenView", "shelf", "shelf", ""},
        {true, "OpenViewShot", "hall", "hall", ""}, {true, "OpenViewShot", "shelf", "", ""},
        {true, "OpenView", "nowhere", "", ""},      {false, "OpenView", "cellar", "", "cellar"},
        {false, "OpenView", "hall", "", ""},
    };
    for (const Case& c : cases) {
        // Both notes are cleared first, so a case can't pass on what the one before it left.
        rig.quest->probeLocation.clear();
        rig.quest->probePopup.clear();
        rig.quest->probeMode = c.probe;
        if (std::string(c.global) == "OpenView")
            rig.quest->OpenView(c.view, "");
        else
            rig.quest->OpenViewShot(c.view);
        EXPECT_EQ(rig.quest->probeLocation, c.location) << c.global << " " << c.view;
        EXPECT_EQ(rig.quest->probePopup, c.popup) << c.global << " " << c.view;
    }
    rig.quest->probeMode = false;
    DestroyProfileStore();
}

TEST(CQuest, TheTutorialAnswerStartsItOrSwitchesItOff)
{
    TRoomRig rig;
    CreateProfileStore();
    const std::string player = ProfileStore()->GetCurrentUser();
    rig.quest->SetScriptText("function OnTutorStart() started = 'yes' end");
    // The match is exact: "YES" and an empty answer switch the tutorial off just as "no" does.
    for (const char* answer : {"no", "YES", ""}) {
        // Emptied before each answer, so the "true" read back was written by this one.
        ProfileStore()->SetString("disable_tutor", "", player);
        EXPECT_TRUE(rig.quest->OnTutorAnswer(answer));
        EXPECT_EQ(ProfileStore()->GetString("disable_tutor", "", player), "true") << answer;
    }
    ProfileStore()->SetString("disable_tutor", "", player);
    rig.log.clear();
    EXPECT_TRUE(rig.quest->OnTutorAnswer("yes"));
    EXPECT_EQ(ProfileStore()->GetString("disable_tutor", "", player), "");
    // The log proves that the hook ran; it returns no value, and OnTutorAnswer reports true all
    // the same.
    EXPECT_TRUE(rig.Logged("hook OnTutorStart quest -> (nothing)"));
    DestroyProfileStore();
}

TEST(CQuest, ShineEffectsLoadTheirAnimatorOverTheEntitysPicture)
{
    TGlobalsRig rig;
    // "entity" takes the place of the entity's picture and "part" is the second sprite, whose
    // source picture is checked below.
    const char* animator = R"(<ANIMATOR><MODEL type="sprite" id="entity"/><MODEL type="sprite" id="part"/>
        <ANIMATION name="start"/></ANIMATOR>)";
    rig.WriteAsset("effects/shine_leaf.xml", animator);
    rig.WriteAsset("effects/shine_area2.xml", animator);
    rig.quest->SetEffect("e", "shine_leaf");
    EXPECT_EQ(rig.E()->GetValue("animation"), "start");
    ASSERT_NE(rig.E()->GetVisual()->GetTextureAttribute("part.src"), nullptr);
    // The overlay gets the picture the entity was showing, named by view and layer.
    EXPECT_EQ(rig.E()->GetVisual()->GetTextureAttribute("part.src")->GetName(), "room!lower");

    // The point shine over a picture is "effects/shine.xml".
    rig.WriteAsset("effects/shine.xml", R"(<ANIMATOR><MODEL type="sprite" id="glint"/></ANIMATOR>)");
    rig.quest->SetEffect("e", "shine_point");
    EXPECT_NE(rig.E()->GetVisual()->GetHandle("glint"), nullptr);

    // The animation value still reads "start" from the first effect; without clearing it, a shine
    // that wrongly started would go unnoticed.
    rig.E()->SetValue("animation", "");
    rig.E()->SetValue("pick", "false");
    rig.quest->SetEffect("e", "shine_leaf");
    EXPECT_EQ(rig.E()->GetValue("animation"), "");  // not pickable: the shine does not start

    // Without a picture the point shine marks the entity's area, in the colour of its value "color".
    auto* bare = new CEntity("bare", rig.room, new CVisual());
    bare->GetVisual()->ResetAnimator();
    bare->GetVisual()->SetVector("entity.pos", 50, 60);
    bare->GetVisual()->SetVector("size", 20, 10);
    bare->SetValue("color", "2");
    rig.room->AddEntity(bare);
    rig.quest->SetEffect("bare", "shine_point");
    EXPECT_NE(bare->GetVisual()->GetHandle("part"), nullptr);
    // The area is centred on the position (50, 60) with size 20 x 10: from 50 - 10 = 40 and 60 - 5
    // = 55 to 60 and 65.
    EXPECT_EQ(bare->GetVisual()->GetVector("part.src.top_left"), TVec2(40, 55));
    EXPECT_EQ(bare->GetVisual()->GetVector("part.src.bot_right"), TVec2(60, 65));
}

TEST(CQuest, SetModelTakesThePictureFromTheIconsANamedLoadedViewOrTheEntitysOwnView)
{
    TGlobalsRig rig;
    // All sources have a layer "lower", each at another place, so the resulting centre tells which
    // one was used: 400 + 20 / 2 = 410 for the icons, 600 + 40 / 2 = 620 and 500 + 40 / 2 = 520
    // for "hall". The sheet is added as "icon", while a model names it "icons".
    rig.quest->AddAsset("icon", rig.WritePictureFolder("iconsheet", {{"lower", 400, 400, 20, 20}}));
    rig.quest->AddAsset("hall", rig.WritePictureFolder("hall", {{"lower", 600, 500, 40, 40}}));
    TXmlNode root("file");
    ParseXml(R"(<VIEW name="hall" type="base"/>)", root);
    TXmlNode* element = nullptr;
    root.NextChild(&element);
    // "hall" has to be loaded as a view as well as have its pictures. A name with no such view
    // falls back to the entity's own view.
    rig.quest->AddLoadedView(new CView(*element, rig.quest.get()));
    const struct {
        const char* model;
        TPoint centre;
    } cases[] = {{"icons!lower", {410, 410}},
                 {"hall!lower", {620, 520}},
                 {"nowhere!hotspot", {325, 325}},  // no such view: the entity's own
                 {"room!lower", {150, 150}}};
    for (const auto& c : cases) {
        rig.quest->SetModel("e", c.model);
        EXPECT_EQ(rig.E()->GetVisual()->GetPos(), c.centre) << c.model;
    }
    rig.quest->probeMode = true;
    rig.quest->SetModel("e", "room!hotspot");
    rig.quest->probeMode = false;
    // The last case left the entity on "room!lower", and the probe call must not move it to the
    // hotspot.
    EXPECT_EQ(rig.E()->GetVisual()->GetPos(), TPoint(150, 150));
}

TEST(CQuest, SetModelGivesALightsGlowTheNewPicture)
{
    TRoomRig rig;
    rig.quest->AddAsset("icon", rig.WritePictureFolder("iconsheet", {{"lower", 400, 400, 20, 20}}));
    rig.LoadRoom(R"(<ENLIGHT id="lamp" defModel="lower" active="true"/>)");
    auto* lamp = SafeCast<CLightEntity>(rig.quest->FindEntity("lamp"));
    ASSERT_NE(lamp, nullptr);
    // Fetched before the change and read after it: SetModel gives this same sprite a new picture,
    // and the glow has to follow.
    auto* sprite = SafeCast<CSpriteAnimModel>(lamp->GetVisual()->GetHandle("entity"));
    ASSERT_NE(sprite, nullptr);
    rig.quest->SetModel("lamp", "icons!lower");
    // One copy of the quad, drawn with the icon sheet's picture the sprite shows now.
    const std::vector<std::unique_ptr<THighlightItem>>& items = lamp->GetHighlight()->items;
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->texture.GetRaw(), sprite->GetTexture().GetRaw());
    // Without this check, two missing textures would pass the comparison above.
    EXPECT_NE(items[0]->texture.GetRaw(), nullptr);
}

TEST(CQuest, PushFromHandWithoutADefaultModelTakesThePictureNamedByTheViewAndTheId)
{
    TGlobalsRig rig;
    // An entity "hotspot" shown on the layer "lower", with no default model.
    TXmlNode root("file");
    ParseXml(R"(<ENTITY id="hotspot" defModel="lower"/>)", root);
    TXmlNode* element = nullptr;
    root.NextChild(&element);
    rig.room->CreateEntity(*element);
    CEntity* spot = SafeCast<CEntity>(rig.room->FindEntity("hotspot"));
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->GetVisual()->GetPos(), TPoint(150, 150));
    // With the default model gone, the name is put together from the view and the entity's id. Id
    // and shown layer differ here on purpose, so the fallback moves the picture from (150, 150) to
    // the hotspot.
    spot->SetValue("defModel", "");
    rig.quest->CatchObj("hotspot");
    rig.quest->PushFromHand();
    EXPECT_EQ(rig.room->FindEntity("hotspot"), spot);
    EXPECT_EQ(spot->GetVisual()->GetPos(), TPoint(325, 325));  // "room!hotspot"
}

namespace {
// Keeps the lines that begin with "sound ", in their order. rfind from position 0 can match only
// at the start, so a line with the word further on is left out. Tests use it to ignore whatever
// else a call logs.
std::vector<std::string> Sounds(const std::vector<std::string>& log)
{
    std::vector<std::string> sounds;
    for (const std::string& line : log)
        if (line.rfind("sound ", 0) == 0)
            sounds.push_back(line);
    return sounds;
}
} // namespace

TEST(CQuest, PlaySoundPicksTheHiddenObjectVariantAndIsSilentUnderAnotherWindow)
{
    TRoomRig rig;
    TXmlNode root("file");
    ParseXml(R"(<HOG name="hog"/>)", root);
    TXmlNode* element = nullptr;
    root.NextChild(&element);
    auto* hog = new CHogView(*element, rig.quest.get());
    rig.quest->AddLoadedView(hog);
    rig.quest->SetCurrentView(hog);
    // In the view named "hog" the current task replaces "pick_hog" for two tasks; another task or
    // none keeps the name.
    const struct {
        const char* task;
        const char* heard;
    } cases[] = {{"hog1", "sound bug"}, {"hog2", "sound leaf"}, {"hog3", "sound pick_hog"}, {"", "sound pick_hog"}};
    for (const auto& c : cases) {
        hog->SetValue("curTask", c.task);
        rig.log.clear();
        rig.quest->PlaySound("pick_hog");
        EXPECT_EQ(Sounds(rig.log), std::vector<std::string>{c.heard}) << c.task;
    }
    // Another view name keeps the sound as it is.
    rig.LoadRoom("")->SetValue("curTask", "hog1");
    rig.log.clear();
    rig.quest->PlaySound("pick_hog");
    EXPECT_EQ(Sounds(rig.log), std::vector<std::string>{"sound pick_hog"});

    // Covered by a dialog or a video, the scene plays nothing.
    CreateWindowManager();
    // Lives on the stack, so it has to be hidden again before the function ends. It is shown after
    // the quest and so covers it.
    TWindow cover;
    WindowManager->Show(rig.quest.get());
    WindowManager->Show(&cover);
    rig.log.clear();
    rig.quest->PlaySound("click");
    // The log must be empty altogether, not just free of the usual sound.
    EXPECT_TRUE(rig.log.empty());
    WindowManager->Hide(&cover);
    // The same call is heard again as soon as the cover is hidden, so the silence was not
    // permanent.
    rig.quest->PlaySound("click");
    EXPECT_EQ(Sounds(rig.log), std::vector<std::string>{"sound click"});
    WindowManager->Hide(rig.quest.get());
    DestroyWindowManager();
}

TEST(CQuest, AddLoopSoundPlaysUnlessToldFalseAndFadesInOnlyWhenToldTrue)
{
    TRoomRig rig;
    const std::filesystem::path assets = rig.render.sandbox.Dir().Path() / "assets";
    std::filesystem::create_directories(assets / "loops");
    for (const char* name : {"wind", "rain", "owl"})
        std::filesystem::copy_file(SourceDir() / "tests/data/audio/tone_1s_22k.ogg", assets / "loops" / (std::string(name) + ".ogg"));
    // The playlist file is in place before the player is created, since the list is looked up
    // straight afterwards.
    rig.WriteAsset("music/main.xml", R"(<PLAYLIST type="back" name="forest"><SOUND name="loops/owl"/></PLAYLIST>)");
    CreateMusicPlayer();
    IPlayList* forest = MusicPlayer()->FindBackList("forest");
    ASSERT_NE(forest, nullptr);
    // The third argument decides about playing and the fourth about fading in. Empty texts mean
    // play, without a fade.
    rig.quest->AddLoopSound("forest", "loops/wind", "", "");
    // Not playing and yet sliding: the two arguments act independently of each other.
    rig.quest->AddLoopSound("forest", "loops/rain", "false", "true");
    rig.quest->AddLoopSound("nowhere", "loops/owl", "", "");  // no such list: nothing
    rig.quest->probeMode = true;
    rig.quest->AddLoopSound("forest", "loops/owl", "", "");
    rig.quest->probeMode = false;
    // Wind and rain. The call for an unknown list and the one in probe mode have added nothing.
    ASSERT_EQ(forest->LoopCount(), 2u);
    EXPECT_TRUE(forest->Loop(0)->IsPlaying());
    EXPECT_FALSE(forest->Loop(0)->IsSliding());
    EXPECT_FALSE(forest->Loop(1)->IsPlaying());
    EXPECT_TRUE(forest->Loop(1)->IsSliding());
    rig.quest->StopLoopSound("forest", "loops/wind");
    // StopLoopSound takes the loop out of the list instead of leaving it there silent.
    EXPECT_EQ(forest->LoopCount(), 1u);
    DestroyMusicPlayer();
}

TEST(CQuest, SetMusicPutsAnExistingListOnTheMusicLineOutsideProbeModeOnly)
{
    TRoomRig rig;
    const std::filesystem::path assets = rig.render.sandbox.Dir().Path() / "assets";
    std::filesystem::create_directories(assets / "tunes");
    std::filesystem::copy_file(SourceDir() / "tests/data/audio/tone_1s_22k.ogg", assets / "tunes" / "waltz.ogg");
    rig.WriteAsset("music/main.xml", R"(<PLAYLIST type="music" name="ball"><SOUND name="tunes/waltz"/></PLAYLIST>)");
    CreateMusicPlayer();
    // Found before the first call, so a line that stays empty can't be blamed on a missing list.
    IPlayList* ball = MusicPlayer()->FindList("music", "ball");
    ASSERT_NE(ball, nullptr);
    rig.quest->probeMode = true;
    rig.quest->SetMusic("ball");
    rig.quest->probeMode = false;
    EXPECT_EQ(MusicPlayer()->line->music, nullptr);
    rig.quest->SetMusic("nowhere");  // no such list: the line stays as it is
    EXPECT_EQ(MusicPlayer()->line->music, nullptr);
    rig.quest->SetMusic("ball");
    // The line refers to the player's own list object, not to a copy of it.
    EXPECT_EQ(MusicPlayer()->line->music, ball);
    DestroyMusicPlayer();
}
