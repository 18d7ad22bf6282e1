/*
 * Drives the hidden-object view through whole tasks: starting one, clicking, collecting,
 * completing, saving and reopening. A task is started through the quest, its progress lives in the
 * slots of the view's task area, and the view's "curTask" value names it until completion empties
 * it. Completion is noticed as frames run and calls the OnHogComplete script, which the tests read
 * back from the log. Expert misses are counted by the HUD bar, while the game mode and the
 * developer name come from a profile store set up for the test.
 */
#include <gtest/gtest.h>

#include "animation/CSpriteAnimModel.h"
#include "engine/data/TProfileStore.h"
#include "engine/window/TCursorManager.h"
#include "engine/window/TInputEvent.h"
#include "quest/CBottomPanel.h"
#include "quest/CHiddenTask.h"
#include "quest/CTextTask.h"
#include "tests/views/HogTestSupport.h"

namespace {
// OnHogComplete answers "true" only for a task name and no second argument.
const char* kCompleteScript =
    R"(<SCRIPT content="function OnHogComplete(task, extra) if task~='' and extra==nil then return 'true' end )"
    R"(return 'false' end"/>)";

// A point of the canvas the HUD bar takes: its plate (the picture "back" of
// the rig's bar folder) moved to the bottom right, below the bar's line.
TPoint PressOnTheBar(CBottomPanel& bar)
{
    auto* plate = SafeCast<CSpriteAnimModel>(bar.GetModel("back"));
    // Without the plate a default point is returned, and the caller clicks there instead of on the
    // bar.
    if (!plate)
        return TPoint();
    plate->pos.Set(TVec2(1000, 700));
    bar.Update(0);
    return TPoint(1000, 700);
}

// A profile store with a current player in a game mode.
struct TPlayer {
    // The mode is stored under a key that contains the player's name: "ann" in "expert" sets
    // "game_mode_ann" to "expert". An empty mode leaves the key unset, which is a case of its own
    // in the miss test.
    explicit TPlayer(const std::string& name, const std::string& mode = "")
    {
        CreateProfileStore();
        ProfileStore()->SetCurrentUser(name);
        if (!mode.empty())
            ProfileStore()->SetString("game_mode_" + name, mode);
    }
    // Destroying the store at the end of the scope keeps one case's player and settings out of the
    // next.
    ~TPlayer() { DestroyProfileStore(); }
};

// Writes an element's attributes, then its children recursively, as one comparable line. The
// element's own name is left out at the top level and written for children, and each attribute is
// followed by a space: a child TARGET with id "cup" becomes "<TARGET id=cup >".
std::string Children(TXmlNode& element)
{
    std::string out;
    std::string key, value;
    // The element keeps its reading position, so attributes and children are both rewound before
    // they are walked.
    element.ResetAttributes();
    while (element.NextAttribute(key, value))
        out += key + "=" + value + " ";
    TXmlNode* child = nullptr;
    element.RestartChildren();
    while (element.NextChild(&child))
        out += "<" + child->GetName() + " " + Children(*child) + ">";
    return out;
}

// Returns the first child of that name, or null. The search leaves the element's reading position
// just behind that child, so whoever reads the children next has to rewind it.
TXmlNode* ChildNamed(TXmlNode& element, const std::string& name)
{
    TXmlNode* child = nullptr;
    element.RestartChildren();
    while (element.NextChild(&child))
        if (child->IsName(name))
            return child;
    return nullptr;
}
} // namespace

