#include <gtest/gtest.h>

#include <algorithm>

#include "tests/quest/PanelTestSupport.h"
#include "views/effects/CMiniHint.h"

namespace {

std::string HeldId(CQuest& quest) { return quest.GetHandItem() ? quest.GetHandItem()->GetId() : std::string(); }

// Eight items of 64 × 64 (cells of 74) from x 75: the strip ends at 667, beyond the area's right edge 565.
void FillPastTheEdge(TPanelRig& rig)
{
    for (int i = 0; i < 8; ++i)
        rig.Add(rig.MakeItem("coin" + std::to_string(i), {}, "coin"));
}

} // namespace

TEST(CActivePanel, TheSameIdTwiceMakesOnePlace)
{
    TPanelRig rig;
    CEntity* key = rig.Add("key");
    ASSERT_NE(key, nullptr);
    std::unique_ptr<CEntity> twin = rig.MakeItem("key");
    EXPECT_TRUE(rig.area->AddItem(twin.get()));
    EXPECT_EQ(rig.area->GetStrip()->GetMovers().size(), 1u);
    // The place holds its item already: the twin stays with the caller.
    EXPECT_FALSE(rig.area->ReturnToPlace(twin));
    EXPECT_NE(twin, nullptr);
    EXPECT_EQ(rig.area->GetItem("key"), key);
}

TEST(CActivePanel, AnItemWithoutASizeOrPictureKeepsScale1AndStillGetsAPlace)
{
    TPanelRig rig;
    // "nothing" has no layer in the icon sheet: no texture and no "size".
    std::unique_ptr<CEntity> bare = rig.MakeItem("bare", {}, "nothing");
    ASSERT_EQ(bare->GetVisual()->GetEntityTexture(), nullptr);
    EXPECT_EQ(rig.area->GetItemScale(bare.get()), 1.0f);
    // A zero "size" cannot be fitted either.
    std::unique_ptr<CEntity> flat = rig.MakeItem("flat", {}, "nothing");
    flat->GetVisual()->SetVector("size", 0, 0);
    EXPECT_EQ(rig.area->GetItemScale(flat.get()), 1.0f);
    CEntity* placed = rig.Add(std::move(bare));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(rig.area->GetItem("bare"), placed);
}

TEST(CActivePanel, AClickTakesAnItemAndAClickOnItsEmptyPlaceGivesItBack)
{
    TPanelRig rig;
    CEntity* key = rig.Add("key");
    rig.Add("coin");
    EXPECT_TRUE(rig.area->OnMouseDown(100, 70));
    EXPECT_EQ(rig.quest->GetHandItem(), key);
    EXPECT_EQ(CursorManager->GetCursorMode(), "apply");
    EXPECT_TRUE(rig.Place("key")->IsEmpty());
    // An empty place's item is the held one.
    EXPECT_EQ(rig.area->GetItem("key"), key);
    // One take per frame.
    EXPECT_FALSE(rig.area->OnMouseDown(170, 70));
    EXPECT_EQ(HeldId(*rig.quest), "key");

    rig.panel->Update(0.02f);
    EXPECT_TRUE(rig.area->OnMouseDown(100, 70));
    EXPECT_EQ(rig.quest->GetHandItem(), nullptr);
    EXPECT_EQ(rig.Place("key")->GetEntity(), key);
    EXPECT_EQ(CursorManager->GetCursorMode(), "default");
    EXPECT_TRUE(rig.Logged("panel key into the hand"));
    EXPECT_TRUE(rig.Logged("hand key back into its place"));
}

TEST(CActivePanel, TakingAnotherItemGivesTheHeldOneBackFirst)
{
    TPanelRig rig;
    CEntity* key = rig.Add("key");
    CEntity* coin = rig.Add("coin");
    rig.area->OnMouseDown(100, 70);
    rig.panel->Update(0.02f);
    rig.area->OnMouseDown(170, 70);
    EXPECT_EQ(rig.quest->GetHandItem(), coin);
    EXPECT_EQ(rig.Place("key")->GetEntity(), key);

    // An item held from elsewhere has no place here: it stays and nothing is taken.
    rig.area->OnMouseDown(170, 70);  // (this frame's take is used up)
    rig.panel->Update(0.02f);
    rig.area->OnMouseDown(170, 70);  // coin back
    rig.panel->Update(0.02f);
    rig.quest->TakeIntoHand(rig.MakeItem("lamp"));
    rig.area->OnMouseDown(100, 70);
    EXPECT_EQ(HeldId(*rig.quest), "lamp");
    EXPECT_EQ(rig.Place("key")->GetEntity(), key);
}

TEST(CActivePanel, AClickOnAnEmptySpotGivesAnItemCaughtInTheSceneBackToItsView)
{
    TPanelRig rig;
    CView* room = rig.AddLocation(R"(<VIEW name="room" type="base"/>)");
    rig.Add("key");
    // Caught in the scene, never in the strip.
    std::unique_ptr<CEntity> lamp = rig.MakeItem("lamp");
    lamp->SetOwner(room);
    rig.quest->TakeIntoHand(std::move(lamp));
    ASSERT_EQ(HeldId(*rig.quest), "lamp");
    // Beyond the last place, inside the area.
    EXPECT_TRUE(rig.area->OnMouseDown(400, 70));
    EXPECT_EQ(rig.quest->GetHandItem(), nullptr);
    EXPECT_NE(room->FindEntity("lamp"), nullptr);
    EXPECT_NE(rig.Place("key")->GetEntity(), nullptr);
}

