#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/CHighlight.h"
#include "engine/text/TFontManager.h"
#include "engine/util/TRandom.h"
#include "minigames/CMiniMachineView.h"
#include "scene/entities/CVisual.h"
#include "tests/engine/text/TextTestFonts.h"
#include "tests/minigames/ClosingRuns.h"
#include "tests/minigames/DemoPuzzleRig.h"

namespace {

// The gallery's typing machine: the word SABLEMERE (9 letters) on keys of
// radius 26 at (225 + 70 k, 410) for A B D E L M and (260 + 70 k, 480) for
// N O R S T U, key k puffing soplo(k mod 3 + 1); the revealed text
// "final_text" is 400 wide on a font of 10 units a letter.
struct TMachineRig : TDemoPuzzleRig {
    TMachineRig() : TDemoPuzzleRig("machine", "machine")
    {
        CreateFontManager();
        AddUniformFont(*FontManager, "JakobC", {28});
        TTextStyle style;
        style.fontName = "JakobC";
        style.size = 28;
        style.alignX = style.alignY = 1;
        FontManager->AddStyle("flowerstyle", style);
    }
    ~TMachineRig()
    {
        quest.reset();
        DestroyFontManager();
    }

    // The machine of the definition (or a text), started as the gallery starts it.
    CMiniMachineView* Start(const std::string& text)
    {
        CMiniMachineView* view = Make<CMiniMachineView>(text);
        if (view)
            view->Init();
        return view;
    }

    static TPoint KeyAt(char letter)
    {
        const std::string row1 = "ABDELM", row2 = "NORSTU";
        if (row1.find(letter) != std::string::npos)
            return TPoint(225 + 70 * static_cast<int>(row1.find(letter)), 410);
        return TPoint(260 + 70 * static_cast<int>(row2.find(letter)), 480);
    }

    static void Press(CMiniMachineView& view, char letter)
    {
        const TPoint at = KeyAt(letter);
        view.OnMouseDown(at.x, at.y);
        view.OnMouseUp(at.x, at.y);
    }

    // Frames of 0.05 s for that long.
    static void Run(CMiniMachineView& view, float seconds)
    {
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f)
            view.Update(0.05f);
    }

    // Types the letters, a quarter of a second apart (the carriage needs a ninth).
    static void Type(CMiniMachineView& view, const std::string& letters)
    {
        for (char c : letters) {
            Press(view, c);
            Run(view, 0.25f);
        }
    }

    TTestStrings strings{{"final_text_label", "waits at the old mill"}};
};

} // namespace

