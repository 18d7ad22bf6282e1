#include <gtest/gtest.h>

#include "engine/audio/TSound.h"
#include "minigames/CMiniMorzeView.h"
#include "scene/entities/CVisual.h"
#include "tests/minigames/ClosingRuns.h"
#include "tests/minigames/DemoPuzzleRig.h"

namespace {

// A point on the key's wooden base, in view coordinates.
const TPoint kKey(400, 530);
const float kDot = 0.1f, kDash = 0.5f;

struct TMorseRig : TDemoPuzzleRig {
    TMorseRig() : TDemoPuzzleRig("morse", "morse", {"sound/morse_tone.ogg"}) {}

    CMiniMorzeView* Start(const std::string& text)
    {
        CMiniMorzeView* view = Make<CMiniMorzeView>(text);
        if (view)
            view->Init();
        return view;
    }
    CMiniMorzeView* Start() { return Start(definition); }

    // A press on the key held for t seconds, released at a point.
    static void Press(CMiniMorzeView& view, float t, TPoint release = kKey)
    {
        view.Update(0.01f);
        view.OnMouseDown(kKey.x, kKey.y);
        if (CMorzeSwitchEntity* key = view.GetKey())
            key->Update(t);
        view.OnMouseUp(release.x, release.y);
    }
    static void Key(CMiniMorzeView& view, const std::string& signs)
    {
        for (char sign : signs)
            Press(view, sign == '*' ? kDot : kDash);
    }

    static float Opacity(CMiniMorzeView& view, const std::string& letter)
    {
        return view.FindLetter(letter)->GetOpacity();
    }
};

} // namespace

TEST(CMiniMorzeView, DemoTelegramIsKeyedLetterByLetterAndSolvesTheGame)
{
    TMorseRig rig;
    CMiniMorzeView* view = rig.Make<CMiniMorzeView>(rig.definition);
    ExpectPuzzleView(view, "MINIMORZEVIEW");
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetKey(), nullptr);
    ASSERT_NE(view->GetRuler(), nullptr);
    EXPECT_EQ(view->GetLetters().size(), 6u);
    EXPECT_EQ(view->GetRuler()->GetVisual()->level, CMorzeRulerEntity::kLevel);
    EXPECT_EQ(view->GetKey()->GetValue("pick"), "false");
    EXPECT_TRUE(view->GetKey()->GetSound()->IsLooping());

    // Not started: the key neither goes down nor hears a release.
    TMorseRig::Press(*view, kDash);
    EXPECT_FALSE(view->GetKey()->IsPressed());
    EXPECT_EQ(view->GetCurrent(), view->FindLetter("l1_t"));
    EXPECT_EQ(view->GetSignalPos(), 0);

    view->Init();
    view->Update(0.01f);
    view->OnMouseDown(kKey.x, kKey.y);
    EXPECT_TRUE(view->GetKey()->IsPressed());
    EXPECT_TRUE(view->GetKey()->GetSound()->IsPlaying());
    view->GetKey()->Update(kDash);
    view->OnMouseUp(kKey.x, kKey.y);
    EXPECT_FALSE(view->GetKey()->IsPressed());
    EXPECT_FALSE(view->GetKey()->GetSound()->IsPlaying());
    EXPECT_FLOAT_EQ(TMorseRig::Opacity(*view, "l1_t"), 0.3f);
    EXPECT_EQ(view->GetCurrent(), view->FindLetter("l1_e"));

    TMorseRig::Key(*view, "*");
    TMorseRig::Key(*view, "*");
    EXPECT_EQ(view->GetSignalPos(), 1);
    TMorseRig::Key(*view, "-");
    // The end of the first line: the second one starts and the ruler slides
    // to ("x1", "y1") in one second, easing in and out.
    EXPECT_EQ(view->GetLineStart(), view->FindLetter("l2_n"));
    const TPoint from = view->GetRuler()->GetVisual()->GetPos();
    view->GetRuler()->Update(0.5f);
    EXPECT_EQ(view->GetRuler()->GetVisual()->GetPos(), TPoint(400, (from.y + 329) / 2));
    view->GetRuler()->Update(0.6f);
    EXPECT_EQ(view->GetRuler()->GetVisual()->GetPos(), TPoint(400, 329));
    EXPECT_FALSE(view->GetRuler()->IsMoving());

    TMorseRig::Key(*view, "-*---*-");
    EXPECT_FALSE(CurrentMiniFinish);
    TMorseRig::Key(*view, "-");
    ASSERT_TRUE(CurrentMiniFinish);
    EXPECT_FLOAT_EQ(TMorseRig::Opacity(*view, "l2_w"), 0.3f);
    EXPECT_EQ(view->GetCurrent(), view->FindLetter("l2_w"));
    rig.RunBurst(*view);
    EXPECT_TRUE(view->IsDone());
    EXPECT_EQ(rig.Count("hook OnReady morse -> true"), 1);
    // Done: the key is inert.
    TMorseRig::Press(*view, kDash);
    EXPECT_FALSE(view->GetKey()->IsPressed());
}

