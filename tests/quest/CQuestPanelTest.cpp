#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animation/CAnimFunction.h"
#include "engine/app/TDisplay.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/Time.h"
#include "engine/window/TWindowManager.h"
#include "quest/CActivePanel.h"
#include "quest/CQuest.h"
#include "quest/CQuestPanel.h"
#include "quest/IPanelTask.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"
#include "tests/scene/SceneTestSupport.h"
#include "views/CView.h"
#include "views/effects/CEntityMover.h"

namespace {

// A game scene with its own inventory panel, on a clock the test sets:
// "dialogs/panel/" holds the 640 × 130 picture "back", so the shown panel
// covers (320, 638, 960, 768). The view "shelf" holds the items key and lamp.
struct TQuestPanelRig : TSceneRig {
    TQuestPanelRig()
    {
        SetTimeSourceForTest([this] { return now; });
        for (const char* file : {"panel_move.xml", "entity_collector.xml", "item_hint.xml"})
            WriteAsset(std::string("effects/") + file, ReadFileBytes(SourceDir() / "data/assets/effects" / file));
        WritePictureFolder("dialogs/panel", {{"back", 0, 0, 640, 130}});
        shelf = WritePictureFolder("shelf", {{"key", 100, 100, 110, 50}, {"lamp", 300, 100, 70, 100}});
        SetEventLogSink([this](const std::string& line) { log.push_back(line); });
        quest = std::make_unique<CQuest>();
        quest->AddAsset("shelf", shelf);
        quest->AddAsset("icon", shelf);
        panel = quest->GetInventoryPanel();
    }
    ~TQuestPanelRig()
    {
        SetEventLogSink(nullptr);
        quest.reset();
        SetTimeSourceForTest(nullptr);
        MousePos = TPoint();
    }

    // The view "shelf" becomes the current view.
    CView* OpenShelf()
    {
        TXmlNode root("file");
        ParseXml(R"(<VIEW name="shelf"><ENTITY id="key" defModel="key"/><ENTITY id="lamp" defModel="lamp"/></VIEW>)",
                 root);
        TXmlNode* element = nullptr;
        root.NextChild(&element);
        auto* view = new CView(*element, quest.get());
        quest->AddLoadedView(view);
        quest->SetCurrentView(view);
        quest->AddChild(view);
        return view;
    }
    // Frames of 20 ms, the clock going along.
    void Frames(float seconds)
    {
        for (float t = 0; t < seconds - 1e-4f; t += 0.02f) {
            now = Later(now, 20);
            panel->Update(0.02f);
        }
    }
    void At(int32_t ms)
    {
        now = Later(start, ms);
        panel->Update(0);
    }
    // The clock wraps as the real one does: no signed overflow.
    static int32_t Later(int32_t t, int32_t ms)
    {
        return static_cast<int32_t>(static_cast<uint32_t>(t) + static_cast<uint32_t>(ms));
    }
    int Top() const { return panel->GetAbsRect().top; }
    bool Logged(const std::string& line) const
    {
        for (const std::string& l : log)
            if (l == line)
                return true;
        return false;
    }

    // Near the wrap of the 32-bit clock: the delay must be measured unsigned.
    static constexpr int32_t start = INT32_MAX - 1000;
    int32_t now = start;
    TLayeredImage* shelf = nullptr;
    std::unique_ptr<CQuest> quest;
    CQuestPanel* panel = nullptr;
    std::vector<std::string> log;
};

const TPoint kAway(640, 300);

} // namespace

