/*
 * Drives the player list dialog through the menu test environment and compares its labels with the
 * profile store. Each test starts from a fresh environment with chosen players, then acts by
 * mouse, by keys, by OnCommand, or by calling the dialog's answer handlers directly. The labels
 * must follow the store after each change: same names, same order, the current player's label
 * selected. Dialogs opened on top close through a fader over several frames, so a test has to run
 * frames before it goes on to the next dialog.
 */
#include <gtest/gtest.h>

#include <memory>

#include "screens/menus/CChoosePlayer.h"
#include "screens/menus/CConfirmMenu.h"
#include "screens/menus/CEnterName.h"
#include "screens/menus/CInfo.h"
#include "tests/screens/MenuTestEnv.h"

namespace {

class CChoosePlayerTest : public ::testing::Test {
protected:
    void SetUp() override { Restart({}); }
    // A fresh sandbox whose store holds the players (the last one current)
    // and the player list opened and live.
    void Restart(const std::vector<std::string>& players, const std::string& current = std::string())
    {
        // Assigning alone would build the new environment while the old one still stood; the reset
        // keeps two from existing at once. Label pointers taken before a Restart must not be used
        // after it.
        envHolder.reset();
        envHolder = std::make_unique<TMenuTestEnv>();
        for (const std::string& p : players)
            ProfileStore()->AddUser(p);
        if (!players.empty())
            ProfileStore()->SetCurrentUser(current.empty() ? players.back() : current);
        list = OpenInMenuFader<CChoosePlayer>();
        env().Frames(4);
    }
    std::vector<std::string> LabelNames() const
    {
        std::vector<std::string> names;
        for (TUserLabel* label : list->GetLabels())
            names.push_back(label->GetPlayerName());
        return names;
    }
    // The centre of a label on the canvas.
    TVec2 Centre(TUserLabel& label) const
    {
        // The animator keeps the label's centre relative to the dialog, so the dialog's own
        // position is added to get canvas coordinates.
        const TVec2 c = label.GetLabelAnimator().GetVector("pos.h");
        return TVec2(c.x + static_cast<float>(list->GetAbsRect().left), c.y + static_cast<float>(list->GetAbsRect().top));
    }
    // Label k has its top-left corner at the list area's, moved down k times
    // the area's height plus 10.
    void ExpectStacked() const
    {
        const TRect area = list->GetListArea();
        for (size_t k = 0; k < list->GetLabels().size(); ++k) {
            TUserLabel& label = *list->GetLabels()[k];
            const TVec2 c = label.GetLabelAnimator().GetVector("pos.h");
            EXPECT_EQ(static_cast<int>(c.x) - label.GetWidth() / 2, area.left);
            EXPECT_EQ(static_cast<int>(c.y) - label.GetHeight() / 2,
                      area.top + static_cast<int>(k) * (area.Height() + 10));
        }
    }
    // Null when no label bears the name. The deletion test relies on that; the other tests use the
    // result unchecked, so the player must be in the list.
    TUserLabel* Label(const std::string& player) const
    {
        for (TUserLabel* label : list->GetLabels())
            if (label->IsName(player))
                return label;
        return nullptr;
    }
    // Waits for the top dialog's fader to finish and be deleted.
    void CloseTop()
    {
        // The safe pointer turns null when the window is deleted, which ends the wait. The limit
        // of ten frames keeps a dialog that never closes from hanging the test.
        TSafePointer<TWindow*> top(env().TopDialog());
        for (int i = 0; i < 10 && top.GetRaw(); ++i)
            env().Frames(1);
    }

    std::unique_ptr<TMenuTestEnv> envHolder;
    TMenuTestEnv& env() { return *envHolder; }
    CChoosePlayer* list = nullptr;
};

} // namespace

