/*
 * Checks the run-script parser and its log pattern on text held in memory, with no scene or window
 * needed. Parse turns a script into a list of steps or fails with a message naming the line, and
 * the pattern class is tried on its own against single log lines.
 */
#include <gtest/gtest.h>

#include "platform/scenerun/TRunScript.h"

TEST(TRunScript, CommandsReadTheirArgumentsAndCommentsAreSkipped)
{
    TRunScript script;
    std::string error;
    ASSERT_TRUE(script.Parse("# a comment\n"
                             "open entity demo/entities/scene.xml\n"
                             "\n"
                             "  wait 0.5\n"
                             "move 640 400\n"
                             "rmove -30 12.5\n"
                             "click 10.9 20\n"
                             "rclick\n"
                             "rclick 5 6\n"
                             "key Escape\n"
                             "text abc def\n"
                             "window 960 600\n"
                             "shot name.png\n"
                             "expect-log ^hook Pick (box|ring) -> true$ # not a comment\n"
                             "audio\n",
                             error))
        << error;
    const auto& s = script.Steps();
    // Fifteen lines of input give thirteen steps: the comment and the blank line leave none.
    ASSERT_EQ(s.size(), 13u);
    // Compares addresses, so GetOpen must point into the step list itself and not at a copy.
    EXPECT_EQ(script.GetOpen(), &s[0]);
    EXPECT_EQ(s[0].words, (std::vector<std::string>{"entity", "demo/entities/scene.xml"}));
    EXPECT_EQ(s[1].kind, SRunStep::Wait);
    EXPECT_FLOAT_EQ(s[1].seconds, 0.5f);
    EXPECT_EQ(s[1].line, 4);
    EXPECT_EQ(s[3].kind, SRunStep::HeldMove);
    EXPECT_EQ(s[3].x, -30);
    // 12.5 loses its fraction, as 10.9 does in the click below.
    EXPECT_EQ(s[3].y, 12);
    EXPECT_EQ(s[4].x, 10);  // truncated
    EXPECT_EQ(s[4].y, 20);
    // The point is optional for rclick, and this flag tells a bare one from one with coordinates.
    EXPECT_FALSE(s[5].hasPoint);
    EXPECT_TRUE(s[6].hasPoint);
    EXPECT_EQ(s[7].words[0], "Escape");
    EXPECT_EQ(s[8].rest, "abc def");
    EXPECT_EQ(s[9].kind, SRunStep::Window);
    EXPECT_EQ(s[9].x, 960);
    EXPECT_EQ(s[9].y, 600);
    // The rest of the line is kept raw, so a # after the command belongs to the pattern; the first
    // line of the script shows it opening a comment.
    EXPECT_EQ(s[11].rest, "^hook Pick (box|ring) -> true$ # not a comment");
    EXPECT_EQ(s[12].kind, SRunStep::Audio);
}

TEST(TRunScript, MistakesNameTheirLine)
{
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"open entity a.xml\njump 1\n", "line 2: unknown command 'jump'"},
        {"open entity a.xml\nwait soon\n", "line 2: wait: wait needs a number of seconds (0 or more)"},
        {"open entity a.xml\nwait -1\n", "line 2: wait: wait needs a number of seconds (0 or more)"},
        {"open entity a.xml\nclick 1\n", "line 2: click: needs a point X Y"},
        {"open entity a.xml\nrclick 1\n", "line 2: rclick: rclick takes no point or X Y"},
        {"open\n", "line 1: open: open needs a mode"},
        {"wait 1\nopen entity a.xml\n", "line 2: open must come once, before any input"},
        {"open entity a.xml\nopen entity b.xml\n", "line 2: open must come once, before any input"},
        {"open entity a.xml\nkey\n", "line 2: key: needs one name"},
        {"open entity a.xml\naudio loud\n", "line 2: audio: takes nothing"},
        {"open entity a.xml\nwindow 100 100\n", "line 2: window: needs a size W H of 320 x 200 to 4096 x 4096"},
    };
    for (const Case& c : cases) {
        // A fresh script and error string for each case, so nothing carries over from the one
        // before.
        TRunScript script;
        std::string error;
        EXPECT_FALSE(script.Parse(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    TRunScript script;
    std::string error;
    EXPECT_FALSE(script.Parse("expect-log (unclosed\n", error));
    // Only the start of the message is compared, leaving the wording after it free.
    EXPECT_NE(error.find("line 1: expect-log: bad regular expression"), std::string::npos) << error;
}

TEST(TRunPattern, MatchesAnywhereInTheLine)
{
    TRunPattern p;
    std::string error;
    ASSERT_TRUE(p.Compile("^hook Pick (box|ring) -> true$", error));
    EXPECT_TRUE(p.Matches("hook Pick ring -> true"));
    EXPECT_FALSE(p.Matches("hook Pick table -> true"));
    // The pattern's own ^ rejects this line, although the text after "note " would match by
    // itself.
    EXPECT_FALSE(p.Matches("note hook Pick box -> true"));
    TRunPattern bad;
    // A pattern that was never compiled matches nothing, rather than everything.
    EXPECT_FALSE(bad.Matches("anything"));
}
