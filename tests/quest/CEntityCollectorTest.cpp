/*
 * Exercises the inventory place that gathers the parts of one item and hands out the finished item
 * once enough have arrived. A part enters the panel's area through its "collector" value, which
 * names the place, and the collector compares its count with a total read from an open view. That
 * view therefore has to exist before the first part is added, since the total is looked up at that
 * moment. The result item carries the progress as values of its own, and a saved panel is rebuilt
 * from them.
 */
#include <gtest/gtest.h>

#include "engine/data/TXmlNode.h"
#include "engine/text/CText.h"
#include "quest/CEntityCollector.h"
#include "screens/TViewFader.h"
#include "tests/quest/PanelTestSupport.h"

namespace {

// The quest's current view "room", whose value gem_total is the gem's number of parts.
CView* AddRoom(TPanelRig& rig, const std::string& total = "3")
{
    return rig.AddLocation("<VIEW name=\"room\" type=\"base\" gem_total=\"" + total + "\"/>");
}

// The "collector" value sends the part to the place "gem"; without it the part would be treated as
// an item of its own.
CEntity* AddPart(TPanelRig& rig, int n)
{
    return rig.Add(rig.MakeItem("gem_part" + std::to_string(n), {{"collector", "gem"}}));
}

CEntityCollector* Gem(TPanelRig& rig) { return SafeCast<CEntityCollector>(rig.area->FindPlace("gem")); }

// Reads the counter as the player sees it. "(hidden)" is also the answer when the model is
// missing, so it does not prove that a counter exists.
std::string Counter(CEntityCollector& collector)
{
    auto* counter = SafeCast<CText>(collector.GetAnimator()->GetModel("counter"));
    return counter && counter->visible ? counter->text : "(hidden)";
}

} // namespace

TEST(CEntityCollector, PartsCountUpAndTheLastMakesTheResultAnOrdinaryItem)
{
    TPanelRig rig;
    AddRoom(rig);
    CEntity* first = AddPart(rig, 1);
    CEntityCollector* gem = Gem(rig);
    ASSERT_NE(gem, nullptr);
    EXPECT_TRUE(gem->IsKindOf(CEntityPlace::ClassId()));
    EXPECT_EQ(Counter(*gem), "1/3");
    // The absorbed part is still alive, but its "collector" value now reads empty.
    EXPECT_EQ(first->GetValue("collector"), "");
    // Progress is kept on the result item itself, which is what saving writes out later.
    EXPECT_EQ(gem->GetResult()->GetValue("cur"), "1");
    EXPECT_EQ(gem->GetResult()->GetValue("gem_total"), "3");
    // Incomplete, the collector has no item to hand out: a click takes nothing.
    EXPECT_TRUE(gem->IsEmpty());
    rig.area->OnMouseDown(90, 70);
    EXPECT_EQ(rig.quest->GetHandItem(), nullptr);

    AddPart(rig, 2);
    // The second part joined the existing place instead of getting a cell of its own.
    EXPECT_EQ(rig.area->GetStrip()->GetMovers().size(), 1u);
    EXPECT_EQ(Counter(*gem), "2/3");
    AddPart(rig, 3);
    EXPECT_TRUE(gem->IsComplete());
    EXPECT_EQ(Counter(*gem), "(hidden)");
    // The result exists from the first part on; the place offers it as its entity only when
    // complete.
    EXPECT_EQ(gem->GetEntity(), gem->GetResult());
    // The icon takes a full cell of the strip's height.
    EXPECT_NEAR(gem->GetScale(), 65.0 / 90, 1e-6);
    EXPECT_EQ(gem->GetPosition(), TPoint(75, 45));
    EXPECT_TRUE(rig.Logged("panel collector gem 3/3 complete"));

    rig.panel->Update(0.02f);
    rig.area->OnMouseDown(90, 70);
    ASSERT_NE(rig.quest->GetHandItem(), nullptr);
    EXPECT_EQ(rig.quest->GetHandItem()->GetId(), "gem");
    EXPECT_TRUE(gem->IsEmpty());
    rig.panel->Update(0.02f);
    // With the item in hand, a second click on the same cell puts it back, and the place still
    // knows it as its result.
    rig.area->OnMouseDown(90, 70);
    EXPECT_EQ(gem->GetEntity(), gem->GetResult());
}

TEST(CEntityCollector, AFlyingPartLandsOnItsCollector)
{
    TPanelRig rig;
    AddRoom(rig);
    // The key takes the first cell at x = 75 and is 75 wide, so the collector stands at 150.
    rig.Add("key");
    AddPart(rig, 1);
    // This part is made but never added: the area is asked where it would land, and answers from
    // its "collector" value.
    std::unique_ptr<CEntity> second = rig.MakeItem("gem_part2", {{"collector", "gem"}});
    EXPECT_EQ(rig.area->GetItemPos(second.get()), Gem(rig)->GetPosition());
    EXPECT_EQ(Gem(rig)->GetPosition().x, 150);
}

