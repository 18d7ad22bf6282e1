/*
 * Plays the electric-lamp puzzle on the demo board with simulated mouse input and checks the
 * lamps, wires, brightness, finish and rebuilding that follow. A test makes a rig, has it build a
 * view and usually start it, then sends clicks and reads the board back as strings of ids. The
 * lamp lit last decides what the next click does, so the order of clicks matters. Tests that solve
 * the board look at CurrentMiniFinish after the winning click and run the closing burst before
 * they expect the view to be done.
 */
#include <gtest/gtest.h>

#include <functional>

#include "minigames/CElectroLampView.h"
#include "scene/entities/CVisual.h"
#include "tests/minigames/ClosingRuns.h"
#include "tests/minigames/DemoPuzzleRig.h"

namespace {

// The gallery's switchboard: bulb centres in view coordinates.
const std::map<std::string, TPoint> kLamps = {{"start", {130, 300}}, {"a", {290, 160}}, {"b", {290, 440}},
                                              {"c", {420, 300}},     {"d", {550, 160}}, {"e", {550, 440}},
                                              {"end", {680, 300}}};
// Must lie on the reset button, in the same view coordinates as the lamps: the tests both press
// and hover this point.
const TPoint kResetButton(400, 541);
// A way through every bulb: start, a, d, c, b, e, end.
const std::vector<std::string> kWay = {"a", "d", "c", "b", "e", "end"};

// Adds lamp-board helpers to the demo rig. Those that read or click a board are static and take
// the view, so they serve a rebuilt view or a lambda without a rig just as well.
struct TLampRig : TDemoPuzzleRig {
    TLampRig() : TDemoPuzzleRig("elamps", "elamps", {"sound/elamp_on.ogg"}) {}

    CElectroLampView* Start() { return Start(definition); }
    // Builds the view from the given definition and starts it. Init belongs here because a view
    // that is only made has no lamp lit and takes no clicks.
    CElectroLampView* Start(const std::string& text)
    {
        CElectroLampView* view = Make<CElectroLampView>(text);
        // A view that could not be made goes back to the caller as null, without Init.
        if (view)
            view->Init();
        return view;
    }

    static void Click(CElectroLampView& view, const TPoint& at)
    {
        // The frame runs before the press, so clicks in a row fall in separate frames and no time
        // has passed yet for the state the press brings about.
        view.Update(0.01f);
        view.OnMouseDown(at.x, at.y);
    }
    // at() throws for an id that kLamps does not hold, so a misspelt lamp fails the test instead
    // of clicking elsewhere.
    static void Click(CElectroLampView& view, const std::string& lamp) { Click(view, kLamps.at(lamp)); }

    // Finds the first lamp of that id in list order, or null. Where two lamps share an id the
    // second cannot be reached this way.
    static CElectroLampEntity* Lamp(CElectroLampView& view, const std::string& id)
    {
        for (CElectroLampEntity* lamp : view.GetLamps())
            if (lamp->GetId() == id)
                return lamp;
        return nullptr;
    }

    // The ids of the lamps in that state, in list order, blank-separated.
    static std::string InState(CElectroLampView& view, int state)
    {
        std::string out;
        for (CElectroLampEntity* lamp : view.GetLamps())
            if (lamp->GetState() == state)
                out += (out.empty() ? "" : " ") + lamp->GetId();
        return out;
    }

    // The ids follow the order of the wire container, not the order of lighting: after clicks on a
    // and then d the result is "w_a_d w_start_a". No lit wire gives an empty string.
    static std::string LitWires(CElectroLampView& view)
    {
        std::string out;
        for (const auto& [pair, wire] : view.GetWires())
            if (wire->IsLit())
                out += (out.empty() ? "" : " ") + wire->GetId();
        return out;
    }
};

} // namespace

