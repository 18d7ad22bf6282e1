/*
 * Checks the arrow, an entity whose click script is generated from its destination. The rig loads
 * an empty room, parses kArrow and builds an arrow that notes the names of script calls instead of
 * running them, so a click can be judged by what it would have called. The remaining cases compare
 * the values, areas and script text taken from the element, and the element written back on
 * saving.
 */
#include <gtest/gtest.h>

#include "engine/data/TXmlNode.h"
#include "scene/entities/CArrow.h"
#include "scene/entities/CEntity.h"
#include "tests/engine/data/XmlDump.h"
#include "tests/scene/SceneRigs.h"
#include "tests/scene/SceneTestSupport.h"

namespace {
// The destination appears both on the element and in its flags, to show which wins. The two areas
// overlap only for x from 40 to 50 and y from 20 to 30.
const char* const kArrow = R"(<ARROW id="north" dest="hall" level="3">)"
                           R"(<FLAGS dest="cellar" sound="step"/>)"
                           R"(<AREA left="10" top="20" right="50.9" bottom="60"/>)"
                           R"(<AREA left="40" top="20" right="100" bottom="30"/></ARROW>)";

// Records the script calls instead of running them (the quest's OpenView belongs to the script interface).
class TRecordingArrow : public CArrow {
public:
    using CArrow::CArrow;
    // Returning false shows that a click counts as taken whatever the script answers.
    bool CallScript(const std::string& name, const std::string&, const std::string&) override
    {
        calls.push_back(name);
        return false;
    }
    std::vector<std::string> calls;
};

struct TArrowRig : TRoomRig {
    TArrowRig() : view(LoadRoom(""))
    {
        TParsedXml parsed(kArrow);
        // The parsed tree ends with the constructor while the arrow lives on, so the arrow must
        // keep its own copy of what it needs.
        arrow = std::make_unique<TRecordingArrow>(*parsed.element, view);
    }
    // The element belongs to the root, so it is valid only as long as this object.
    struct TParsedXml {
        explicit TParsedXml(const std::string& xml)
        {
            ParseXml(xml, root);
            root.NextChild(&element);
        }
        TXmlNode root{"file"};
        TXmlNode* element = nullptr;
    };
    CView* view;
    std::unique_ptr<TRecordingArrow> arrow;
};
} // namespace

TEST(CArrow, ElementGivesValuesAreasAndAQuotedOpenViewScript)
{
    TArrowRig rig;
    CArrow& arrow = *rig.arrow;
    EXPECT_EQ(arrow.GetKind(), "ARROW");
    EXPECT_EQ(arrow.GetId(), "north");
    // The element's own attributes win over its flags; the id is no value.
    EXPECT_EQ(arrow.GetValue("dest"), "hall");
    EXPECT_EQ(arrow.GetValue("sound"), "step");
    EXPECT_EQ(arrow.GetValue("id"), "");
    ASSERT_EQ(arrow.GetAreas().size(), 2u);
    // The right edge of 50.9 is cut to 50.
    EXPECT_EQ(arrow.GetAreas()[0].right, 50);
    // The level of 3 in the element does not change the answer.
    EXPECT_EQ(arrow.GetLevel(), 1000);
    ASSERT_NE(arrow.GetScriptText(), nullptr);
    EXPECT_EQ(*arrow.GetScriptText(), "function Pick() OpenView('hall','');return 'false';end;");
    // A destination with a quote stays one string: it cannot add code to the script.
    TArrowRig::TParsedXml odd(R"(<ARROW id="x" dest="a');os.exit('"/>)");
    CArrow sneaky(*odd.element, rig.view);
    // Each quote gets a backslash, so the script sees one odd destination name instead of a second
    // call.
    EXPECT_EQ(*sneaky.GetScriptText(), "function Pick() OpenView('a\\');os.exit(\\'','');return 'false';end;");
}

TEST(CArrow, ClickInAnAreaIsTakenUnlessAnItemIsHeld)
{
    TArrowRig rig;
    TRecordingArrow& arrow = *rig.arrow;
    // Left and top edges are inside, right edges outside: 49 is taken and 50 is not, 99 is taken
    // and 100 is not. At (50, 40) the second area cannot help, as it ends at y 30.
    const struct {
        int x, y;
        bool taken;
    } cases[] = {{10, 20, true}, {49, 59, true}, {50, 40, false}, {99, 25, true}, {100, 25, false}, {5, 5, false}};
    for (const auto& c : cases) {
        arrow.calls.clear();
        EXPECT_EQ(arrow.OnClick(c.x, c.y), c.taken) << c.x << "," << c.y;
        EXPECT_EQ(arrow.calls, c.taken ? std::vector<std::string>{"Pick"} : std::vector<std::string>{});
    }
    rig.quest->TakeIntoHand(std::make_unique<CEntity>("key", rig.view, nullptr));
    arrow.calls.clear();
    // The same point was taken in the first row, so only the held item makes the difference.
    EXPECT_FALSE(arrow.OnClick(10, 20));
    EXPECT_TRUE(arrow.calls.empty());
}

TEST(CArrow, HoverNeedsEveryAreaAndSaveWritesTheElementBack)
{
    TArrowRig rig;
    CArrow& arrow = *rig.arrow;
    // Unlike a click, which needs just one area, the hover point must lie in both.
    EXPECT_TRUE(arrow.OnHover(0, 0, 45, 25));   // in both
    EXPECT_FALSE(arrow.OnHover(0, 0, 20, 40));  // in the first only
    TXmlNode root("file");
    TXmlNode* saved = root.AddChild("ARROW");
    arrow.Save(*saved);
    root.Flush();
    TArrowRig::TParsedXml again(kArrow);
    // The saved element sits under a root, so the expected dump is wrapped the same way.
    EXPECT_EQ(DumpXmlTree(root), "file()[" + DumpXmlTree(*again.element) + "]");
}