TEST(CEntityCollector, SavedProgressRebuildsTheCollector)
{
    // Two parts leave the collector unfinished and three complete it; both states must survive
    // saving.
    for (int parts : {2, 3}) {
        TPanelRig rig;
        CView* room = AddRoom(rig);
        for (int n = 1; n <= parts; ++n)
            AddPart(rig, n);
        TXmlNode saved("PANEL");
        rig.area->Save(saved);

        TXmlNode* element = nullptr;
        ASSERT_TRUE(saved.NextChild(&element));
        EXPECT_EQ(element->GetName(), "ENTITY");
        EXPECT_EQ(element->GetAttribute("id"), "gem");
        EXPECT_EQ(element->GetAttribute("cur"), std::to_string(parts));
        EXPECT_EQ(element->GetAttribute("collector_result"), "true");
        EXPECT_EQ(element->GetAttribute("gem_total"), "3");

        // Loaded back as the quest loads its inventory: the entity, then a place for it.
        room->CreateEntity(*element);
        std::unique_ptr<CBaseEntity> loaded = room->DetachEntity(room->FindEntity("gem"));
        ASSERT_NE(loaded, nullptr);
        // A second panel on the same quest starts without places, so whatever the collector knows
        // there comes from the saved element.
        TTestPanel again(rig.quest.get());
        CActivePanel* area = again.Area();
        std::unique_ptr<CEntity> result(static_cast<CEntity*>(loaded.release()));
        // Kept for the comparisons below, because ReturnToPlace gets the owning pointer by
        // reference and may empty it.
        CEntity* raw = result.get();
        ASSERT_TRUE(area->AddItem(raw));
        ASSERT_TRUE(area->ReturnToPlace(result));
        auto* gem = SafeCast<CEntityCollector>(area->FindPlace("gem"));
        ASSERT_NE(gem, nullptr);
        EXPECT_EQ(gem->GetCount(), parts);
        EXPECT_EQ(gem->GetTotal(), 3);
        EXPECT_EQ(gem->GetResult(), raw);
        EXPECT_EQ(gem->GetEntity() != nullptr, parts == 3);
        if (parts == 3)
            continue;
        // The earlier parts are not loaded again; the restored count of 2 plus this one makes 3.
        std::unique_ptr<CEntity> last = rig.MakeItem("gem_part3", {{"collector", "gem"}});
        ASSERT_TRUE(area->AddItem(last.get()));
        ASSERT_TRUE(area->ReturnToPlace(last));
        EXPECT_TRUE(gem->IsComplete());
        EXPECT_EQ(gem->GetEntity(), raw);
    }
}

TEST(CEntityCollector, APartBeyondTheTotalIsKeptUncounted)
{
    TPanelRig rig;
    AddRoom(rig, "2");
    AddPart(rig, 1);
    AddPart(rig, 2);
    CEntityCollector* gem = Gem(rig);
    ASSERT_TRUE(gem->IsComplete());
    EXPECT_NE(AddPart(rig, 3), nullptr);
    // The count stops at the total of 2, while the list of parts holds the third one too, so the
    // surplus part is not lost.
    EXPECT_EQ(gem->GetCount(), 2);
    EXPECT_EQ(gem->GetParts().size(), 3u);
    EXPECT_EQ(gem->GetEntity(), gem->GetResult());
}

TEST(CEntityCollector, APartWithoutItsResultPictureIsNotAddedAndSaysSo)
{
    TPanelRig rig;
    AddRoom(rig);
    std::unique_ptr<CEntity> part = rig.MakeItem("ghost_part1", {{"collector", "ghost"}}, "coin");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(rig.area->AddItem(part.get()));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("no layer \"ghost\""), std::string::npos) << errors;
    // One line break in the output means that the refusal is reported once.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1);
    EXPECT_TRUE(rig.area->GetStrip()->GetMovers().empty());
    // The refused AddItem left no place behind, so there is nowhere to return the part to.
    EXPECT_FALSE(rig.area->ReturnToPlace(part));
}

TEST(CEntityCollector, WithoutATotalTheFirstPartCompletesItAndSaysSo)
{
    // No view is added, so there is nowhere to read gem_total from.
    TPanelRig rig;
    testing::internal::CaptureStderr();
    AddPart(rig, 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("gem_total"), std::string::npos);
    EXPECT_TRUE(Gem(rig)->IsComplete());
    EXPECT_NE(Gem(rig)->GetEntity(), nullptr);
}

TEST(CEntityCollector, APartOfNoViewTakesItsTotalFromTheOpenCloseUpFirst)
{
    TPanelRig rig;
    AddRoom(rig, "3");
    TXmlNode root("file");
    ParseXml(R"(<VIEW name="box" type="child" gem_total="2"/>)", root);
    TXmlNode* element = nullptr;
    root.NextChild(&element);
    rig.quest->AddLoadedView(new CView(*element, rig.quest.get()));
    // Constructing the fader is what opens "box" as the popup view, as the next check confirms.
    new TViewFader(rig.quest.get(), "box", "effects/mini_view.xml", "view_back/");
    ASSERT_NE(rig.quest->GetPopupView(), nullptr);
    AddPart(rig, 1);
    // The 2 comes from the popup "box"; the room underneath would have given "1/3".
    EXPECT_EQ(Counter(*Gem(rig)), "1/2");
}