TEST(CHogView, EmptyTaskAreaWithATaskCallsOnHogCompleteOnce)
{
    THogRig rig;
    CHogView* view = rig.Load(std::string(kCompleteScript) + R"(<TASKS><HEAP name="t1" count="1"/></TASKS>)");
    EXPECT_EQ(view->GetKind(), "HOG");
    EXPECT_TRUE(view->IsKindOf(CView::ClassId()));
    // No task is running yet, so an empty task area alone must not count as a completion.
    rig.Frame();
    EXPECT_TRUE(LinesOf(rig.log, "hook OnHogComplete").empty());
    // A probing call (a hover's cursor choice) starts no task.
    rig.quest->probeMode = true;
    rig.quest->AddHogTask("t1");
    rig.quest->probeMode = false;
    EXPECT_EQ(view->GetValue("curTask"), "");
    // A name that matches no task still becomes the task: the empty area completes it.
    AddHogTask(*rig.quest, "nothing");
    EXPECT_EQ(view->GetValue("curTask"), "nothing");
    rig.Frame();
    rig.Frame();
    // Comparing the whole list proves a single call over both frames. The script answers true
    // because it received a task name and no second argument.
    EXPECT_EQ(LinesOf(rig.log, "hook OnHogComplete"), std::vector<std::string>{"hook OnHogComplete hog nothing -> true"});
    EXPECT_EQ(view->GetValue("curTask"), "");
}

TEST(CHogView, LastCollectedItemCompletesTheTask)
{
    THogRig rig;
    CHogView* view = rig.Load(std::string(kCompleteScript) +
        R"(<TASKS><HEAP name="t1" count="1"/></TASKS><HOG id="cup" hog="t1" defModel="cup"/>)");
    AddHogTask(*rig.quest, "t1");
    rig.Frame();
    EXPECT_EQ(view->GetValue("curTask"), "t1");
    rig.quest->Collect("cup");
    rig.Frame();
    rig.Frame();
    // The complete task fades out with "hide" (0.5 s) before its slot empties.
    EXPECT_EQ(rig.Count("hook OnHogComplete hog t1 -> true"), 0);
    // 0.6 s outlasts the 0.5 s fade, so the slot is empty and the completion has been called by
    // the end.
    rig.Run(0.6f);
    EXPECT_EQ(rig.Count("hook OnHogComplete hog t1 -> true"), 1);
    EXPECT_EQ(view->GetValue("curTask"), "");
}

TEST(CHogView, FiveExpertMissesInARowStartThePenalty)
{
    // In expert mode "mmmmhmmmm" counts to 4, drops to 0 at the hit and reaches 4 again, so no
    // penalty comes. "mmmmmmm" starts the penalty at the fifth miss, which resets the counter, and
    // the last two misses leave 2.
    const struct {
        const char* mode;
        const char* clicks;  // m: a miss, h: a hit on an item, b: a press the HUD bar takes
        int penalties;
        int counter;
    } cases[] = {
        {"expert", "mmmmm", 1, 0},     {"expert", "mmmmhmmmm", 0, 4}, {"expert", "mmmmbmmmm", 0, 4},
        {"expert", "mmmmmmm", 1, 2},   {"relax", "mmmmmmm", 0, 3},    {"", "mmmmm", 0, 3},
    };
    for (const auto& c : cases) {
        THogRig rig;
        TPlayer player("ann", c.mode);
        CHogView* view = rig.Load(R"(<TASKS><HEAP name="t1" count="9"/></TASKS>)"
                                  R"(<HOG id="cup" hog="t1" defModel="cup"><SCRIPT content="function Pick() return 'true' end"/></HOG>)");
        AddHogTask(*rig.quest, "t1");
        // The one miss counter is the HUD bar's; outside the expert mode it keeps its value.
        CBottomPanel* bar = rig.quest->GetHudBar();
        const TPoint barPress = PressOnTheBar(*bar);
        // Starting at 3 lets the check tell an untouched counter from one that was reset to 0 or
        // counted further.
        if (std::string(c.mode) != "expert")
            for (int i = 0; i < 3; ++i)
                bar->CountMiss();
        for (char click : std::string(c.clicks)) {
            const TPoint at = click == 'm' ? TPoint(700, 120) : click == 'h' ? TPoint(120, 120) : barPress;
            EXPECT_TRUE(view->OnMouseDown(at.x, at.y));
            // A frame follows each click because the view counts just one click per frame; without
            // it the five misses would count as one.
            rig.Frame();
        }
        EXPECT_EQ(rig.Count("hud penalty after 5 misses"), c.penalties) << c.mode << " " << c.clicks;
        EXPECT_EQ(bar->GetMissCount(), c.counter) << c.mode << " " << c.clicks;
        // The flag is global and would otherwise carry over into the next case.
        CursorHidden = false;  // the penalty hid it; its end is not played here
    }
}

