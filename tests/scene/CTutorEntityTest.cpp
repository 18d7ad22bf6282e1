/*
 * Checks a tutorial entity whose states each show arrows, clickable areas and an optional window.
 * Setting "state" enters a state at once if none is open. Otherwise the new state is kept as
 * pending while the old one plays its "hide" animations, and updates then take the old one down
 * and enter the next. CurrentTutorWindow is global and names the newest window, while the switch
 * that turns the tutorial off lives in the player's profile. Most tests therefore set a state, run
 * some time and look at the arrows, the global window and the profile.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/data/TProfileStore.h"
#include "engine/text/TFontManager.h"
#include "scene/entities/CTutorEntity.h"
#include "tests/scene/SceneRigs.h"
#include "tests/views/ViewTestSupport.h"

// The room (see TRoomRig): "lower" covers (100..199, 100..199), "hotspot" (300..349, 300..349).
namespace {

// GoogleTest allows one capture of stderr at a time, so bodies must not nest this call. An ASSERT
// inside the body leaves only the body.
std::string CapturedStderr(const std::function<void()>& body)
{
    testing::internal::CaptureStderr();
    body();
    return testing::internal::GetCapturedStderr();
}

// One linear animation of 0.2 s. The animation and its curve share a name, so active_func refers
// to that curve.
std::string Fade(const std::string& name, const std::string& handle, const char* from, const char* to)
{
    return "<ANIMATION name=\"" + name + "\" active_func=\"" + name + "\"><FUNC type=\"1d\" name=\"" + name +
           "\" handle=\"" + handle + "\" linear=\"true\"><POINT t=\"0\" val=\"" + from + "\"/><POINT t=\"0.2\" val=\"" +
           to + "\"/></FUNC></ANIMATION>";
}

// The tutorial's window folder (a plate with caption and skip), its arrow
// (fading in with "show" and out with "hide", unless withHide is false), a
// profile store, and a room with the tutor "tutor1":
//   state "1": arrow "a1" left of "lower", an area (10..60, 10..60) whose click sets "clicked", the window
//   state "2": arrow "a2" above "hotspot" and no window
struct TTutorRig : TRoomRig {
    // The arguments vary one part each: an arrow without "hide", more content for state 1, or
    // another script for its area.
    explicit TTutorRig(bool withHide = true, const std::string& state1Extra = "",
                       const std::string& areaScript = "function OnClick() SetValue('spot','clicked','yes') end")
    {
        // Both stores are global and must exist before the room is loaded and the tutor reads
        // them.
        CreateFontManager();
        CreateProfileStore();
        // The arrow's size matters: half of its 40 units is the distance between an arrow's
        // position and its entity's box.
        render.WritePng("dot.png", 40, 40, [](int, int) { return 0xFFFFFFFFu; });
        WritePictureFolder("dialogs/tutorial", {{"podlogka", 0, 0, 300, 100},
                                                {"_$caption", 10, 10, 280, 40},
                                                {"_$skip", 200, 70, 60, 20}});
        WriteAsset("dialogs/tutorial/animator.xml",
                   "<ANIMATOR>" + Fade("show", "trans.h", "0", "1") + Fade("hide", "trans.h", "1", "0") + "</ANIMATOR>");
        // withHide affects only the arrow. The window's own "hide" is written above in every case.
        WriteAsset(CTutorArrow::kFile, R"(<ANIMATOR><MODEL type="sprite" id="arrow" texture="dot"/>
            <MODEL type="v2_comm_handle" id="pos"><HNDLE name="arrow.pos"/></MODEL>)" +
                                           Fade("show", "arrow.trans", "0", "1") +
                                           (withHide ? Fade("hide", "arrow.trans", "1", "0") : std::string()) +
                                           "</ANIMATOR>");
        // The area script goes into an XML attribute in double quotes, so its Lua strings have to
        // use single quotes.
        view = LoadRoom(R"(<ENTITY id="lower" defModel="lower"/><ENTITY id="spot" defModel="hotspot"/>
            <TUTOR id="tutor1" hint="blocked"><STATE id="1"><ARROW id="a1" attach="lower" angle="90"/>)" +
                        state1Extra + R"(<AREA left="10" top="10" right="60" bottom="60">
                <SCRIPT content=")" + areaScript + R"("/></AREA>
              <WINDOW x="100" y="500" label="tut_1"/></STATE>
              <STATE id="2"><ARROW id="a2" attach="spot" angle="180" dy="-5"/></STATE></TUTOR>)");
        // Null if the entity is absent or of another type.
        tutor = dynamic_cast<CTutorEntity*>(view->FindEntity("tutor1"));
    }
    ~TTutorRig()
    {
        view = nullptr;
        // The quest takes the view, the tutor and its window with it, so it has to go while the
        // profile store and the fonts still exist.
        quest.reset();
        DestroyProfileStore();
        DestroyFontManager();
    }
    void Run(float seconds, float step = 0.05f)
    {
        // The window is the quest's child: the whole tree updates, as in the game.
        for (float t = 0; t < seconds; t += step)
            quest->UpdateTree(step);
    }
    // A press on the window at the centre of its skip text.
    bool PressSkip()
    {
        // Needs an open window, since the global pointer is used unchecked.
        const TRect& r = CurrentTutorWindow->GetSkipRect();
        return CurrentTutorWindow->OnMouseDown((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Reads the current player's entry. An empty result means that the key was never set.
    std::string Profile(const char* key) const
    {
        return ProfileStore()->GetString(key, "", ProfileStore()->GetCurrentUser());
    }

    CView* view = nullptr;
    CTutorEntity* tutor = nullptr;
};

} // namespace

TEST(CTutorEntity, AStateShowsItsArrowBesideTheEntityItsAreaAndItsWindow)
{
    TTutorRig rig;
    ASSERT_NE(rig.tutor, nullptr);
    EXPECT_EQ(rig.tutor->GetValue("state"), "");
    EXPECT_EQ(CurrentTutorWindow, nullptr);
    EXPECT_FALSE(CTutorEntity::IsBlocked("hint"));
    rig.tutor->SetValue("state", "1");
    ASSERT_NE(CurrentTutorWindow, nullptr);
    EXPECT_EQ(rig.tutor->GetWindow(), CurrentTutorWindow);
    EXPECT_EQ(CurrentTutorWindow->GetName(), "tutorial");
    EXPECT_EQ(rig.tutor->GetValue("state"), "1");
    // The attribute hint="blocked" takes effect only while a state is open, as the check before
    // SetValue shows.
    EXPECT_TRUE(CTutorEntity::IsBlocked("hint"));
    EXPECT_FALSE(CTutorEntity::IsBlocked("lower"));
    EXPECT_EQ(rig.tutor->GetAreaCount(), 1);
    ASSERT_EQ(rig.tutor->GetArrows().size(), 1u);
    // Angle 90: left of the box (100..200), at its middle height, half the arrow's 40 away.
    EXPECT_EQ(rig.tutor->GetArrows()[0]->GetPos(), TVec2(80, 150));
    EXPECT_EQ(rig.tutor->GetArrows()[0]->GetAnimation(), "show");
    // The first update with time attaches it to its entity.
    rig.view->Update(0);
    // An update of zero seconds must not attach the arrow.
    EXPECT_FALSE(rig.tutor->GetArrows()[0]->attached);
    rig.view->Update(0.05f);
    EXPECT_TRUE(rig.tutor->GetArrows()[0]->attached);
    EXPECT_EQ(rig.view->FindEntity("lower")->GetEffects().Count(), 1);
    EXPECT_TRUE(rig.Logged("effect CTutorArrow a1 at lower"));
}

TEST(CTutorEntity, AnAreaReactsOneUpdateAfterTheClickAndNeverToXOrYZero)
{
    // The area spans 10..60 on both axes. Each of the other three points misses it on one axis
    // only.
    const struct {
        TPoint at;
        bool reacts;
    } cases[] = {{{20, 20}, true}, {{0, 20}, false}, {{20, 0}, false}, {{70, 20}, false}};
    for (const auto& c : cases) {
        // A new rig for each case, so "clicked" starts out empty.
        TTutorRig rig;
        rig.tutor->SetValue("state", "1");
        EXPECT_FALSE(CurrentTutorWindow->OnMouseDown(c.at.x, c.at.y));  // the click goes on below
        // This update only takes note of the click, and the script runs in the next one.
        rig.view->Update(0.05f);
        EXPECT_EQ(rig.view->FindEntity("spot")->GetValue("clicked"), "") << c.at.x << "," << c.at.y;
        rig.view->Update(0.05f);
        EXPECT_EQ(rig.view->FindEntity("spot")->GetValue("clicked"), c.reacts ? "yes" : "")
            << c.at.x << "," << c.at.y;
    }
}

TEST(CTutorEntity, AnAreaCallsTheOnClickItsScriptDefinesHoweverWrittenAndTheClickUpdateDoesNothingElse)
{
    // The area calls a global OnClick, whichever way it was assigned. A local function is out of
    // reach once the script has run, and a script without OnClick simply does nothing.
    const struct {
        const char* script;
        bool reacts;
    } cases[] = {{"OnClick = function() SetValue('spot','clicked','yes') end", true},
                 {"function OnClick () SetValue('spot','clicked','yes') end", true},
                 {"local function OnClick() SetValue('spot','clicked','yes') end", false},
                 {"x = 1", false}};
    for (const auto& c : cases) {
        TTutorRig rig(true, "", c.script);
        rig.tutor->SetValue("state", "1");
        CurrentTutorWindow->OnMouseDown(20, 20);
        // The update that sees the fresh click does nothing else: the arrow waits for the next one.
        rig.view->Update(0.05f);
        EXPECT_FALSE(rig.tutor->GetArrows()[0]->attached) << c.script;
        rig.view->Update(0.05f);
        EXPECT_TRUE(rig.tutor->GetArrows()[0]->attached) << c.script;
        EXPECT_EQ(rig.view->FindEntity("spot")->GetValue("clicked"), c.reacts ? "yes" : "") << c.script;
    }
}

TEST(CTutorEntity, ANewStateWaitsForTheHideOfTheOldOne)
{
    TTutorRig rig;
    rig.tutor->SetValue("state", "1");
    rig.view->Update(0.05f);
    // Read only until the take-down, which empties the list this arrow belongs to.
    CTutorArrow* first = rig.tutor->GetArrows()[0];
    rig.tutor->SetValue("state", "2");
    EXPECT_EQ(rig.tutor->GetPendingState(), "2");
    EXPECT_EQ(first->GetAnimation(), "hide");
    // One step of 0.05 s is too short for the "hide" of 0.2 s, so the old window must still be
    // there.
    rig.view->Update(0.05f);
    EXPECT_NE(CurrentTutorWindow, nullptr);  // still hiding
    rig.Run(0.5f);
    EXPECT_EQ(CurrentTutorWindow, nullptr);
    EXPECT_EQ(rig.tutor->GetPendingState(), "");
    ASSERT_EQ(rig.tutor->GetArrows().size(), 1u);
    EXPECT_EQ(rig.tutor->GetArrows()[0]->arrowId, "a2");
    // Angle 180: above the box (300..350), moved by dy.
    EXPECT_EQ(rig.tutor->GetArrows()[0]->GetPos(), TVec2(325, 275));
    // The old arrow was marked done and its entity let it go.
    EXPECT_EQ(rig.view->FindEntity("lower")->GetEffects().Count(), 0);
    // Without a window "state" reads empty although a state is stored.
    EXPECT_EQ(rig.tutor->GetValues().at("state"), "2");
    EXPECT_EQ(rig.tutor->GetValue("state"), "");
}

TEST(CTutorEntity, WhileTheJournalIsOpenTheOldStateGoesAndTheNewOneWaits)
{
    TTutorRig rig;
    rig.tutor->SetValue("state", "1");
    rig.view->Update(0.05f);
    auto* diary = new TWindow();
    // The journal is recognised by this window name among the quest's children.
    diary->SetName("diary");
    rig.quest->AddChild(diary);
    rig.tutor->SetValue("state", "2");
    // Ample time for the "hide" of 0.2 s, so only the open journal can still be holding state 2
    // back.
    rig.Run(0.5f);
    EXPECT_EQ(CurrentTutorWindow, nullptr);
    EXPECT_TRUE(rig.tutor->GetArrows().empty());
    EXPECT_EQ(rig.view->FindEntity("lower")->GetEffects().Count(), 0);
    EXPECT_EQ(rig.tutor->GetPendingState(), "2");
    // Removed before it is deleted, so the quest keeps no pointer to a dead window.
    rig.quest->RemoveChild(diary);
    delete diary;
    rig.Run(0.1f);
    ASSERT_EQ(rig.tutor->GetArrows().size(), 1u);
    EXPECT_EQ(rig.tutor->GetArrows()[0]->arrowId, "a2");
}

TEST(CTutorEntity, SkipSwitchesTheTutorialOffForThePlayerForGood)
{
    TTutorRig rig;
    rig.tutor->SetValue("state", "1");
    // The press has its effect although false is returned, so the result does not tell whether the
    // skip was accepted.
    EXPECT_FALSE(rig.PressSkip());
    EXPECT_EQ(rig.Profile("disable_tutor"), "true");
    EXPECT_EQ(rig.tutor->GetValue("disabled"), "true");
    // The switch is stored at once, but the open state still goes through its "hide" first.
    rig.Run(0.5f);
    EXPECT_EQ(CurrentTutorWindow, nullptr);
    EXPECT_TRUE(rig.tutor->GetArrows().empty());
    EXPECT_FALSE(CTutorEntity::IsBlocked("hint"));
    // Later states enter nothing; an empty state is still accepted.
    rig.tutor->SetValue("state", "1");
    EXPECT_EQ(CurrentTutorWindow, nullptr);
    EXPECT_TRUE(rig.tutor->GetArrows().empty());
    rig.tutor->SetValue("state", "");
}

TEST(CTutorEntity, SkipIsRefusedWhileTheWindowHides)
{
    TTutorRig rig;
    rig.tutor->SetValue("state", "1");
    rig.tutor->SetValue("state", "2");  // the window plays "hide"
    EXPECT_FALSE(rig.PressSkip());
    // The return value is false either way, so only the untouched profile shows that the press was
    // refused.
    EXPECT_EQ(rig.Profile("disable_tutor"), "");
    EXPECT_EQ(rig.tutor->GetValue("disabled"), "");
}

TEST(CTutorEntity, ADisabledPlayerBlocksNewStatesAndTakesAnOpenOneDown)
{
    TTutorRig rig;
    rig.tutor->SetValue("state", "1");
    // Written straight to the profile, past the skip text: the tutor has to notice it during its
    // updates and close the open state.
    ProfileStore()->SetString("disable_tutor", "true", ProfileStore()->GetCurrentUser());
    rig.Run(0.5f);
    EXPECT_EQ(CurrentTutorWindow, nullptr);
    rig.tutor->SetValue("state", "2");
    EXPECT_TRUE(rig.tutor->GetArrows().empty());
}

TEST(CTutorEntity, AnEmptyStateTakesTheOpenStateDown)
{
    TTutorRig rig;
    rig.tutor->SetValue("state", "1");
    // An empty state is a request to close: the same "hide" runs, but no state follows it.
    rig.tutor->SetValue("state", "");
    rig.Run(0.5f);
    EXPECT_EQ(CurrentTutorWindow, nullptr);
    EXPECT_TRUE(rig.tutor->GetArrows().empty());
    EXPECT_FALSE(CTutorEntity::IsBlocked("hint"));
}

TEST(CTutorEntity, TheTakeDownWaitsForAMissingHideOnlySoLong)
{
    // The window can play "hide" but the arrow cannot, so waiting for both would never end by
    // itself.
    TTutorRig rig(false);
    rig.tutor->SetValue("state", "1");
    rig.tutor->SetValue("state", "2");
    // Still under the limit of 5 s. The next 1.5 s bring the total to 5.5 s and cross it.
    rig.Run(4.0f);
    EXPECT_NE(CurrentTutorWindow, nullptr);
    const std::string err = CapturedStderr([&] { rig.Run(1.5f); });
    EXPECT_NE(err.find("the take-down waited 5 s"), std::string::npos) << err;
    EXPECT_EQ(CurrentTutorWindow, nullptr);
    // The waiting state is entered even though the old one was taken down by the time limit.
    ASSERT_EQ(rig.tutor->GetArrows().size(), 1u);
    EXPECT_EQ(rig.tutor->GetArrows()[0]->arrowId, "a2");
}

TEST(CTutorEntity, AnArrowWithoutItsEntityOrWithAValueIsNotMade)
{
    // The rig is built inside the captured body, so messages are caught from loading onwards.
    std::string err = CapturedStderr([] {
        TTutorRig rig(true, R"(<ARROW id="ghost" attach="nobody" angle="0"/>)");
        // A value stored under an arrow's id before the state opens keeps that arrow from being
        // made. Together with the skipped "ghost", state 1 has no arrows but still has its window.
        rig.tutor->SetValue("a1", "hide");
        rig.tutor->SetValue("state", "1");
        EXPECT_TRUE(rig.tutor->GetArrows().empty());
        EXPECT_NE(CurrentTutorWindow, nullptr);
        // Hidden arrows may come back in a later state.
        rig.tutor->SetValue("state", "2");
        rig.Run(0.5f);
        // The stored value is cleared once the next state has been entered.
        EXPECT_EQ(rig.tutor->GetValue("a1"), "");
    });
    EXPECT_NE(err.find("arrow ghost: no entity nobody to attach to: skipped"), std::string::npos) << err;
}

TEST(CTutorEntity, SettingAnArrowsIdHidesIt)
{
    TTutorRig rig;
    rig.tutor->SetValue("state", "1");
    // Here the arrow is already on screen, so any value under its id fades it out instead of
    // preventing it.
    rig.tutor->SetValue("a1", "1");
    EXPECT_EQ(rig.tutor->GetArrows()[0]->GetAnimation(), "hide");
}

TEST(CTutorEntity, TheGlobalWindowIsClearedOnlyByTheWindowItNames)
{
    TTutorRig rig;
    // No state is open, so the tutor has no window of its own and the test must delete both of
    // these.
    auto* older = new CTutorWindow(rig.tutor, "a", 0, 0);
    auto* newer = new CTutorWindow(rig.tutor, "b", 0, 0);
    EXPECT_EQ(CurrentTutorWindow, newer);
    // Deleting the older window must not clear the global pointer, which already names the newer
    // one.
    delete older;
    EXPECT_EQ(CurrentTutorWindow, newer);
    delete newer;
    EXPECT_EQ(CurrentTutorWindow, nullptr);
}

TEST(CTutorEntity, SaveWritesTheValuesAndTheDefinitionAndLoadRebuildsTheState)
{
    TXmlNode saved("TUTOR");
    {
        TTutorRig rig;
        rig.tutor->SetValue("state", "1");
        rig.tutor->Save(saved);
    }
    EXPECT_EQ(saved.GetAttribute("id"), "tutor1");
    EXPECT_EQ(saved.GetAttribute("state"), "1");
    EXPECT_EQ(saved.GetAttribute("hint"), "blocked");
    TTutorRig rig;
    // The constructor enters the saved state by itself, without a SetValue. The copy is declared
    // after the rig and so dies before the view it refers to.
    CTutorEntity copy(saved, rig.view);
    EXPECT_NE(CurrentTutorWindow, nullptr);
    ASSERT_EQ(copy.GetArrows().size(), 1u);
    EXPECT_EQ(copy.GetArrows()[0]->arrowId, "a1");
}
