/*
 * Moves a quest from one group of views to another and checks what is kept, rebuilt or lost: view
 * objects, saved values, waiting messages, the current view, its panel and its music. A test
 * starts from TWalkRig, which writes the pictures and registers the definitions, then names a
 * view; the group is that view plus the defined views its LINKS name. Results are read back
 * through the quest, the log and the profile store. The profile store and the music player are
 * globals, so a test that creates one also destroys it at its end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/TAppParams.h"
#include "engine/audio/CMusicPlayer.h"
#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "quest/CHiddenPanel.h"
#include "quest/CQuest.h"
#include "quest/ViewFactoryTable.h"
#include "scene/entities/CEntity.h"
#include "tests/views/GameRigs.h"
#include "tests/views/ViewTestSupport.h"
#include "views/CHogView.h"
#include "views/CMiniGame.h"
#include "views/CMiniSimple.h"

namespace {

// Every view script of the walk counts its OnLoad calls in the view's value "loads".
const char* kOnLoad = R"(<SCRIPT><![CDATA[function OnLoad(a, b) )"
                      R"(SetViewValue(myId, 'loads', GetViewValue(myId, 'loads') .. 'x') end]]></SCRIPT>)";

// A quest "walk" whose views hall, study and yard have their pictures in the
// quest's folders: hall links to study and yard, study to hall.
struct TWalkRig : TRoomRig {
    TWalkRig()
    {
        // attic and desk get pictures here but no definition; the tests that need them define them
        // later. The name "nowhere" gets neither.
        for (const char* name : {"hall", "study", "yard", "attic", "desk"})
            WritePictureFolder(std::string("quests/quest_walk/") + name, {{"lower", 100, 100, 100, 100}});
        quest->Load("walk");
        // lamp stands outside the MINI block and dust inside it, which gives the persistence test
        // one entity of either sort in the same view.
        Define(R"(<VIEW name="hall" type="base"><LINKS><VIEW name="study"/><VIEW name="yard"/></LINKS>)"
               R"(<ENTITY id="lamp" defModel="lower"/><MINI><ENTITY id="dust" defModel="lower"/></MINI>)" +
               std::string(kOnLoad) + "</VIEW>");
        // The link to "nowhere" has no definition behind it, so the group of study comes out as
        // hall and study alone.
        Define(R"(<VIEW name="study" type="base"><LINKS><VIEW name="hall"/><VIEW name="nowhere"/></LINKS>)" +
               std::string(kOnLoad) + "</VIEW>");
        // yard has no LINKS, so its own group is yard by itself.
        Define(R"(<VIEW name="yard" type="child">)" + std::string(kOnLoad) + "</VIEW>");
    }
    // Registers the definition under its own name attribute, so the text passed in must carry one.
    void Define(const std::string& xml)
    {
        TElement element(xml);
        quest->AddViewDef((*element).GetAttribute("name"), *element);
    }
    // Keeps the order of the quest's list, so comparing the result checks the order as well as the
    // names.
    std::vector<std::string> Loaded() const
    {
        std::vector<std::string> names;
        for (CView* view : quest->GetLoadedViews())
            names.push_back(view->GetName());
        return names;
    }
};

}  // namespace

// Goes from the group hall, study, yard to the group hall, study. The two shared views have to
// stay the same objects, while yard, which study does not link to, has to go.
TEST(CQuestViewGroups, ViewsOfBothGroupsKeepTheirObjectsAndEveryViewOfTheGroupHearsOnLoad)
{
    TWalkRig rig;
    rig.quest->LoadViewGroup("hall");
    EXPECT_EQ(rig.Loaded(), (std::vector<std::string>{"hall", "study", "yard"}));
    CView* hall = rig.quest->FindLoadedView("hall");
    CView* study = rig.quest->FindLoadedView("study");
    ASSERT_TRUE(hall && study);
    EXPECT_NE(hall->GetPicture()->FindLayer("lower"), nullptr);
    EXPECT_EQ(rig.quest->FindAsset("hall"), hall->GetPicture());
    // The definition does not set this value, so a hall rebuilt from its definition would come
    // back without it.
    hall->FindEntity("lamp")->SetValue("lit", "yes");

    rig.quest->LoadViewGroup("study");
    EXPECT_EQ(rig.Loaded(), (std::vector<std::string>{"hall", "study"}));
    EXPECT_EQ(rig.quest->FindLoadedView("hall"), hall);
    EXPECT_EQ(rig.quest->FindLoadedView("study"), study);
    EXPECT_EQ(hall->FindEntity("lamp")->GetValue("lit"), "yes");
    // OnLoad appends one x per call: empty becomes "x" at the first load and "xx" at the second. A
    // view that stays loaded therefore hears OnLoad again, although it is not built again.
    EXPECT_EQ(hall->GetValue("loads"), "xx");
    EXPECT_EQ(study->GetValue("loads"), "xx");
    // The picture registered under the view's name leaves together with the unloaded view.
    EXPECT_EQ(rig.quest->FindAsset("yard"), nullptr);
    EXPECT_TRUE(rig.Logged("view group study: hall study"));

    // An undefined name is a group of its own, empty: every view goes.
    rig.quest->LoadViewGroup("nowhere");
    EXPECT_TRUE(rig.Loaded().empty());
    EXPECT_EQ(rig.quest->GetCurrentView(), nullptr);
}

// A group load while views are loaded saves the progress first: the
// messages still waiting for a view are in the player's block.
namespace {
// The player "ann" in a profile store of the test's own.
struct TPlayerStore {
    TPlayerStore()
    {
        AppParams = &params;
        CreateProfileStore();
        ProfileStore()->AddUser("ann");
        ProfileStore()->SetCurrentUser("ann");
    }
    // Destroys the store while the parameters it was created under are still in place, then gives
    // the global pointer its earlier value back.
    ~TPlayerStore()
    {
        DestroyProfileStore();
        AppParams = oldParams;
    }
    TAppParams params;
    // This initialiser runs before the constructor's body, so it catches the pointer that was set
    // before the body replaces it.
    TAppParams* oldParams = AppParams;
};
}  // namespace

TEST(CQuestViewGroups, ALoadWithViewsLoadedSavesTheProgressFirst)
{
    // Declared before the rig so that it is destroyed after it: the quest still has a profile
    // store while it is torn down.
    TPlayerStore player;
    TWalkRig rig;
    rig.quest->LoadViewGroup("hall");
    // attic belongs to neither group, so no creation uses this message up and it is still waiting
    // when the second load saves.
    rig.quest->PushMessage("attic", "x = 1");
    TProfileStore* store = ProfileStore();
    ASSERT_NE(store, nullptr);
    // Neither the first load, which found no views loaded, nor the push itself has written the
    // block.
    EXPECT_EQ(store->FindBinary("messages", store->GetCurrentUser()), nullptr);
    rig.quest->LoadViewGroup("study");
    const SBinary* messages = store->FindBinary("messages", store->GetCurrentUser());
    ASSERT_NE(messages, nullptr);
    // The block is binary data with its own length, so the size is passed along instead of relying
    // on a closing zero. Looking just for the name leaves the block's layout open.
    const std::string text(reinterpret_cast<const char*>(messages->GetData()), messages->GetSize());
    EXPECT_NE(text.find("attic"), std::string::npos);
}

TEST(CQuestViewGroups, TheCurrentViewUnloadedByASwitchLeavesTheSceneAndAPopupsViewIsDeletedToo)
{
    TWalkRig rig;
    rig.quest->LoadViewGroup("hall");
    CView* yard = rig.quest->FindLoadedView("yard");
    rig.quest->SetCurrentView(yard);
    TWindow popup;
    // hall now hangs in a window that was not added to the quest, so looking through the quest's
    // own children would not find it when its group is dropped.
    popup.AddChild(rig.quest->FindLoadedView("hall"));
    rig.quest->LoadViewGroup("yard");
    EXPECT_EQ(rig.Loaded(), (std::vector<std::string>{"yard"}));
    EXPECT_TRUE(popup.GetChildren().empty());
    // yard is in the new group, so it stays the current view across the load.
    EXPECT_EQ(rig.quest->GetCurrentView(), yard);
    rig.quest->LoadViewGroup("study");
    // The group of study is hall and study; the current view yard is not in it, and the quest is
    // left without a current view.
    EXPECT_EQ(rig.quest->GetCurrentView(), nullptr);
    // hall and study are loaded at this point, yet no child of the quest is a view: loading a
    // group does not put its views into the scene. Children of other kinds may remain, and the
    // cast gives null for them.
    for (TWindow* child : rig.quest->GetChildren())
        EXPECT_EQ(SafeCast<CView>(child), nullptr);
}

TEST(CQuestViewGroups, MiniEntitiesAreTransientAndAViewASwitchUnloadsIsRebuiltFromItsSave)
{
    TWalkRig rig;
    CreateProfileStore();
    // The tag has two roles here. The outer MINI is a view of that kind; the inner, nameless one
    // is a block whose entities are kept out of the save.
    rig.Define(R"(<MINI name="desk" type="child"><ENTITY id="pen" defModel="lower"/>)"
               R"(<MINI><ENTITY id="dust" defModel="lower"/></MINI></MINI>)");
    rig.quest->LoadViewGroup("hall");
    CView* hall = rig.quest->FindLoadedView("hall");
    EXPECT_TRUE(hall->FindEntity("lamp")->persistent);
    EXPECT_FALSE(hall->FindEntity("dust")->persistent);
    // The global switch for transient entities has to be off again after a view is built, even
    // though hall ended with a MINI block.
    EXPECT_FALSE(TransientEntityMode);

    rig.quest->LoadViewGroup("desk");
    CView* desk = rig.quest->FindLoadedView("desk");
    ASSERT_NE(desk, nullptr);
    desk->FindEntity("pen")->SetValue("inked", "yes");
    // hall has a dust too, but it was unloaded with its group, so the name can mean just the one
    // in desk. The test runs an update before it expects the entity to be gone.
    rig.quest->DeleteObj("dust");
    desk->Update(0);
    EXPECT_EQ(desk->FindEntity("dust"), nullptr);

    // The group of yard does not hold desk, so this switch unloads it. Its definition must stay
    // findable, with the tag MINI, for the way back.
    rig.quest->SwitchViewGroup("yard");
    EXPECT_EQ(rig.quest->FindViewDef("desk")->GetName(), "MINI");
    rig.quest->SwitchViewGroup("desk");
    // The earlier pointer belonged to the unloaded view, so desk has to be looked up again. The
    // value "inked" is not in the definition written above and can come back just through the
    // save.
    desk = rig.quest->FindLoadedView("desk");
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(desk->FindEntity("pen")->GetValue("inked"), "yes");
    DestroyProfileStore();
}

TEST(CQuestViewGroups, ADeletedViewThatASwitchUnloadsIsGoneForGood)
{
    TWalkRig rig;
    CreateProfileStore();
    const std::string player = ProfileStore()->GetCurrentUser();
    rig.quest->LoadViewGroup("hall");
    // Set before the deletion, to show below that the value can still be read when both the view
    // and its definition are gone.
    rig.quest->SetViewValue("yard", "mood", "grey");
    rig.quest->DeleteView("yard");
    rig.quest->SwitchViewGroup("study");
    EXPECT_EQ(rig.quest->FindViewDef("yard"), nullptr);
    EXPECT_EQ(rig.quest->GetDeletedViews().count("yard"), 1u);
    // What the store keeps for the deleted view is a block of one byte under the view's name,
    // filed for the current player.
    SBinary* mark = ProfileStore()->FindBinary("yard", player);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->GetSize(), 1u);
    EXPECT_EQ(rig.quest->GetViewValue("yard", "mood"), "grey");
    // hall links to yard, so this switch would build yard again if the deletion were not
    // remembered.
    rig.quest->SwitchViewGroup("hall");
    EXPECT_EQ(rig.quest->FindLoadedView("yard"), nullptr);
    DestroyProfileStore();
}

TEST(CQuestViewGroups, QueuedMessagesAndActivationsWaitForTheNextCreationAndSurviveASwitch)
{
    TWalkRig rig;
    rig.quest->LoadViewGroup("study");
    rig.quest->PushMessage("study", "SetViewValue('study', 'told', 'yes')");  // loaded: waits all the same
    rig.quest->PushMessage("yard", "SetViewValue('yard', 'told', GetViewValue('yard', 'told') .. '1')");
    rig.quest->PushMessage("yard", "SetViewValue('yard', 'told', GetViewValue('yard', 'told') .. '2')");
    rig.quest->Activise("yard");
    rig.quest->Activise("yard");
    EXPECT_EQ(rig.quest->GetViewValue("study", "told"), "");
    // study is in both groups and stays loaded, so it is not created and its message keeps
    // waiting. yard is created now and runs its two messages in the order they were pushed: empty,
    // then "1", then "12".
    rig.quest->LoadViewGroup("hall");
    CView* yard = rig.quest->FindLoadedView("yard");
    ASSERT_NE(yard, nullptr);
    EXPECT_EQ(yard->GetValue("told"), "12");
    // Creating yard used up its activation, though it was asked for twice. The one message left
    // over is the one for study.
    EXPECT_FALSE(rig.quest->IsViewActivated("yard"));
    EXPECT_EQ(rig.quest->GetPendingMessages().size(), 1u);
    EXPECT_EQ(rig.quest->GetViewValue("study", "told"), "");
}

// The definition says active="false", but the activation asked for before the view existed wins
// when it is created.
TEST(CQuestViewGroups, AnActivationWaitingForItsViewWakesItWhenItIsBuiltInactive)
{
    TWalkRig rig;
    rig.Define(R"(<VIEW name="attic" type="child" active="false"/>)");
    rig.quest->Activise("attic");
    rig.quest->CreateView(*rig.quest->FindViewDef("attic"));
    EXPECT_EQ(rig.quest->GetViewValue("attic", "active"), "true");
}

TEST(CQuestViewGroups, TheFactoryKnows35KindsAndEveryPuzzleRowMakesItsOwnView)
{
    TWalkRig rig;
    ASSERT_EQ(ViewMakerCount(), 35);
    // The checks are lambdas without captures, so they convert to plain function pointers. A plain
    // VIEW is recognised by being neither a puzzle nor a hidden-object view, and the unknown tag
    // ODDVIEW must give null.
    const struct {
        const char* tag;
        bool (*isExpected)(CView*);
    } cases[] = {
        {"VIEW", [](CView* v) { return v && !SafeCast<CMiniGame>(v) && !SafeCast<CHogView>(v); }},
        {"MINI", [](CView* v) { return SafeCast<CMiniSimple>(v) != nullptr; }},
        {"HOG", [](CView* v) { return SafeCast<CHogView>(v) != nullptr; }},
        {"BRICKGAMEVIEW", [](CView* v) { return SafeCast<CMiniGame>(v) != nullptr; }},
        {"ODDVIEW", [](CView* v) { return v == nullptr; }},
    };
    for (const auto& c : cases) {
        const std::string name = std::string("v_") + c.tag;
        rig.Define("<" + std::string(c.tag) + " name=\"" + name + "\" type=\"child\"/>");
        EXPECT_TRUE(c.isExpected(rig.quest->CreateView(*rig.quest->FindViewDef(name)))) << c.tag;
    }
    // The twenty-eight puzzle rows: each makes a view of its own kind, even
    // from an empty definition (which each says is missing its pieces).
    testing::internal::CaptureStderr();
    int puzzles = 0;
    for (int i = 0; i < ViewMakerCount(); ++i) {
        const SViewMaker& row = ViewMakers()[i];
        if (!row.puzzle)
            continue;
        ++puzzles;
        // Named by row number, so the definitions stay apart from one another and from the "v_"
        // ones above.
        const std::string name = "p_" + std::to_string(i);
        rig.Define("<" + std::string(row.tag) + " name=\"" + name + "\" type=\"child\"/>");
        CView* view = rig.quest->CreateView(*rig.quest->FindViewDef(name));
        ASSERT_NE(view, nullptr) << row.tag;
        EXPECT_EQ(view->GetKind(), row.tag);
    }
    testing::internal::GetCapturedStderr();
    // With 35 rows in all, this leaves seven that are not puzzles.
    EXPECT_EQ(puzzles, 28);
}

TEST(CQuestViewGroups, SetCurrentViewOpensTheViewUnderItsPanelAndNullStillRaisesThePanel)
{
    TWalkRig rig;
    CreateProfileStore();
    auto* inventory = new TWindow();
    // The scene's own hidden-object panel.
    TWindow* hidden = rig.quest->GetHiddenPanel();
    rig.quest->SetPanels(inventory, rig.quest->GetHiddenPanel());
    rig.Define(R"(<HOG name="pantry" type="base"/>)");
    rig.quest->LoadViewGroup("hall");
    CView* hall = rig.quest->FindLoadedView("hall");
    rig.quest->SetCurrentView(hall);
    // The panel is the last child, after the view that was just opened.
    EXPECT_EQ(rig.quest->GetChildren().back(), inventory);
    EXPECT_EQ(hall->GetParent(), rig.quest.get());
    EXPECT_TRUE(rig.Logged("view open hall"));
    // The name is stored twice under different keys: "cur_view" for the current player and
    // "curView" without a player.
    EXPECT_EQ(ProfileStore()->GetString("cur_view", "", ProfileStore()->GetCurrentUser()), "hall");
    EXPECT_EQ(ProfileStore()->GetString("curView", ""), "hall");

    // pantry is not linked from hall, so the group load did not make it and it is created
    // directly. As a HOG it brings up the hidden-object panel, and the inventory is taken out of
    // the scene.
    CView* pantry = rig.quest->CreateView(*rig.quest->FindViewDef("pantry"));
    rig.quest->SetCurrentView(pantry);
    EXPECT_EQ(rig.quest->GetCurrentPanel(), hidden);
    EXPECT_EQ(rig.quest->GetChildren().back(), hidden);
    EXPECT_EQ(inventory->GetParent(), nullptr);

    rig.quest->AddChild(new TWindow());  // a window over the panel
    // The extra window had become the last child. Setting no view must still move the panel back
    // to the end.
    rig.quest->SetCurrentView(nullptr);
    EXPECT_EQ(rig.quest->GetCurrentView(), nullptr);
    EXPECT_EQ(rig.quest->GetChildren().back(), hidden);
    DestroyProfileStore();
}

TEST(CQuestViewGroups, TheMusicFollowsTheViewUnlessThePlayerIsStopped)
{
    TWalkRig rig;
    // The list names are the view's name plus "_events", which is how a view finds its music.
    rig.WriteAsset("music/main.xml", R"(<PLAYLIST type="events" name="hall_events"><SOUND name="a"/></PLAYLIST>)"
                                     R"(<PLAYLIST type="events" name="study_events"><SOUND name="b"/></PLAYLIST>)");
    CreateMusicPlayer();
    rig.quest->LoadViewGroup("hall");
    rig.quest->SetCurrentView(rig.quest->FindLoadedView("hall"));
    IPlayList* hallEvents = MusicPlayer()->events;
    EXPECT_EQ(hallEvents, MusicPlayer()->FindList("events", "hall_events"));
    // While the player is stopped, changing the view must neither swap the event list nor start
    // the music again. RestoreMusic then catches up with the view that is current by that time,
    // study.
    MusicPlayer()->StopAll();
    rig.quest->SetCurrentView(rig.quest->FindLoadedView("study"));
    EXPECT_EQ(MusicPlayer()->events, hallEvents);
    EXPECT_TRUE(MusicPlayer()->IsStopped());
    rig.quest->RestoreMusic();
    EXPECT_EQ(MusicPlayer()->events, MusicPlayer()->FindList("events", "study_events"));
    DestroyMusicPlayer();
}