TEST(CElectroLampView, DemoBoardStartsWithTheDefaultLampLitAndItsNeighboursReachable)
{
    TLampRig rig;
    // Make is called instead of Start so that the board can be looked at before Init.
    CElectroLampView* view = rig.Make<CElectroLampView>();
    ExpectPuzzleView(view, "ELELAMPGAMEVIEW");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetLamps().size(), 7u);
    EXPECT_EQ(view->GetWires().size(), 10u);
    ASSERT_NE(view->GetButton(), nullptr);
    ASSERT_NE(view->GetButton()->GetCaption(), nullptr);
    CElectroLampEntity* c = TLampRig::Lamp(*view, "c");
    EXPECT_TRUE(c->IsKindOf(CElectroLampEntity::ClassId()) && c->IsKindOf(CEntity::ClassId()));
    // The four are a, b, d and e, the lamps that become reachable when c is lit.
    EXPECT_EQ(c->GetNeighbours().size(), 4u);
    EXPECT_EQ(c->GetValue("pick"), "false");

    // Not started: nothing lit, the out lamp hidden, clicks pass.
    EXPECT_EQ(TLampRig::InState(*view, CElectroLampEntity::kLit), "");
    EXPECT_FALSE(TLampRig::Lamp(*view, "start")->draw);
    view->Update(0.01f);
    EXPECT_FALSE(TLampRig::Lamp(*view, "a")->OnClick(290, 160));

    view->Init();
    EXPECT_TRUE(TLampRig::Lamp(*view, "start")->draw);
    EXPECT_EQ(TLampRig::InState(*view, CElectroLampEntity::kLit), "start");
    EXPECT_EQ(TLampRig::InState(*view, CElectroLampEntity::kReachable), "a b");
    EXPECT_EQ(view->GetLastLit(), TLampRig::Lamp(*view, "start"));
}

// A click on a reachable lamp lights it and the wire from the lamp lit last; the dark neighbours
// of the new lamp then become reachable and the earlier choices go dark. A click on an unlit lamp
// that is not reachable puts the board back to its start.
TEST(CElectroLampView, AClickLightsAlongTheWiresAndAnythingElseStartsTheBoardAgain)
{
    const struct {
        // Traced for a, d: start offers a and b; lighting a drops b and offers c and d; lighting d
        // offers c and end, since its other neighbour a is already lit.
        std::vector<std::string> clicks;
        const char *lit, *reachable, *wires, *last;
    } cases[] = {
        {{"a"}, "start a", "c d", "w_start_a", "a"},
        {{"a", "d"}, "start a d", "c end", "w_a_d w_start_a", "d"},
        // A lit lamp takes the click and changes nothing.
        {{"a", "a"}, "start a", "c d", "w_start_a", "a"},
        {{"a", "start"}, "start a", "c d", "w_start_a", "a"},
        // Not joined to the lamp lit last: back to the start.
        {{"c"}, "start", "a b", "", "start"},
        {{"a", "e"}, "start", "a b", "", "start"},
        // "end" before the others: lit, then back to the start in the same click.
        {{"a", "d", "end"}, "start", "a b", "", "start"},
        {kWay, "start a b c d e end", "", "w_a_d w_b_c w_b_e w_c_d w_e_end w_start_a", "end"},
    };
    // One scene for every case: a new view each time (the solved way comes last).
    TLampRig rig;
    for (const auto& c : cases) {
        CElectroLampView* view = rig.Start();
        for (const std::string& lamp : c.clicks)
            TLampRig::Click(*view, lamp);
        // Names the clicks in the failure messages, since all cases share the same checks.
        std::string way;
        for (const std::string& lamp : c.clicks)
            way += lamp + " ";
        EXPECT_EQ(TLampRig::InState(*view, CElectroLampEntity::kLit), c.lit) << way;
        EXPECT_EQ(TLampRig::InState(*view, CElectroLampEntity::kReachable), c.reachable) << way;
        EXPECT_EQ(TLampRig::LitWires(*view), c.wires) << way;
        EXPECT_EQ(view->GetLastLit(), TLampRig::Lamp(*view, c.last)) << way;
    }
}

TEST(CElectroLampView, TheLastLampSolvesItAndARebuiltViewShowsEveryLampLit)
{
    TLampRig rig;
    CElectroLampView* view = rig.Start();
    for (const std::string& lamp : kWay) {
        // Checked before each click, so the finish may not begin until the sixth lamp of the way
        // is lit.
        EXPECT_FALSE(CurrentMiniFinish) << lamp;
        TLampRig::Click(*view, lamp);
    }
    // One sound for each of the six clicks; lighting the default lamp in Init adds none.
    EXPECT_EQ(rig.Count("sound sound/elamp_on"), 6);
    ASSERT_TRUE(CurrentMiniFinish);
    // While the burst plays the reset button leaves the solved board alone.
    TLampRig::Click(*view, kResetButton);
    EXPECT_EQ(TLampRig::InState(*view, CElectroLampEntity::kLit), "start a b c d e end");
    // The puzzle counts as done after the burst, so the checks on IsDone, is_complete and the hook
    // have to come after this call.
    rig.RunBurst(*view);
    EXPECT_TRUE(view->IsDone());
    EXPECT_EQ(view->GetValue("is_complete"), "true");
    EXPECT_EQ(rig.Count("hook OnReady elamps -> true"), 1);

    CElectroLampView* again = rig.Rebuild<CElectroLampView>(*view);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsDone());
    EXPECT_EQ(TLampRig::InState(*again, CElectroLampEntity::kLit), "start a b c d e end");
    EXPECT_TRUE(TLampRig::Lamp(*again, "start")->draw);
}

