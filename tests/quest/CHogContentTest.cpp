/*
 * Exercises the task area of the hidden-object panel, from the XML that describes the tasks to the
 * slots that hold them. Collected items are offered as text such as "collect_cup"; HEAP tasks
 * count them, while TEXT tasks strike them off a list of targets. A finished task hides first, and
 * later updates empty its slot or refill it from the reserve, so tests must run time forward to
 * see the change. The rig registers the area with the panel and installs a global string table,
 * and takes both back at the end.
 */
#include <gtest/gtest.h>

#include "engine/data/TStringTable.h"
#include "quest/CHiddenTask.h"
#include "quest/CTextTask.h"
#include "tests/views/HogTestSupport.h"

namespace {
// A task area of the hidden-object panel, as a hidden-object view makes it,
// with the string table of the labels and the log of the rig.
struct TContentRig {
    TContentRig() : content(rig.panel)
    {
        // The centre of this rectangle is (325, 68): (150 + 500) / 2 = 325, and (25 + 112) / 2 =
        // 68.5 is cut to 68. The heap test expects its task there.
        content.SetRect(150, 25, 500, 112);
        rig.panel->SetTaskContent(&content);
        strings.Insert("cups", "Cups");
        strings.Insert("lamps", "Lamps");
        strings.Insert("lamps_3", "Three lamps");
        strings.Insert("lamps_1", "The last lamp");
        SetStringTable(&strings);
    }
    // This body runs before the members are destroyed, so the panel and the global string table
    // let go of the area and the strings while both still exist.
    ~TContentRig()
    {
        rig.panel->SetTaskContent(nullptr);
        SetStringTable(nullptr);
    }

    // The first element of an XML text.
    TXmlNode& Element(const std::string& text)
    {
        auto root = std::make_unique<TXmlNode>("file");
        ParseXml(text, *root);
        TXmlNode* element = nullptr;
        root->NextChild(&element);
        // The returned element lives inside its root, so the root is kept for the life of the rig.
        // Holding roots by pointer keeps earlier references valid when the vector grows.
        roots.push_back(std::move(root));
        return *element;
    }
    // Gives the newest slot's task, or null when the area refuses the element.
    IPanelTask* Add(const std::string& text)
    {
        return content.AddTask(Element(text)) ? content.GetSlots().back().get() : nullptr;
    }
    void Run(float seconds)
    {
        // Goes in small steps, as frames would, so that a fade and the slot change that follows it
        // can both happen within one call.
        for (float t = 0; t < seconds; t += 0.05f)
            content.Update(0.05f);
    }

    // Declared before the area, because members are built in this order and the area's constructor
    // needs rig.panel.
    THogRig rig;
    CHogContent content;
    TStringTable strings;
    std::vector<std::unique_ptr<TXmlNode>> roots;
};
} // namespace

TEST(CHogContent, HeapOfThreeCompletesAndItsSlotEmptiesAfterHiding)
{
    TContentRig r;
    auto* heap = SafeCast<CHiddenTask>(r.Add(R"(<HEAP name="cups" count="3"/>)"));
    ASSERT_NE(heap, nullptr);
    EXPECT_TRUE(heap->IsKindOf(IVisualTask::ClassId()));
    EXPECT_TRUE(heap->IsKindOf(IPanelTask::ClassId()));
    EXPECT_TRUE(r.content.IsKindOf(ICollectPanel::ClassId()));
    // At the area's centre; the first update starts "show".
    EXPECT_EQ(heap->GetPosition(), TPoint(325, 68));
    r.content.Update(0.05f);
    EXPECT_TRUE(heap->WasShown());
    // The area answers "" to this unnamed offer although the heap counts it; the heap asked
    // directly answers "false" while items are missing.
    EXPECT_EQ(r.content.Collect("", "collect_cup"), "");
    EXPECT_EQ(heap->Collect("collect_key"), "false");
    // A HEAP task has no name of its own in the area: only an unnamed offer reaches it.
    EXPECT_EQ(r.content.Collect("cups", "collect_bell"), "");
    // The cup and the key were counted; the bell offered under the name "cups" was not.
    EXPECT_EQ(heap->GetFound(), 2);
    EXPECT_EQ(heap->Collect("collect_bell"), "true");
    EXPECT_EQ(heap->GetFound(), 3);
    r.content.Update(0.05f);
    EXPECT_TRUE(heap->IsHidden());
    // A hidden task still occupies its slot until the fade ends.
    EXPECT_TRUE(r.content.HasTasks());
    // "hide" fades for 0.5 s, then the slot is emptied.
    r.Run(0.6f);
    EXPECT_FALSE(r.content.HasTasks());
    // The slot itself stays, holding null, so the number of slots does not shrink.
    ASSERT_EQ(r.content.GetSlots().size(), 1u);
    EXPECT_EQ(r.content.GetSlots()[0], nullptr);
}

