#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "animation/CAnimFunction.h"
#include "animation/CCellSpriteModel.h"
#include "engine/render/TSprite.h"
#include "quest/CEventManager.h"
#include "screens/CViewSwitcher.h"
#include "tests/screens/ScreenTestRig.h"
#include "ui/TQuestEvent.h"

namespace {

// The scene on the view "room" (a location over the room picture, whose
// layer "lower" is 100 x 100 at (100, 100)) with a second location "hall".
struct TSwitchRig : TScreenRig {
    TSwitchRig()
    {
        LoadRoom("");
        TXmlNode root("file");
        ParseXml("<VIEW name=\"hall\" type=\"base\"/>", root);
        TXmlNode* element = nullptr;
        root.NextChild(&element);
        quest->AddViewDef("hall", *element);
    }
    // Runs frames until the switcher has gone; false when it stays.
    bool RunSwitch(TWindow* switcher)
    {
        for (int i = 0; i < 40 && IsShown(switcher); ++i)
            Frames(1, 0.05f);
        Frames(1);
        return !IsShown(switcher);
    }
};

} // namespace

TEST(CViewSwitcher, ZoomStartFillsTheScreenUpTo1Point3AndKeepsTheCanvasCovered)
{
    struct {
        TRect layer;
        float scale;
        float x, y;
    } cases[] = {
        // 200 x 100 in the middle: 6.4, capped to 1.3; centred already.
        {TRect(540, 334, 740, 434), 1.3f, 640, 384},
        // Larger than the screen: scale 1 and the canvas centre.
        {TRect(-160, -66, 1440, 834), 1.0f, 640, 384},
        // At the left edge: the picture's left edge stays on the canvas (P.x = 640 s).
        {TRect(0, 300, 200, 400), 1.3f, 832, 384 + 34 * 1.3f},
        // At the top: the picture's top edge stays on the canvas (P.y = 384 s).
        {TRect(540, 0, 740, 100), 1.3f, 640, 384 * 1.3f},
    };
    for (const auto& c : cases) {
        SZoomStart zoom = ComputeZoomStart(c.layer, TVec2(1280, 768));
        EXPECT_FLOAT_EQ(zoom.scale, c.scale) << c.layer.left;
        EXPECT_NEAR(zoom.end.x, c.x, 1e-3) << c.layer.left;
        EXPECT_NEAR(zoom.end.y, c.y, 1e-3) << c.layer.left;
        EXPECT_LE(zoom.end.x - 640 * zoom.scale, 0.001f);
        EXPECT_GE(zoom.end.x + 640 * zoom.scale, 1279.999f);
    }
    // A layer of no size (damaged data) zooms at most to the cap.
    EXPECT_FLOAT_EQ(ComputeZoomStart(TRect(10, 10, 10, 10), TVec2(1280, 768)).scale, 1.3f);
}

TEST(CViewSwitcher, ZoomsIntoTheLayerThenShowsTheTargetViewAndRunsQueueZeroOnlyAtTheEnd)
{
    TSwitchRig rig;
    rig.quest->GetEventManager()->Post(TQuestEvent("unknown_event"), 0);
    auto* switcher = new CViewSwitcher(rig.quest.get(), "hall", "lower");
    ASSERT_TRUE(switcher->HasZoom());
    EXPECT_FLOAT_EQ(switcher->GetZoom().scale, 1.3f);
    EXPECT_NEAR(switcher->GetZoom().end.x, 832, 1e-3);
    EXPECT_NEAR(switcher->GetZoom().end.y, 499.2f, 1e-3);
    auto* scale = SafeCast<CAnimFunction1D>(switcher->animator.GetAnimation("start")->FindFunction("scale"));
    ASSERT_NE(scale, nullptr);
    EXPECT_FLOAT_EQ(scale->spline.keys.front().value, 1.0f);
    EXPECT_FLOAT_EQ(scale->spline.keys.back().value, 1.3f);
    // The right edge of each capture half is pulled in by 1/2048, in both vertex copies.
    auto* all = SafeCast<CBackSpriteAnimModel>(switcher->animator.GetModel("all"));
    ASSERT_NE(all, nullptr);
    const TSprite& quads = *all->GetSprite();
    for (int i = 0; i < 8; ++i) {
        const float u = i % 4 < 2 ? 0.0f : 1.0f - 1.0f / 2048;
        EXPECT_FLOAT_EQ(quads.vertices[i].u, u) << i;
        EXPECT_FLOAT_EQ(quads.bufferData[i].u, u) << i;
    }
    EXPECT_EQ(switcher->animator.GetCurrentAnimationName(), "start");
    EXPECT_FALSE(rig.IsShown(rig.quest.get()));

    rig.Frames(8, 0.05f);
    // "start" has played: the scene is on the new view, behind "end".
    ASSERT_NE(rig.quest->GetCurrentView(), nullptr);
    EXPECT_EQ(rig.quest->GetCurrentView()->GetName(), "hall");
    EXPECT_EQ(switcher->animator.GetCurrentAnimationName(), "end");
    EXPECT_EQ(rig.quest->GetEventManager()->Queue(0).size(), 1u);
    ASSERT_TRUE(rig.RunSwitch(switcher));
    EXPECT_TRUE(rig.IsShown(rig.quest.get()));
    EXPECT_TRUE(rig.quest->GetEventManager()->Queue(0).empty());
}

