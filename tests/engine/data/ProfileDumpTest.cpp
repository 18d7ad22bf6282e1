/*
 * Checks the readable dump of a profile section and the splitting of the stored user list. The
 * main test fills a section with plain values and binary blocks, then looks for the expected
 * pieces in the text: values as "key = value" lines, blocks holding an element image as XML, and
 * other blocks as a size with a remark.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/data/ProfileDump.h"
#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"

namespace {
// The section owns the block, and a block already stored under the key is replaced.
void SetBlock(TProfileSection& section, const std::string& key, const std::vector<uint8_t>& bytes)
{
    auto block = std::make_unique<SBinary>();
    block->WriteBytes(static_cast<uint32_t>(bytes.size()), bytes.data());
    section.binaries[key] = std::move(block);
}
} // namespace

TEST(ProfileDump, ValuesAndBlocksOfASectionReadAsTextAndXml)
{
    TProfileSection section("ann");
    section.ints["count"] = 3;
    section.floats["level"] = 0.5f;
    section.strings["cur_view"] = "hall";
    TXmlNode panel("PANEL");
    TXmlNode* item = panel.AddChild("ENTITY");
    item->AddAttribute("id", "key");
    // Flush comes before GetImage, whose bytes are what gets stored as the block.
    panel.Flush();
    SetBlock(section, "panel", panel.GetImage());
    TXmlNode events("EVENT_MANAGER");
    events.AddChild("OPENERS");
    events.AddChild("CLOSERS");
    events.Flush();
    SetBlock(section, "events", events.GetImage());
    // A block of the single character '0' marks a deleted view, so it is reported as such and not
    // as a damaged image.
    SetBlock(section, "cellar", {'0'});
    SetBlock(section, "broken", {9, 9, 9});

    // Keeps anything the dump writes to stderr out of the test output; the captured text is
    // dropped.
    testing::internal::CaptureStderr();
    const std::string text = DumpProfileSection(section);
    testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // check.
    EXPECT_EQ(text.rfind("[ann]\ncount = 3\nlevel = 0.5\ncur_view = \"hall\"\n", 0), 0u) << text;
    EXPECT_NE(text.find("panel: "), std::string::npos);
    EXPECT_NE(text.find("  <PANEL>\n"), std::string::npos) << text;
    EXPECT_NE(text.find("<ENTITY id=\"key\""), std::string::npos) << text;
    EXPECT_NE(text.find("<EVENT_MANAGER>"), std::string::npos) << text;
    EXPECT_NE(text.find("<OPENERS"), std::string::npos) << text;
    EXPECT_NE(text.find("cellar: 1 bytes (deleted view)\n"), std::string::npos);
    EXPECT_NE(text.find("broken: 3 bytes (not an element image)\n"), std::string::npos);
}

TEST(ProfileDump, TheUserListSplitsIntoNames)
{
    EXPECT_EQ(SplitUserList(";ann;bob;"), (std::vector<std::string>{"ann", "bob"}));
    EXPECT_EQ(SplitUserList(""), std::vector<std::string>{});
    EXPECT_EQ(SplitUserList("ann;;bob"), (std::vector<std::string>{"ann", "bob"}));
}