TEST(ParsePlayerList, NamesEndAtSeparatorsAfterTheFirstCharacter)
{
    using V = std::vector<std::string>;
    // The first character is skipped whatever it is, and a name counts only once a separator ends
    // it. So the "b" of ";a;b" is dropped, "xa;" gives "a", and two separators in a row give an
    // empty name.
    EXPECT_EQ(ParsePlayerList(";a;b;"), (V{"a", "b"}));
    EXPECT_EQ(ParsePlayerList(";a;;"), (V{"a", ""}));
    EXPECT_EQ(ParsePlayerList(";a;b"), (V{"a"}));
    EXPECT_EQ(ParsePlayerList("xa;"), (V{"a"}));
    EXPECT_EQ(ParsePlayerList(""), V{});
    EXPECT_EQ(ParsePlayerList(";"), V{});
}

TEST_F(CChoosePlayerTest, LabelsListThePlayersWithTheCurrentOnePressed)
{
    Restart({"Ada", "Bea", "Cy"}, "Bea");
    EXPECT_TRUE(list->IsKindOf(TFadedDialog::ClassId()));
    EXPECT_TRUE(list->GetLabels()[0]->IsKindOf(IButton::ClassId()));
    EXPECT_EQ(LabelNames(), (std::vector<std::string>{"Ada", "Bea", "Cy"}));
    EXPECT_FALSE(Label("Ada")->IsSelected());
    EXPECT_TRUE(Label("Bea")->IsSelected());
    ExpectStacked();
}

TEST_F(CChoosePlayerTest, AClickedLabelBecomesCurrentAtOnceAndStaysPressed)
{
    Restart({"Ada", "Bea"}, "Ada");
    // Click takes canvas coordinates as they are; OnMouseDown further down needs them relative to
    // the list, so the dialog's corner is subtracted again there.
    const TVec2 bea = Centre(*Label("Bea"));
    env().Click(static_cast<int>(bea.x), static_cast<int>(bea.y));
    EXPECT_EQ(ProfileStore()->GetCurrentUser(), "Bea");
    EXPECT_FALSE(Label("Ada")->IsSelected());
    EXPECT_FALSE(Label("Ada")->IsPressed());
    EXPECT_TRUE(Label("Bea")->IsPressed());
    // Pressed, it ignores presses and moves: its look stays the pressed one.
    EXPECT_FALSE(Label("Bea")->OnMouseDown(static_cast<int>(bea.x) - list->GetAbsRect().left,
                                           static_cast<int>(bea.y) - list->GetAbsRect().top));

    // "ok" and Escape only close.
    env().Key(kVkEscape);
    EXPECT_TRUE(list->GetFader()->IsCloseRequested());
    EXPECT_EQ(ProfileStore()->GetCurrentUser(), "Bea");
}

TEST_F(CChoosePlayerTest, NewIsInertWithFivePlayersAndWorksAgainAfterADeletion)
{
    Restart({"a", "b", "c", "d", "e"}, "c");
    list->OnCommand("new");
    EXPECT_EQ(env().TopDialog(), list) << "no name entry with five players";

    list->OnCommand("delete");
    auto* question = env().Top<CConfirmMenu>();
    ASSERT_NE(question, nullptr);
    env().Frames(4);
    env().ClickLayer(*question, "_yes");
    EXPECT_EQ(LabelNames(), (std::vector<std::string>{"a", "b", "d", "e"}));
    // The names change as soon as the answer is given, but the question stays until its fader is
    // done.
    CloseTop();

    list->OnCommand("new");
    auto* entry = env().Top<CEnterName>();
    ASSERT_NE(entry, nullptr);
    env().Frames(4);
    env().Type("f");
    env().Key(kVkReturn);
    EXPECT_EQ(LabelNames(), (std::vector<std::string>{"a", "b", "d", "e", "f"}));
    EXPECT_EQ(ProfileStore()->GetCurrentUser(), "f");
    EXPECT_TRUE(Label("f")->IsSelected());
    // "d" became current when "c" was deleted, so its label has to be released when "f" takes
    // over.
    EXPECT_FALSE(Label("d")->IsSelected());
    ExpectStacked();
}