TEST(CViewSwitcher, TheFirstFrameOfTheSecondHalfShowsItsFirstValues)
{
    // "start" and "switch" run "all" from opaque to clear, "end" from clear
    // to opaque: the frame drawn after the update that began "end" must show
    // the new screen clear, not at the value "start" or "switch" began with.
    struct {
        const char* name;
        std::function<CViewSwitcher*(CQuest*)> make;
    } cases[] = {
        {"zoom", [](CQuest* q) -> CViewSwitcher* { return new CViewSwitcher(q, "hall", "lower"); }},
        {"switch", [](CQuest* q) -> CViewSwitcher* { return new CViewSwitcher(q, "hall", ""); }},
        {"shot", [](CQuest* q) -> CViewSwitcher* { return new CShotSwitcher(q, "hall"); }},
    };
    for (const auto& c : cases) {
        TSwitchRig rig;
        CViewSwitcher* switcher = c.make(rig.quest.get());
        auto* all = SafeCast<CBackSpriteAnimModel>(switcher->animator.GetModel("all"));
        ASSERT_NE(all, nullptr) << c.name;
        for (int i = 0; i < 40 && switcher->animator.GetCurrentAnimationName() != "end"; ++i)
            rig.Frames(1, 0.05f);
        ASSERT_EQ(switcher->animator.GetCurrentAnimationName(), "end") << c.name;
        EXPECT_FLOAT_EQ(all->GetSprite()->alpha, 0.0f) << c.name;
        EXPECT_TRUE(rig.RunSwitch(switcher)) << c.name;
    }
}

TEST(CViewSwitcher, UnknownLayerGivesThePlainSwitch)
{
    TSwitchRig rig;
    auto* switcher = new CViewSwitcher(rig.quest.get(), "hall", "no_such_layer");
    EXPECT_FALSE(switcher->HasZoom());
    EXPECT_EQ(switcher->animator.GetCurrentAnimationName(), "switch");
    EXPECT_TRUE(rig.RunSwitch(switcher));
    EXPECT_EQ(rig.quest->GetCurrentView()->GetName(), "hall");
}

TEST(CShotSwitcher, PlaysTheFlashSoundOnceBeforeTheSwitch)
{
    TSwitchRig rig;
    rig.log.clear();
    auto* switcher = new CShotSwitcher(rig.quest.get(), "hall");
    EXPECT_EQ(rig.Count("sound flash_tree"), 1);
    EXPECT_EQ(switcher->animator.GetCurrentAnimationName(), "switch");
    ASSERT_TRUE(rig.RunSwitch(switcher));
    EXPECT_EQ(rig.Count("sound flash_tree"), 1);
    EXPECT_EQ(rig.quest->GetCurrentView()->GetName(), "hall");
    EXPECT_TRUE(rig.IsShown(rig.quest.get()));
}

TEST(CViewSwitcher, OpenCloseUpsCloseBeforeTheSwitch)
{
    TSwitchRig rig;
    rig.AddView("box", TRect(385, 100, 895, 610));
    rig.Open("box");
    rig.Frames(5);
    ASSERT_NE(FindPopupView(*rig.quest), nullptr);
    auto* switcher = new CViewSwitcher(rig.quest.get(), "hall", "");
    EXPECT_EQ(FindPopupView(*rig.quest), nullptr);
    EXPECT_TRUE(rig.RunSwitch(switcher));
}
