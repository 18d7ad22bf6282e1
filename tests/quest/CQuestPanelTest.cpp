/*
 * Checks how the inventory panel hides and slides in, and how items travel between a view, the
 * panel's strip, the hand and a flight. A rig builds a scene over small generated pictures and
 * replaces the clock and the log sink, so time moves only when a test moves it and actions can be
 * read back as log lines. Panel tests set the mouse position, advance the clock, update the panel
 * and read its rectangle. Item tests call the scene's functions and then look for the same entity
 * pointer in its new place. Mouse, clock, log sink and display size are global and are put back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animation/CAnimFunction.h"
#include "animation/CAnimator.h"
#include "animation/CSpriteAnimModel.h"
#include "engine/app/TDisplay.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/Time.h"
#include "engine/window/TWindowManager.h"
#include "quest/CActivePanel.h"
#include "quest/CHiddenPanel.h"
#include "quest/CQuest.h"
#include "quest/CQuestPanel.h"
#include "quest/IPanelTask.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"
#include "screens/menus/CGetItem.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/support/SheetFixtures.h"
#include "tests/views/ViewTestSupport.h"
#include "views/CView.h"
#include "views/effects/CEntityMover.h"

namespace {

// A game scene with its own inventory panel, on a clock the test sets:
// "dialogs/panel/" holds the 640 × 130 picture "back", so the shown panel
// covers (320, 638, 960, 768). The view "shelf" holds the items key and lamp.
struct TQuestPanelRig : TSceneRig {
    TQuestPanelRig()
    {
        // The clock, the effect files and the panel's picture must be ready before the scene is
        // constructed, because the constructor already makes the panel and sizes it by that
        // picture.
        SetTimeSourceForTest([this] { return now; });
        for (const char* file : {"panel_move.xml", "entity_collector.xml", "item_hint.xml"})
            WriteAsset(std::string("effects/") + file, ReadFileBytes(SourceDir() / "data/assets/effects" / file));
        WritePictureFolder("dialogs/panel", {{"back", 0, 0, 640, 130}});
        shelf = WritePictureFolder("shelf", {{"key", 100, 100, 110, 50}, {"lamp", 300, 100, 70, 100}});
        SetEventLogSink([this](const std::string& line) { log.push_back(line); });
        quest = std::make_unique<CQuest>();
        quest->AddAsset("shelf", shelf);
        // The same pictures serve as the view's sheet and as the icon sheet, so a test that needs
        // different icons registers its own.
        quest->AddAsset("icon", shelf);
        panel = quest->GetInventoryPanel();
    }
    ~TQuestPanelRig()
    {
        // The sink goes first and the scene next, while the clock still works. Left to the member
        // order, the log would be destroyed before the scene, and a line logged during its
        // destruction would write into a dead vector.
        SetEventLogSink(nullptr);
        quest.reset();
        SetTimeSourceForTest(nullptr);
        MousePos = TPoint();
    }

    // The view "shelf" becomes the current view.
    CView* OpenShelf()
    {
        return Open(R"(<VIEW name="shelf"><ENTITY id="key" defModel="key"/><ENTITY id="lamp" defModel="lamp"/></VIEW>)");
    }
    // A view element becomes the current view.
    CView* Open(const std::string& xml)
    {
        return MakeCurrentView(*quest, xml);
    }
    // Frames of 20 ms, the clock going along.
    void Frames(float seconds)
    {
        // The small margin keeps rounding from adding a frame: 0.1 s gives the five frames at 0,
        // 0.02, 0.04, 0.06 and 0.08. Only the panel is updated, not the rest of the scene.
        for (float t = 0; t < seconds - 1e-4f; t += 0.02f) {
            now = Later(now, 20);
            panel->Update(0.02f);
        }
    }
    void At(int32_t ms)
    {
        // The time counts from the start and not from the previous call. The zero step lets delays
        // run out without moving a running animation.
        now = Later(start, ms);
        panel->Update(0);
    }
    // The clock wraps as the real one does: no signed overflow.
    static int32_t Later(int32_t t, int32_t ms)
    {
        // The sum is formed unsigned and wraps: 1001 ms after the start is one past INT32_MAX and
        // comes back as INT32_MIN.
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

// Well above the panel's upper edge at 638, so outside its hot zone whether it is shown or hidden.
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
    // The 640 wide picture is centred on the 1280 wide canvas, (1280 - 640) / 2 = 320, and its
    // height of 130 ends at the bottom, 768 - 130 = 638.
    EXPECT_EQ(rig.panel->GetAbsRect(), TRect(320, 638, 960, 768));
    EXPECT_EQ(rig.panel->GetShownRect(), TRect(320, 638, 960, 768));
    EXPECT_EQ(rig.panel->GetHotZone(), TRect(320, 638, 960, 768));
    EXPECT_EQ(rig.panel->GetShownPos(), TPoint(320, 638));
}

TEST(CQuestPanel, BothPanelsTakeTheirPictureFromARegionWithoutALayer)
{
    // "dialogs/panel/" is also the HUD bar's folder, whose every layer the bar
    // draws: there the panels' board is a region of the sheet alone.
    TSceneRig scene;
    for (const char* file : {"panel_move.xml", "entity_collector.xml", "item_hint.xml"})
        scene.WriteAsset(std::string("effects/") + file, ReadFileBytes(SourceDir() / "data/assets/effects" / file));
    ASSERT_TRUE(WriteSheetFixture(scene.render.sandbox.Dir().Path(), "dialogs/panel",
                                  {SolidPicture("back", 1024, 130, 0xFF303030u, 0, 0, false),
                                   SolidPicture("panel", 40, 30, 0xFF505050u, 600, 650)}));
    auto quest = std::make_unique<CQuest>();
    ASSERT_NE(quest->GetInventoryPanel(), nullptr);
    ASSERT_NE(quest->GetHiddenPanel(), nullptr);
    for (CQuestPanel* panel : {quest->GetInventoryPanel(), static_cast<CQuestPanel*>(quest->GetHiddenPanel())}) {
        // A board 1024 wide starts at (1280 - 1024) / 2 = 128 and ends at 1152. The 40 × 30
        // picture in the same sheet must not affect the size.
        EXPECT_EQ(panel->GetShownRect(), TRect(128, 638, 1152, 768));
        auto* back = SafeCast<CSpriteAnimModel>(panel->animator.GetModel("back"));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetWidth(), 1024);
    }
}

TEST(CQuestPanel, HidesOnlyAfterMoreThan2000msAwayAndLeavesA45UnitStrip)
{
    TQuestPanelRig rig;
    MousePos = kAway;
    // Exactly 2000 ms is still too early, as the delay must be exceeded. Both moments checked here
    // lie beyond the clock's wrap at 1001 ms, where a signed comparison would go wrong.
    rig.At(2000);
    EXPECT_TRUE(rig.panel->IsShown());
    rig.At(2001);
    EXPECT_FALSE(rig.panel->IsShown());
    // The panel counts as hidden from the moment the slide out starts, not when it ends.
    EXPECT_EQ(rig.panel->animator.GetCurrentAnimationName(), "back");
    EXPECT_TRUE(rig.Logged("view panel hides"));
    rig.Frames(0.6f);
    EXPECT_EQ(rig.Top(), 768 - CQuestPanel::kHiddenStrip);
    // Hidden, only the visible strip brings it back.
    EXPECT_EQ(rig.panel->GetHotZone(), TRect(320, 723, 960, 853));
    // This point lies inside the shown rectangle but above 723, where the hidden strip begins, so
    // the panel must stay down.
    MousePos = TPoint(640, 700);
    rig.Frames(0.1f);
    EXPECT_FALSE(rig.panel->IsShown());
}

TEST(CQuestPanel, TheDelayStartsWhenTheMouseLeavesThePanel)
{
    TQuestPanelRig rig;
    MousePos = TPoint(640, 700);
    // With the mouse on the panel this update restarts the delay, so 7000 is exactly 2000 ms later
    // and 7001 is the first moment that hides it.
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
    // The entity has no view behind it; a filled hand is all that the panel looks at here.
    rig.quest->TakeIntoHand(std::make_unique<CEntity>("held", nullptr, new CVisual()));
    rig.At(10000);
    EXPECT_TRUE(rig.panel->IsShown());
    // The delay starts again when the hand empties.
    rig.quest->ClearHand().reset();
    // Only 1000 ms have passed since the last update with a full hand. Counted from the start, the
    // delay would have run out long ago.
    rig.At(11000);
    EXPECT_TRUE(rig.panel->IsShown());

    // The global count stands in for a real flight. It must be lowered again, or panels in later
    // tests would never hide.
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
    // The update before only starts the slide out; these frames bring the panel down to its strip
    // at 723.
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
    // The hot zone is the full shown rectangle at once, although the panel itself is still on its
    // way up.
    EXPECT_EQ(rig.panel->GetHotZone(), TRect(320, 638, 960, 768));
    rig.Frames(0.5f);
    EXPECT_EQ(rig.Top(), 638);
    EXPECT_TRUE(rig.Logged("view panel slides in"));

    // From fully hidden (the bottom of the canvas) the slide takes 0.65 s.
    rig.panel->SetRect(TRect(320, 768, 960, 898));
    rig.panel->UpdateRects();
    rig.panel->SlideIn();
    // SlideIn rewrites the last key of the same move function, so the pointer fetched for the
    // first slide shows the new duration as well.
    EXPECT_FLOAT_EQ(move->spline.keys.back().t, 0.65f);
    // After 0.6 s the slide is not yet over; the 0.08 s that follow carry it past 0.65 s.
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
    // The strip keeps the same inset on both sides of the 640 wide panel: 640 - 75 = 565. The clip
    // reaches 38 units further left and 37 further right.
    EXPECT_EQ(strip->GetRect(), TRect(75, 45, 565, 110));
    EXPECT_EQ(rig.panel->GetClip()->GetRect(), TRect(37, 35, 602, 165));

    const TVec2 windowed = Display.windowedSize, fullscreen = Display.fullscreenSize;
    // Both sizes are changed, so the test does not depend on which display mode is in use.
    Display.windowedSize = Display.fullscreenSize = TVec2(1024, 768);
    rig.panel->Update(0);
    // Here the inset gives 640 - 203 = 437 on the right, and the clip moves along with the strip:
    // 203 - 38 = 165 and 437 + 37 = 474.
    EXPECT_EQ(strip->GetRect(), TRect(203, 45, 437, 110));
    EXPECT_EQ(rig.panel->GetClip()->GetRect(), TRect(165, 35, 474, 165));
    // The display is global and the rig does not restore it. The checks before this are EXPECTs,
    // which do not leave the test early, so these lines are reached even after a failure.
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
    // A probe only notes that something would be taken; the strip gets no place for it.
    EXPECT_EQ(rig.quest->probeTaken, "true");
    EXPECT_EQ(strip->FindPlace("key"), nullptr);

    // The pointer is kept to show that the entity itself moves and no copy is made.
    CBaseEntity* key = view->FindEntity("key");
    rig.quest->AddItem("key");
    EXPECT_EQ(view->FindEntity("key"), nullptr);
    EXPECT_EQ(strip->GetItem("key"), key);
    // The scene's lookup also covers the strip, so an item stays reachable by name after it has
    // left its view.
    EXPECT_EQ(rig.quest->FindEntity("key"), key);
    // Twice: still one place.
    rig.quest->AddItem("key");
    std::vector<std::string> names;
    strip->GetItemNames(names);
    EXPECT_EQ(names, std::vector<std::string>{"key"});
    // A name that belongs to no entity is ignored and makes no empty place.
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
    // Pressing just inside the corner of the place takes the item into the hand; the place itself
    // stays in the strip, empty, and waits for the item's return.
    ASSERT_TRUE(strip->OnMouseDown(p.x + 2, p.y + 2));
    EXPECT_EQ(rig.quest->GetHandItem(), lamp);
    rig.quest->PushFromHand();
    EXPECT_EQ(rig.quest->GetHandItem(), nullptr);
    EXPECT_FALSE(strip->FindPlace("lamp")->IsEmpty());
}

TEST(CQuest, PickObjTakesTheInventoryIconByPictureNameThenIdEachAlsoWithC)
{
    TQuestPanelRig rig;
    TLayeredImage* attic = rig.WritePictureFolder(
        "attic", {{"brass", 0, 0, 40, 40}, {"rope", 50, 0, 40, 40}, {"pot", 100, 0, 40, 40}, {"lid", 150, 0, 40, 40},
                  {"zzz", 200, 0, 40, 40}});
    // The brass and cup icons both fit the first entity, so its result shows that the picture name
    // is tried before the id. The vase finds only rope_c, the mug has no icon for its picture pot
    // and falls back to its id, and the jar is left with its id plus _c.
    TLayeredImage* icons = rig.WritePictureFolder(
        "icons", {{"brass", 0, 0, 30, 20}, {"rope_c", 0, 0, 30, 20}, {"cup", 0, 0, 30, 20}, {"mug", 0, 0, 30, 20},
                  {"jar_c", 0, 0, 30, 20}});
    rig.quest->AddAsset("attic", attic);
    // This takes the place of the icon sheet that the rig registered.
    rig.quest->AddAsset("icon", icons);
    rig.Open(R"(<VIEW name="attic"><ENTITY id="cup" defModel="brass"/><ENTITY id="vase" defModel="rope"/>)"
             R"(<ENTITY id="mug" defModel="pot"/><ENTITY id="jar" defModel="lid"/><ENTITY id="odd" defModel="zzz"/></VIEW>)");
    const struct {
        const char* id;
        const char* icon;  // null: the picture stays
    } cases[] = {{"cup", "icon!brass"}, {"vase", "icon!rope_c"}, {"mug", "icon!mug"}, {"jar", "icon!jar_c"}, {"odd", nullptr}};
    for (const auto& c : cases) {
        CBaseEntity* entity = rig.quest->FindEntity(c.id);
        ASSERT_NE(entity, nullptr) << c.id;
        // The name is copied before the pick, which may exchange the texture.
        const std::string before = entity->GetVisual()->GetEntityTexture()->GetName();
        rig.quest->PickObj(c.id, "", "");
        ASSERT_EQ(rig.quest->FindEntity(c.id), entity) << c.id;  // carried by its flight
        EXPECT_EQ(entity->GetVisual()->GetEntityTexture()->GetName(), c.icon ? c.icon : before) << c.id;
        if (c.icon) {
            // The pictures in the view are 40 × 40, so a size of 30 × 20 shows that the cached
            // size is renewed together with the picture.
            EXPECT_EQ(*entity->GetVisual()->GetCachedSize(), TVec2(30, 20)) << c.id;
        }
    }
}

TEST(CQuest, PickObjFliesTheEntityIntoTheStripAndAnAppliedOneArrivesAtOnce)
{
    TQuestPanelRig rig;
    // The flight needs this effect file, which the rig does not write for the other tests.
    rig.WriteAsset("effects/entity_fly.xml", ReadFileBytes(SourceDir() / "data/assets/effects/entity_fly.xml"));
    CView* view = rig.OpenShelf();
    CActivePanel* strip = rig.panel->GetStrip();
    CBaseEntity* key = view->FindEntity("key");
    CBaseEntity* lamp = view->FindEntity("lamp");

    rig.quest->probeMode = true;
    rig.quest->PickObj("key", "", "");
    rig.quest->probeMode = false;
    EXPECT_EQ(rig.quest->probeTaken, "true");
    EXPECT_EQ(view->FindEntity("key"), key);
    EXPECT_TRUE(rig.quest->GetEffects().Empty());

    rig.quest->PickObj("key", "", "");
    // During the flight the entity belongs to neither the view nor the strip. Its place is already
    // reserved but holds no item, and the scene can still find it by name.
    EXPECT_EQ(view->FindEntity("key"), nullptr);
    EXPECT_EQ(key->GetOwner(), nullptr);
    ASSERT_NE(strip->FindPlace("key"), nullptr);
    EXPECT_EQ(strip->GetItem("key"), nullptr);  // still flying
    EXPECT_EQ(rig.quest->FindEntity("key"), key);
    EXPECT_TRUE(rig.Logged("quest PickObj key"));
    for (int i = 0; i < 200 && !strip->GetItem("key"); ++i)
        rig.quest->GetEffects().Update(0.02f);
    // The loop above allows at most 200 steps of 0.02 s, 4 s in all, so a flight that never lands
    // fails here and does not hang.
    EXPECT_EQ(strip->GetItem("key"), key);

    lamp->SetValue("applied", "true");
    rig.quest->PickObj("lamp", "", "");
    // No effect update runs between the pick and this check: an applied item skips the flight.
    EXPECT_EQ(strip->GetItem("lamp"), lamp);
    EXPECT_FALSE(strip->FindPlace("lamp")->IsEmpty());
}

// An item received through the item window (the guide's, AcquireItem) flies
// into the strip and stays there, also from a sheet without "icon!" pictures.
TEST(CQuest, AReceivedItemFliesFromItsWindowIntoTheStrip)
{
    TQuestPanelRig rig;
    rig.WriteAsset("effects/entity_fly.xml", ReadFileBytes(SourceDir() / "data/assets/effects/entity_fly.xml"));
    rig.OpenShelf();
    CActivePanel* strip = rig.panel->GetStrip();
    CGetItem window(rig.quest.get(), "lamp", "");
    // The window is never shown; calling its hide handler directly is enough to reserve the place
    // and start the flight.
    window.OnHide();
    ASSERT_NE(strip->FindPlace("lamp"), nullptr);
    for (int i = 0; i < 200 && !strip->GetItem("lamp"); ++i)
        rig.quest->GetEffects().Update(0.02f);
    auto* lamp = SafeCast<CEntity>(strip->GetItem("lamp"));
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->GetValue("acquire"), "true");
    EXPECT_NE(lamp->GetVisual()->GetEntityTexture(), nullptr);
    EXPECT_TRUE(rig.Logged("event acquire lamp"));
}

TEST(CQuest, TakingAnItemIntoTheHandGivesTheHeldOneBackFirst)
{
    TQuestPanelRig rig;
    CView* view = rig.OpenShelf();
    rig.quest->AddItem("key");
    rig.quest->AddItem("lamp");
    CActivePanel* strip = rig.panel->GetStrip();
    CEntity* key = strip->GetItem("key");
    CEntity* lamp = strip->GetItem("lamp");
    ASSERT_TRUE(key && lamp);

    // TakeFromPlace hands over ownership. TakeIntoHand answers null when it has kept the item, and
    // gives the item back when it refuses.
    EXPECT_EQ(rig.quest->TakeIntoHand(strip->TakeFromPlace(key)), nullptr);
    EXPECT_EQ(rig.quest->GetHandItem(), key);
    // The key is not lost: it goes back into its place before the lamp is taken.
    TSafePointer<CBaseEntity*> keyAlive(key);
    EXPECT_EQ(rig.quest->TakeIntoHand(strip->TakeFromPlace(lamp)), nullptr);
    EXPECT_EQ(rig.quest->GetHandItem(), lamp);
    // The safe pointer turns false if the key was destroyed, so this stops the test before the
    // plain pointer is used again.
    ASSERT_TRUE(keyAlive);
    EXPECT_FALSE(strip->FindPlace("key")->IsEmpty());
    EXPECT_EQ(strip->GetItem("key"), key);
    rig.quest->PushFromHand();

    // A held item with no place in the strip goes back to its view, and the
    // new item is not taken: the caller keeps it.
    view->AddEntity(new CEntity("cup", view, new CVisual()));
    rig.quest->CatchObj("cup");
    ASSERT_EQ(rig.quest->GetHandName(), "cup");
    std::unique_ptr<CEntity> taken = strip->TakeFromPlace(key);
    // The hand ends up empty: the cup returns to its view, and the key comes back in the result,
    // where ignoring it would destroy the key.
    std::unique_ptr<CBaseEntity> refused = rig.quest->TakeIntoHand(std::move(taken));
    EXPECT_EQ(refused.get(), key);
    EXPECT_EQ(rig.quest->GetHandItem(), nullptr);
    EXPECT_NE(view->FindEntity("cup"), nullptr);
    // The result is typed as the base class while the strip wants a CEntity. The cast is valid
    // because the key came out of the strip as one.
    std::unique_ptr<CEntity> back(static_cast<CEntity*>(refused.release()));
    EXPECT_TRUE(strip->ReturnToPlace(back));
}

TEST(CQuest, AProbedCloseUpIsUsefulWhenAnInventoryItemAppliesThere)
{
    TQuestPanelRig rig;
    rig.OpenShelf();
    rig.quest->AddItem("key");
    TElement safe(R"(<VIEW name="safe" type="child"><LINKS><APPLY id="key" active="true"/></LINKS></VIEW>)");
    TElement box(R"(<VIEW name="box" type="child"><LINKS><APPLY id="coin" active="true"/></LINKS></VIEW>)");
    rig.quest->AddViewDef("safe", *safe);
    rig.quest->AddViewDef("box", *box);
    const struct {
        const char* location;
        bool useful;
    } cases[] = {{"safe", true}, {"box", false}};
    for (const auto& c : cases) {
        // The key is in the inventory and the safe has an active link for it. The box waits for a
        // coin that nobody holds, so a look at it leads nowhere.
        rig.quest->probeLocation = c.location;
        EXPECT_EQ(rig.quest->IsProbeUseful(), c.useful) << c.location;
    }
    // The probed location is still the box, and there is still no coin; being activised is enough
    // to make it useful.
    rig.quest->Activise("box");
    EXPECT_TRUE(rig.quest->IsProbeUseful());
    // A click that would reopen a deleted view leads nowhere.
    rig.quest->probeLocation.clear();
    // The popup's name alone counts as useful until the same name appears among the deleted views.
    rig.quest->probePopup = "attic";
    EXPECT_TRUE(rig.quest->IsProbeUseful());
    rig.quest->GetDeletedViews().insert("attic");
    EXPECT_FALSE(rig.quest->IsProbeUseful());
}

TEST(CQuest, TheApplyCursorDrawsTheHeldItemsOwnPicture)
{
    TQuestPanelRig rig;
    rig.WriteAsset("cursors/apply.xml", R"(<ANIMATOR><MODEL type="vector" id="pos.h" x="0" y="0"/>)"
                                        R"(<MODEL type="sprite" id="item" x="8" y="8"/><ANIMATION name="default"/></ANIMATOR>)");
    rig.WriteAsset("cursors/plain.xml", R"(<ANIMATOR><ANIMATION name="default"/></ANIMATOR>)");
    CreateCursorManager();
    CursorManager->RegisterCursor("cursors/plain.xml", "default");
    CursorManager->RegisterCursor("cursors/apply.xml", "apply");
    // Starting from the default cursor shows that taking the item is what switches the mode to
    // apply.
    CursorManager->SetCursorMode("default");
    rig.OpenShelf();
    rig.quest->AddItem("key");
    CActivePanel* strip = rig.panel->GetStrip();
    CEntity* key = strip->GetItem("key");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(rig.quest->TakeIntoHand(strip->TakeFromPlace(key)), nullptr);
    EXPECT_EQ(CursorMode, "apply");
    auto* item = SafeCast<CSpriteAnimModel>(CursorAnimator->GetModel("item"));
    ASSERT_NE(item, nullptr);
    const TTextureRef* picture = key->GetVisual()->GetEntityTexture();
    ASSERT_NE(picture, nullptr);
    // Equal raw pointers mean that the cursor shares the item's texture. The check after it rules
    // out that both are merely null.
    EXPECT_EQ(item->GetTexture().GetRaw(), picture->GetTexture().GetRaw());
    EXPECT_NE(item->GetTexture().GetRaw(), nullptr);
    // The hand is emptied while the cursor manager still exists, since what the hand holds decides
    // the cursor.
    rig.quest->PushFromHand();
    DestroyCursorManager();
}