TEST(CElectroLampView, AnUnfinishedBoardIsRebuiltFromItsDefaultLampAndTheResetButtonRestartsIt)
{
    TLampRig rig;
    CElectroLampView* view = rig.Start();
    TLampRig::Click(*view, "a");
    TLampRig::Click(*view, "d");
    // Lamps lit by the player do not survive a rebuild: a and d are lit in the old view, yet the
    // new one shows the default lamp alone. The old view stays in use below, with its lamps still
    // lit.
    CElectroLampView* again = rig.Rebuild<CElectroLampView>(*view);
    EXPECT_EQ(TLampRig::InState(*again, CElectroLampEntity::kLit), "start");
    EXPECT_EQ(TLampRig::LitWires(*again), "");

    // The button's "over" picture follows the mouse; a press on it starts again.
    CVisual* over = view->GetButton()->GetOverVisual();
    EXPECT_EQ(over->GetFloat("entity.trans"), 0);
    view->OnMouseMove(kResetButton.x, kResetButton.y);
    EXPECT_EQ(over->GetFloat("entity.trans"), 1);
    TLampRig::Click(*view, kResetButton);
    // The press hides the "over" picture again although the mouse has not moved off the button.
    EXPECT_EQ(over->GetFloat("entity.trans"), 0);
    EXPECT_EQ(TLampRig::InState(*view, CElectroLampEntity::kLit), "start");
    EXPECT_EQ(TLampRig::LitWires(*view), "");
}

TEST(CElectroLampView, ASkipLightsTheLampsInListOrderAndFinishes)
{
    TLampRig rig;
    CElectroLampView* view = rig.Start();
    TLampRig::Click(*view, "b");
    // The skip lights the lamps but the test still calls Finish itself afterwards, and the burst
    // has to run before the view is done.
    ASSERT_TRUE(view->OnSkip());
    EXPECT_EQ(TLampRig::InState(*view, CElectroLampEntity::kLit), "start a b c d e end");
    // Each lamp lights the wire to the lamp before it in the list, when there is one.
    EXPECT_EQ(TLampRig::LitWires(*view), "w_b_c w_c_d w_e_end w_start_a w_start_b");
    view->Finish();
    rig.RunBurst(*view);
    EXPECT_TRUE(view->IsDone());
    EXPECT_EQ(view->GetValue("is_complete"), "true");
}

