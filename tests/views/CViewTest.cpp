/*
 * Builds views from short XML texts and compares what CView makes of them: entity order, drawing
 * logs, properties, scripts, effects and the saved XML. Views come from the rig's LoadRoom as raw
 * pointers, or from MakeView, where the test owns the view and the quest is merely told of it. The
 * tests that rebuild a view from its own save keep one order: save, let the quest forget the old
 * view, restart the saved node's children, construct anew. The helpers in the unnamed namespace
 * turn lifetimes and XML trees into counters and strings that a single comparison can check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "animation/CCellSpriteModel.h"
#include "engine/data/TXmlNode.h"
#include "quest/Menu.h"
#include "scene/effects/CViewEffect.h"
#include "scene/entities/CBugVisual.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CLeafVisual.h"
#include "scene/entities/CVisual.h"
#include "tests/engine/data/XmlDump.h"
#include "tests/views/GameRigs.h"
#include "tests/views/ViewTestSupport.h"
#include "views/CBlocker.h"

namespace {

// Counts its end actions and its deletion.
class TEndingEffect : public CBaseEffect {
public:
    // Keeps a reference and a pointer to the test's own counters, so these must live as long as
    // the effect may still finish or be deleted. Tests that don't look at the deletion leave
    // deaths null.
    TEndingEffect(int& ends, int* deaths = nullptr) : ends(ends), deaths(deaths) {}
    ~TEndingEffect() override
    {
        if (deaths)
            ++*deaths;
    }
    void Update(float) override {}
    void OnFinish() override
    {
        // The flag makes a repeated call harmless to the count: ends rises by one per effect,
        // however many times OnFinish is reached.
        if (!ended)
            ++ends;
        ended = true;
    }
    int& ends;
    int* deaths;
    bool ended = false;
};

// A view effect that hides the scene while it lives.
class THidingEffect : public CViewEffect {
public:
    // Counting here lets a test show that the effect itself still runs while the entities stand
    // still.
    void Update(float) override { ++updates; }
    bool IsSceneVisible() override { return false; }
    int updates = 0;
};

// Writes each child as its tag, a colon, its id and a space. A child without an id leaves nothing
// after the colon, which is why expected strings read "LINKS: SCRIPT: ". The node itself keeps the
// position of the walk, so it is restarted first and stands at the end afterwards.
std::string Tags(TXmlNode& element)
{
    std::string out;
    TXmlNode* child = nullptr;
    element.RestartChildren();
    while (element.NextChild(&child))
        out += child->GetName() + ":" + child->GetAttribute("id") + " ";
    return out;
}

// Gives the content of the last SCRIPT child, as each one found replaces the one before, and an
// empty string if there is none. It leaves the node's walk at the end, so a caller that goes on to
// build a view from the same node must restart it.
std::string SavedScript(TXmlNode& saved)
{
    TXmlNode* child = nullptr;
    std::string script;
    saved.RestartChildren();
    while (saved.NextChild(&child))
        if (child->IsName("SCRIPT"))
            script = child->GetContent();
    return script;
}

// The values of every attribute of that name, in order.
std::string AttributeValues(TXmlNode& element, const std::string& name)
{
    // Walks the attributes by hand because a lookup by name yields a single value, while a saved
    // view may carry the same name twice.
    std::string out, key, value;
    element.ResetAttributes();
    while (element.NextAttribute(key, value))
        if (key == name)
            out += value + " ";
    return out;
}

// Lists the ids in the order the view holds its entities, each followed by a space, so that
// expected strings end in a space too.
std::string Order(const IView& view)
{
    std::string out;
    for (const auto& e : view.GetEntities())
        out += e->GetId() + " ";
    return out;
}

// Builds a view of the rig's quest from VIEW text; the view is held by the test.
std::unique_ptr<CView> MakeView(TRoomRig& rig, const std::string& xml)
{
    // The element dies when the function returns, while the view lives on in the test.
    TElement element(xml);
    auto view = std::make_unique<CView>(*element, rig.quest.get());
    // Registers the raw pointer with the quest while the unique_ptr stays the owner. Tests that
    // then construct a second view from this one's save call ForgetView first.
    rig.quest->AddLoadedView(view.get());
    return view;
}

}  // namespace

TEST(CView, TypeSetsTheRectangleAndAttributesBecomeProperties)
{
    // Rectangles are left, top, right, bottom: a child view is 800 by 600, from (240, 21) to
    // (1040, 621). The type "other" shows that an unlisted type gets the same full rectangle as
    // "base".
    const struct {
        const char* type;
        TRect rect;
    } cases[] = {{"base", {0, 0, 1280, 768}}, {"child", {240, 21, 1040, 621}}, {"other", {0, 0, 1280, 768}}};
    for (const auto& c : cases) {
        TRoomRig rig;
        CView* view = rig.LoadRoom("<FLAGS type=\"flagged\" done=\"true\"/>", std::string("type=\"") + c.type + "\"");
        EXPECT_EQ(view->GetAbsRect(), c.rect) << c.type;
        // The type is kept apart from the property map: FLAGS replace the property "type" with
        // "flagged", yet GetType, like the rectangle, still follows the element's own attribute.
        EXPECT_EQ(view->GetType(), c.type);
        EXPECT_EQ(view->GetValue("type"), "flagged");  // FLAGS overwrite attributes
        EXPECT_EQ(view->GetValue("done"), "true");
        // The name does not become a property, although the other attributes do, so asking for it
        // as a value gives an empty string.
        EXPECT_EQ(view->GetValue("name"), "");
        EXPECT_EQ(view->GetValue("loaded"), "true");
    }
    TRoomRig rig;
    CView* view = rig.LoadRoom("");
    EXPECT_TRUE(view->IsKindOf(IView::ClassId()));
    EXPECT_EQ(view->GetKind(), "VIEW");
}

// Level decides first, then sub level, and equals keep the order of the file. The lower layer
// holds b, c and d, and d's negative sub level puts it ahead of both; a lies on the higher layer
// and comes last.
TEST(CView, EntitiesAreOrderedByLevelThenSubLevelKeepingFileOrder)
{
    TRoomRig rig;
    CView* view = rig.LoadRoom(R"(<ENTITY id="a" defModel="upper"/><ENTITY id="b" defModel="lower"/>)"
                               R"(<ENTITY id="c" defModel="lower"/><ENTITY id="d" defModel="lower" sub_level="-1.7" level="lower"/>)");
    EXPECT_EQ(Order(*view), "d b c a ");
    // The fraction is cut towards zero: "-1.7" becomes -1, where rounding down would give -2.
    EXPECT_EQ(view->FindEntity("d")->GetSubLevel(), -1);
    std::vector<std::string> log;
    // Level 0 is below both layers, so an entity added last still lands at the front.
    view->AddEntity(new TLogEntity("z", 0, log));
    EXPECT_EQ(Order(*view), "z d b c a ");
}

// Traced: a(1), b(2), then c(1) goes behind its equal a, and d with sub level -1 goes ahead of
// both, giving d a c b. Raising a to 3 moves nothing by itself. Adding e(2) sorts the whole list
// again, so e follows its equal b and a drops to the end: d c b e a.
TEST(CView, AnAddedEntityGoesBehindItsEqualsAndALevelChangedSinceTheLastSortMovesToo)
{
    TRoomRig rig;
    CView* view = rig.LoadRoom("");
    std::vector<std::string> log;
    auto* a = new TLogEntity("a", 1, log);
    view->AddEntity(a);
    view->AddEntity(new TLogEntity("b", 2, log));
    view->AddEntity(new TLogEntity("c", 1, log));
    view->AddEntity(new TLogEntity("d", 1, log, -1));
    EXPECT_EQ(Order(*view), "d a c b ");
    // Changed behind the list's back: the next add puts it in its place as well.
    a->level = 3;
    view->AddEntity(new TLogEntity("e", 2, log));
    EXPECT_EQ(Order(*view), "d c b e a ");
}

// Steps: "+id level sub" adds an entity, "=id level" sets its level after it
// was added, "[" opens a build and "]" ends it. With the builds and without
// them the list ends in the order of appending and sorting again after every
// add, worked out here step by step.
TEST(CView, EntitiesAddedUnderABuildEndInTheOrderOfSortingAfterEveryAdd)
{
    // The first list must end as h e d a c g b f: level 0 by sub level 4 and 5, level 1 with d's
    // -1 in front, then level 2 in order of adding. The third nests one build in another and
    // closes with an empty build, which must change nothing.
    const std::vector<std::vector<std::string>> cases = {
        {"[", "+a 1 0", "+b 2 0", "+c 1 0", "+d 1 -1", "+e 0 5", "+f 2 0", "+g 1 0", "+h 0 4", "]"},
        // Levels changed since the last sort: the first add sorts them all.
        {"+a 1 0", "+b 2 0", "+c 3 0", "=a 3", "=c 2", "[", "+d 2 0", "+e 3 0", "+f 1 0", "]", "+g 3 0"},
        {"+a 1 0", "[", "+b 1 0", "[", "+c 0 0", "]", "+d 1 0", "]", "=b 0", "+e 0 0", "[", "]"},
    };
    // With builds false the brackets are skipped, so the same adds go through the plain path and
    // have to meet the same expected order.
    for (bool builds : {true, false}) {
        for (const auto& steps : cases) {
            TRoomRig rig;
            CView* view = rig.LoadRoom("");
            std::vector<std::string> log;
            // Works as a stack, since builds may nest: "]" destroys the innermost one. Each list
            // closes all the builds it opens, so none is left when the order is read.
            std::vector<std::unique_ptr<TEntityBuild>> open;
            // The expected order, kept apart from the view. It holds bare pointers to entities
            // that were handed over to the view and are still alive there.
            std::vector<TLogEntity*> model;
            std::map<std::string, TLogEntity*> made;
            for (const std::string& step : steps) {
                // Drops the step's sign. Fields that a step leaves out stay at 0, so "=a 3" reads
                // a sub level of 0 and a bracket reads an empty id.
                std::istringstream in(step.substr(1));
                std::string id;
                int level = 0, sub = 0;
                in >> id >> level >> sub;
                // A level set by "=" goes straight into the entity, without the view being told.
                // The view can notice it no sooner than at the next add, which is also when the
                // model below is sorted again.
                if (step[0] == '[' && builds)
                    open.push_back(std::make_unique<TEntityBuild>(*view));
                else if (step[0] == ']' && builds)
                    open.pop_back();
                else if (step[0] == '=')
                    made[id]->level = level;
                if (step[0] != '+')
                    continue;
                made[id] = new TLogEntity(id, level, log, sub);
                view->AddEntity(made[id]);
                model.push_back(made[id]);
                // The sort must be stable, because entities equal in level and sub level have to
                // keep their earlier order; std::sort would be free to swap them.
                std::stable_sort(model.begin(), model.end(), [](TLogEntity* x, TLogEntity* y) {
                    return x->level != y->level ? x->level < y->level : x->subLevel < y->subLevel;
                });
            }
            std::string expected;
            for (TLogEntity* entity : model)
                expected += entity->GetId() + " ";
            EXPECT_EQ(Order(*view), expected) << steps.front() << " " << steps.back() << " builds " << builds;
        }
    }
}

// An entity on the background's own level is still drawn before it, hence e2 ahead of "back" and
// e3 after. If no entity lies higher, the background is drawn at the end, and an empty view draws
// it alone.
TEST(CView, TheBackgroundIsDrawnBeforeTheFirstEntityAboveItsLevel)
{
    // The background "upper" lies at level 2.
    const struct {
        std::vector<int> levels;
        const char* drawn;
    } cases[] = {
        {{1, 2, 3}, "draw e1 draw e2 back draw e3 "},
        {{1, 2}, "draw e1 draw e2 back "},
        {{}, "back "},
    };
    for (const auto& c : cases) {
        TRoomRig rig;
        CView* view = rig.LoadRoom("", "type=\"other\" back=\"upper\"");
        ASSERT_NE(view->GetBackgroundModel(), nullptr);
        std::vector<std::string> log;
        for (int level : c.levels)
            view->AddEntity(new TLogEntity("e" + std::to_string(level), level, log));
        // The view animator draws its models where the background goes.
        struct TBackLog : CAnimModel {
            // Writes into the same log as the entities, so that the position of "back" among the
            // "draw" lines shows when the view's animator was rendered.
            TBackLog(CAnimator* a, std::vector<std::string>& log) : CAnimModel(a, "probe"), log(log) {}
            void LoadXml(TXmlNode&) override {}
            void Render() override { log.push_back("back"); }
            void Update(float) override {}
            std::vector<std::string>& log;
        };
        view->animator.AddModelBack(new TBackLog(&view->animator, log));
        view->DrawView();
        std::string drawn;
        for (const std::string& line : log)
            drawn += line + " ";
        EXPECT_EQ(drawn, c.drawn);
    }
}

TEST(CView, AnEntityHiddenByItsValueIsDrawnAgainOnceTheValueChanges)
{
    TRoomRig rig;
    CView* view = rig.LoadRoom("");
    std::vector<std::string> log;
    auto* entity = new TLogEntity("e", 1, log);
    view->AddEntity(entity);
    // Hides twice, with a plain "false" and then an empty value in between: each DrawView must
    // judge the present value, and anything remembered from an earlier step would fail one of the
    // rows.
    const struct {
        const char* toHide;
        bool drawn;
    } steps[] = {{"true", false}, {"false", true}, {"true", false}, {"", true}};
    for (const auto& step : steps) {
        entity->SetValue("to_hide", step.toHide);
        // Cleared before each draw, so a line in the log can come from this step alone.
        log.clear();
        view->DrawView();
        EXPECT_EQ(!log.empty(), step.drawn) << "to_hide=" << step.toHide;
    }
}

// While the effect lives, the entity gets neither Update nor Render and a press on the view still
// counts as handled. The effect itself is updated, which is what allows it to run to its end and
// give the scene back.
TEST(CView, AViewEffectThatHidesTheSceneStopsEntitiesButNotLocalEffects)
{
    TRoomRig rig;
    CView* view = rig.LoadRoom("");
    std::vector<std::string> log;
    view->AddEntity(new TLogEntity("e", 1, log));
    // The view's local effects take the object over; the bare pointer serves to read the counter
    // and is good until they are cleared.
    auto* hiding = new THidingEffect();
    view->AddEffect(hiding, true);
    view->Update(0.1f);
    view->DrawView();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(hiding->updates, 1);
    EXPECT_TRUE(view->OnMouseDown(10, 10));
    view->GetLocalEffects().Clear();
    // The global pointer must go back to null together with the effect; otherwise it would point
    // at a deleted object and later updates would still ask it whether the scene is visible.
    EXPECT_EQ(ActiveViewEffect, nullptr);
    view->Update(0.1f);
    view->DrawView();
    // One update and one draw: the calls made while the scene was hidden are dropped, not caught
    // up on.
    EXPECT_EQ(log, (std::vector<std::string>{"update e", "draw e"}));
}

// An entity's script gets its own id and the view's name in front, the view's script just the id.
// Text that already sets myId is left as it stands, which is also what keeps a saved script from
// gathering a new prefix each time it is loaded.
TEST(CView, ScriptPrefixesNameTheViewAndTheEntityOnce)
{
    TRoomRig rig;
    CView* view = rig.LoadRoom(R"(<SCRIPT content="function OnOpen() return 'true' end"/>)"
                               R"(<ENTITY id="a" defModel="lower"><SCRIPT content="x=1"/></ENTITY>)"
                               R"(<ENTITY id="b" defModel="lower"><SCRIPT content="myId='own';x=1"/></ENTITY>)");
    EXPECT_EQ(*view->FindEntity("a")->GetScriptText(), "myId='a';myView='room';x=1");
    EXPECT_EQ(*view->FindEntity("b")->GetScriptText(), "myId='own';x=1");
    TXmlNode saved("VIEW");
    view->Save(saved);
    EXPECT_EQ(SavedScript(saved), "myId='room';function OnOpen() return 'true' end");
    // Built again from its save, the view does not prefix its text a second time.
    rig.quest->ForgetView(view);
    // SavedScript walked the children to the end; without the restart the new view would find none
    // of them.
    saved.RestartChildren();
    CView again(saved, rig.quest.get());
    TXmlNode resaved("VIEW");
    again.Save(resaved);
    EXPECT_EQ(SavedScript(resaved), "myId='room';function OnOpen() return 'true' end");
    // Shows that the reloaded script is not merely equal text: OnOpen can be called, and its
    // 'true' comes back as true.
    EXPECT_TRUE(again.CallScript("OnOpen", "", ""));
}

TEST(CView, ASavedViewIsBuiltAgainIntoAnEqualElement)
{
    TRoomRig rig;
    auto view = MakeView(rig, R"(<VIEW name="room" type="child" back="back" arrow="hall">)"
                              R"(<LINKS><VIEW name="closet"/><APPLY id="key"/><PATH name="hall" source="door"/><NOTE/></LINKS>)"
                              R"(<FLAGS active="true"/><SCRIPT content="function OnOpen() end"/>)"
                              R"(<ENTITY id="door" defModel="upper" click_mode="full"/><BLOCKER id="wall" defModel="hotspot"/>)"
                              R"(</VIEW>)");
    // Each kind of link goes to a list of its own, VIEW by name, APPLY by id and PATH with its
    // source. The NOTE element turns up in none of the three.
    EXPECT_EQ(view->GetLinkedViews(), std::vector<std::string>{"closet"});
    EXPECT_EQ(view->GetApplyIds(), std::vector<std::string>{"key"});
    ASSERT_EQ(view->GetPaths().size(), 1u);
    EXPECT_EQ(view->GetPaths()[0].source, "door");
    TXmlNode first("VIEW");
    view->Save(first);
    rig.quest->ForgetView(view.get());
    first.RestartChildren();
    CView again(first, rig.quest.get());
    TXmlNode second("VIEW");
    again.Save(second);
    // The view made from a save holds "pickable" among its properties too:
    // the fresh flag comes first, the kept one after it (readers take the first).
    EXPECT_EQ(AttributeValues(first, "pickable"), "true ");
    // The second save already differs from the first by this repeated attribute, so those two
    // can't be compared as whole trees.
    EXPECT_EQ(AttributeValues(second, "pickable"), "true true ");
    rig.quest->ForgetView(&again);
    second.RestartChildren();
    CView third(second, rig.quest.get());
    TXmlNode third_saved("VIEW");
    third.Save(third_saved);
    // From the second generation on the save is stable: a third one is identical to it, so the
    // repeated "pickable" does not grow to three. Comparing here rather than with the first save
    // leaves that one known difference out.
    EXPECT_EQ(DumpXmlTree(second), DumpXmlTree(third_saved));
    // No FLAGS child is written, since the flags were taken into the view's properties and are
    // saved as attributes.
    EXPECT_EQ(Tags(second), "LINKS: SCRIPT: ENTITY:door BLOCKER:wall ");
}

// Saving calls the entities' Apply with each APPLY id in probe mode and writes the answer as
// "active". The chest accepts "key" and refuses "coin", and the change its script makes on the way
// must not take hold.
TEST(CView, ApplyLinksAreActiveWhenAProbeOfSomeEntityAcceptsTheItem)
{
    TRoomRig rig;
    CView* view = rig.LoadRoom(
        R"(<LINKS><APPLY id="key"/><APPLY id="coin"/></LINKS>)"
        R"(<ENTITY id="chest" defModel="lower" pick="false"><SCRIPT content="function Apply(id) if id == 'key' then SetValue(myId, 'open', 'true') return 'true' end return 'false' end"/></ENTITY>)");
    TXmlNode saved("VIEW");
    view->Save(saved);
    TXmlNode* links = nullptr;
    saved.NextChild(&links);
    ASSERT_TRUE(links->IsName("LINKS"));
    std::string flags;
    TXmlNode* link = nullptr;
    while (links->NextChild(&link))
        flags += link->GetAttribute("id") + "=" + link->GetAttribute("active") + " ";
    EXPECT_EQ(flags, "key=true coin=false ");
    // The room's single entity has pick="false", so the view as a whole is saved as not pickable.
    EXPECT_EQ(saved.GetAttribute("pickable"), "false");
    // The probes only recorded: the chest is not open.
    EXPECT_EQ(view->FindEntity("chest")->GetValue("open"), "");
    // Save has to switch probe mode off again, or later scripts would go on without lasting
    // effect.
    EXPECT_FALSE(rig.quest->probeMode);
}

TEST(CView, TheSaveOfAViewWithoutPersistentEntitiesHoldsLinksAndScriptOnly)
{
    TRoomRig rig;
    CView* view = rig.LoadRoom(R"(<SCRIPT content="x=1"/>)");
    // A global switch read while an entity is being created: what is made with it on is left out
    // of saves. It must be off again before anything else is created, as it would mark those
    // entities too.
    TransientEntityMode = true;
    TElement passing(R"(<ENTITY id="passing" defModel="upper"/>)");
    view->CreateEntity(*passing);
    TransientEntityMode = false;
    // Makes sure the entity really stands in the view; otherwise its absence from the save would
    // prove nothing.
    ASSERT_NE(view->FindEntity("passing"), nullptr);
    TXmlNode saved("VIEW");
    view->Save(saved);
    // LINKS is written even though the room has no links, so a reader can meet it empty.
    EXPECT_EQ(Tags(saved), "LINKS: SCRIPT: ");
    EXPECT_EQ(saved.GetAttribute("name"), "room");
}

TEST(CView, TheFactoryMakesEachTagItsEntityOrNothing)
{
    TRoomRig rig;
    // The order of the pictures gives the levels expected below: back 0, leaves 1, the bug 2 and
    // box 3. An entity gets the level of the layer it is made from, and STAGES, which names no
    // layer, gets 0.
    rig.WritePictureFolder("hall", {{"back", 0, 0, 64, 48},
                                    {"leaves", 10, 20, 200, 100},
                                    {"_@bug_ant_3", 400, 400, 20, 20},
                                    {"box", 500, 500, 40, 20},
                                    {"ant_3_0", 400, 300, 20, 20},
                                    {"ant_3_1", 500, 300, 20, 20}});
    rig.quest->AddAsset("hall", AssetManager()->GetLayers("hall/"));
    // The last six rows make nothing, for different reasons: a layer that does not exist, a bug
    // without a picture, a shadow outside the main menu, a tag that is not an entity, and an
    // unknown tag. The view is built all the same.
    const struct {
        const char* xml;
        const char* kind;  // "" : nothing made
        int level;
        const char* pick;
        bool active;
    } cases[] = {
        {R"(<ENTITY id="x" defModel="box"/>)", "ENTITY", 3, "", true},
        {R"(<BLOCKER id="x" defModel="box"/>)", "BLOCKER", 3, "false", true},
        {R"(<HOG id="x" defModel="box"/>)", "HOG", 3, "", true},
        {R"(<FOG id="x" defModel="leaves"/>)", "FOG", 1, "false", false},
        {R"(<LEAFS id="leaves"/>)", "LEAFS", 1, "false", false},
        {R"(<TEXT id="x" defModel="box"/>)", "TEXT", 3, "false", false},
        {R"(<BUTTERFLY id="x" defModel="leaves"/>)", "BUTTERFLY", 1, "false", false},
        {R"(<BUG id="ant_3"/>)", "BUG", 2, "", true},
        {R"(<STAGES id="x"/>)", "STAGES", 0, "", true},
        {R"(<FOG id="x" defModel="nowhere"/>)", "", 0, "", true},
        {R"(<BUG id="bee"/>)", "", 0, "", true},
        {R"(<SHADOW id="x" layer="box"/>)", "", 0, "", true},
        {R"(<LINKS id="x"/>)", "", 0, "", true},
        {R"(<UNKNOWN id="x" defModel="box"/>)", "", 0, "", true},
    };
    for (const auto& c : cases) {
        // No entities of the layer names: only the element's.
        auto view = MakeView(rig, R"(<VIEW name="hall" type="base" first_create="true">)" + std::string(c.xml) + "</VIEW>");
        // An empty list has no front, so the size is looked at first; null then stands for
        // "nothing made".
        CBaseEntity* made = view->GetEntities().empty() ? nullptr : view->GetEntities().front().get();
        if (!*c.kind) {
            EXPECT_EQ(made, nullptr) << c.xml;
            continue;
        }
        ASSERT_NE(made, nullptr) << c.xml;
        EXPECT_EQ(made->GetKind(), c.kind) << c.xml;
        EXPECT_EQ(made->GetLevel(), c.level) << c.xml;
        EXPECT_EQ(made->GetValue("pick"), c.pick) << c.xml;
        EXPECT_EQ(made->active, c.active) << c.xml;
        EXPECT_EQ(SafeCast<CBlocker>(made) != nullptr, std::string(c.kind) == "BLOCKER") << c.xml;
    }
}

TEST(CView, AShadowIsMadeOnlyInTheMainMenuScene)
{
    TRoomRig rig;
    Menu menu;
    // The layers are filed under the view's own name, by which the view finds them. The same
    // element under an ordinary quest gives no entity, so here it is the Menu that makes the
    // difference.
    menu.AddAsset("room", rig.room);
    TElement element(R"(<VIEW name="room" type="base"><SHADOW id="s" layer="piece"/></VIEW>)");
    CView view(*element, &menu);
    ASSERT_EQ(view.GetEntities().size(), 1u);
    EXPECT_EQ(view.GetEntities().front()->GetKind(), "SHADOW");
    EXPECT_EQ(view.GetEntities().front()->GetLevel(), 3);
}

TEST(CView, LeafBandsAreATenthOfTheWidthHigh)
{
    // A layer 200 wide gives bands 20 high: 20 to 40 at the top, 400 to 420 at the bottom. With a
    // width of 25 the edges fall at 2.5 and 97.5 and become 2 and 97, so the bottom band is 3 high
    // and the top one 2.
    const struct {
        TLayerItem layer;
        TRect top, bottom;
    } cases[] = {
        {{"l", 0, 10, 20, 210, 420}, {10, 20, 210, 40}, {10, 400, 210, 420}},
        {{"l", 0, 0, 0, 25, 100}, {0, 0, 25, 2}, {0, 97, 25, 100}},  // 2.5 units: inner edges truncated
    };
    for (const auto& c : cases) {
        TRect top, bottom;
        LeafBands(c.layer, top, bottom);
        EXPECT_EQ(top, c.top);
        EXPECT_EQ(bottom, c.bottom);
    }
}

// The name needs at least one character before the underscore. An id without an underscore, or one
// that starts with it, falls back to strekoza.apng.
TEST(CView, ABugLoadsTheAnimationNamedByItsIdBeforeTheFirstUnderscore)
{
    EXPECT_EQ(BugAnimationFile("ant_3"), "ant.apng");
    EXPECT_EQ(BugAnimationFile("ant"), "strekoza.apng");
    EXPECT_EQ(BugAnimationFile("_ant"), "strekoza.apng");
}

TEST(CView, TheStatueVineRunsItsBuiltInScript)
{
    TRoomRig rig;
    rig.quest->AddAsset("statuya", rig.room);
    TElement element(R"(<VIEW name="statuya" type="base"><ANIM id="lian"><SCRIPT content="x=1"/></ANIM>)"
                     R"(<ANIM id="other"><SCRIPT content="x=1"/></ANIM></VIEW>)");
    CView view(*element, rig.quest.get());
    const std::string* lian = view.FindEntity("lian")->GetScriptText();
    ASSERT_NE(lian, nullptr);
    // Searching backwards from position 0 can match at the very start alone, so this is a test for
    // a prefix: the usual id and view name, followed directly by the built-in text.
    EXPECT_EQ(lian->rfind("myId='lian';myView='statuya';\tfunction Apply(id) if(id=='sekator'", 0), 0u);
    EXPECT_NE(lian->find("end;function Pick()\tQuestTalk('statuya_1'); "), std::string::npos);
    EXPECT_EQ(*view.FindEntity("other")->GetScriptText(), "myId='other';myView='statuya';x=1");
}

TEST(CView, LayerNamesMakeTheirEntitiesOnceAndTheSaveKeepsThem)
{
    TRoomRig rig;
    // The middle part of a layer name is optional: "@hog_kitchen_cup" gives id cup and hog
    // "kitchen", while "@hog_fork" has no such part and gets "default". A leading "_" does not
    // keep a layer from making an entity, as haze shows.
    rig.WritePictureFolder("garden", {{"back", 0, 0, 64, 48},
                                      {"@hog_kitchen_cup", 10, 10, 20, 20},
                                      {"@hog_fork", 40, 10, 20, 20},
                                      {"@draw_lamp", 70, 10, 20, 20},
                                      {"_@dust1_haze", 0, 100, 100, 100},
                                      {"_@butterfly_a", 300, 0, 200, 100},
                                      {"_@butterfly_a1", 300, 200, 20, 20},
                                      {"@lightlamp_l**", 600, 0, 10, 10},
                                      {"@tree_oak", 700, 0, 200, 400},
                                      {"_@tree_oak", 790, 380, 20, 20}});
    rig.quest->AddAsset("garden", AssetManager()->GetLayers("garden/"));
    auto view = MakeView(rig, R"(<VIEW name="garden" type="base" angle_k="2"/>)");
    // The view sets this mark on itself once the layer names have been turned into entities. It
    // travels with the save and keeps a rebuilt view from making them a second time.
    EXPECT_EQ(view->GetValue("first_create"), "true");
    const struct {
        const char* id;
        const char* kind;
        const char* key;
        const char* value;
    } made[] = {
        {"cup", "HOG", "hog", "kitchen"},      {"fork", "HOG", "hog", "default"},
        {"lamp", "ENTITY", "pick", "false"},   {"haze", "ENTITY", "animator", "effects/dust1.xml"},
        {"a", "BUTTERFLY", "defModel", "_@butterfly_a"},
        {"l**", "ENTITY", "animator", "effects/flash_light2.xml"},
        {"oak", "PLANT", "animation", "start"},
    };
    for (const auto& m : made) {
        CBaseEntity* e = view->FindEntity(m.id);
        ASSERT_NE(e, nullptr) << m.id;
        EXPECT_EQ(e->GetKind(), m.kind) << m.id;
        EXPECT_EQ(e->GetValue(m.key), m.value) << m.id;
    }
    // Exactly the seven listed: "_@butterfly_a1" and "_@tree_oak" belong to the butterfly and the
    // plant and make no entities of their own.
    EXPECT_EQ(view->GetEntities().size(), std::size(made));
    CVisual* haze = view->FindEntity("haze")->GetVisual();
    // The quotient is about 5.09 and is cut to a whole number, so an exact comparison holds. The
    // divisor is 1280 x 768, the area of a full view.
    EXPECT_EQ(haze->GetFloat("test_part.emission"), 5.0f);  // 100 x 100 x 500 / 983040
    CVisual* oak = view->FindEntity("oak")->GetVisual();
    // The leading 2 is the view's angle_k, which scales the plant's angle.
    EXPECT_FLOAT_EQ(oak->GetFloat("angle.mult"), 2 * 0.025f / 4);
    // The pivot is the centre of "_@tree_oak", (790 + 10, 380 + 10), taken relative to the tree's
    // corner at (700, 0): (100, 390).
    EXPECT_EQ(oak->GetVector("entity.center"), TVec2(100, 390));

    TXmlNode saved("VIEW");
    view->Save(saved);
    rig.quest->ForgetView(view.get());
    saved.RestartChildren();
    CView again(saved, rig.quest.get());
    // The saved entities and the layer names describe the same things; equal orders mean that none
    // was made twice and none was lost.
    EXPECT_EQ(Order(again), Order(*view));
}

TEST(CView, TheIntroAnimatorGivesWayToTheBackgroundOnceItHasPlayed)
{
    TRoomRig rig;
    CView* view = rig.LoadRoom(
        R"(<ANIMATOR><MODEL type="vector" id="cam_pos" x="640" y="384"/><MODEL type="sprite" id="cloud"/>)"
        R"(<ANIMATION name="start" active_func="f"><FUNC type="1d" name="f" handle="cloud.trans">)"
        R"(<POINT t="0" val="0"/><POINT t="0.5" val="1"/></FUNC></ANIMATION></ANIMATOR>)",
        "type=\"child\" back=\"back\"");
    ASSERT_NE(view->GetBackgroundModel(), nullptr);
    EXPECT_EQ(view->GetBackgroundModel()->pos.Get(), TVec2(32, 24));
    EXPECT_NE(view->cameraPos, nullptr);
    // The camera vector, the cloud and the background share one animator during the intro.
    EXPECT_EQ(view->animator.GetModelCount(), 3);
    // The animation runs to 0.5. At 0.3 the three models must still be there; 0.6 is past the end,
    // and the short third update leaves room for the change to take place one update later.
    view->Update(0.3f);
    EXPECT_EQ(view->animator.GetModelCount(), 3);
    view->Update(0.3f);
    view->Update(0.01f);
    EXPECT_EQ(view->animator.GetModelCount(), 1);
    EXPECT_EQ(view->animator.GetModelAt(0), view->GetBackgroundModel());
    // The camera vector was one of the intro's models, so the view's pointer to it has to be
    // cleared when they go.
    EXPECT_EQ(view->cameraPos, nullptr);
    EXPECT_TRUE(view->animator.GetAnimations().empty());
}

TEST(CView, AWideBackgroundOfALocationIsMadeOfItsTwoHalves)
{
    TRoomRig rig;
    rig.WritePictureFolder("yard", {{"back", 0, 0, 1280, 768}});
    rig.quest->AddAsset("yard", AssetManager()->GetLayers("yard/"));
    auto view = MakeView(rig, R"(<VIEW name="yard" type="base" back="back"/>)");
    // SafeCast gives null for a model of another class, so the assertion below also proves which
    // class was chosen for this 1280 by 768 picture. It is placed by its centre, (640, 384).
    auto* back = SafeCast<CBackSpriteAnimModel>(view->GetBackgroundModel());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->pos.Get(), TVec2(640, 384));
    EXPECT_EQ(view->animator.GetModelAt(0), back);
    // A background that is missing leaves the view without one.
    auto bare = MakeView(rig, R"(<VIEW name="yard" type="base" back="nothing"/>)");
    EXPECT_EQ(bare->GetBackgroundModel(), nullptr);
}

TEST(CView, DestroyingAViewDeletesQueuedEntitiesAndLocalEffects)
{
    TRoomRig rig;
    rig.LoadRoom("");
    auto view = MakeView(rig, R"(<VIEW name="room" type="base"><ENTITY id="gone" defModel="lower"/></VIEW>)");
    TSafePointer<CBaseEntity*> gone(view->FindEntity("gone"));
    // No update follows, so an entity that merely waits for its removal is still undeleted when
    // the view is destroyed, and the destructor has to free it.
    view->RemoveEntity(gone.GetRaw());
    int ends = 0, deaths = 0;
    view->AddEffect(new TEndingEffect(ends, &deaths), true);
    TSafePointer<IView*> weak(view.get());
    // The safe pointers turn false once their targets are gone, and deaths counts the effect's
    // destructor. Both counters were declared outside the view and can still be written while it
    // dies.
    view.reset();
    EXPECT_FALSE(gone);
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(weak);
}

TEST(CView, ClosingRunsEachLocalEffectsEndActionOnceAndDeletesThem)
{
    TRoomRig rig;
    CView* view = rig.LoadRoom("");
    int ends = 0;
    auto* early = new TEndingEffect(ends);
    view->AddEffect(early, true);
    view->AddEffect(new TEndingEffect(ends), true);
    early->OnFinish();  // reached by its own timing first
    // Brings ends from 1 to 2: the second effect finishes here, and the early one must not count
    // again. Both are deleted, so early may not be used from here on.
    view->OnClose();
    EXPECT_EQ(ends, 2);
    EXPECT_TRUE(view->GetLocalEffects().Empty());
    // Closing again finds an empty list, so the end actions can't run a second time.
    view->OnClose();
    EXPECT_EQ(ends, 2);
}

TEST(CView, NonLocalEffectsGoToTheQuest)
{
    TRoomRig rig;
    CView* view = rig.LoadRoom("");
    int ends = 0;
    // The second argument chooses the owner: false hands the effect to the quest, so it does not
    // end with the view's local effects.
    view->AddEffect(new TEndingEffect(ends), false);
    EXPECT_EQ(rig.quest->GetEffects().Count(), 1);
    EXPECT_TRUE(view->GetLocalEffects().Empty());
}

TEST(CView, DeletingOrReleasingTheHeldItemEmptiesTheHand)
{
    TRoomRig rig;
    CView* view = rig.LoadRoom(R"(<ENTITY id="cup" defModel="lower"/><ENTITY id="lid" defModel="upper"/>)");
    // Detaching moves ownership out of the view and into the hand. From then on the view can reach
    // the item just through the quest.
    rig.quest->TakeIntoHand(view->DetachEntity(view->FindEntity("cup")));
    TSafePointer<CBaseEntity*> cup(rig.quest->GetHandItem());
    // Deletes an item that the view no longer holds itself; the hand has to be emptied in the same
    // step, or it would keep a pointer to a dead entity.
    view->DeleteEntity(cup.GetRaw());
    EXPECT_FALSE(cup);
    EXPECT_EQ(rig.quest->GetHandItem(), nullptr);

    rig.quest->TakeIntoHand(view->DetachEntity(view->FindEntity("lid")));
    CBaseEntity* lid = rig.quest->GetHandItem();
    // Unlike deleting, this passes ownership to the caller: the entity lives on in released, which
    // is why its address may still be used below.
    std::unique_ptr<CBaseEntity> released = view->ReleaseEntity(lid);
    EXPECT_EQ(released.get(), lid);
    EXPECT_EQ(rig.quest->GetHandItem(), nullptr);
    EXPECT_EQ(view->ReleaseEntity(lid), nullptr);  // in neither the hand nor the view
}

TEST(CView, ACloseUpsBackgroundIsCentredOnItsSize)
{
    TRoomRig rig;
    CView* view = rig.LoadRoom("", "type=\"child\" back=\"back\"");
    // Halves are whole numbers: 801 / 2 gives 400, not 400.5.
    view->CenterBackground(801, 600);
    EXPECT_EQ(view->GetBackgroundModel()->pos.Get(), TVec2(400, 300));
}

TEST(CView, OnlyAPlainEntityFoldsAwayWithTheHideEffect)
{
    TRoomRig rig;
    // Written before the room is loaded, because the entities name this effect in their elements.
    // Its "folding" vector is a marker: a visual that knows the handle has taken the effect in.
    rig.WriteAsset("effects/hide.xml", R"(<ANIMATOR><MODEL type="vector" id="folding"/><ANIMATION name="hide"/></ANIMATOR>)");
    CView* view = rig.LoadRoom(R"(<ENTITY id="plain" defModel="lower" effect="hide"/>)"
                               R"(<BLOCKER id="wall" defModel="hotspot" effect="hide"/>)"
                               R"(<PLANT id="vine" defModel="upper" effect="hide"/>)");
    const struct {
        const char* id;
        bool folds;
    } cases[] = {{"plain", true}, {"wall", false}, {"vine", false}};
    for (const auto& c : cases) {
        CBaseEntity* entity = view->FindEntity(c.id);
        ASSERT_NE(entity, nullptr) << c.id;
        ASSERT_NE(entity->GetVisual(), nullptr) << c.id;
        // All three entities ask for the effect, but the blocker and the plant must come out
        // without it.
        EXPECT_EQ(entity->GetVisual()->GetHandle("folding") != nullptr, c.folds) << c.id;
    }
}
