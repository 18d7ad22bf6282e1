// The scene's script functions that open views: close-ups in popups,
// locations through the switchers, and the dialogs a switch closes first.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/data/TProfileStore.h"
#include "quest/CEventManager.h"
#include "screens/CViewSwitcher.h"
#include "screens/TViewFader.h"
#include "tests/screens/ScreenTestRig.h"
#include "ui/TQuestEvent.h"
#include "ui/dialogs/TDialog.h"
#include "ui/dialogs/TWindowFader.h"

namespace {

// The scene on the location "room" with the close-up "box" of the
// definition's attributes (built and loaded) and the location "hall" (defined only).
struct TOpenRig : TScreenRig {
    explicit TOpenRig(const std::string& boxAttributes = "")
    {
        // The script turns an acquired item into a value write on the room, so a test can read
        // from the log when the acquire event was handled.
        LoadRoom(R"(<SCRIPT><![CDATA[function OnAcquireItem(item) SetViewValue('room', 'heard', item) end]]></SCRIPT>)");
        Define(R"(<VIEW name="hall" type="base"/>)");
        Define(R"(<VIEW name="shelf" type="child"/>)");
        // Only the box is both added as a view and defined. The shelf above has a definition and
        // no view, which makes it the close-up that is not loaded.
        box = AddView("box", TRect(10, 20, 520, 530));
        Define("<VIEW name=\"box\" type=\"child\" " + boxAttributes + "/>");
    }
    void Define(const std::string& text)
    {
        // Only the first element of the text is registered, under its own name attribute, so each
        // call defines one view.
        TXmlNode root("file");
        ParseXml(text, root);
        TXmlNode* element = nullptr;
        root.NextChild(&element);
        quest->AddViewDef(element->GetAttribute("name"), *element);
    }
    int Children(bool (*kind)(TWindow*)) const
    {
        const auto& c = quest->GetChildren();
        return static_cast<int>(std::count_if(c.begin(), c.end(), kind));
    }
    static bool IsPopup(TWindow* w) { return SafeCast<TViewFader>(w) != nullptr; }
    // Gives the position of the first log line that begins with the prefix, or -1 when there is
    // none. Callers check for -1 before they compare two positions.
    int LogIndex(const std::string& prefix) const
    {
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i].rfind(prefix, 0) == 0)
                return static_cast<int>(i);
        return -1;
    }
    CView* box = nullptr;
};

// A dialog fader of the scene with a small dialog, shown until it is live.
TDialogFader* OpenDialog(TScreenRig& rig, const std::string& name)
{
    auto* fader = new TDialogFader("effects/mini_view.xml", rig.quest.get());
    auto* dialog = new TDialog();
    dialog->SetName(name);
    dialog->SetRect(TRect(100, 100, 300, 200));
    // The dialog is handed over before Show, because a fader with nothing pending has nothing to
    // show or hide later.
    fader->AddPending(dialog);
    fader->Show();
    rig.Frames(5);
    return fader;
}

} // namespace

TEST(CQuestOpenView, AProbeOnlyRecordsAndADeletedViewSetsTheProbePopupEvenOutsideIt)
{
    TOpenRig rig;
    const uint8_t mark = 1;
    // This one-byte record under the view's name, kept for the current user, is what marks the
    // cellar as deleted.
    ProfileStore()->SetBinary("cellar", &mark, 1, ProfileStore()->GetCurrentUser());
    rig.quest->probeMode = true;
    for (const char* view : {"box", "hall"}) {
        // Cleared on each round, so the name left by the box cannot pass for the answer to the
        // hall.
        rig.quest->probeLocation.clear();
        rig.quest->OpenView(view, "");
        EXPECT_EQ(rig.quest->probeLocation, view);
    }
    rig.quest->OpenViewShot("hall");
    EXPECT_EQ(rig.Children(&TOpenRig::IsPopup), 0);
    EXPECT_EQ(WindowManager->TopWindow(), rig.quest.get());
    EXPECT_EQ(rig.quest->GetCurrentView()->GetName(), "room");

    rig.quest->probeMode = false;
    rig.quest->probePopup.clear();
    // The cellar has neither a definition nor a view here, yet its name must still reach
    // probePopup with probing off, and no popup may appear.
    rig.quest->OpenView("cellar", "");
    EXPECT_EQ(rig.quest->probePopup, "cellar");
    EXPECT_EQ(rig.Children(&TOpenRig::IsPopup), 0);
}

TEST(CQuestOpenView, ACloseUpOfAGivenSizeIsPlacedAboveTheMiddleElseKeepsItsRectangle)
{
    {
        TOpenRig rig(R"(w="800" h="600")");
        rig.quest->OpenView("box", "");
        // On the 1280 × 768 canvas, 800 wide leaves 240 on either side. The height leaves 768 -
        // 600 = 168, of which a quarter, 42, goes above, where exact centring would give 84.
        EXPECT_EQ(rig.box->GetRect(), TRect(240, 42, 1040, 642));
        EXPECT_EQ(rig.quest->GetPopupView(), rig.box);
        EXPECT_TRUE(rig.quest->IsViewInPopup(rig.box));
        // The popup view is known as soon as OpenView returns, but the popup counts as filled only
        // after some frames.
        rig.Frames(5);
        EXPECT_FALSE(rig.quest->IsPopupEmpty());
        // A second OpenView leaves the one popup alone.
        rig.quest->OpenView("box", "");
        EXPECT_EQ(rig.Children(&TOpenRig::IsPopup), 1);
        // A close-up popup is no open fader for a location switch.
        EXPECT_FALSE(rig.quest->HasOpenFader(true));
        EXPECT_TRUE(rig.quest->HasOpenFader(false));
    }
    TOpenRig rig;
    // Without w and h in the definition, the rectangle given to AddView stays as it was.
    rig.quest->OpenView("box", "");
    EXPECT_EQ(rig.box->GetRect(), TRect(10, 20, 520, 530));
    EXPECT_EQ(rig.quest->GetPopupView(), rig.box);
}