TEST(CMiniMorzeView, APressIsClassedByItsLengthWithInclusiveBoundsAndTheDotFirst)
{
    // The demo's dot is 0.04 to 0.3 s, its dash 0.35 to 1.2 s; a dot up to
    // 0.5 s overlaps the dash.
    const struct {
        const char* dotMax;
        float t;
        const char* sign;
    } cases[] = {
        {"0.3", 0.03f, "no sign"}, {"0.3", 0.04f, "a dot"},  {"0.3", 0.3f, "a dot"},
        {"0.3", 0.32f, "no sign"}, {"0.3", 0.35f, "a dash"}, {"0.3", 1.2f, "a dash"},
        {"0.3", 1.25f, "no sign"}, {"0.5", 0.4f, "a dot"},   {"0.5", 0.5f, "a dot"},
        {"0.5", 0.6f, "a dash"},
    };
    TMorseRig rig;
    for (const auto& c : cases) {
        CMiniMorzeView* view =
            rig.Start(rig.Edited(R"(dot_max_interval="0.3")", std::string(R"(dot_max_interval=")") + c.dotMax + "\""));
        rig.log.clear();
        // Released far from the key: the press still ends.
        TMorseRig::Press(*view, c.t, TPoint(5, 5));
        EXPECT_FALSE(view->GetKey()->IsPressed());
        char line[64];
        std::snprintf(line, sizeof line, "view morse: the key held %.2f s: %s", static_cast<double>(c.t), c.sign);
        EXPECT_EQ(rig.Count(line), 1) << c.dotMax << " " << c.t;
        // T wants a dash: it is keyed by a dash only.
        EXPECT_EQ(view->GetCurrent()->GetId(), std::string(c.sign) == "a dash" ? "l1_e" : "l1_t") << c.t;
    }
}

TEST(CMiniMorzeView, AWrongSignStartsOnlyTheCurrentLineAgain)
{
    TMorseRig rig;
    CMiniMorzeView* view = rig.Start();
    TMorseRig::Key(*view, "-**-");
    view->GetRuler()->Update(1.5f);
    const TPoint ruler = view->GetRuler()->GetVisual()->GetPos();
    TMorseRig::Key(*view, "-*--");
    EXPECT_EQ(view->GetCurrent(), view->FindLetter("l2_o"));
    EXPECT_EQ(view->GetSignalPos(), 2);
    // O wants a third dash: a dot starts the second line again.
    TMorseRig::Key(*view, "*");
    EXPECT_EQ(view->GetCurrent(), view->FindLetter("l2_n"));
    EXPECT_EQ(view->GetSignalPos(), 0);
    for (const char* letter : {"l2_n", "l2_o", "l2_w"})
        EXPECT_FLOAT_EQ(TMorseRig::Opacity(*view, letter), 1.0f) << letter;
    for (const char* letter : {"l1_t", "l1_e", "l1_a"})
        EXPECT_FLOAT_EQ(TMorseRig::Opacity(*view, letter), 0.3f) << letter;
    view->GetRuler()->Update(1.0f);
    EXPECT_EQ(view->GetRuler()->GetVisual()->GetPos(), ruler);
    EXPECT_EQ(view->GetRuler()->GetLine(), 1);
}