TEST(CHogContent, HeapCountsAnyCollectText)
{
    TContentRig r;
    auto* heap = SafeCast<CHiddenTask>(r.Add(R"(<HEAP name="cups" count="5" cur="1"/>)"));
    const struct {
        const char* item;
        const char* answer;
        int found;
    } cases[] = {{"collect_cup", "false", 2}, {"pick_cup", "", 2}, {"recollected", "false", 3},
                 {"collect", "false", 4},     {"", "", 4},         {"collect_anything", "true", 5}};
    for (const auto& c : cases) {
        // Starting at 1, a text counts when it contains "collect" anywhere: "recollected" raises 2
        // to 3, while "pick_cup" and the empty text leave the count alone and answer "". The fifth
        // item answers "true".
        EXPECT_EQ(heap->Collect(c.item), c.answer) << c.item;
        EXPECT_EQ(heap->GetFound(), c.found) << c.item;
    }
    // A heap matches this text although it lacks "collect", so Matches is wider than what Collect
    // counts.
    EXPECT_TRUE(heap->Matches("whatever"));
    EXPECT_EQ(r.rig.Count("event hog task cups 5/5"), 1);
}

TEST(CHogContent, ReserveRefillsTheSlotAtTheSamePosition)
{
    TContentRig r;
    // Tasks inside CASH wait in the reserve, in the order written, until a slot becomes free.
    r.content.Load(r.Element(R"(<TASKS><TEXT id="t1" x="200" y="40"><TARGET id="cup"/></TEXT>)"
                             R"(<CASH><TEXT id="t2"><TARGET id="key"/></TEXT>)"
                             R"(<HEAP name="cups" count="2"/></CASH></TASKS>)"));
    // Each task is held once: one slot, two waiting.
    ASSERT_EQ(r.content.GetSlots().size(), 1u);
    ASSERT_EQ(r.content.GetReserve().size(), 2u);
    IPanelTask* waiting = r.content.GetReserve().front().get();
    r.content.Update(0.05f);
    EXPECT_EQ(r.content.Collect("", "collect_cup"), "");
    r.Run(0.6f);
    // The waiting object itself moves into the slot; it is not built anew.
    ASSERT_EQ(r.content.GetSlots()[0].get(), waiting);
    // t2 has no coordinates of its own and takes over the (200, 40) of t1.
    EXPECT_EQ(waiting->GetPosition(), TPoint(200, 40));
    EXPECT_EQ(r.content.GetReserve().size(), 1u);
    EXPECT_TRUE(r.content.FindTaskByName("t2"));
}