TEST(CQuestOpenView, AnOpenedCloseUpTakesTheHoverFromTheLocationUnderIt)
{
    TScreenRig rig;
    CView* room = rig.LoadRoom(R"(<ENTITY id="lower" defModel="lower"/>)");
    rig.AddView("box", TRect(600, 400, 900, 700));
    TXmlNode root("file");
    ParseXml(R"(<VIEW name="box" type="child"/>)", root);
    TXmlNode* element = nullptr;
    root.NextChild(&element);
    rig.quest->AddViewDef("box", *element);
    MousePos = TPoint(150, 150);
    room->OnMouseMove(150, 150);
    ASSERT_EQ(room->GetHoveredEntity(), room->FindEntity("lower"));
    // The hover has to survive an update with no popup open, otherwise its loss further down would
    // prove nothing about the close-up.
    room->Update(0.02f);
    ASSERT_NE(room->GetHoveredEntity(), nullptr);
    rig.quest->OpenView("box", "");
    ASSERT_NE(rig.quest->GetPopupView(), nullptr);
    room->Update(0.02f);
    EXPECT_EQ(room->GetHoveredEntity(), nullptr);
    // The mouse position is global, so it is put back for the tests that follow.
    MousePos = TPoint();
}

TEST(CQuestOpenView, ACloseUpDefinedButNotLoadedIsRefusedWithOneLine)
{
    TOpenRig rig;
    testing::internal::CaptureStderr();
    rig.quest->OpenView("shelf", "");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\"shelf\" is not loaded"), std::string::npos) << err;
    // One line end means one message, so the refusal is not reported a second time by a later
    // step.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_EQ(rig.Children(&TOpenRig::IsPopup), 0);
    EXPECT_EQ(rig.quest->GetPopupView(), nullptr);
}

TEST(CQuestOpenView, QueueTwoRunsRightAfterTheLocationSwitchStarts)
{
    TOpenRig rig;
    rig.quest->GetEventManager()->Post(TQuestEvent("acquire").Add("coin"), 2);
    // The log starts empty here, so the positions compared below come from OpenView alone.
    rig.log.clear();
    rig.quest->OpenView("hall", "lower");
    // No frame has run yet: the queue is emptied inside OpenView, while the room still exists to
    // receive the value.
    EXPECT_TRUE(rig.quest->GetEventManager()->Queue(2).empty());
    const int switched = rig.LogIndex("switch view hall zoom");
    const int heard = rig.LogIndex("value view room.heard = coin");
    ASSERT_GE(switched, 0);
    ASSERT_GE(heard, 0);
    EXPECT_LT(switched, heard);
    // The switch itself runs over the next frames and ends in the hall's group.
    for (int i = 0; i < 40 && WindowManager->TopWindow() != rig.quest.get(); ++i)
        rig.Frames(1, 0.05f);
    // The loop above gives up after 40 frames of 0.05 s, that is 2 s, so a switch that hangs fails
    // here and does not block the run.
    ASSERT_NE(rig.quest->GetCurrentView(), nullptr);
    EXPECT_EQ(rig.quest->GetCurrentView()->GetName(), "hall");
    EXPECT_EQ(rig.quest->FindLoadedView("room"), nullptr);
}

TEST(CQuestOpenView, AnOpenDialogBlocksTheSwitchesAndTheOldestIsClosedWhileTheNewestIsFound)
{
    TOpenRig rig;
    TDialogFader* older = OpenDialog(rig, "older");
    TDialogFader* newer = OpenDialog(rig, "newer");
    EXPECT_EQ(rig.quest->FindDialogFader(), newer);
    rig.quest->OpenViewShot("hall");
    rig.quest->OpenView("hall", "");
    // While a switch runs, another window lies on top of the scene. The scene still being on top
    // shows that neither call started one.
    EXPECT_EQ(WindowManager->TopWindow(), rig.quest.get());

    rig.quest->CloseOldestDialog();
    // The older fader is still read after the call, so closing ends its hiding and takes it out of
    // the open windows without freeing it at once.
    EXPECT_TRUE(older->HasFinishedHiding());
    EXPECT_FALSE(rig.IsOpen(older));
    EXPECT_TRUE(rig.IsOpen(newer));
    EXPECT_EQ(rig.quest->FindDialogFader(), newer);
}

TEST(CQuestOpenView, ADialogThatNeverHidesIsClosedAfterAFewSeconds)
{
    TOpenRig rig;
    // Nothing to hide: "hide" never starts, so the fader never finishes hiding on its own.
    auto* empty = new TDialogFader("effects/mini_view.xml", rig.quest.get());
    testing::internal::CaptureStderr();
    // The test runs no frames of its own, so this call alone must bring the fader to its finished
    // state, and it reports the forced close on stderr.
    rig.quest->CloseOldestDialog();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("closed at once"), std::string::npos) << err;
    EXPECT_TRUE(empty->HasFinishedHiding());
    EXPECT_FALSE(rig.IsOpen(empty));
    EXPECT_EQ(rig.quest->FindDialogFader(), nullptr);
}