TEST(CMiniMachineView, IsBuiltFromItsDataAndWaitsForItsStartBeforeTakingKeys)
{
    TMachineRig rig;
    CMiniMachineView* view = rig.Make<CMiniMachineView>();
    ExpectPuzzleView(view, "MINIMACHINEVIEW");
    CMiniMachinePrinterEntity* printer = view->GetPrinter();
    ASSERT_NE(printer, nullptr);
    ASSERT_NE(view->GetTextEntity(), nullptr);
    const struct {
        CBaseEntity* entity;
        TClassId id;
        const char* kind;
    } parts[] = {
        {view->FindKey("A"), CMiniMachineButtonEntity::ClassId(), "BUTTON"},
        {view->FindNozzle("soplo2"), CMiniMachineSoploEntity::ClassId(), "SOPLO"},
        {printer, CMiniMachinePrinterEntity::ClassId(), "PRINTER"},
        {view->GetTextEntity(), CMiniMachineExtTextEntity::ClassId(), "TEXTPROGRESS"},
    };
    for (const auto& part : parts) {
        ASSERT_NE(part.entity, nullptr) << part.kind;
        for (TClassId id : {part.id, CEntity::ClassId(), CBaseEntity::ClassId()})
            EXPECT_TRUE(part.entity->IsKindOf(id)) << part.kind;
        EXPECT_EQ(part.entity->GetKind(), part.kind);
        EXPECT_EQ(part.entity->GetValue("pick"), "false") << part.kind;
    }
    EXPECT_EQ(printer->length, 9);
    EXPECT_FLOAT_EQ(printer->carriage, 0.5f);
    EXPECT_EQ(view->FindKey("A")->hitRect, TRect(199, 384, 251, 436));

    // Not started: a press and a hover do nothing, the card keeps its data values.
    TMachineRig::Press(*view, 'S');
    view->OnMouseMove(TMachineRig::KeyAt('S').x, TMachineRig::KeyAt('S').y);
    EXPECT_FALSE(view->FindKey("S")->pressed);
    EXPECT_FALSE(view->FindKey("S")->hovered);
    EXPECT_EQ(view->FindEntity("tecst_dla_nabora")->GetValue("draw"), "false");

    // Started: the card shows and the carriage runs to the line start (the paper 181 to the right).
    view->Init();
    EXPECT_EQ(view->FindEntity("tecst_dla_nabora")->GetValue("draw"), "true");
    const float paperX = printer->paperBase.x;
    TMachineRig::Run(*view, 0.6f);
    EXPECT_FLOAT_EQ(printer->carriage, 0);
    EXPECT_EQ(printer->state, 0);
    EXPECT_FLOAT_EQ(printer->paperVisual->GetVector("entity.pos").x, paperX + 181);
    EXPECT_EQ(view->GetEndingStep(), 0);

    // The mouse over a key lights it; leaving it, or pressing it, lets the glow fade.
    CMiniMachineButtonEntity* s = view->FindKey("S");
    view->OnMouseMove(TMachineRig::KeyAt('S').x, TMachineRig::KeyAt('S').y);
    EXPECT_TRUE(s->hovered);
    EXPECT_TRUE(s->highlight->fadingIn);
    view->OnMouseMove(10, 10);
    EXPECT_FALSE(s->hovered);
    EXPECT_TRUE(s->highlight->fadingOut);
}

TEST(CMiniMachineView, AKeyIsLockedForAFractionOfASecondAfterItsPress)
{
    const struct {
        float after;
        bool typesAgain;
    } cases[] = {{0.149f, false}, {0.151f, true}};
    for (const auto& c : cases) {
        TMachineRig rig;
        CMiniMachineView* view = rig.Start(rig.Edited(R"(char="A")", R"(char="S")"));
        ASSERT_NE(view, nullptr);
        // The text begins S S: one key types both letters.
        TMachineRig::Press(*view, 'S');
        CMiniMachineButtonEntity* key = view->FindKey("S");
        EXPECT_TRUE(key->pressed);
        view->Update(c.after);
        EXPECT_EQ(key->pressed, !c.typesAgain) << c.after;
        TMachineRig::Press(*view, 'S');
        EXPECT_EQ(view->GetPrinter()->typed, c.typesAgain ? 2 : 1) << c.after;
        EXPECT_EQ(LinesOf(rig.log, "sound").size(), c.typesAgain ? 2u : 1u) << c.after;
    }
}

TEST(CMiniMachineView, ARightKeyPrintsPuffsAndStepsTheCarriageAWrongOneOnlyThuds)
{
    TMachineRig rig;
    CMiniMachineView* view = rig.Start(rig.definition);
    ASSERT_NE(view, nullptr);
    TMachineRig::Run(*view, 0.6f);
    CMiniMachinePrinterEntity* printer = view->GetPrinter();

    // A wrong key: down, the wrong sound, no letter, no puff, the carriage still.
    TMachineRig::Press(*view, 'A');
    EXPECT_TRUE(view->FindKey("A")->pressed);
    EXPECT_EQ(LinesOf(rig.log, "sound"), std::vector<std::string>{"sound runa_print_incorrect"});
    EXPECT_EQ(printer->typed, 0);
    EXPECT_EQ(printer->state, 0);
    EXPECT_EQ(view->FindNozzle("soplo1")->state, 0);

    // A right key (S, key 9, puffs soplo1): the letter is typed and the carriage runs one ninth.
    TMachineRig::Press(*view, 'S');
    EXPECT_EQ(LinesOf(rig.log, "sound").back(), "sound runa_print_correct");
    EXPECT_EQ(printer->typed, 1);
    EXPECT_EQ(printer->state, 1);
    EXPECT_FLOAT_EQ(printer->target, 1.0f / 9);
    CMiniMachineSoploEntity* nozzle = view->FindNozzle("soplo1");
    EXPECT_EQ(nozzle->state, 1);
    // The puff: 0.07 s the nozzle, 0.1 s the blow, 0.07 s the nozzle, then nothing.
    const int states[] = {1, 2, 2, 2, 3, 3, 0};
    for (int expected : states) {
        view->Update(0.04f);
        EXPECT_EQ(nozzle->state, expected);
    }
    TMachineRig::Run(*view, 0.2f);
    EXPECT_FLOAT_EQ(printer->carriage, 1.0f / 9);
    EXPECT_FLOAT_EQ(printer->offset.x, (1 - 1.0f / 9) * 362 - 181);
}