TEST(CElectroLampView, BrightnessFollowsTheStateOfTheLamp)
{
    // Each case sets the scene up from a started board, then updates one lamp.
    const struct {
        const char* name;
        std::function<void(CElectroLampView&)> setUp;
        const char* lamp;
        // Seconds passed to Update one after another. What passes a limit is dropped: a reachable
        // lamp given 0.3 twice would reach 0.54, is held at 0.5 and turns, and a further 0.1 takes
        // it to 0.41. Joining the steps into one would therefore give another result.
        std::vector<float> steps;
        float brightness;
        // The direction after the last step. A lamp that has just reached 0.5 already reports
        // fading down, while a lit lamp resting at 1 still reports fading up.
        bool fadingUp, fadingDown;
    } cases[] = {
        {"lit lamp brightens at 2 a second", [](CElectroLampView&) {}, "start", {0.2f}, 0.4f, true, false},
        {"lit lamp stops at 1", [](CElectroLampView&) {}, "start", {0.4f, 0.4f}, 1.0f, true, false},
        {"reachable lamp pulses up at 0.9", [](CElectroLampView&) {}, "a", {0.3f}, 0.27f, true, false},
        {"and turns down at 0.5", [](CElectroLampView&) {}, "a", {0.3f, 0.3f}, 0.5f, false, true},
        {"then goes down at 0.9", [](CElectroLampView&) {}, "a", {0.3f, 0.3f, 0.1f}, 0.41f, false, true},
        {"and turns up again at 0", [](CElectroLampView&) {}, "a", {0.3f, 0.3f, 0.3f, 0.3f}, 0.0f, true, false},
        {"under the mouse it holds 0.5", [](CElectroLampView& v) { v.OnMouseMove(290, 160); }, "a",
         {0.3f, 0.3f, 0.3f}, 0.5f, true, false},
        // Reached from the dark, where the reset left it fading down.
        {"reachable end does not pulse",
         [](CElectroLampView& v) {
             // Lighting a and then d is the shortest way to make end reachable.
             TLampRig::Click(v, "a");
             TLampRig::Click(v, "d");
         },
         "end", {0.3f}, 0.0f, false, true},
        {"reachable end brightens at 1.9 under the mouse",
         [](CElectroLampView& v) {
             TLampRig::Click(v, "a");
             TLampRig::Click(v, "d");
             v.OnMouseMove(680, 300);
         },
         "end", {0.1f}, 0.19f, true, false},
        {"a lamp going dark fades at 3",
         [](CElectroLampView& v) {
             // Gives the lamp a glow to lose: from 0.5, a step of 0.1 at 3 a second leaves 0.2.
             TLampRig::Lamp(v, "a")->GetLitVisual()->SetFloat("entity.trans", 0.5f);
             TLampRig::Lamp(v, "a")->Extinguish();
         },
         "a", {0.1f}, 0.2f, false, true},
    };
    TLampRig rig;
    for (const auto& c : cases) {
        CElectroLampView* view = rig.Start();
        c.setUp(*view);
        CElectroLampEntity* lamp = TLampRig::Lamp(*view, c.lamp);
        // The lamp starts from what its glow shows.
        lamp->GetLitVisual()->SetFloat("entity.trans", lamp->GetBrightness());
        for (float dt : c.steps)
            lamp->Update(dt);
        EXPECT_NEAR(lamp->GetBrightness(), c.brightness, 1e-4) << c.name;
        // The glow's picture has to show the same value as the lamp reports, not just follow it a
        // frame later.
        EXPECT_NEAR(lamp->GetLitVisual()->GetFloat("entity.trans"), c.brightness, 1e-4) << c.name;
        EXPECT_EQ(lamp->IsFadingUp(), c.fadingUp) << c.name;
        EXPECT_EQ(lamp->IsFadingDown(), c.fadingDown) << c.name;
    }
}

TEST(CElectroLampView, HoverStartsAReachableLampAndLeavingLetsEndFade)
{
    TLampRig rig;
    CElectroLampView* view = rig.Start();
    TLampRig::Click(*view, "a");
    TLampRig::Click(*view, "d");
    CElectroLampEntity* end = TLampRig::Lamp(*view, "end");
    // The reachable end lamp stays dark by itself, so the rise seen here comes from the mouse
    // alone.
    view->OnMouseMove(680, 300);
    EXPECT_TRUE(end->IsHovered());
    EXPECT_TRUE(end->IsFadingUp());
    view->OnMouseMove(10, 10);
    EXPECT_FALSE(end->IsHovered());
    EXPECT_TRUE(end->IsFadingDown());
    // A dark lamp under the mouse does not start.
    CElectroLampEntity* b = TLampRig::Lamp(*view, "b");
    // With d lit last, b is out of reach, for b is joined to start, c and e. The assertion guards
    // the hover check below, which means nothing for a reachable lamp.
    ASSERT_EQ(b->GetState(), CElectroLampEntity::kDark);
    view->OnMouseMove(290, 440);
    EXPECT_TRUE(b->IsHovered());
    EXPECT_FALSE(b->IsFadingUp());
}

TEST(CElectroLampView, ASecondWireBetweenTheSameLampsNeverLights)
{
    TLampRig rig;
    CElectroLampView* view = rig.Start(rig.Edited(R"(<ELECTROWIRE id="w_start_b" l1="start" l2="b"/>)",
                                                  R"(<ELECTROWIRE id="w_start_b" l1="start" l2="a"/>)"));
    // Wires are kept by their pair of lamps. Ten elements now name nine different pairs, and
    // w_start_a holds the pair that w_start_b repeats.
    EXPECT_EQ(view->GetWires().size(), 9u);
    // The repeated wire is still an entity of the view; it is missing only from the wires that can
    // light.
    EXPECT_NE(view->FindEntity("w_start_b"), nullptr);
    TLampRig::Click(*view, "a");
    EXPECT_EQ(TLampRig::LitWires(*view), "w_start_a");
    EXPECT_EQ(TLampRig::Lamp(*view, "b")->GetState(), CElectroLampEntity::kDark);
}