TEST(CMiniMorzeView, ARebuiltViewStartsAgainAndASolvedOneStaysSolved)
{
    TMorseRig rig;
    CMiniMorzeView* view = rig.Start();
    TMorseRig::Key(*view, "-**-");
    CMiniMorzeView* again = rig.Rebuild<CMiniMorzeView>(*view);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetCurrent(), again->FindLetter("l1_t"));
    EXPECT_FLOAT_EQ(TMorseRig::Opacity(*again, "l1_t"), 1.0f);

    // The skip finishes the game at once.
    ASSERT_TRUE(again->OnSkip());
    again->Finish();
    rig.RunBurst(*again);
    ASSERT_TRUE(again->IsDone());
    CMiniMorzeView* solved = rig.Rebuild<CMiniMorzeView>(*again);
    ASSERT_NE(solved, nullptr);
    EXPECT_TRUE(solved->IsDone());
    EXPECT_FALSE(CurrentMiniFinish);
    EXPECT_EQ(rig.Count("hook OnReady morse -> true"), 1);
}

TEST(CMiniMorzeView, ClosingTheViewLetsAHeldKeyUpAndSilencesIt)
{
    TMorseRig rig;
    CMiniMorzeView* view = rig.Start();
    view->Update(0.01f);
    view->OnMouseDown(kKey.x, kKey.y);
    ASSERT_TRUE(view->GetKey()->GetSound()->IsPlaying());
    view->OnClose();
    EXPECT_FALSE(view->GetKey()->IsPressed());
    EXPECT_FALSE(view->GetKey()->GetSound()->IsPlaying());
    EXPECT_EQ(view->GetCurrent(), view->FindLetter("l1_t"));
}

TEST(CMiniMorzeView, BrokenDataSaysSoOnceAndKeyingNeverHangs)
{
    TMorseRig rig;
    rig.ExpectSaid<CMiniMorzeView>(
        {
            {R"(first_letter="l1_t")", R"(first_letter="nowhere")", "break off at \"nowhere\""},
            {R"(next_id="l2_o")", R"(next_id="l2_x")", "break off at \"l2_x\""},
            // A chain that comes back on itself: the restart walks it once.
            {R"(next_id="end")", R"(next_id="l2_n")", "come back to l2_n"},
            {R"(signal="---")", R"(signal="")", "letter l2_o has the signal \"\""},
            {R"(<MORZERULER id="ruler" x1="400" y1="329" x2="400" y2="449"/>)", "", "no ruler"},
            {R"(id="key" id_b="key_b" sound="sound/morse_tone")", R"(id="nokey" id_b="key_b" sound="")",
             "has no sound"},
            {R"(<MORZEBUTTON)", R"(<NOTHING)", "no key (MORZEBUTTON)"},
        },
        [&rig](const std::string& text) { return rig.Start(text); },
        [](CMiniMorzeView& view) {
            // The whole telegram, then wrong signs on every letter reached.
            TMorseRig::Key(view, "-**--*---*--");
            TMorseRig::Key(view, "***");
            TMorseRig::Press(view, 5.0f);
            view.Update(0.1f);
            view.DrawView();
            view.OnClose();
        });
}

TEST(CMiniMorzeView, AThirdLineBreakLeavesTheRulerWhereItIs)
{
    TMorseRig rig;
    CMiniMorzeView* view = rig.Start();
    CMorzeRulerEntity* ruler = view->GetRuler();
    const TPoint stops[] = {{400, 329}, {400, 449}, {400, 449}};
    for (const TPoint& stop : stops) {
        ruler->NextLine();
        ruler->Update(1.0f);
        EXPECT_EQ(ruler->GetVisual()->GetPos(), stop) << ruler->GetLine();
    }
}

// The release that keys the telegram's last sign wins: a save at any frame
// of the burst builds the telegram keyed and done once, and no press on the
// key, then or once done, keys a sign.
TEST(CMiniMorzeView, AWinByTheLastSignIsKeptAndTakesNoMoreMoves)
{
    TMorseRig rig;
    TClosingRuns runs(
        rig, "morse", [&rig]() -> CMiniGame* { return rig.Start(); },
        [](CMiniGame& game) { TMorseRig::Key(static_cast<CMiniMorzeView&>(game), "-**--*---*--"); });
    ExpectAWinKeptFromItsWinningMove(runs);
    ExpectAWonPuzzleTakesNoMove(WonRunsOf(runs));
}