TEST(CQuestPanel, TheSceneMakesItShownOnTheBottomEdgeSizedByItsPicture)
{
    TQuestPanelRig rig;
    ASSERT_NE(rig.panel, nullptr);
    EXPECT_TRUE(rig.panel->IsKindOf(CQuestPanel::ClassId()));
    EXPECT_TRUE(rig.panel->IsKindOf(IPanel::ClassId()));
    EXPECT_TRUE(rig.panel->IsKindOf(TWindow::ClassId()));
    EXPECT_EQ(rig.panel->GetParent(), rig.quest.get());
    EXPECT_EQ(rig.quest->GetCurrentPanel(), rig.panel);
    EXPECT_TRUE(rig.panel->IsShown());
    EXPECT_EQ(rig.panel->GetAbsRect(), TRect(320, 638, 960, 768));
    EXPECT_EQ(rig.panel->GetShownRect(), TRect(320, 638, 960, 768));
    EXPECT_EQ(rig.panel->GetHotZone(), TRect(320, 638, 960, 768));
    EXPECT_EQ(rig.panel->GetShownPos(), TPoint(320, 638));
}

TEST(CQuestPanel, HidesOnlyAfterMoreThan2000msAwayAndLeavesA45UnitStrip)
{
    TQuestPanelRig rig;
    MousePos = kAway;
    rig.At(2000);
    EXPECT_TRUE(rig.panel->IsShown());
    rig.At(2001);
    EXPECT_FALSE(rig.panel->IsShown());
    EXPECT_EQ(rig.panel->animator.GetCurrentAnimationName(), "back");
    EXPECT_TRUE(rig.Logged("view panel hides"));
    rig.Frames(0.6f);
    EXPECT_EQ(rig.Top(), 768 - CQuestPanel::kHiddenStrip);
    // Hidden, only the visible strip brings it back.
    EXPECT_EQ(rig.panel->GetHotZone(), TRect(320, 723, 960, 853));
    MousePos = TPoint(640, 700);
    rig.Frames(0.1f);
    EXPECT_FALSE(rig.panel->IsShown());
}

TEST(CQuestPanel, TheDelayStartsWhenTheMouseLeavesThePanel)
{
    TQuestPanelRig rig;
    MousePos = TPoint(640, 700);
    rig.At(5000);
    MousePos = kAway;
    rig.At(7000);
    EXPECT_TRUE(rig.panel->IsShown());
    rig.At(7001);
    EXPECT_FALSE(rig.panel->IsShown());
}

TEST(CQuestPanel, NeverHidesWhileAnItemIsHeldOrFlying)
{
    TQuestPanelRig rig;
    MousePos = kAway;
    rig.quest->TakeIntoHand(std::make_unique<CEntity>("held", nullptr, new CVisual()));
    rig.At(10000);
    EXPECT_TRUE(rig.panel->IsShown());
    // The delay starts again when the hand empties.
    rig.quest->ClearHand().reset();
    rig.At(11000);
    EXPECT_TRUE(rig.panel->IsShown());

    ++ActiveMoverCount;
    rig.At(20000);
    EXPECT_TRUE(rig.panel->IsShown());
    --ActiveMoverCount;
    // The flight's last frame counts as activity.
    rig.At(22000);
    EXPECT_TRUE(rig.panel->IsShown());
    rig.At(22001);
    EXPECT_FALSE(rig.panel->IsShown());
}

TEST(CQuestPanel, EnteringTheStripSlidesItInIn065sFromFullyHiddenAndLessFromPartWay)
{
    TQuestPanelRig rig;
    MousePos = kAway;
    rig.At(2500);
    rig.Frames(0.6f);
    ASSERT_EQ(rig.Top(), 723);

    MousePos = TPoint(640, 740);
    rig.Frames(0.02f);
    EXPECT_TRUE(rig.panel->IsShown());
    EXPECT_EQ(rig.panel->animator.GetCurrentAnimationName(), "go");
    auto* move = SafeCast<CAnimFunction2D>(rig.panel->animator.GetAnimation("go")->FindFunction("move"));
    ASSERT_NE(move, nullptr);
    // From 723 of the way 638..768: 0.65 × 85 / 130.
    EXPECT_FLOAT_EQ(move->spline.keys.back().t, 0.65f * 85 / 130);
    EXPECT_EQ(rig.panel->GetHotZone(), TRect(320, 638, 960, 768));
    rig.Frames(0.5f);
    EXPECT_EQ(rig.Top(), 638);
    EXPECT_TRUE(rig.Logged("view panel slides in"));

    // From fully hidden (the bottom of the canvas) the slide takes 0.65 s.
    rig.panel->SetRect(TRect(320, 768, 960, 898));
    rig.panel->UpdateRects();
    rig.panel->SlideIn();
    EXPECT_FLOAT_EQ(move->spline.keys.back().t, 0.65f);
    rig.Frames(0.6f);
    EXPECT_GT(rig.Top(), 638);
    rig.Frames(0.08f);
    EXPECT_EQ(rig.Top(), 638);
    // Shown already: nothing starts.
    rig.panel->SlideIn();
    EXPECT_FALSE(rig.panel->animator.GetCurrentAnimation()->IsPlaying());
}