TEST_F(CChoosePlayerTest, DeletingTheCurrentPlayerMakesTheNextOneCurrent)
{
    struct SCase {
        std::vector<std::string> players;
        std::string current, next;
    };
    const SCase cases[] = {
        {{"a", "b", "c"}, "b", "c"},
        {{"a", "b", "c"}, "c", "a"},  // after the last, the first
        {{"a"}, "a", "default"},      // the only one: no player is left
    };
    for (const SCase& c : cases) {
        Restart(c.players, c.current);
        // Gives the answer directly, without opening the question.
        EXPECT_TRUE(list->OnDeletePlayer("yes"));
        EXPECT_EQ(ProfileStore()->GetCurrentUser(), c.next) << c.current;
        EXPECT_EQ(list->GetLabels().size(), c.players.size() - 1);
        EXPECT_EQ(Label(c.current), nullptr);
        EXPECT_TRUE(ProfileStore()->IsUserNameFree(c.current));
        if (c.next != "default") {
            EXPECT_TRUE(Label(c.next)->IsSelected());
        }
        ExpectStacked();
    }
    // With no labels, "delete" asks nothing.
    list->OnCommand("delete");
    EXPECT_EQ(env().TopDialog(), list);
}

TEST_F(CChoosePlayerTest, RenamingToOnesOwnNameIsFineAndToAnothersIsRefused)
{
    Restart({"Ada", "Bea"}, "Ada");
    list->OnCommand("edit");
    auto* entry = env().Top<CEnterName>();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetTypedText(), "Ada");
    env().Frames(4);
    env().Key(kVkReturn);
    EXPECT_TRUE(entry->GetFader()->IsCloseRequested()) << "its own name is accepted";
    // The accepted entry has only asked to close. It must be gone before the next "edit", or Top
    // could still find the old one.
    CloseTop();

    list->OnCommand("edit");
    entry = env().Top<CEnterName>();
    env().Frames(4);
    // The entry opens with the current name typed in, so three Backspaces clear "Ada".
    for (int i = 0; i < 3; ++i)
        env().Key(kVkBack);
    env().Type("Bea");
    env().Key(kVkReturn);
    auto* info = env().Top<CInfo>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetTextKey(), "nameinuse");
    EXPECT_FALSE(entry->GetFader()->IsCloseRequested());
    EXPECT_EQ(ProfileStore()->GetCurrentUser(), "Ada");

    // A renamed player keeps its place: "Cy" stands first, where "Ada" was, rather than at the end
    // like a new one.
    EXPECT_TRUE(list->OnRenamePlayer("Cy"));
    EXPECT_EQ(LabelNames(), (std::vector<std::string>{"Cy", "Bea"}));
    EXPECT_EQ(ProfileStore()->GetCurrentUser(), "Cy");
    // The stored list begins and ends with a separator, the form from which ParsePlayerList gets
    // every name.
    EXPECT_EQ(ProfileStore()->GetString("users", ""), ";Cy;Bea;");
}

TEST_F(CChoosePlayerTest, ANameEndingInTheLabelSuffixIsKeptWhole)
{
    // "_" is a name character, so "Bo_user" is a name; only the label's own suffix goes.
    Restart({"Bo", "Bo_user"}, "Bo");
    ASSERT_NE(Label("Bo_user"), nullptr);
    // The label's name is the player's plus "_user". Cutting at the first "_user" instead of the
    // last would give "Bo", which is also a player and already current, so the command below would
    // pick the wrong one.
    EXPECT_EQ(Label("Bo_user")->GetName(), "Bo_user_user");
    list->OnCommand(Label("Bo_user")->GetName());
    EXPECT_EQ(ProfileStore()->GetCurrentUser(), "Bo_user");
    EXPECT_EQ(Label("Bo_user")->GetPlayerName(), "Bo_user");
}
