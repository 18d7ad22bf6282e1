/*
 * Checks the quest's probe, which runs an entity's Pick with probeMode on so that its effect is
 * recorded instead of carried out, and the cursor chosen from it. probeLocation carries the name
 * of the view that a Pick would open, and IsProbeUseful judges whether going there is worthwhile.
 * The other tests cover creating views with their queued texts, the limit on remarks, and putting
 * a held item back. The fixture gives each test a fresh quest, so the probe state does not pass
 * between them.
 */
#include <gtest/gtest.h>

#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"
#include "tests/views/GameRigs.h"
#include "tests/views/ViewTestSupport.h"

namespace {

// An entity whose "Pick" would open a view: the probe records it as the
// script function OpenView does in probe mode.
class TOpeningEntity : public CEntity {
public:
    TOpeningEntity(const std::string& id, IView* owner, const std::string& target)
        : CEntity(id, owner, new CVisual()), target(target)
    {
    }
    // The base class still gets the call, but its answer is dropped: Pick reports true after
    // recording the target, and other names report false.
    bool CallScript(const std::string& name, const std::string& first, const std::string& second) override
    {
        CEntity::CallScript(name, first, second);
        if (name != "Pick")
            return false;
        CurrentQuest->probeLocation = target;
        return true;
    }
    std::string target;
};

class CQuestViews : public ::testing::Test {
protected:
    void Define(const std::string& name, const std::string& xml)
    {
        TElement element(xml);
        rig.quest->AddViewDef(name, *element);
    }
    // Registers the rig's room picture under the view's name first, so these views need no picture
    // folders of their own. Gives null when the factory does not know the definition's tag.
    CView* Create(const std::string& name)
    {
        rig.quest->AddAsset(name, rig.room);
        return rig.quest->CreateView(*rig.quest->FindViewDef(name));
    }

    TRoomRig rig;
};

}  // namespace

TEST_F(CQuestViews, TheCursorIsWhatAProbeOfPickSaysAClickWouldDo)
{
    CView* view = rig.LoadRoom(
        R"(<ENTITY id="over" defModel="lower" cursor_over="lupa"/>)"
        R"(<ENTITY id="six" defModel="lower" pick="false" cursor="six"/>)"
        R"(<ENTITY id="still" defModel="lower" pick="false"/>)"
        R"(<ENTITY id="cup" defModel="lower"><SCRIPT content="function Pick() PickObj(myId) return 'true' end"/></ENTITY>)"
        R"(<ENTITY id="sign" defModel="lower"><SCRIPT content="function Pick() return 'true' end"/></ENTITY>)");
    Define("hall", R"(<VIEW name="hall" type="base"/>)");
    Define("micro", R"(<VIEW name="micro" type="base"/>)");
    Define("closet", R"(<VIEW name="closet" type="child"/>)");
    for (const char* target : {"hall", "micro", "closet", "nowhere"})
        view->AddEntity(new TOpeningEntity(std::string("to_") + target, view, target));
    std::vector<std::string> log;
    view->AddEntity(new TLogEntity("plain", 0, log));
    // An empty cursor means that a click would do nothing worth showing. sign returns true but
    // neither picks up nor opens anything, so it gets none. hall and micro have the same kind of
    // definition and differ in name alone, yet one gives "away" and the other "lupa".
    const struct {
        const char* id;
        const char* cursor;
    } cases[] = {
        {"over", "lupa"}, {"six", "six"},         {"still", ""},        {"cup", "hand"},      {"sign", ""},
        {"to_hall", "away"}, {"to_micro", "lupa"}, {"to_closet", "lupa"}, {"to_nowhere", ""}, {"plain", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rig.quest->ChooseCursor(view->FindEntity(c.id)), c.cursor) << c.id;
        // ChooseCursor turns the probe on itself and has to turn it off again, or later scripts
        // would record their actions instead of doing them.
        EXPECT_FALSE(rig.quest->probeMode);
    }
    // The cursor that the probe found is also kept in the entity's value "auto_cursor".
    EXPECT_EQ(view->FindEntity("cup")->GetValue("auto_cursor"), "hand");
    EXPECT_EQ(view->FindEntity("to_hall")->GetValue("auto_cursor"), "away");
    // The probe only recorded: the cup is still in the view.
    EXPECT_FALSE(rig.Logged("quest PickObj cup"));
}

TEST_F(CQuestViews, AProbeIsUsefulWhenTheViewItOpensStillHasSomethingToDo)
{
    Define("closet", R"(<VIEW name="closet" type="child"><ENTITY id="cup" defModel="lower"/></VIEW>)");
    Define("cellar", R"(<VIEW name="cellar" type="child"/>)");
    Define("hall", R"(<VIEW name="hall" type="base"><ENTITY id="vase" defModel="lower"/></VIEW>)");
    Define("shelf", R"(<VIEW name="shelf" type="child" pickable="true"/>)");
    Define("bare", R"(<VIEW name="bare" type="child" pickable="false"/>)");
    Define("hog", R"(<HOG name="hog" type="base"/>)");
    // These three are judged as loaded views, the remaining names by their definitions or the lack
    // of one.
    Create("closet");
    Create("cellar");
    Create("hall");
    // An empty location means that no view would be opened, which counts as useful. closet and
    // hall both hold one entity, but just the child view counts. shelf and bare follow their
    // pickable attribute.
    const struct {
        const char* location;
        bool useful;
    } cases[] = {
        {"", true},       {"closet", true}, {"cellar", false}, {"hall", false},
        {"shelf", true},  {"bare", false},  {"hog", true},     {"nowhere", false},
    };
    for (const auto& c : cases) {
        rig.quest->probeLocation = c.location;
        EXPECT_EQ(rig.quest->IsProbeUseful(), c.useful) << c.location;
    }
}