TEST(CMiniMachineView, TheTypedWordEndsWithTheMachinesOwnEndingThenTheBurstAndOnReady)
{
    TMachineRig rig;
    CMiniMachineView* view = rig.Start(rig.definition);
    ASSERT_NE(view, nullptr);
    TMachineRig::Run(*view, 0.6f);
    CMiniMachinePrinterEntity* printer = view->GetPrinter();
    CMiniMachineExtTextEntity* text = view->GetTextEntity();
    ASSERT_NE(text->GetText(), nullptr);
    const CText::SQuadEdges full = text->edges;
    ASSERT_GT(full.right, full.left);
    // Hidden: the quad is cut to nothing.
    EXPECT_FLOAT_EQ(text->GetText()->GetQuadEdges().right, full.left);

    TMachineRig::Type(*view, "SABLEMER");
    TMachineRig::Press(*view, 'E');
    EXPECT_EQ(printer->typed, 9);
    // The ending waits for the carriage to reach its last step.
    view->Update(0.05f);
    EXPECT_EQ(view->GetEndingStep(), 0);
    EXPECT_EQ(printer->state, 1);
    TMachineRig::Run(*view, 0.1f);
    EXPECT_EQ(view->GetEndingStep(), 2);
    EXPECT_EQ(printer->state, 2);
    // The keys rest during the ending.
    TMachineRig::Press(*view, 'A');
    EXPECT_FALSE(view->FindKey("A")->pressed);

    // Half way through the sweep half of the text shows; random nozzles puff.
    TMachineRig::Run(*view, 2.5f);
    EXPECT_EQ(printer->state, 4);
    EXPECT_GT(text->progress, 0.2f);
    EXPECT_LT(text->progress, 0.8f);
    EXPECT_NEAR(text->GetText()->GetQuadEdges().right, full.left + text->progress * (full.right - full.left), 0.01f);
    // Then the half return and the last feed, the burst only after it.
    TMachineRig::Run(*view, 1.6f);
    EXPECT_EQ(printer->state, 6);
    EXPECT_EQ(CurrentMiniFinish, nullptr);
    TMachineRig::Run(*view, 0.5f);
    EXPECT_EQ(printer->state, 7);
    EXPECT_FLOAT_EQ(text->progress, 1);
    EXPECT_FLOAT_EQ(printer->carriage, 0.5f);
    EXPECT_NEAR(printer->offset.y, -115, 4);
    EXPECT_NE(CurrentMiniFinish, nullptr);
    rig.RunBurst(*view);
    EXPECT_TRUE(view->IsDone());
    EXPECT_EQ(rig.Count("hook OnReady machine -> true"), 1);
}

TEST(CMiniMachineView, ASkipRevealsTheWholeTextWithTheLettersTypedSoFarAndASecondSkipChangesNothing)
{
    TMachineRig rig;
    CMiniMachineView* view = rig.Start(rig.definition);
    ASSERT_NE(view, nullptr);
    TMachineRig::Run(*view, 0.6f);
    TMachineRig::Type(*view, "SAB");
    EXPECT_FALSE(view->OnSkip());
    TMachineRig::Run(*view, 2.2f);
    EXPECT_EQ(view->GetEndingStep(), 6);
    const float feed = view->GetPrinter()->offset.y;
    EXPECT_FALSE(view->OnSkip());
    view->Update(0.05f);
    EXPECT_EQ(view->GetEndingStep(), 6);
    EXPECT_FLOAT_EQ(view->GetPrinter()->offset.y, feed);
    TMachineRig::Run(*view, 3.0f);
    EXPECT_EQ(view->GetPrinter()->typed, 3);
    EXPECT_FLOAT_EQ(view->GetTextEntity()->progress, 1);
    rig.RunBurst(*view);
    EXPECT_TRUE(view->IsDone());
}

