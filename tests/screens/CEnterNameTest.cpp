/*
 * Types into the name entry and checks which bytes it keeps, how it deletes, and when it hands the
 * name to its answer. The fixture opens an entry whose answer records each name and accepts or
 * refuses it: acceptance closes the entry, refusal brings up a message over it. Enter depends on
 * the entry's fader being on top, so a test that goes on after a message first steps frames until
 * that message is gone.
 */
#include <gtest/gtest.h>

#include "engine/text/CText.h"
#include "screens/menus/CEnterName.h"
#include "screens/menus/CInfo.h"
#include "tests/screens/MenuTestEnv.h"

namespace {

class CEnterNameTest : public ::testing::Test {
protected:
    // A live name entry whose answer accepts or refuses.
    CEnterName* Open(bool accept = true, const std::string& initial = std::string())
    {
        auto* entry = OpenInMenuFader<CEnterName>(initial, new TRecordingAnswer(calls, accept));
        env.Frames(4);
        return entry;
    }
    // Reads the text on display, as opposed to the stored text; tests compare both so that the two
    // cannot drift apart.
    std::string Shown(CEnterName& entry) { return SafeCast<CText>(entry.animator.GetModel("_$text"))->text; }

    TMenuTestEnv env;
    std::vector<std::string> calls;
};

} // namespace

TEST_F(CEnterNameTest, TypingKeepsNameCharactersUpToTenBytes)
{
    struct SCase {
        // What is refused is dropped byte by byte, and the characters around it stay: "a.b" gives
        // "ab".
        std::string typed, kept;
    };
    const SCase cases[] = {
        {"a.b", "ab"},
        {"abcdefghijk", "abcdefghij"},         // the eleventh is ignored
        {"Jo-Ann_2", "Jo-Ann_2"},
        {"a b;c/d", "abcd"},                   // marks of the refused list
        {"\xE9t\xE9", "t"},                    // a byte that is no character on its own
        {std::string("x\ty") + '\x1B', "xy"},  // control characters
    };
    for (const SCase& c : cases) {
        auto* entry = Open();
        env.Type(c.typed);
        EXPECT_EQ(entry->GetTypedText(), c.kept) << c.typed;
        EXPECT_EQ(Shown(*entry), c.kept);
        // Each row gets an entry of its own, so the text kept from one does not count towards the
        // next one's ten bytes.
        entry->GetFader()->Close();
        env.Frames(1);
    }
}

TEST_F(CEnterNameTest, BackspaceRemovesTheLastByteAndKeepsAnEmptyFieldEmpty)
{
    auto* entry = Open(true, "Bo");
    EXPECT_EQ(Shown(*entry), "Bo");
    // One press more than there are letters, so the last one meets an empty field.
    for (int i = 0; i < 3; ++i)
        env.Key(kVkBack);
    EXPECT_EQ(entry->GetTypedText(), "");
    EXPECT_EQ(Shown(*entry), "");
}

TEST_F(CEnterNameTest, OkAsksForANameThenHandsItToTheAnswer)
{
    // The refusing answer matters in the second half; an empty name is turned away before the
    // answer is asked.
    auto* entry = Open(false);
    EXPECT_TRUE(entry->IsKindOf(TFadedDialog::ClassId()));
    env.ClickLayer(*entry, "_ok");
    auto* info = env.Top<CInfo>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetTextKey(), "pleaseentername");
    EXPECT_TRUE(calls.empty());
    env.Frames(4);
    env.Key(kVkReturn);  // closes the message, not the entry
    // Time for the message to fade out and go. Until then the entry's fader is not on top and
    // Enter would do nothing.
    for (int i = 0; i < 5; ++i)
        env.Frames(1);
    EXPECT_EQ(env.TopDialog(), entry);

    // A refused name: "nameinuse", and the entry stays open.
    env.Type("Ada");
    env.Key(kVkReturn);
    EXPECT_EQ(calls, std::vector<std::string>{"Ada"});
    ASSERT_NE(env.Top<CInfo>(), nullptr);
    EXPECT_EQ(env.Top<CInfo>()->GetTextKey(), "nameinuse");
    EXPECT_FALSE(entry->GetFader()->IsCloseRequested());
}

TEST_F(CEnterNameTest, AnAcceptedNameClosesTheEntryAndCancelNeverAnswers)
{
    auto* entry = Open(true);
    env.Type("Ada");
    env.ClickLayer(*entry, "_ok");
    EXPECT_EQ(calls, std::vector<std::string>{"Ada"});
    EXPECT_TRUE(entry->GetFader()->IsCloseRequested());
    // Lets the accepted entry go before a second one opens.
    env.Frames(6);

    entry = Open(true);
    env.Type("Bea");
    env.ClickLayer(*entry, "_cancel");
    EXPECT_TRUE(entry->GetFader()->IsCloseRequested());
    // Still the one call from the first entry: "Bea" was typed but not handed over.
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(CEnterNameTest, EnterActsOnlyWhileItsOwnFaderIsOnTop)
{
    auto* entry = Open(true);
    env.Type("Ada");
    // Another dialog opening over the entry: not live yet, so keys reach the entry.
    OpenInMenuFader<CInfo>(std::string("nameinuse"));
    env.Key(kVkReturn);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(entry->GetFader()->IsCloseRequested());
    env.Type("b");
    // Typing does not look at which fader is on top, unlike Enter, so the letter is added to the
    // name.
    EXPECT_EQ(entry->GetTypedText(), "Adab") << "typing still goes on";
}