TEST(CQuestPanel, AScreenNarrowerThanTheCanvasInsetsTheStrip203UnitsInsteadOf75)
{
    TQuestPanelRig rig;
    CActivePanel* strip = rig.panel->GetStrip();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->GetRect(), TRect(75, 45, 565, 110));
    EXPECT_EQ(rig.panel->GetClip()->GetRect(), TRect(37, 35, 602, 165));

    const TVec2 windowed = Display.windowedSize, fullscreen = Display.fullscreenSize;
    Display.windowedSize = Display.fullscreenSize = TVec2(1024, 768);
    rig.panel->Update(0);
    EXPECT_EQ(strip->GetRect(), TRect(203, 45, 437, 110));
    EXPECT_EQ(rig.panel->GetClip()->GetRect(), TRect(165, 35, 474, 165));
    Display.windowedSize = windowed;
    Display.fullscreenSize = fullscreen;
    rig.panel->Update(0);
    EXPECT_EQ(strip->GetRect(), TRect(75, 45, 565, 110));
}

TEST(CQuestPanel, AddItemMovesTheEntityFromItsViewIntoTheStripButNotInAProbe)
{
    TQuestPanelRig rig;
    CView* view = rig.OpenShelf();
    CActivePanel* strip = rig.panel->GetStrip();

    rig.quest->probeMode = true;
    rig.quest->AddItem("key");
    rig.quest->probeMode = false;
    EXPECT_EQ(rig.quest->probeTaken, "true");
    EXPECT_EQ(strip->FindPlace("key"), nullptr);

    CBaseEntity* key = view->FindEntity("key");
    rig.quest->AddItem("key");
    EXPECT_EQ(view->FindEntity("key"), nullptr);
    EXPECT_EQ(strip->GetItem("key"), key);
    EXPECT_EQ(rig.quest->FindEntity("key"), key);
    // Twice: still one place.
    rig.quest->AddItem("key");
    std::vector<std::string> names;
    strip->GetItemNames(names);
    EXPECT_EQ(names, std::vector<std::string>{"key"});
    rig.quest->AddItem("nothing");
    names.clear();
    strip->GetItemNames(names);
    EXPECT_EQ(names.size(), 1u);
}

TEST(CQuestPanel, TheHeldItemOfTheStripGoesBackToItsPlace)
{
    TQuestPanelRig rig;
    rig.OpenShelf();
    rig.quest->AddItem("lamp");
    CActivePanel* strip = rig.panel->GetStrip();
    CEntity* lamp = strip->GetItem("lamp");
    ASSERT_NE(lamp, nullptr);
    const TPoint p = strip->FindPlace("lamp")->GetPosition();
    ASSERT_TRUE(strip->OnMouseDown(p.x + 2, p.y + 2));
    EXPECT_EQ(rig.quest->GetHandItem(), lamp);
    rig.quest->PushFromHand();
    EXPECT_EQ(rig.quest->GetHandItem(), nullptr);
    EXPECT_FALSE(strip->FindPlace("lamp")->IsEmpty());
}