TEST(CMiniMachineView, TheSweepPuffsANozzleDrawnFromTheEnginesGenerator)
{
    TMachineRig rig;
    CMiniMachineView* view = rig.Start(rig.definition);
    ASSERT_NE(view, nullptr);
    // Seed 1 draws 41 (the first nozzle), then 18467 (the second: 18467 / 32767 × 3 = 1.69).
    EngineSrand(1);
    view->PuffRandomNozzle();
    EXPECT_EQ(view->FindNozzle("soplo1")->state, 1);
    view->PuffRandomNozzle();
    EXPECT_EQ(view->FindNozzle("soplo2")->state, 1);
    EXPECT_EQ(view->FindNozzle("soplo3")->state, 0);
}

TEST(CMiniMachineView, TheTypingIsNotSavedButTheTextIsAndASolvedMachineIsBuiltPrinted)
{
    TMachineRig rig;
    CMiniMachineView* view = rig.Start(rig.definition);
    ASSERT_NE(view, nullptr);
    TMachineRig::Run(*view, 0.6f);
    TMachineRig::Type(*view, "SA");

    // Made again: typing starts again, and the whole word can be typed (the
    // save kept the printer's letters).
    auto* again = rig.Rebuild<CMiniMachineView>(*view);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetPrinter()->typed, 0);
    EXPECT_EQ(again->GetPrinter()->length, 9);
    EXPECT_EQ(again->GetPrinter()->state, 1);
    TMachineRig::Run(*again, 0.6f);
    TMachineRig::Type(*again, "SABLEMERE");
    EXPECT_EQ(again->GetPrinter()->typed, 9);
    TMachineRig::Run(*again, 5.0f);
    rig.RunBurst(*again);
    ASSERT_TRUE(again->IsDone());

    // A solved machine plays its ending through while it is made: printed
    // (the whole word shows, though the typing is not saved), fed, its text revealed.
    auto* solved = rig.Rebuild<CMiniMachineView>(*again);
    ASSERT_NE(solved, nullptr);
    EXPECT_TRUE(solved->IsDone());
    EXPECT_EQ(solved->GetPrinter()->state, 7);
    EXPECT_EQ(solved->GetPrinter()->typed, 9);
    EXPECT_FLOAT_EQ(solved->GetTextEntity()->progress, 1);
    EXPECT_FLOAT_EQ(solved->GetPrinter()->carriage, 0.5f);
    EXPECT_EQ(rig.Count("hook OnReady machine -> true"), 1);
}

TEST(CMiniMachineView, BadDataIsSaidAndTheMachineComesThrough)
{
    TMachineRig rig;
    rig.ExpectSaid<CMiniMachineView>(
        {
            {"PRINTER", "NOPRINTER", "no printer"},
            {R"(<LETTER id="3")", R"(<LETTER id="12")", "no letter 3 of 9"},
            {R"(<LETTER id="4")", R"(<LETTER id="0")", "a second letter 0"},
            {R"(soplo="soplo2")", R"(soplo="nowhere")", "the nozzle \"nowhere\""},
            {R"(<BUTTON id="D")", R"(<BUTTON id="Q")", "no layer _Q"},
            {R"(<TEXTPROGRESS id="final_text")", R"(<TEXTPROGRESS id="lost")", "no layer lost"},
            {R"(tex="t2")", R"(tex="")", "no layer"},
        },
        [&rig](const std::string& text) { return rig.Start(text); },
        [](CMiniMachineView& view) {
            TMachineRig::Run(view, 0.6f);
            TMachineRig::Type(view, "SABLEMERE");
            TMachineRig::Run(view, 5.0f);
            view.OnSkip();
            TMachineRig::Run(view, 5.0f);
        });

    // A printer without letters: nothing to type, the ending runs as soon as the carriage is home.
    testing::internal::CaptureStderr();
    std::string text = rig.definition;
    text.erase(text.find("<LETTER"), text.rfind("</PRINTER>") - text.find("<LETTER"));
    CMiniMachineView* empty = rig.Start(text);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no letters"), std::string::npos);
    ASSERT_NE(empty, nullptr);
    TMachineRig::Run(*empty, 0.6f);
    EXPECT_NE(empty->GetEndingStep(), 0);

    // Without a printer the skip lets the caller finish at once.
    testing::internal::CaptureStderr();
    CMiniMachineView* bare = rig.Start(rig.Edited("PRINTER", "NOPRINTER"));
    testing::internal::GetCapturedStderr();
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->OnSkip());
}