TEST(CHogView, OnlyOneClickPerFrameCounts)
{
    THogRig rig;
    TPlayer player("ann", "expert");
    CHogView* view = rig.Load("");
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(view->OnMouseDown(700, 120));
    EXPECT_EQ(rig.quest->GetHudBar()->GetMissCount(), 1);
}

TEST(CHogView, F11CompletesTheTaskOnlyForTheDeveloperPlayer)
{
    // A name set in the profile replaces the built-in one instead of adding to it: with "ann" set,
    // the player who qualifies by default no longer completes anything.
    const struct {
        const char* player;
        const char* setting;  // the developer name in the profile, null: not set
        int completions;
    } cases[] = {{"brulnefopq", nullptr, 1}, {"ann", nullptr, 0}, {"ann", "ann", 1}, {"brulnefopq", "ann", 0}};
    for (const auto& c : cases) {
        THogRig rig;
        TPlayer player(c.player);
        if (c.setting)
            ProfileStore()->SetString(kDeveloperNameKey, c.setting, "default");
        CHogView* view = rig.Load(R"(<TASKS><HEAP name="t1" count="3"/></TASKS>)");
        AddHogTask(*rig.quest, "t1");
        // The view reports every one of these keys as handled, whoever is playing, so the return
        // value does not show whether the task was completed.
        EXPECT_TRUE(view->OnKey(kVkF11));
        EXPECT_TRUE(view->OnKey('a'));
        EXPECT_TRUE(view->OnKey(kVkEscape));
        // This view has no OnHogComplete script, so the logged answer is false, yet the task still
        // ends and "curTask" is emptied.
        EXPECT_EQ(rig.Count("hook OnHogComplete hog t1 -> false"), c.completions) << c.player;
        EXPECT_EQ(view->GetValue("curTask"), c.completions ? "" : "t1");
    }
}

TEST(CHogView, SetTaskShowsOrHidesEntitiesByTheirTask)
{
    const char* entities = R"(<HOG id="a" hog="t1" defModel="cup"/><HOG id="b" hog="t2" defModel="key"/>)"
                           R"(<ENTITY id="c" hog="default" defModel="lamp"/><ENTITY id="d" defModel="lamp"/>)"
                           R"(<HOG id="e" hog="t1" del="true" defModel="cup"/>)";
    // Each value is followed by a space, so an empty one shows as a space alone. In the first two
    // cases a, c and e get "true", b of the other task gets "false", and d, which has no task, is
    // left alone. With paralel="false" the task no longer matters: c and e, both marked "del", get
    // "false" and the other three stay unset.
    const struct {
        const char* attributes;
        const char* draws;  // "draw" of a b c d e
    } cases[] = {
        {"", "true false true  true "},
        {R"(paralel="true")", "true false true  true "},
        {R"(paralel="false")", "  false  false "},
    };
    for (const auto& c : cases) {
        THogRig rig;
        CHogView* view = rig.Load(std::string(R"(<TASKS><HEAP name="t1" count="1"/></TASKS>)") + entities,
                                  c.attributes);
        view->FindEntity("c")->SetValue("del", "true");
        view->SetTask("t1");
        std::string draws;
        for (const char* id : {"a", "b", "c", "d", "e"})
            draws += view->FindEntity(id)->GetValue("draw") + " ";
        EXPECT_EQ(draws, c.draws) << c.attributes;
    }
}

