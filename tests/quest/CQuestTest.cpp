/*
 * Tests the quest scene itself: how it finds entities and views, what script calls, events,
 * effects and hints do, and what its construction and destruction change around it. A test builds
 * a rig or a bare quest, feeds it XML, script text, events or input, and then reads its state or
 * the text log collected by the rig. The log is cleared before a step so that it shows that step
 * alone. The main window, the window manager and the time source are globals, so a helper or test
 * that sets one up also puts it back or destroys it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/app/IMainWindow.h"
#include "engine/data/ProfileFiles.h"
#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "engine/util/TRandom.h"
#include "engine/util/Time.h"
#include "engine/window/TWindowManager.h"
#include "quest/CEventManager.h"
#include "quest/CGameFlow.h"
#include "quest/Menu.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/screens/ScreenTestRig.h"
#include "tests/views/GameRigs.h"
#include "ui/TQuestEvent.h"
#include "ui/dialogs/TWindowFader.h"
#include "views/CHogView.h"
#include "views/effects/CEntityMover.h"

namespace {

// Builds a view from the first element of the XML, which must hold at least one. The new view
// becomes the quest's shotView. The caller has to hand the returned pointer to the quest with
// AddLoadedView or delete it.
CView* MakeView(CQuest& quest, const std::string& xml)
{
    TXmlNode root("file");
    ParseXml(xml, root);
    TXmlNode* element = nullptr;
    root.NextChild(&element);
    return new CView(*element, &quest);
}

// Does nothing when updated, so it is finished only when the test calls SetDone.
class TDoneEffect : public CBaseEffect {
public:
    void Update(float) override {}
};

// Counts its updates; the first one may add another effect to the scene.
class TCountingEffect : public CBaseEffect {
public:
    explicit TCountingEffect(CQuest* addTo = nullptr) : addTo(addTo) {}
    void Update(float) override
    {
        // The old count is tested before it goes up, so only the first update adds an effect. The
        // added one has no addTo and adds nothing itself, which keeps the list from growing
        // further.
        if (updates++ == 0 && addTo)
            addTo->AddEffect(new TCountingEffect());
    }
    CQuest* addTo;
    int updates = 0;
};

// The machine window as the scene sees it: it only counts close requests.
class TCloseCounter : public IMainWindow {
public:
    SDisplayMode GetDesktopMode() override { return {1280, 768, 32}; }
    std::vector<SDisplayMode> GetDisplayModes() override { return {}; }
    bool Create(const std::string&, bool, const SDisplayMode&, bool) override { return true; }
    void Show() override {}
    bool SetFullscreen(bool, const SDisplayMode&, bool) override { return true; }
    void GetDrawableSize(int& width, int& height) override { width = 1280, height = 768; }
    void PlacePointer(int, int) override {}
    bool CloseRequested() override { return false; }
    void PostQuit() override {}
    void PostClose() override { ++closes; }
    int closes = 0;
};

// A window manager whose faders are TWindowFader, for the top-window rules.
struct TShownScene {
    explicit TShownScene(CQuest* quest) : quest(quest)
    {
        CreateWindowManager();
        WindowManager->SetFaderClass(TWindowFader::ClassId());
        WindowManager->Show(quest);
    }
    ~TShownScene()
    {
        // Hide takes the scene out without destroying it. Declare this helper after the scene, so
        // that it is destroyed first and the pointer is still valid here.
        WindowManager->Hide(quest);  // the test owns the scene
        DestroyWindowManager();
    }
    CQuest* quest;
};

// Records, as it dies, what the scene's destruction had done by then.
class TWitnessEntity : public CEntity {
public:
    // The notes are held by reference and written during destruction, so the vector must outlive
    // the scene.
    TWitnessEntity(std::vector<std::string>& notes, IScript* questScript)
        : CEntity("witness", nullptr, new CVisual()), notes(notes), questScript(questScript)
    {
    }
    ~TWitnessEntity() override
    {
        // The three notes are added in a fixed order, and the test compares the whole list. The
        // profile store must still exist at this point, because its file path is asked for.
        notes.push_back(CurrentQuest ? "quest still current" : "quest no longer current");
        notes.push_back(std::filesystem::exists(ProfileStore()->FilePath("default")) ? "profile saved"
                                                                                    : "profile unsaved");
        notes.push_back(questScript ? "script alive" : "script gone");
    }
    std::vector<std::string>& notes;
    // The safe pointer becomes null when the script is destroyed; a raw pointer could not tell the
    // destructor whether the script is still there.
    TSafePointer<IScript*> questScript;
};

}  // namespace

TEST(CQuest, OnlyTheGameSceneBecomesCurrentQuest)
{
    {
        // The menu is built first and alone, so the null check that follows shows that its
        // constructor leaves CurrentQuest untouched, although the menu is also a kind of CQuest.
        Menu menu;
        EXPECT_EQ(CurrentQuest, nullptr);
        CQuest quest;
        EXPECT_EQ(CurrentQuest, &quest);
        EXPECT_TRUE(menu.IsKindOf(CQuest::ClassId()));
    }
    EXPECT_EQ(CurrentQuest, nullptr);
}

TEST(CQuest, AMarkerFileFpsTxtInTheDataFolderAsksForTheFrameRateMeter)
{
    TSceneRig rig;
    rig.WriteAsset("effects/fps.xml", ReadFileBytes(SourceDir() / "data/assets/effects/fps.xml"));
    // The temporary quest, gone at the end of this statement, is the case without the marker file.
    EXPECT_EQ(CQuest().GetFpsMeter(), nullptr);
    CreateProfileDataFolder();
    // The temporary stream is closed at the end of the statement, so the file is on disk before
    // the next quest looks for it in its constructor.
    std::ofstream(std::filesystem::path(ProfileDataFolder()) / "fps.txt") << "\n";
    CQuest quest;
    ASSERT_NE(quest.GetFpsMeter(), nullptr);
    // No result is checked here; one update and one drawing only show that the meter runs.
    quest.Update(0.1f);
    quest.DrawOverlay();
}

TEST(CQuest, FindEntitySearchesHandCurrentViewLoadedViewsFlightsThenTheViewUnderConstruction)
{
    TRoomRig rig;
    // Each entity in the views carries "from", the name of its view, so equal ids in several
    // places show which place was searched first.
    CView* room = rig.LoadRoom(R"(<ENTITY id="x" defModel="lower" from="room"/>)");
    CView* hall = MakeView(*rig.quest, R"(<VIEW name="hall"><ENTITY id="x" from="hall"/><ENTITY id="y" from="hall"/></VIEW>)");
    rig.quest->AddLoadedView(hall);
    CView* shot = MakeView(*rig.quest, R"(<VIEW name="shot"><ENTITY id="z" from="shot"/></VIEW>)");
    ASSERT_EQ(rig.quest->shotView, shot);  // the last view built is the one under construction

    auto* held = new CEntity("x", nullptr, new CVisual());
    // The hand now owns the entity; the raw pointer is kept only for the comparison. It wins over
    // the "x" of both the room and the hall.
    rig.quest->TakeIntoHand(std::unique_ptr<CBaseEntity>(held));
    EXPECT_EQ(rig.quest->FindEntity("x"), held);
    // Ownership comes back to the test, and "x" is found in the current view again, ahead of the
    // one in the hall.
    std::unique_ptr<CBaseEntity> back = rig.quest->ClearHand();
    EXPECT_EQ(back.get(), held);
    EXPECT_EQ(rig.quest->FindEntity("x")->GetValue("from"), "room");
    EXPECT_EQ(rig.quest->FindEntity("y")->GetValue("from"), "hall");
    EXPECT_EQ(rig.quest->FindEntity("z")->GetValue("from"), "shot");
    EXPECT_EQ(rig.quest->FindEntity("none"), nullptr);

    // An item flying into the inventory is found after the loaded views and before the view under construction.
    auto* flying = new CEntityMover(std::make_unique<CEntity>("z", nullptr, new CVisual()), rig.quest.get(), 10, 10);
    rig.quest->AddEffect(flying);
    rig.quest->AddEffect(
        new CEntityMover(std::make_unique<CEntity>("y", nullptr, new CVisual()), rig.quest.get(), 10, 10));
    // Both ids now exist twice. The flying "z" hides the one in the view under construction, while
    // the flying "y" stays hidden behind the one in the loaded hall.
    EXPECT_EQ(rig.quest->FindEntity("z"), flying->GetCarried());
    EXPECT_EQ(rig.quest->FindEntity("y")->GetValue("from"), "hall");
    // FindEntityInView leaves the flights out and tells the view of what it finds.
    IView* where = room;
    EXPECT_EQ(rig.quest->FindEntityInView("z", where)->GetValue("from"), "shot");
    // The variable held the room before, so null was really written: an entity in the view under
    // construction is returned without naming a view.
    EXPECT_EQ(where, nullptr);
    EXPECT_EQ(rig.quest->FindEntityInView("y", where)->GetValue("from"), "hall");
    EXPECT_EQ(where, hall);

    EXPECT_EQ(rig.quest->FindLoadedView("room"), room);
    EXPECT_EQ(rig.quest->FindLoadedView("shot"), shot);
    EXPECT_EQ(rig.quest->FindLoadedView("none"), nullptr);
    // This view was never given to the quest's loaded views, so the test deletes it. The quest
    // must then drop its shotView pointer, or it would dangle.
    delete shot;
    EXPECT_EQ(rig.quest->shotView, nullptr);
}

TEST(CQuest, ViewDefinitionsKeepTheFirstElementOfAName)
{
    CQuest quest;
    TXmlNode root("file");
    ParseXml(R"(<VIEW name="a" n="1"/><VIEW name="a" n="2"/>)", root);
    TXmlNode* element = nullptr;
    // Both elements are offered under the same name; the second must neither replace the first nor
    // change it, so "n" stays "1".
    while (root.NextChild(&element))
        quest.AddViewDef("a", *element);
    ASSERT_NE(quest.FindViewDef("a"), nullptr);
    EXPECT_EQ(quest.FindViewDef("a")->GetAttribute("n"), "1");
    EXPECT_EQ(quest.FindViewDef("b"), nullptr);
}

TEST(CQuest, ScriptGlobalsReadTheLeadingRunOfStringArguments)
{
    TRoomRig rig;
    rig.LoadRoom(R"(<ENTITY id="e" defModel="lower"/>)");
    // Arguments are read up to the first one that is not a string, and what follows counts as
    // empty. With ('e', 5, 'x') only 'e' is read, so key and value are both empty and the 'x' is
    // lost although it is a string. Strings beyond those needed are ignored.
    struct Case {
        const char* call;
        const char* line;
    } cases[] = {
        {"SetValue('e', 'open', 'yes')", "value e.open = yes"},
        {"SetValue('e', 'open')", "value e.open = "},
        {"SetValue('e', 5, 'x')", "value e. = "},  // the number ends the run
        {"SetValue('e', 'k', 'v', 'extra')", "value e.k = v"},
        {"SetValue('e', 'got', GetValue('nobody', 'k') .. 'x')", "value e.got = x"},  // "" not nil
        {"SetValue('e', 'exists', Exist('e') .. Exist('nobody'))", "value e.exists = truefalse"},
    };
    for (const Case& c : cases) {
        rig.log.clear();
        rig.quest->RunScriptText(c.call);
        EXPECT_EQ(rig.log, std::vector<std::string>{c.line}) << c.call;
    }
    // In probe mode the globals must neither log nor change anything.
    rig.quest->probeMode = true;
    rig.log.clear();
    rig.quest->RunScriptText("SetValue('e', 'open', 'no') PlaySound('door') PushMessage('room', 'x')");
    EXPECT_TRUE(rig.log.empty());
    // The second case of the table left "open" empty, so "" shows that 'no' was not stored.
    EXPECT_EQ(rig.quest->GetValue("e", "open"), "");
}

TEST(CQuest, RunGlobalCallsOnlyAFunctionWrittenNameBracketAndDropsEmptyArguments)
{
    CQuest quest;
    EXPECT_EQ(quest.RunGlobal("F", "", ""), "false");  // no script
    // F has its bracket right after the name, G has a space between. Lua accepts both, but
    // RunGlobal answers "false" for G without calling it.
    quest.SetScriptText("function F(a, b) return (a or 'nil') .. '/' .. (b or 'nil') end "
                        "function G (a) return 'x' end");
    EXPECT_EQ(quest.RunGlobal("F", "one", "two"), "one/two");
    // The empty first argument is dropped rather than passed, so "two" moves up into a and b is
    // nil.
    EXPECT_EQ(quest.RunGlobal("F", "", "two"), "two/nil");
    EXPECT_EQ(quest.RunGlobal("G", "", ""), "false");
    quest.probeMode = true;
    // In probe mode the function is not called, and the answer is the same as for a missing one.
    EXPECT_EQ(quest.RunGlobal("F", "one", ""), "false");
}

TEST(CQuest, PickHogSoundDependsOnTheTaskOfTheViewNamedHog)
{
    TRoomRig rig;
    CView* hog = MakeView(*rig.quest, R"(<VIEW name="hog" curTask="hog1"/>)");
    rig.quest->AddLoadedView(hog);
    // The task counts only while this view is the current one; it stays loaded after the change to
    // null below, yet the sound then keeps its own name.
    rig.quest->SetCurrentView(hog);
    struct Case {
        const char* task;
        const char* played;
    } cases[] = {{"hog1", "sound bug"}, {"hog2", "sound leaf"}, {"hog3", "sound pick_hog"}};
    // Two tasks have a sound of their own. With "hog3" the name passes through unchanged.
    for (const Case& c : cases) {
        hog->SetValue("curTask", c.task);
        rig.log.clear();
        rig.quest->PlaySound("pick_hog");
        EXPECT_EQ(rig.log, (std::vector<std::string>{c.played, "effect start CSoundEffect (quest)"}));
    }
    rig.quest->SetCurrentView(nullptr);
    rig.log.clear();
    rig.quest->PlaySound("pick_hog");
    EXPECT_EQ(rig.log, (std::vector<std::string>{"sound pick_hog", "effect start CSoundEffect (quest)"}));
}

TEST(CQuest, EffectsAreReapedOnePerFrameNotWhileDrawingIntoATextureAndTheWalkStopsWhenTheListChanges)
{
    TRoomRig rig;
    for (int i = 0; i < 2; ++i) {
        auto* e = new TDoneEffect();
        e->SetDone();
        rig.quest->AddEffect(e);
    }
    // Finished effects must stay in the list while the scene is drawn into a texture, so the count
    // remains 2. The state is global and is set back before the next update.
    RenderContext->state.renderingToTexture = true;
    rig.quest->Update(0.02f);
    EXPECT_EQ(rig.quest->GetEffects().Count(), 2);
    RenderContext->state.renderingToTexture = false;
    // One finished effect is removed per update, so the count goes from 2 to 1 and needs another
    // frame to reach 0.
    rig.quest->Update(0.02f);
    EXPECT_EQ(rig.quest->GetEffects().Count(), 1);
    rig.quest->Update(0.02f);
    EXPECT_EQ(rig.quest->GetEffects().Count(), 0);

    // An effect that adds one ends the walk: the effect behind it waits for the next frame.
    auto* adder = new TCountingEffect(rig.quest.get());
    // The quest holds both effects, and neither is ever done, so they aren't removed and the
    // pointers stay good for reading the counts.
    auto* behind = new TCountingEffect();
    rig.quest->AddEffect(adder);
    rig.quest->AddEffect(behind);
    rig.quest->Update(0.02f);
    EXPECT_EQ(adder->updates, 1);
    EXPECT_EQ(behind->updates, 0);
    rig.quest->Update(0.02f);
    EXPECT_EQ(behind->updates, 1);
    // The adder, the one behind it and the one added in the first frame. The adder's second update
    // added nothing.
    EXPECT_EQ(rig.quest->GetEffects().Count(), 3);
}

TEST(CQuest, AnIconNamedBySheetAndLayerComesFromALoadedViewsPicture)
{
    TRoomRig rig;
    rig.LoadRoom("");
    CVisual visual;
    visual.ResetAnimator();
    // The name before the "!" is the sheet, here the loaded view "room", and the one after it is
    // the layer in its picture.
    rig.quest->SetVisualIcon(&visual, "room!lower", "entity", true);
    ASSERT_NE(visual.GetEntityTexture(), nullptr);
    EXPECT_EQ(visual.GetEntityTexture()->GetName(), "room!lower");
    EXPECT_EQ(visual.level, 1);
    testing::internal::CaptureStderr();
    CVisual other;
    // An unknown sheet must be reported on the error stream and leave the visual without a
    // texture.
    rig.quest->SetVisualIcon(&other, "nosheet!nolayer", "entity", true);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(other.HasTextures());
}

TEST(CQuest, ACloseRequestDuringAScriptCallIsSentAgainOnTheFirstFrameAfterTheCall)
{
    CQuest quest;
    TCloseCounter window;
    IMainWindow* oldWindow = MainWindow;
    // The global points at a local object from here on, so the old window is put back at the end
    // of the test.
    MainWindow = &window;
    CGameFlow flow;
    EXPECT_FALSE(flow.DeferCloseRequest());  // no script call: the window closes as usual
    bool deferred = false;
    // The trace runs when the script calls a global, which lets the test ask for the close in the
    // middle of RunGlobal. ClearDiary in the script below serves only to trigger it.
    quest.scriptTrace = [&](const SScriptGlobal&, const std::string*, const std::string&) {
        deferred = flow.DeferCloseRequest();
    };
    quest.SetScriptText("function OnLoad() ClearDiary() return 'done' end");
    EXPECT_EQ(quest.RunGlobal("OnLoad", "", ""), "done");
    EXPECT_TRUE(deferred);
    // The request is remembered but not sent while the call runs, so the window has counted
    // nothing yet.
    EXPECT_TRUE(quest.quitRequest);
    EXPECT_EQ(window.closes, 0);
    // The first frame after the call sends the request and clears the flag, so the second one does
    // not send it again.
    quest.Update(0.02f);
    EXPECT_EQ(window.closes, 1);
    EXPECT_FALSE(quest.quitRequest);
    quest.Update(0.02f);
    EXPECT_EQ(window.closes, 1);
    MainWindow = oldWindow;
}

TEST(CQuest, TheStarHintComesEvery30To49SecondsOnlyWhileTheSceneIsTheTopWindow)
{
    int32_t now = 5000;
    // The test's own clock in milliseconds; the lambda refers to the local variable, so moving it
    // on moves the time the scene sees.
    SetTimeSourceForTest([&now] { return now; });
    // A fixed seed makes the drawn periods the same on each run.
    EngineSrand(7);
    {
        TRoomRig rig;
        rig.LoadRoom("");
        TShownScene shown(rig.quest.get());
        auto waitOut = [&] {
            rig.log.clear();
            // The period is in seconds and the clock in milliseconds: a period of 30 moves the
            // clock by 30000, and the extra 1 afterwards takes it past the limit.
            now += rig.quest->GetStarHintPeriod() * 1000;
            rig.quest->Update(0.02f);  // exactly the period: not yet
            now += 1;
            rig.quest->Update(0.02f);
            return rig.Logged("hint star in room");
        };
        for (int i = 0; i < 4; ++i) {
            // The period is read anew on each round, because the scene may draw another one after
            // a hint.
            EXPECT_GE(rig.quest->GetStarHintPeriod(), 30);
            EXPECT_LE(rig.quest->GetStarHintPeriod(), 49);
            EXPECT_TRUE(waitOut()) << "period " << i;
            // The hint must leave probe mode off, or the script globals would stop having any
            // effect.
            EXPECT_FALSE(rig.quest->probeMode);
        }
        // Any other window on top stops it; the period still runs out meanwhile.
        auto* cover = new TWindow();
        WindowManager->Show(cover);
        EXPECT_FALSE(waitOut());
        WindowManager->Close(cover);
        // A fader above the scene (the in-game menu) does not stop it.
        WindowManager->Show(new TWindowFader());
        EXPECT_TRUE(waitOut());
    }
    // The scene went with the inner block while the test clock still answered. The clock must be
    // removed before the local it refers to is gone.
    SetTimeSourceForTest({});
}

TEST(CQuest, EventsOfTheSceneReachTheirOperations)
{
    TRoomRig rig;
    // The script writes what it receives into the entity, so a call that reached it shows up as a
    // "value" line in the log.
    rig.LoadRoom(R"(<ENTITY id="e" defModel="lower"/>
        <SCRIPT><![CDATA[function OnAcquireItem(item) SetValue('e', 'got', item) end
function OnProfTalk() SetValue('e', 'talked', 'yes') end]]></SCRIPT>)");
    // A second parameter equal to the first counts as none: "key", "key" logs the same as "key"
    // alone, while "key", "note" passes both on. An unknown type must do nothing at all.
    struct Case {
        TQuestEvent event;
        std::vector<std::string> logged;
    } cases[] = {
        {TQuestEvent("show_acquire").Add("key").Add("key"), {"quest AcquireItem key", "dialog open dialogs/item/"}},
        {TQuestEvent("show_acquire").Add("key"), {"quest AcquireItem key", "dialog open dialogs/item/"}},
        {TQuestEvent("show_acquire").Add("key").Add("note"),
         {"quest AcquireItem key note", "dialog open dialogs/item/"}},
        {TQuestEvent("acquire").Add("lamp"), {"value e.got = lamp"}},
        {TQuestEvent("prof_talk"), {"value e.talked = yes"}},
        {TQuestEvent("unknown").Add("x"), {}},
    };
    for (const Case& c : cases) {
        rig.log.clear();
        rig.quest->OnEvent(c.event);
        EXPECT_EQ(rig.log, c.logged) << c.event.type;
    }
    // The films themselves: TVideoWindow's tests. A second video while another
    // window (the first video) is on top waits in queue 0 as "video_event".
    TShownScene shown(rig.quest.get());
    // With a plain window above it the scene is no longer the top window, so the video has to
    // wait.
    WindowManager->Show(new TWindow());
    rig.log.clear();
    rig.quest->OnEvent(TQuestEvent("video_next_event").Add("a").Add("b").Add("c").Add("d"));
    EXPECT_TRUE(rig.log.empty());
    const auto& openers = rig.quest->GetEventManager()->Queue(0);
    // Stops the test here if the queue is empty, since the lines below read its first entry.
    ASSERT_EQ(openers.size(), 1u);
    EXPECT_EQ(openers[0].type, "video_event");
    EXPECT_EQ(openers[0].params, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(CQuest, AnItemWindowStillOpenWhenTheSceneGoesPostsItsItemAgain)
{
    TRoomRig rig;
    rig.LoadRoom("");
    rig.log.clear();  // the view's opening
    // In probe mode acquiring an item opens no window and logs nothing.
    rig.quest->probeMode = true;
    rig.quest->AcquireItem("key", "");
    rig.quest->probeMode = false;
    EXPECT_TRUE(rig.log.empty());
    EXPECT_EQ(rig.quest->GetChildren().size(), 2u);  // the inventory panel and the view alone

    rig.quest->AcquireItem("key", "box");
    rig.log.clear();
    // The item window is still open, so its item must be posted as an event again instead of being
    // lost. The log belongs to the rig and can be read after the quest is gone.
    rig.quest.reset();
    EXPECT_TRUE(rig.Logged("event show_acquire key box"));
}

TEST(CQuest, DestructionSavesTheProfileAndLeavesCurrentQuestBeforeDeletingViewsAndThenTheScript)
{
    TRoomRig rig;
    CreateProfileStore();
    ProfileStore()->SetString("k", "v");
    // The file must not exist yet; otherwise the witness could not tell that the destruction wrote
    // it.
    ASSERT_FALSE(std::filesystem::exists(ProfileStore()->FilePath("default")));
    CView* room = rig.LoadRoom("");
    rig.quest->SetScriptText("function F() end");
    std::vector<std::string> notes;
    // The room owns the witness, so it dies when the quest deletes its views. What it notes
    // therefore had to happen before that, and a script still alive is deleted later.
    room->AddEntity(new TWitnessEntity(notes, rig.quest->GetScript()));
    rig.quest.reset();
    EXPECT_EQ(notes, (std::vector<std::string>{"quest no longer current", "profile saved", "script alive"}));
    EXPECT_EQ(CurrentQuest, nullptr);
    // The store goes last, because both the quest's destructor and the witness use it.
    DestroyProfileStore();
}

TEST(CQuest, TheMenuSceneHasNoPanelsViewsEventsOrStarHintAndStillRuns)
{
    TRenderSandbox render;
    Menu menu;
    TShownScene shown(&menu);
    EXPECT_EQ(menu.GetCurrentPanel(), nullptr);
    EXPECT_NE(menu.GetEventManager(), nullptr) << "its queues carry \"credits\" and \"clear\"";
    EXPECT_EQ(menu.GetHudBar(), nullptr);
    // A period of 0 means that the menu never gives the star hint.
    EXPECT_EQ(menu.GetStarHintPeriod(), 0);
    EXPECT_TRUE(menu.OnMouseDown(10, 10));
    EXPECT_TRUE(menu.OnMouseMove(10, 10));
    EXPECT_TRUE(menu.OnMouseUp(10, 10));
    // These types lead to panels, views or scripts in a game scene. The menu lacks those, so the
    // test passes if each call simply returns.
    for (const char* type : {"acquire", "prof_talk", "show_acquire", "sound_event", "video_next_event"})
        menu.OnEvent(TQuestEvent(type).Add("x"));
    menu.RunScriptText("ShowFilmDouble('a', 'b', 'c', 'd') PushFromHand() QuestTalk('hi') OpenView('x', '') "
                       "PlaySound('click') SetValue('x', 'k', 'v')");
    // A step far longer than a frame, so that anything waiting for time to pass gets its turn
    // without panels or views.
    menu.Update(100.0f);
    menu.DrawOverlay();
    EXPECT_EQ(menu.FindEntity("x"), nullptr);
    EXPECT_EQ(CurrentQuest, nullptr);
}

TEST(CQuest, TheSaveCallBackMakesEntitiesInsideMiniTransient)
{
    CQuest quest;
    TXmlNode root("file");
    ParseXml(R"(<VIEW><ENTITY id="a"/><MINI><ENTITY id="b"/></MINI><ENTITY id="c"/></VIEW>)", root);
    TXmlNode* view = nullptr;
    root.NextChild(&view);
    // The hook turns the mode on when the walk enters MINI and off when it leaves.
    view->SetChildHook("MINI", &quest.GetSaveCallBack());
    std::string seen;
    TXmlNode* child = nullptr;
    while (view->NextChild(&child))
        seen += child->GetAttribute("id") + (TransientEntityMode ? "+ " : "- ");
    // MINI is returned as a child too: it has no id, so it adds only "+ " after "a- ". The mode is
    // thus already on for the element itself, stays on for "b" and is off again at "c".
    EXPECT_EQ(seen, "a- + b+ c- ");
    EXPECT_FALSE(TransientEntityMode);
}

TEST(CQuest, EscapeOpensTheInGameMenuOverAHiddenObjectSceneThatKeepsEveryOtherKey)
{
    TScreenRig rig;
    TXmlNode root("file");
    ParseXml(R"(<HOG name="hog" type="base"/>)", root);
    TXmlNode* element = nullptr;
    root.NextChild(&element);
    // The cast gives null for any other kind of view, so the next line also checks that a HOG
    // element creates a hidden object view.
    auto* hog = SafeCast<CHogView>(rig.quest->CreateView(*element));
    ASSERT_NE(hog, nullptr);
    rig.quest->SetCurrentView(hog);
    ASSERT_EQ(hog->GetParent(), rig.quest.get());
    TInputEvent key;
    key.type = kInputKeyDown;
    key.key = 'a';
    // An ordinary key must not open the menu. The same event is then sent with only the key
    // changed, so the key alone makes the difference.
    WindowManager->HandleInput(key);
    EXPECT_EQ(rig.Count("hud command menu"), 0);
    key.key = kVkEscape;
    WindowManager->HandleInput(key);
    EXPECT_EQ(rig.Count("hud command menu"), 1);
}

TEST(CQuest, CloseViewClosesThePopupOfThatViewOrTheFirstOneOutsideProbeMode)
{
    TScreenRig rig;
    const TRect box(385, 100, 895, 610);
    TViewFader* faders[3] = {};
    for (int i = 0; i < 3; ++i) {
        // Gives the names "a", "b" and "c", so faders[1] is the popup of view "b".
        const std::string name(1, static_cast<char>('a' + i));
        rig.AddView(name, box);
        faders[i] = rig.Open(name);
    }
    rig.Frames(5);
    rig.quest->probeMode = true;
    // In probe mode the call must leave the popup open, even though the name matches.
    rig.quest->CloseView("b");
    rig.quest->probeMode = false;
    EXPECT_TRUE(rig.IsOpen(faders[1]));
    rig.quest->CloseView("b");
    // A name that matches no popup closes nothing; only an empty name falls back to the first one.
    rig.quest->CloseView("nowhere");
    EXPECT_TRUE(rig.IsOpen(faders[0]));
    EXPECT_FALSE(rig.IsOpen(faders[1]));
    EXPECT_TRUE(rig.IsOpen(faders[2]));
    // No name: the first popup only.
    rig.quest->CloseView("");
    // "b" is closed already, so "a" is the first of the two left and "c" must stay open.
    EXPECT_FALSE(rig.IsOpen(faders[0]));
    EXPECT_TRUE(rig.IsOpen(faders[2]));
}