// The last right letter wins the puzzle. The print-out that follows (some
// four seconds) used to lose it: the typing is not saved and the finish came
// only at its end, so a quit, a save or a kill meanwhile brought the machine
// back blank. From the last letter on, the machine comes back printed and
// completes once when it opens; the killed run left no save of its own.
TEST(CMiniMachineView, TheLastRightLetterWinsAndAMachineLeftDuringThePrintOutComesBackPrinted)
{
    for (const int frames : {0, 20, 69}) {
        for (const bool killed : {false, true}) {
            SCOPED_TRACE(std::to_string(frames) + " frames after the last letter" + (killed ? ", killed" : ", saved"));
            TMachineRig rig;
            CMiniMachineView* view = rig.Start(rig.definition);
            ASSERT_NE(view, nullptr);
            TMachineRig::Run(*view, 0.6f);
            TMachineRig::Type(*view, "SABLEMER");
            EXPECT_FALSE(view->IsWon());
            TMachineRig::Press(*view, 'E');
            EXPECT_TRUE(view->IsWon());
            EXPECT_EQ(TPuzzleRig::Recorded("machine"), CMiniGame::kWinDecided);
            for (int f = 0; f < frames; ++f)
                view->Update(0.05f);
            ASSERT_EQ(CurrentMiniFinish, nullptr);
            ASSERT_FALSE(view->IsDone());

            CMiniMachineView* again = nullptr;
            if (killed) {
                // Nothing saved: the next start reads the files and builds the view from its definition.
                rig.quest->ForgetView(view);
                delete view;
                DestroyProfileStore();
                CreateProfileStore();
                again = rig.Make<CMiniMachineView>();
            } else {
                again = rig.Rebuild<CMiniMachineView>(*view);
            }
            ASSERT_NE(again, nullptr);
            again->OnOpen();
            EXPECT_TRUE(again->IsDone());
            EXPECT_EQ(again->GetPrinter()->typed, 9);
            EXPECT_EQ(again->GetPrinter()->state, 7);
            EXPECT_FLOAT_EQ(again->GetTextEntity()->progress, 1);
            TMachineRig::Run(*again, 6.0f);
            EXPECT_EQ(rig.Count("hook OnReady machine -> true"), 1);
            EXPECT_EQ(rig.Count("effect start CMiniFinish (machine)"), 0);
        }
    }
}

// The last right letter, then the print-out, the burst and every build: a
// save at any frame of them builds the machine printed and done once, as
// the save taken once it was done shows it.
TEST(CMiniMachineView, AWinByTheLastLetterIsKeptAtEveryFrameOfWhatFollows)
{
    TMachineRig rig;
    TClosingRuns runs(
        rig, "machine",
        [&rig]() -> CMiniGame* { return rig.Start(rig.definition); },
        [](CMiniGame& game) {
            auto& view = static_cast<CMiniMachineView&>(game);
            TMachineRig::Run(view, 0.6f);
            TMachineRig::Type(view, "SABLEMER");
            TMachineRig::Press(view, 'E');
        });
    ExpectAWinKeptFromItsWinningMove(runs);
    // Won by play, it takes no more moves.
    ExpectAWonPuzzleTakesNoMove(WonRunsOf(runs));
}
