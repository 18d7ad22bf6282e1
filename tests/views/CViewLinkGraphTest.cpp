/*
 * Tests the tree of views that a hint searches for work, and the checks that decide whether a view
 * has any. A rig gives the quest view definitions written as XML text; Hint then builds the tree
 * from a start view and returns the first passage to take, or an empty string when nothing is to
 * be done. Walk flattens the same tree so that a test can also check which nodes were made and in
 * what order.
 */
#include <gtest/gtest.h>

#include "tests/views/GameRigs.h"
#include "tests/views/ViewTestSupport.h"
#include "views/CViewLinkGraph.h"

namespace {

// A quest that knows the view definitions of a text of top elements, and the
// activations of a list.
struct TGraphRig : TRoomRig {
    explicit TGraphRig(const std::string& definitions, const std::vector<std::string>& activated = {})
    {
        // The text may hold several top elements, which become children of root. Root is a member
        // and not a local, so those elements still exist after the constructor ends.
        ParseXml(definitions, root);
        TXmlNode* element = nullptr;
        root.RestartChildren();
        while (root.NextChild(&element))
            quest->AddViewDef(element->GetAttribute("name"), *element);
        // The scripts activate views that are not loaded: the quest keeps their names.
        for (const std::string& view : activated)
            quest->Activise(view);
    }

    // The first step from the view towards work, with the tree's view names in build order.
    std::string Hint(const std::string& start, const std::vector<std::string>& items = {},
                     std::vector<std::string>* built = nullptr)
    {
        // The start view must have a definition in the quest, because the tree is built from that
        // element.
        CViewLinkNode tree(quest.get(), quest->FindViewDef(start), "root", nullptr);
        // Probe mode covers both the build and the search, and is switched off again before the
        // answer is returned, so that scripts called afterwards act normally.
        quest->probeMode = true;
        tree.Build();
        const std::string answer = tree.FindPendingView(items);
        quest->probeMode = false;
        if (built)
            Walk(tree, *built);
        return answer;
    }
    // Appends in depth-first order, each child before its own children, as "link>view". The start
    // node is left out, and the list isn't cleared here, so a caller that reuses one clears it
    // first.
    static void Walk(const CViewLinkNode& node, std::vector<std::string>& out)
    {
        for (const auto& child : node.GetChildren()) {
            out.push_back(child->GetLinkName() + ">" + child->GetElement()->GetAttribute("name"));
            Walk(*child, out);
        }
    }

    TXmlNode root{"file"};
};

// Attributes and links are pasted in as raw XML, so a close-up link or an APPLY can stand among
// the links as well as a PATH.
std::string View(const std::string& name, const std::string& attributes, const std::string& links = "")
{
    return "<VIEW name=\"" + name + "\" " + attributes + "><LINKS>" + links + "</LINKS></VIEW>";
}
std::string Path(const std::string& to) { return "<PATH name=\"" + to + "\" active=\"true\"/>"; }

// A scene object whose probe would open a view (or nothing).
class TDoor : public CBaseEntity {
public:
    TDoor(const std::string& doorId, CQuest* quest, std::string opens) : quest(quest), opens(std::move(opens))
    {
        id = doorId;
    }
    bool OnClick(int, int) override { return false; }
    // Answers only "Pick", and only when there is a view to open. The target is reported through
    // the quest's probeLocation, and the return value says whether the probe succeeded.
    bool CallScript(const std::string& name, const std::string&, const std::string&) override
    {
        if (name != "Pick" || opens.empty())
            return false;
        quest->probeLocation = opens;
        return true;
    }
    void Update(float) override {}
    int GetLevel() override { return 0; }
    int GetSubLevel() override { return 0; }
    CQuest* quest;
    std::string opens;
};

} // namespace

TEST(CViewLinkNode, EachViewGetsOneNodeDepthFirst)
{
    // hall -> yard (twice), hall -> shed, yard -> shed, yard's arrow -> hall, shed's arrow -> yard.
    TGraphRig rig(View("hall", "", Path("yard") + Path("yard") + Path("shed")) +
                  View("yard", "arrow=\"hall\"", Path("shed")) + View("shed", "arrow=\"yard\"") +
                  View("loft", "") + "<MINI name=\"box\" is_init=\"true\"/>");
    std::vector<std::string> built;
    // "box" is pending and "loft" exists, but no link leads to either, so there is no hint.
    EXPECT_EQ(rig.Hint("hall", {}, &built), "");
    // The shed is reached through the yard before the hall's own path to it is tried, so it hangs
    // under the yard and that later path adds nothing. The second path to the yard and both arrows
    // also lead to views already in the tree.
    EXPECT_EQ(built, (std::vector<std::string>{"yard>yard", "shed>shed"}));
    // A back arrow into a view not yet in the tree makes a node named "arrow".
    built.clear();
    rig.Hint("shed", {}, &built);
    EXPECT_EQ(built, (std::vector<std::string>{"arrow>yard", "arrow>hall"}));
}

TEST(CViewLinkNode, APendingPuzzleTwoPassagesAwayAnswersTheFirstPassage)
{
    TGraphRig rig(View("hall", "", Path("yard") + Path("cellar")) + View("yard", "", Path("box")) +
                  View("cellar", "") + "<MINI name=\"box\" is_init=\"true\"/>");
    // The work is in "box", but the answer is the step to take from the hall. "cellar" is a second
    // passage with nothing behind it.
    EXPECT_EQ(rig.Hint("hall"), "yard");
    EXPECT_TRUE(rig.Logged("hint way to work: yard"));
}