TEST(CElectroLampView, BadDataSaysSoOnceAndTheBoardStillPlays)
{
    TLampRig rig;
    // Each entry gives a piece of the definition, its replacement and words of the message
    // expected for it. The first callback starts the changed board and the second plays it.
    rig.ExpectSaid<CElectroLampView>(
        {
            {R"(sound="sound/elamp_on")", R"(sound="")", "electric-lamp view elamps: no sound"},
            {R"(sound="sound/elamp_on")", R"(sound="sound/nowhere")", "audio: sound not found"},
            {R"(defModel="reset_caption")", R"(defModel="nowhere")", "no caption layer \"nowhere\""},
            {R"(<ELECTROLAMP id="e"/>)", R"(<ELECTROLAMP id="e"/><ELECTROLAMP id="ghost"/>)", "no layer ghost"},
        },
        [&rig](const std::string& text) { return rig.Start(text); },
        [](CElectroLampView& view) {
            // Goes the whole way to end, so lighting, sound and finish are all tried with the
            // damaged data; the hover and the draw then use the button and the pictures.
            for (const std::string& lamp : kWay)
                TLampRig::Click(view, lamp);
            view.OnMouseMove(kResetButton.x, kResetButton.y);
            view.Update(0.1f);
            view.DrawView();
        });
}

TEST(CElectroLampView, WithoutTheDefaultLampTheFirstClickLightsAnyLamp)
{
    TLampRig rig;
    CElectroLampView* view = rig.Start(rig.Edited(R"(default_lamp="start")", R"(default_lamp="nowhere")"));
    EXPECT_EQ(TLampRig::InState(*view, CElectroLampEntity::kLit), "");
    // With no lamp lit last there is nothing for the first click to be joined to, so c lights
    // here, where on the normal board it would be a wrong move.
    EXPECT_EQ(view->GetLastLit(), nullptr);
    TLampRig::Click(*view, "c");
    EXPECT_EQ(TLampRig::InState(*view, CElectroLampEntity::kLit), "c");
    EXPECT_EQ(TLampRig::InState(*view, CElectroLampEntity::kReachable), "a b d e");
}

// Two lamps of one id: a lamp lit makes only the first of them reachable, and
// the lamp lit after it darkens every one of them that is reachable.
TEST(CElectroLampView, OfTwoLampsOfOneIdTheFirstBecomesReachableAndBothGoDarkAgain)
{
    TLampRig rig;
    CElectroLampView* view =
        rig.Start(rig.Edited(R"(<ELECTROLAMP id="e"/>)", R"(<ELECTROLAMP id="e"/><ELECTROLAMP id="a"/>)"));
    // Gathered by hand because Lamp stops at the first match. The list order makes twins[0] the
    // original and twins[1] the added lamp.
    std::vector<CElectroLampEntity*> twins;
    for (CElectroLampEntity* lamp : view->GetLamps())
        if (lamp->GetId() == "a")
            twins.push_back(lamp);
    ASSERT_EQ(twins.size(), 2u);
    EXPECT_EQ(TLampRig::InState(*view, CElectroLampEntity::kReachable), "a b");
    EXPECT_EQ(twins[1]->GetState(), CElectroLampEntity::kDark);
    // Marked by hand, since lighting start reached only the first twin. Both are now reachable
    // when b is lit.
    twins[1]->MarkReachable();
    TLampRig::Click(*view, "b");
    EXPECT_EQ(TLampRig::InState(*view, CElectroLampEntity::kLit), "start b");
    // Neither twin is left in the list: b offers c and e, and its third neighbour, start, is lit.
    EXPECT_EQ(TLampRig::InState(*view, CElectroLampEntity::kReachable), "c e");
}

// The last lamp of the way wins at its click: a save at any frame of the
// burst builds the board lit and done once, and no press on a lamp or the
// reset button, then or once done, puts a lamp out.
TEST(CElectroLampView, AWinByTheLastLampIsKeptAndTakesNoMoreMoves)
{
    TLampRig rig;
    TClosingRuns runs(
        rig, "elamps", [&rig]() -> CMiniGame* { return rig.Start(); },
        [](CMiniGame& game) {
            // The cast relies on the factory above, which makes nothing but lamp views. The sixth
            // click of this loop is the winning move.
            for (const std::string& lamp : kWay)
                TLampRig::Click(static_cast<CElectroLampView&>(game), lamp);
        });
    ExpectAWinKeptFromItsWinningMove(runs);
    ExpectAWonPuzzleTakesNoMove(WonRunsOf(runs));
}