TEST(CHogContent, RemoveItemHidesOnlyWhileTheReserveHasATask)
{
    TContentRig r;
    r.content.Load(r.Element(R"(<TASKS><TEXT id="t1"><TARGET id="cup"/></TEXT></TASKS>)"));
    auto* t1 = SafeCast<CTextTask>(r.content.GetSlots()[0].get());
    // The answer tells whether the name was found, not whether the task was hidden: with an empty
    // reserve t1 stays visible.
    EXPECT_TRUE(r.content.RemoveItem("t1", nullptr));
    EXPECT_FALSE(t1->IsHidden());
    EXPECT_FALSE(r.content.RemoveItem("t9", nullptr));
    r.content.Load(r.Element(R"(<TASKS><TEXT id="t1"><TARGET id="cup"/></TEXT>)"
                             R"(<CASH><TEXT id="t2"><TARGET id="key"/></TEXT></CASH></TASKS>)"));
    EXPECT_TRUE(r.content.RemoveItem("t1", nullptr));
    // The slot is read again here, since t1 points to the task of the previous load.
    EXPECT_TRUE(SafeCast<CTextTask>(r.content.GetSlots()[0].get())->IsHidden());
}

TEST(CHogContent, TextLabelFollowsTheMissingCount)
{
    // The sentence is looked up as label, underscore and missing count: three lamps find
    // "lamps_3", but "lamps_2" is not in the table, so the label is "Lamps(2)".
    const struct {
        const char* element;
        const char* collect;  // collected before looking, "" for none
        const char* label;
    } cases[] = {
        // A sentence per count from the string table, else the label and the count.
        {R"(<TEXT id="a" label="lamps"><TARGET id="x"/><TARGET id="y"/><TARGET id="z"/></TEXT>)", "", "Three lamps"},
        {R"(<TEXT id="a" label="lamps"><TARGET id="x"/><TARGET id="y"/><TARGET id="z"/></TEXT>)", "y", "Lamps(2)"},
        {R"(<TEXT id="a" label="cups"><TARGET id="x"/><TARGET id="y"/></TEXT>)", "", "Cups(2)"},
        {R"(<TEXT id="a" label="cups"><TARGET id="x"/></TEXT>)", "", "Cups"},
        // "entity" is one more target that the count leaves out.
        {R"(<TEXT id="a" label="cups" entity="y"><TARGET id="x"/></TEXT>)", "", "Cups"},
        // A missing key shows the raw label, when nothing else is shown, until the first count.
        {R"(<TEXT id="a" label="plates"><TARGET id="x"/></TEXT>)", "", "plates"},
        {R"(<TEXT id="a" label="plates"><TARGET id="x"/><TARGET id="y"/></TEXT>)", "", "(2)"},
        {R"(<TEXT id="a" label="plates"><TARGET id="x"/><TARGET id="y"/><TARGET id="z"/></TEXT>)", "x", "(2)"},
    };
    for (const auto& c : cases) {
        TContentRig r;
        auto* task = SafeCast<CTextTask>(r.Add(c.element));
        ASSERT_NE(task, nullptr);
        // An empty text means that the label is checked as first built, before any collecting.
        if (*c.collect) {
            EXPECT_EQ(task->Collect(std::string("collect_") + c.collect), "false");
        }
        EXPECT_EQ(task->GetLabelText(), c.label) << c.element;
    }
    TContentRig r;
    auto* task = SafeCast<CTextTask>(
        r.Add(R"(<TEXT id="a" label="lamps"><TARGET id="x"/><TARGET id="y"/><TARGET id="z"/></TEXT>)"));
    // Offered by name, the TEXT task's own answer comes back through the area, unlike the "" of an
    // unnamed offer.
    EXPECT_EQ(r.content.Collect("a", "collect_y"), "false");
    // A found target is struck from the list, and the others keep their order.
    EXPECT_EQ(task->GetTargets(), (std::vector<std::string>{"x", "z"}));
    EXPECT_EQ(task->Collect("collect_q"), "");
    EXPECT_EQ(task->Collect("y"), "");
    EXPECT_EQ(task->Collect("collect_x"), "false");
    // Only z is missing now, so the key is "lamps_1".
    EXPECT_EQ(task->GetLabelText(), "The last lamp");
    EXPECT_EQ(task->Collect("collect_z"), "true");
    EXPECT_TRUE(task->IsHidden());
}