TEST(CActivePanel, PressesOutsideTheAreaOrUnderAPuzzleHintAreLeft)
{
    TPanelRig rig;
    rig.Add("key");
    EXPECT_FALSE(rig.area->OnMouseDown(74, 70));
    EXPECT_FALSE(rig.area->OnMouseDown(100, 110));
    {
        CMiniHint rules("rules");
        EXPECT_FALSE(rig.area->OnMouseDown(100, 70));
    }
    EXPECT_EQ(rig.quest->GetHandItem(), nullptr);
}

TEST(CActivePanel, TheStripScrollsWithTheMouseAcrossTheArea)
{
    TPanelRig rig;
    FillPastTheEdge(rig);
    const int end = rig.area->GetStrip()->GetEnd().x;
    ASSERT_EQ(end, 667);
    rig.MoveMouse(75, 70);
    EXPECT_EQ(rig.area->GetScrollOffset(), TPoint(0, 0));
    rig.MoveMouse(320, 70);
    EXPECT_EQ(rig.area->GetScrollOffset(), TPoint((end - 565) * 245 / 490, 0));
    rig.MoveMouse(564, 70);
    EXPECT_EQ(rig.area->GetScrollOffset().x, (end - 565) * 489 / 490);
    // The last place shows at the right edge, the first at the left.
    EXPECT_EQ(rig.area->GetStrip()->FindAt(550, 70), rig.area->GetStrip()->Back());
    rig.MoveMouse(75, 70);
    EXPECT_EQ(rig.area->GetStrip()->FindAt(80, 70), rig.area->GetStrip()->Front());
    // Outside the area the strip stays where it is.
    rig.MoveMouse(564, 70);
    rig.MoveMouse(600, 70);
    EXPECT_EQ(rig.area->GetScrollOffset().x, (end - 565) * 489 / 490);
}

TEST(CActivePanel, AStripThatFitsAgainGlidesBackToItsStartAndNoFurther)
{
    TPanelRig rig;
    FillPastTheEdge(rig);
    rig.MoveMouse(564, 70);
    const int scrolled = rig.area->GetScrollOffset().x;
    ASSERT_GT(scrolled, 90);
    rig.area->RemoveItem("coin0", nullptr);
    rig.area->RemoveItem("coin1", nullptr);
    rig.Frames(1.1f);
    ASSERT_LE(rig.area->GetStrip()->GetEnd().x, 565);
    rig.MoveMouse(300, 70);
    int lowest = scrolled;
    for (int frame = 0; frame < 60; ++frame) {
        rig.panel->Update(0.02f);
        lowest = std::min(lowest, rig.area->GetScrollOffset().x);
    }
    EXPECT_EQ(rig.area->GetScrollOffset(), TPoint(0, 0));
    EXPECT_EQ(lowest, 0);
}

TEST(CActivePanel, RemovingAnItemGlidesTheLaterPlacesByItsCellIn1s)
{
    TPanelRig rig;
    rig.Add("key");
    rig.Add("coin");
    rig.Add("lamp");
    CEntityPlace* coin = rig.Place("coin");
    CEntityPlace* lamp = rig.Place("lamp");
    ASSERT_EQ(coin->GetPosition().x, 150);
    ASSERT_EQ(lamp->GetPosition().x, 224);
    rig.area->RemoveItem("key", nullptr);
    rig.Frames(0.5f);
    EXPECT_GT(coin->GetPosition().x, 75);
    EXPECT_LT(coin->GetPosition().x, 150);
    rig.Frames(0.52f);
    EXPECT_EQ(coin->GetPosition().x, 75);
    EXPECT_EQ(lamp->GetPosition().x, 149);
    // A new item goes after the last place's end.
    rig.Add("key");
    EXPECT_EQ(rig.Place("key")->GetPosition().x, 224);
}

TEST(CActivePanel, NamesItemsAndRectFollowTheStrip)
{
    TPanelRig rig;
    CEntity* key = rig.Add("key");
    rig.Add("coin");
    rig.area->OnMouseDown(170, 70);  // the coin into the hand
    std::vector<std::string> names;
    rig.area->GetItemNames(names);
    EXPECT_EQ(names, std::vector<std::string>{"key"});
    EXPECT_EQ(rig.area->GetItem("key"), key);
    EXPECT_EQ(rig.area->GetItem("nothing"), nullptr);
    // The coin's place is empty: nothing leaves it.
    EXPECT_EQ(rig.area->TakeFromPlace(SafeCast<CEntity>(rig.quest->GetHandItem())), nullptr);

    rig.area->SetRect(85, 50, 575, 115);
    EXPECT_EQ(rig.Place("key")->GetPosition(), TPoint(85, 67));
    // Where an item flying in lands: after the last place, never beyond the right edge.
    std::unique_ptr<CEntity> lamp = rig.MakeItem("lamp");
    EXPECT_EQ(rig.area->GetItemPos(lamp.get()), TPoint(234, 50));
}