TEST(CHogView, SavingDuringAGroupTaskKeepsWhatIsLeftAndOtherTasks)
{
    THogRig rig;
    CHogView* view = rig.Load(R"(<TASKS><GROUP name="g1"><HEAP name="cups" count="2"/><TEXT id="lamps">)"
                              R"(<TARGET id="lamp"/><TARGET id="cup"/></TEXT><OTHER/></GROUP>)"
                              R"(<GROUP name="g2"><HEAP name="keys" count="4"/></GROUP>)"
                              R"(<HEAP name="h3" count="1"/><TEXT id="t4"/></TASKS>)");
    AddHogTask(*rig.quest, "g1");
    // One collected item moves both tasks of the group: the heap "cups" goes to 1 of 2, and the
    // text task loses its target "lamp".
    rig.quest->Collect("lamp");
    TXmlNode saved("HOG");
    view->Save(saved);
    TXmlNode* tasks = ChildNamed(saved, "TASKS");
    // Missing TASKS would make the dereference below crash, hence the assert rather than an
    // expect.
    ASSERT_NE(tasks, nullptr);
    // The TEXT task keeps its place and its missing target; "cur" is not written.
    EXPECT_EQ(Children(*tasks), "<GROUP name=g1 <HEAP name=cups count=2 cur=1 >"
                                "<TEXT id=lamps label= color= x=180 y=60 <TARGET id=cup >>>"
                                "<GROUP name=g2 <HEAP name=keys count=4 >><HEAP name=h3 count=1 >");
    // The running task is saved as an attribute of the view, which is how the reloaded view knows
    // that g1 goes on.
    EXPECT_EQ(saved.GetAttribute("curTask"), "g1");

    // Loaded again, the view plays the rest of the group.
    rig.quest->ForgetView(view);
    // Looking up TASKS moved the child position past it; rewinding lets the new view read the
    // children from the start.
    saved.RestartChildren();
    CHogView again(saved, rig.quest.get());
    EXPECT_EQ(again.GetValue("curTask"), "g1");
    const auto& slots = TaskArea(again)->GetSlots();
    ASSERT_EQ(slots.size(), 2u);
    // The saved cur=1 comes back as the number found, so the heap needs one more item.
    EXPECT_EQ(SafeCast<CHiddenTask>(slots[0].get())->GetFound(), 1);
    auto* text = SafeCast<CTextTask>(slots[1].get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetTargets(), std::vector<std::string>{"cup"});
    EXPECT_EQ(text->GetPosition(), TPoint(180, 60));
}

TEST(CHogView, ReopeningDuringATaskSkipsOnOpenAndAttachesTheTasks)
{
    THogRig rig;
    CHogView* view = rig.Load(
        R"(<SCRIPT content="function OnOpen() SetValue('cup','opened','yes') return 'true' end"/>)"
        R"(<TASKS><HEAP name="t1" count="2"/></TASKS><HOG id="cup" hog="t1" defModel="cup"/>)");
    // Loading has already opened the view once, with no task running, so OnOpen left its mark.
    EXPECT_EQ(rig.Item("cup")->GetValue("opened"), "yes");
    EXPECT_EQ(rig.panel->GetTaskContent(), view->GetTaskContent());
    view->OnClose();
    EXPECT_EQ(rig.panel->GetTaskContent(), nullptr);
    // Clearing the mark first means that a new "yes" could only come from the second opening.
    rig.Item("cup")->SetValue("opened", "");
    // The task is started while the view is closed, so "curTask" is already set when OnOpen runs
    // and the script is skipped. The task area is attached to the panel all the same.
    AddHogTask(*rig.quest, "t1");
    view->OnOpen();
    EXPECT_EQ(rig.Item("cup")->GetValue("opened"), "");
    EXPECT_EQ(rig.panel->GetTaskContent(), view->GetTaskContent());
}