// The entity in the first view opens the second, and the one there opens the first again. Without
// a stop the probe would follow the pair forever; the expected answer is that nothing useful lies
// there.
TEST_F(CQuestViews, CloseUpsThatLeadIntoEachOtherEndTheProbe)
{
    Define("a", R"(<VIEW name="a" type="child"/>)");
    Define("b", R"(<VIEW name="b" type="child"/>)");
    CView* a = Create("a");
    CView* b = Create("b");
    a->AddEntity(new TOpeningEntity("to_b", a, "b"));
    b->AddEntity(new TOpeningEntity("to_a", b, "a"));
    rig.quest->probeLocation = "a";
    // Set by hand because IsProbeUseful is called directly here and not through ChooseCursor.
    rig.quest->probeMode = true;
    EXPECT_FALSE(rig.quest->IsProbeUseful());
    rig.quest->probeMode = false;
}

TEST_F(CQuestViews, TheFactoryMakesAViewRunsItsQueuedTextsAndKeepsMiniEntitiesOutOfSaves)
{
    // lid comes after the MINI block to show that entities are persistent again once the block has
    // ended.
    Define("closet", R"(<VIEW name="closet" type="child"><ENTITY id="cup" defModel="lower"/>)"
                     R"(<MINI><ENTITY id="piece" defModel="piece"/></MINI><ENTITY id="lid" defModel="upper"/></VIEW>)");
    Define("odd", R"(<ODD name="odd"/>)");
    // The first text queues another one for the same view while it runs. Both must have run by the
    // time the view has been created.
    rig.quest->PushMessage("closet", "SetValue('cup', 'seen', 'yes') PushMessage('closet', \"SetValue('cup', 'again', 'yes')\")");
    rig.quest->PushMessage("hall", "SetValue('cup', 'hall', 'yes')");
    rig.quest->PushMessage("odd", "SetValue('cup', 'odd', 'yes')");
    CView* closet = Create("closet");
    ASSERT_NE(closet, nullptr);
    EXPECT_EQ(rig.quest->FindLoadedView("closet"), closet);
    EXPECT_EQ(rig.quest->shotView, nullptr);
    EXPECT_TRUE(closet->FindEntity("cup")->persistent);
    EXPECT_FALSE(closet->FindEntity("piece")->persistent);
    EXPECT_TRUE(closet->FindEntity("lid")->persistent);
    EXPECT_FALSE(TransientEntityMode);
    EXPECT_EQ(closet->FindEntity("cup")->GetValue("seen"), "yes");
    EXPECT_EQ(closet->FindEntity("cup")->GetValue("again"), "yes");
    // No view named hall was created, so the text queued for it has not run.
    EXPECT_EQ(closet->FindEntity("cup")->GetValue("hall"), "");
    // A tag the factory does not know makes no view; its texts still run.
    EXPECT_EQ(Create("odd"), nullptr);
    // The text reaches the cup in closet, which is still loaded, since no view was made for "odd".
    EXPECT_EQ(closet->FindEntity("cup")->GetValue("odd"), "yes");
}

TEST_F(CQuestViews, TheRemarkIsSaidOncePerClickAndNeverInProbeMode)
{
    rig.quest->probeMode = true;
    rig.quest->QuestTalk("first", "");
    rig.quest->probeMode = false;
    rig.quest->QuestTalk("second", "");
    rig.quest->QuestTalk("third", "");
    rig.quest->talkFlag.clear();
    rig.quest->QuestTalk("fourth", "");
    // The probe's remark is not said and does not use up the click, or "second" would be missing.
    // "second" then blocks "third" until talkFlag is cleared, which stands for the next click.
    EXPECT_EQ(LinesOf(rig.log, "talk"), (std::vector<std::string>{"talk second", "talk fourth"}));
}

TEST_F(CQuestViews, AHeldItemGoesBackOntoItsLayerAndHearsOnPush)
{
    CView* view = rig.LoadRoom("");
    TElement element(R"(<ENTITY id="key" defModel="piece"><SCRIPT content="function OnPush() SetValue(myId, 'pushed', 'yes') end"/></ENTITY>)");
    view->CreateEntity(*element);
    // Detaching hands ownership to the caller, and the move below passes it on to the hand.
    std::unique_ptr<CBaseEntity> key = view->DetachEntity(view->FindEntity("key"));
    // Moved far from its layer, so the position checked at the end, 200 by 100, must come from the
    // layer and not from where the item was left.
    key->GetVisual()->SetPos(900, 700);
    rig.quest->TakeIntoHand(std::move(key));
    rig.quest->probeMode = true;
    rig.quest->PushFromHand();
    EXPECT_NE(rig.quest->GetHandItem(), nullptr);  // put back only outside probe mode
    rig.quest->probeMode = false;
    rig.quest->PushFromHand();
    EXPECT_EQ(rig.quest->GetHandItem(), nullptr);
    CBaseEntity* back = view->FindEntity("key");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetVisual()->GetPos(), TPoint(200, 100));
    EXPECT_EQ(back->GetValue("pushed"), "yes");
}