TEST(CHogContent, OnCheckColourKeepsTheCount)
{
    TContentRig r;
    auto* task = SafeCast<CTextTask>(
        r.Add(R"(<TEXT id="a" label="cups"><TARGET id="x"/><TARGET id="y"/>)"
              R"(<SCRIPT content="function OnCheck(id) if id == 'x' then return 'red' end return 'true' end"/></TEXT>)"));
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->GetTextColor(), 0xFFFFFFFFu);
    // The script answers 'red' for x, so the text is recoloured and x is not counted. It also
    // stays among the targets, and the answer "false" is the same as for a counted item.
    EXPECT_EQ(task->Collect("collect_x"), "false");
    EXPECT_EQ(task->GetFound(), 0);
    EXPECT_EQ(task->GetTargets().size(), 2u);
    EXPECT_EQ(task->GetTextColor(), 0xFFFF9632u);
    // For y the script answers 'true', which lets the item count as usual.
    EXPECT_EQ(task->Collect("collect_y"), "false");
    EXPECT_EQ(task->GetFound(), 1);
    // After a collect the label shows a count of one, whereas a task that starts with a single
    // target shows the bare label.
    EXPECT_EQ(task->GetLabelText(), "Cups(1)");
    // The colours by name; another name changes nothing.
    const std::pair<const char*, uint32_t> colours[] = {
        {"blue", 0xFF3296FFu}, {"green", 0xFF96FF32u}, {"purple", 0xFF96FF32u}, {"red", 0xFFFF9632u}};
    for (const auto& [name, argb] : colours) {
        task->SetColor(name);
        EXPECT_EQ(task->GetTextColor(), argb) << name;
    }
}

TEST(CHogContent, TextTasksFillColumnsOfThreeRows)
{
    // Columns are 160 apart and rows 25: place 8 is column 2, row 2, so x = 180 + 2 × 160 = 500
    // and y = 35 + 2 × 25 = 85. The fourth column is the last, so place 12 goes below it at y =
    // 110 instead of starting a fifth.
    const std::pair<int, TPoint> places[] = {{0, {180, 35}},  {2, {180, 85}},  {3, {340, 35}},  {4, {340, 60}},
                                             {5, {340, 85}},  {6, {500, 35}},  {8, {500, 85}},  {9, {660, 35}},
                                             {11, {660, 85}}, {12, {660, 110}}};
    for (const auto& [n, at] : places)
        EXPECT_EQ(CTextTask::AutoPos(n), at) << n;
    // The fifth task placed automatically.
    TContentRig r;
    for (int i = 0; i < 4; ++i)
        r.Add(R"(<TEXT id="t"><TARGET id="x"/></TEXT>)");
    EXPECT_EQ(r.Add(R"(<TEXT id="t"><TARGET id="x"/></TEXT>)")->GetPosition(), TPoint(340, 60));
    // Coordinates in the element win over the automatic place, even with a y of 0.
    EXPECT_EQ(r.Add(R"(<TEXT id="t" x="7" y="0"><TARGET id="x"/></TEXT>)")->GetPosition(), TPoint(7, 0));
}

