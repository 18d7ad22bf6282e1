/*
 * Checks the helpers that turn quest files and the command line into what a quest starts with:
 * part paths, start view, hint points, the contents of a part and the icons of command line items.
 * Most XML cases parse a short literal into a root named "file" and pass that root to one reader,
 * so the elements in the literal are the root's children. Missing attributes, odd numbers and
 * unknown tags are mixed in with good input, because skipping them without losing their neighbours
 * is part of what is expected.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/TXmlNode.h"
#include "quest/QuestFiles.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {
// The search resumes one character after each hit, so overlapping hits count too: "aa" occurs
// twice in "aaa".
int CountOccurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The tree lives only inside this call, so the points have to be complete values by the time it
// returns.
std::map<std::string, TVec2> HintPoints(const std::string& text)
{
    TXmlNode root("file");
    ParseXml(text, root);
    std::map<std::string, TVec2> points;
    ReadHintPoints(root, points);
    return points;
}
} // namespace

// The index counts from 0 while the file numbers count from 1, and the first file carries no
// number: index 1 gives start2, and the last index, 9, gives menu10.
TEST(QuestFiles, PartFilesAreTheFirstThen2To10)
{
    EXPECT_EQ(QuestPartFile("start", 0), "quests/quest_start/start.xml");
    EXPECT_EQ(QuestPartFile("start", 1), "quests/quest_start/start2.xml");
    EXPECT_EQ(QuestPartFile("menu", 9), "quests/quest_menu/menu10.xml");
    EXPECT_EQ(kMaxQuestParts, 10);
}

TEST(QuestFiles, TheStartViewIsTheLocOfTheLastOfSeveralTopLevelElements)
{
    TXmlNode root("file");
    ParseXml(R"(<LOC loc="porch"/><ANY loc="hall"/><LOC other="x"/>)", root);
    // The last element has no loc, and the reader does not fall back on "porch" or "hall" before
    // it.
    EXPECT_EQ(ReadStartView(root), "");
    TXmlNode two("file");
    ParseXml(R"(<LOC loc="porch"/><LOC loc="hall"/>)", two);
    EXPECT_EQ(ReadStartView(two), "hall");
    TXmlNode empty;
    EXPECT_EQ(ReadStartView(empty), "");
}

TEST(QuestFiles, HintPointsAreTruncatedCentresUnderTheTexWithoutItsFirstCharacter)
{
    // Capturing has to begin before the points are read, since the lines about skipped entries are
    // counted at the end.
    testing::internal::CaptureStderr();
    const auto points = HintPoints(R"(<LAYER tex="#door" x="10.7" y="20" w="31" h="9.9"/>
        <LAYER tex="#door" x="500" y="500" w="2" h="2"/>
        <LAYER tex="" x="1" y="1" w="1" h="1"/>
        <LAYER x="1" y="1" w="1" h="1"/>
        <OTHER tex="#other" x="1" y="1" w="1" h="1"/>
        <LAYER tex="$key" x="-7" y="abc" w="-5" h="1e12"/>
        <LAYER tex="x" x="1" y="2" w="3" h="4"/>)");
    const std::string errors = testing::internal::GetCapturedStderr();
    // (10 + 31 / 2, 20 + 9 / 2); the second "door" keeps the first point.
    ASSERT_EQ(points.size(), 3u);
    // Each number is cut to an integer before the sum: 10.7 becomes 10 and 31 / 2 is 15, giving
    // 25. Adding the fractions first would give 26.2 and so 26.
    EXPECT_EQ(points.at("door").x, 25);
    EXPECT_EQ(points.at("door").y, 24);
    // -7 + -5 / 2 = -9; text that is no number reads 0; a huge size is held at the coordinate range.
    EXPECT_EQ(points.at("key").x, -9);
    EXPECT_EQ(points.at("key").y, 50000);
    // A one-letter tex gives the empty key.
    EXPECT_EQ(points.at("").x, 2);
    // Each entry without a tex is skipped with one line.
    EXPECT_EQ(CountOccurrences(errors, "without \"tex\" is skipped"), 2);
}

TEST(QuestFiles, APartIsReadGroupByGroupAndOnlyScriptsAndTheViewTagsCount)
{
    TXmlNode root("file");
    ParseXml(R"(<GROUP><SCRIPT><![CDATA[a = 1]]></SCRIPT><VIEW name="hall"/><JUNK name="j"/>
                  <MINIVAULTVIEW name="vault"><ENTITY id="e"/></MINIVAULTVIEW></GROUP>
                <OTHER><HOG name="hog"/><SCRIPT><![CDATA[b = 2]]></SCRIPT><VIEWS name="no"/></OTHER>)",
             root);
    // Both callbacks append to one list, so the order between scripts and views is checked as well
    // as their contents.
    std::vector<std::string> seen;
    SQuestPartReader reader;
    reader.script = [&](const std::string& text) { seen.push_back("script " + text); };
    reader.view = [&](const std::string& name, TXmlNode& element) {
        seen.push_back(element.GetName() + " " + name);
    };
    ReadQuestPart(root, reader);
    // The tag of the group does not matter: OTHER is read just like GROUP. JUNK and VIEWS are
    // passed over, and the ENTITY inside the vault view is not reported separately.
    EXPECT_EQ(seen, (std::vector<std::string>{"script a = 1", "VIEW hall", "MINIVAULTVIEW vault", "HOG hog",
                                              "script b = 2"}));
    for (const char* tag : {"VIEW", "MINI", "MINI_MADGONG", "LIFT", "FROGS", "WEIGHTER", "MINITOWERSVIEW",
                            "MINIFLOWERCLOCKVIEW", "MINISPYGLASSVIEW", "BRICKGAMEVIEW"})
        EXPECT_TRUE(IsQuestViewTag(tag)) << tag;
    // Tags must match in full and in case, so "view" is refused although "VIEW" is accepted.
    for (const char* tag : {"view", "ENTITY", "SCRIPT", ""})
        EXPECT_FALSE(IsQuestViewTag(tag)) << tag;
}

TEST(QuestFiles, TheStartViewAndTheCommandLineItems)
{
    // The first three fields are inputs, the last three the expected choice.
    struct Case {
        const char* force;
        const char* current;
        const char* cmd;
        const char* view;
        std::vector<std::string> items;
        bool forceUsed;
    };
    // The rows fix the precedence: the forced view, then the current one, then the first word of
    // the command line, then the default. The items come from the later words even when the view
    // is decided elsewhere, as in the "attic" row.
    const Case cases[] = {
        {"", "", "", "hall", {}, false},              // no progress: loc.xml's view
        {"", "", "v a b", "v", {"a", "b"}, false},    // the command line names the view and two items
        {"", "attic", "v a b", "attic", {"a", "b"}, false},
        {"cellar", "attic", "", "cellar", {}, true},  // the forced view once
        {"", "", "v", "v", {}, false},                // one word: only the default view
        {"", "", "v  a ", "v", {"a"}, false},         // empty words are no items
        {"", "", " a", "hall", {"a"}, false},         // an empty first word leaves loc.xml's view
        {"", "", "--after-crash", "hall", {}, false}, // the program's switches are no names
        {"", "", "--self-test v a", "v", {"a"}, false},
    };
    for (const Case& c : cases) {
        const SStartChoice choice = ChooseStartView("hall", c.force, c.current, c.cmd);
        EXPECT_EQ(choice.view, c.view) << c.cmd;
        EXPECT_EQ(choice.items, c.items) << c.cmd;
        EXPECT_EQ(choice.forceUsed, c.forceUsed) << c.cmd;
    }
}

TEST(QuestFiles, CommandLineItemsTakeTheirIconTheirCIconOrThePlaceholder)
{
    TSceneRig rig;
    // One picture for each outcome: "a" matches directly, "b_c" only with the suffix added to "b",
    // and "ph" is the placeholder.
    TLayeredImage* icons = rig.WritePictureFolder("icons", {{"a", 0, 0, 8, 8}, {"b_c", 10, 0, 8, 8}, {"ph", 20, 0, 8, 8}});
    ASSERT_NE(icons, nullptr);
    EXPECT_EQ(CommandItemModel(icons, "a"), "icon!a");
    EXPECT_EQ(CommandItemModel(icons, "b"), "icon!b_c");
    EXPECT_EQ(CommandItemModel(icons, "c"), "icon!ph");
    // Without a folder even "a", which has a picture in the rig, falls to the placeholder.
    EXPECT_EQ(CommandItemModel(nullptr, "a"), "icon!ph");
}