TEST(CViewLinkNode, TheFirstChildThatLeadsToWorkAnswers)
{
    // The yard comes first and never has work, so an answer of "cellar" also shows that the search
    // goes on past an empty child. Each row swaps in another definition of "cellar".
    const struct {
        const char* name;
        std::string cellar;  // the definition of the second passage's view
        std::vector<std::string> items, activated;
        const char* answer;
    } cases[] = {
        {"nothing to do", View("cellar", ""), {}, {}, ""},
        {"pickable", View("cellar", "pickable=\"true\""), {}, {}, "cellar"},
        {"solved puzzle", "<MINI name=\"cellar\" inited=\"true\" is_done=\"true\"/>", {}, {}, ""},
        {"switched-off puzzle", "<MINI name=\"cellar\" inited=\"true\" active=\"false\"/>", {}, {}, ""},
        {"activated though off", View("cellar", "active=\"false\""), {}, {"cellar"}, "cellar"},
        {"active apply", View("cellar", "", R"(<APPLY id="key" active="true"/>)"), {"rope", "key"}, {}, "cellar"},
        {"inactive apply", View("cellar", "", R"(<APPLY id="key" active="false"/>)"), {"key"}, {}, ""},
        {"apply in a close-up", View("cellar", "", R"(<VIEW name="chest"/>)"), {"key"}, {}, "cellar"},
        {"hog", "<HOG name=\"cellar\"/>", {}, {}, "cellar"},
        {"hog switched off", "<HOG name=\"cellar\" active=\"false\"/>", {}, {}, ""},
    };
    for (const auto& c : cases) {
        // "chest" is a close-up that accepts the key and links back to "cellar". Only the row
        // whose cellar links to it can reach it, and there the hint names the cellar, not the
        // close-up.
        TGraphRig rig(View("hall", "", Path("yard") + Path("cellar")) + View("yard", "") + c.cellar +
                          View("chest", "type=\"child\"", R"(<APPLY id="key" active="true"/><VIEW name="cellar"/>)"),
                      c.activated);
        EXPECT_EQ(rig.Hint("hall", c.items), c.answer) << c.name;
    }
}

TEST(CViewLinkNode, TheExcludedTagsAreNeverPendingPuzzles)
{
    TGraphRig rig("");
    // These elements carry the same attributes as the MINI below, which is pending, so the tag
    // alone makes the difference.
    for (const char* tag : {"VIEW", "LIFT", "MINIVAULTVIEW", "HOG", "MINICLOCKVIEW"}) {
        TElement element(std::string("<") + tag + " name=\"v\" is_init=\"true\"/>");
        EXPECT_FALSE(IsViewPending(&*element)) << tag;
    }
    TElement puzzle(R"(<MINI name="v" is_init="true"/>)");
    EXPECT_TRUE(IsViewPending(&*puzzle));
    // Both checks accept a missing definition and answer no.
    EXPECT_FALSE(IsViewPending(nullptr));
    EXPECT_FALSE(ViewAcceptsItem("key", nullptr));
}

TEST(CViewLinkNode, APassageOfALoadedViewCountsWhenItsSourceWouldOpenItsTarget)
{
    // The three targets are pickable, so each would be an answer if its passage counted; the
    // result depends on the doors alone.
    TGraphRig rig(View("yard", "pickable=\"true\"") + View("shed", "pickable=\"true\"") +
                  View("well", "pickable=\"true\""));
    // The path to "shed" is marked active, yet its door opens "well", so it doesn't count. The
    // path to "yard" has no such mark and counts because its gate opens "yard". The source "ghost"
    // has no entity in the room.
    CView* room = rig.LoadRoom(R"(<LINKS><PATH name="shed" source="door" active="true"/>
        <PATH name="yard" source="gate"/><PATH name="well" source="hatch"/><PATH name="loft" source="ghost"/></LINKS>)");
    room->AddEntity(new TDoor("door", rig.quest.get(), "well"));  // opens another view than its passage's
    room->AddEntity(new TDoor("gate", rig.quest.get(), "yard"));
    room->AddEntity(new TDoor("hatch", rig.quest.get(), ""));     // its probe says no
    // Hint starts from a definition, so the loaded room is saved and registered as the one for
    // "room".
    TXmlNode saved("VIEW");
    room->Save(saved);
    rig.quest->AddViewDef("room", saved);
    std::vector<std::string> built;
    EXPECT_EQ(rig.Hint("room", {}, &built), "yard");
    EXPECT_EQ(built, std::vector<std::string>{"yard>yard"});
}

TEST(CViewLinkNode, CloseUpsThatLinkToEachOtherEndTheSearch)
{
    TGraphRig rig(View("hall", "", Path("attic")) + View("attic", "", R"(<VIEW name="a"/>)") +
                  View("a", "type=\"child\"", R"(<VIEW name="b"/>)") + View("b", "type=\"child\"", R"(<VIEW name="a"/>)"));
    // "a" and "b" link to each other and neither takes the key, so the search has to notice the
    // close-ups it has already visited or it would never return.
    EXPECT_EQ(rig.Hint("hall", {"key"}), "");
}