TEST(CHogContent, SavingKeepsWhatIsLeftOfActiveTasks)
{
    TContentRig r;
    r.Add(R"(<HEAP name="cups" count="5" cur="1"/>)");
    r.Add(R"(<TEXT id="a" label="lamps" color="blue" cur="1" entity="w"><TARGET id="x"/><TARGET id="y"/><TARGET id="v"/>)"
          R"(<SCRIPT content="function OnCheck(id) return 'true' end"/></TEXT>)");
    r.Add(R"(<TEXT id="done"><TARGET id="z"/></TEXT>)");
    // An unnamed offer can count for several tasks: x raises the heap from 1 to 2 and leaves the
    // target list of "a". The z below brings the heap to 3 and completes "done".
    r.content.Collect("", "collect_x");
    r.content.Collect("", "collect_z");
    TXmlNode saved("TASKS");
    r.content.Save(saved);
    TXmlNode* child = nullptr;
    std::vector<std::string> lines;
    saved.RestartChildren();
    while (saved.NextChild(&child)) {
        std::string line = child->GetName();
        std::string key, value;
        // Attributes are read with a cursor of their own, rewound here just as the children are.
        child->ResetAttributes();
        while (child->NextAttribute(key, value))
            line += " " + key + "=" + value;
        TXmlNode* target = nullptr;
        child->RestartChildren();
        while (child->NextChild(&target))
            line += " " + target->GetName() + ":" + target->GetAttribute("id");
        // One line for each task gives its name, its attributes in written order and then its
        // targets. The automatic position (180, 60) belongs to slot 1, since the heap holds slot
        // 0, and the "entity" w is saved as a plain last target.
        lines.push_back(line);
    }
    // The complete task is left out; the script and "cur" of a TEXT task are not written.
    EXPECT_EQ(lines, (std::vector<std::string>{"HEAP name=cups count=5 cur=3",
                                               "TEXT id=a label=lamps color=blue x=180 y=60 TARGET:y TARGET:v TARGET:w"}));
}

TEST(CHogContent, TextTaskWithoutTargetsNeverCompletes)
{
    TContentRig r;
    IPanelTask* task = r.Add(R"(<TEXT id="empty"/>)");
    // The task's own id is no target either, so "collect_empty" is refused like the rest.
    for (const char* item : {"collect_", "collect_empty", "collect_x"})
        EXPECT_EQ(task->Collect(item), "") << item;
    r.Run(1);
    EXPECT_TRUE(r.content.HasTasks());
    EXPECT_TRUE(task->IsActive());
}

TEST(CHogContent, ItemsFlyToTheCounterOrTheLabelOnThePanel)
{
    TContentRig r;
    r.Add(R"(<TEXT id="a"><TARGET id="x"/></TEXT>)");
    TVec2 p;
    // No task is looking for y yet, so there is no point to fly to.
    EXPECT_FALSE(r.rig.quest->GetHogTaskPoint("y", p));
    ASSERT_TRUE(r.rig.quest->GetHogTaskPoint("x", p));
    // The centre of the label as drawn (left-aligned in its box), on the panel at (128, 638).
    const TRect& panel = r.rig.panel->GetAbsRect();
    EXPECT_EQ(panel, TRect(128, 638, 1152, 768));
    CAnimator& text = *r.content.GetSlots()[0]->GetAnimator();
    const TVec2 g = text.GetVector("text.gab"), real = text.GetVector("text.real"), at = text.GetVector("text.pos");
    // The box is 160 by 25 with its corner at the first automatic place (180, 35), which puts its
    // centre at (260, 47.5).
    EXPECT_EQ(g, TVec2(160, 25));
    EXPECT_EQ(at, TVec2(260, 47.5f));
    // Half the box is subtracted to reach its left and top edge, then half the drawn size is
    // added, so the item flies to the visible words and not to the middle of a wider box. The
    // result is cut to whole pixels before the panel's corner is added.
    EXPECT_EQ(p, TVec2(128 + TruncToInt(at.x - g.x / 2 + real.x / 2), 638 + TruncToInt(at.y - g.y / 2 + real.y / 2)));
    // A heap takes any item, so y now has a target: the heap's counter in slot 1.
    r.Add(R"(<HEAP name="cups" count="3"/>)");
    ASSERT_TRUE(r.rig.quest->GetHogTaskPoint("y", p));
    TVec2 counter = r.content.GetSlots()[1]->GetAnimator()->GetVector("counter.pos");
    EXPECT_EQ(p, TVec2(128 + TruncToInt(counter.x), 638 + TruncToInt(counter.y)));
    r.rig.panel->SetTaskContent(nullptr);
    // With no task area on the panel, even a wanted item has no point.
    EXPECT_FALSE(r.rig.quest->GetHogTaskPoint("y", p));
}
