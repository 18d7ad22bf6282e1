#include <gtest/gtest.h>

#include <cmath>

#include "minigames/CMiniClockView.h"
#include "scene/entities/CVisual.h"
#include "tests/views/PuzzleTestSupport.h"

namespace {

constexpr float kStep = 0.52359879f;

// A clock face 800 x 600 whose hands turn about (400, 300): each hand a bar
// pointing up from the centre, its hit picture a wider bar about the same pivot.
struct TClockRig : TPuzzleRig {
    TClockRig()
    {
        quest->AddAsset("room", WritePictureFolder("clock", {{"back", 0, 0, 64, 48},
                                                             {"strelka_h", 390, 200, 20, 100},
                                                             {"strelka_h_alpha", 380, 190, 40, 110},
                                                             {"strelka_m", 395, 150, 10, 150},
                                                             {"strelka_m_alpha", 385, 140, 30, 160},
                                                             {"strelka_s", 398, 130, 4, 170},
                                                             {"strelka_s_alpha", 390, 120, 20, 180}}));
    }

    static std::string Hand(const char* id, float angle, int length)
    {
        const int width = std::string(id) == "strelka_h" ? 40 : std::string(id) == "strelka_m" ? 30 : 20;
        const int bar = std::string(id) == "strelka_h" ? 20 : std::string(id) == "strelka_m" ? 10 : 4;
        return std::string("<CLOCKARROW id=\"") + id + "\" cent_x=\"" + std::to_string(bar / 2) + "\" cent_y=\"" +
               std::to_string(length) + "\" alpha_cent_x=\"" + std::to_string(width / 2) + "\" alpha_cent_y=\"" +
               std::to_string(length + 10) + "\" common_cent_x=\"400\" common_cent_y=\"300\" cur_angle=\"" +
               std::to_string(angle) + "\"/>";
    }

    // Hour up, minute to the right, second down; the target 10:10:30 unless given.
    static std::string AllHands()
    {
        return Hand("strelka_h", 0, 100) + Hand("strelka_m", 1.5707964f, 150) + Hand("strelka_s", 3.1415927f, 170);
    }

    CMiniClockView* Make(const std::string& attributes = R"(dest_hour="10" dest_min="10" dest_sec="30" is_init="true")",
                         const std::string& hands = AllHands())
    {
        TXmlNode root("file");
        ParseXml(R"(<MINICLOCKVIEW name="room" type="child" )" + attributes + ">" + kPuzzleScript +
                     "<MINI seen=\"1\"/>" + hands + "</MINICLOCKVIEW>",
                 root);
        TXmlNode* element = nullptr;
        root.NextChild(&element);
        auto* view = SafeCast<CMiniClockView>(quest->CreateView(*element));
        if (view)
            view->Update(0);
        return view;
    }

    // A drag as the player makes it: press on the hand, move, release, one frame.
    static void Drag(CMiniClockView& view, TPoint from, TPoint to)
    {
        view.OnMouseMove(from.x, from.y);
        view.OnMouseDown(from.x, from.y);
        view.OnMouseMove(to.x, to.y);
        view.OnMouseUp(to.x, to.y);
        view.Update(0.02f);
    }
};

// A point at that angle (0 up, clockwise) and distance from the clock's centre.
TPoint At(float angle, float radius)
{
    return TPoint(static_cast<int>(std::lround(400 + radius * std::sin(angle))),
                  static_cast<int>(std::lround(300 - radius * std::cos(angle))));
}

} // namespace

TEST(CMiniClockView, HandsSnapForwardFromJustBeforeAMarkAndNegativeAnglesCountFromTheTop)
{
    const struct {
        float angle;
        int index;
    } cases[] = {
        {0, 0},
        {kStep - 0.104f + 0.001f, 1},   // 0.104 before a mark already counts as it
        {kStep - 0.104f - 0.001f, 0},   // just before that: the mark below
        {3 * kStep + 0.4f, 3},
        {-0.05f, 0},                    // a little left of 12: still 12
        {-0.2f, 11},                    // left half above the centre: 9 to 11
        {-1.5f, 9},
        {-kStep - 0.2f, 10},
        {6.2831855f - 0.104f + 0.001f, 0},  // the 12 o'clock of a full turn is mark 0, never 12
        {6.2831855f + kStep, 1},            // data beyond the full turn: the same mark as within it
        {-6.2831855f - 0.2f, 11},
        {NAN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CClockArrowEntity::SnapIndex(c.angle), c.index) << c.angle;
}

TEST(CMiniClockView, IsAViewOfItsOwnKindWhoseHandsKeepTheirPivots)
{
    TClockRig rig;
    CMiniClockView* view = rig.Make();
    ASSERT_NE(view, nullptr);
    for (const void* id : {CMiniClockView::ClassId(), CView::ClassId(), IView::ClassId()})
        EXPECT_TRUE(view->IsKindOf(id));
    EXPECT_FALSE(view->IsKindOf(CMiniGame::ClassId()));
    EXPECT_EQ(view->GetKind(), "MINICLOCKVIEW");
    ASSERT_EQ(view->GetHands().size(), 3u);
    CClockArrowEntity* hour = view->FindHand("strelka_h");
    for (const void* id : {CClockArrowEntity::ClassId(), CEntity::ClassId(), CBaseEntity::ClassId()})
        EXPECT_TRUE(hour->IsKindOf(id));
    EXPECT_EQ(hour->GetValue("pick"), "false");
    EXPECT_EQ(hour->GetVisual()->GetPos(), TPoint(400, 300));
    EXPECT_EQ(hour->commonX, 400);
    EXPECT_FLOAT_EQ(view->FindHand("strelka_m")->GetVisual()->GetFloat("entity.angle"), 1.5707964f);
}

TEST(CMiniClockView, ADraggedHandFollowsTheMouseAndSnapsWithItsSounds)
{
    TClockRig rig;
    CMiniClockView* view = rig.Make();
    ASSERT_NE(view, nullptr);
    CClockArrowEntity* hour = view->FindHand("strelka_h");
    // Up and to the left of the centre: a negative angle, the mark of 10.
    rig.Drag(*view, At(0, 70), At(-2 * kStep, 120));
    EXPECT_EQ(hour->index, 10);
    EXPECT_FLOAT_EQ(hour->curAngle, 10 * kStep);
    EXPECT_FLOAT_EQ(hour->GetVisual()->GetFloat("entity.angle"), 10 * kStep);
    EXPECT_EQ(hour->state, CClockArrowEntity::kIdle);
    EXPECT_EQ(LinesOf(rig.log, "sound"), (std::vector<std::string>{"sound clock1", "sound clock2"}));
    // Below the centre on the left: half a turn is added.
    rig.Drag(*view, At(10 * kStep, 70), At(7 * kStep + 0.1f, 100));
    EXPECT_EQ(hour->index, 7);
    // A press beside every hand starts no drag; its release snaps nothing.
    rig.log.clear();
    rig.Drag(*view, TPoint(700, 500), TPoint(700, 520));
    EXPECT_TRUE(LinesOf(rig.log, "sound").empty());
    EXPECT_EQ(hour->index, 7);
}

TEST(CMiniClockView, TheTargetTimeFinishesOnceAndOnlyAfterTheQuestStartedTheClock)
{
    TClockRig rig;
    CMiniClockView* view = rig.Make(R"(dest_hour="10" dest_min="10" dest_sec="30")");
    ASSERT_NE(view, nullptr);
    // Not started: the hands do not follow the mouse, a release snaps but never finishes.
    EXPECT_FALSE(view->OnMouseMove(400, 230));
    rig.Drag(*view, At(0, 70), At(0.3f, 70));
    view->FindHand("strelka_h")->index = 10;
    view->FindHand("strelka_m")->index = 2;
    view->FindHand("strelka_s")->index = 6;
    view->CompareHands();
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 0);
    EXPECT_NE(view->GetValue("is_done"), "true");
    view->FindHand("strelka_m")->index = 0;
    view->FindHand("strelka_s")->index = 0;

    view->SetValue("is_init", "true");
    rig.Drag(*view, At(0, 70), At(-2 * kStep, 70));        // hour to 10
    rig.Drag(*view, At(1.5707964f, 120), At(2 * kStep, 120));  // minute to 10 past
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 0);
    rig.Drag(*view, At(3.1415927f, 150), At(6 * kStep, 150));  // second to 30
    EXPECT_EQ(view->GetValue("is_done"), "true");
    EXPECT_TRUE(view->IsDone());
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
    // Done: hands cannot be dragged, moves are taken, the test does not run again.
    EXPECT_FALSE(view->FindHand("strelka_s")->OnClick(At(6 * kStep, 150).x, At(6 * kStep, 150).y));
    EXPECT_TRUE(view->OnMouseMove(10, 10));
    view->CheckTime();
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
    EXPECT_TRUE(LinesOf(rig.log, "effect start CMiniFinish").empty());
}

TEST(CMiniClockView, HourTwelveIsNeverReachedAndAClockWithoutAHandNeverFinishes)
{
    const struct {
        const char* target;
        bool secondHand;
        bool finishes;
    } cases[] = {
        {R"(dest_hour="12" dest_min="0" dest_sec="0" is_init="true")", true, false},
        {R"(dest_hour="0" dest_min="0" dest_sec="0" is_init="true")", false, false},
        {R"(dest_hour="0" dest_min="0" dest_sec="0" is_init="true")", true, true},
    };
    for (const auto& c : cases) {
        TClockRig rig;
        const std::string hands = TClockRig::Hand("strelka_h", 0, 100) + TClockRig::Hand("strelka_m", 0, 150) +
                                  (c.secondHand ? TClockRig::Hand("strelka_s", 0, 170) : "");
        CMiniClockView* view = rig.Make(c.target, hands);
        ASSERT_NE(view, nullptr);
        // Every mark of the hour hand, the others on 12.
        for (int mark = 0; mark < 12; ++mark) {
            for (const auto& [id, hand] : view->GetHands())
                hand->index = id == "strelka_h" ? mark : 0;
            view->CompareHands();
        }
        EXPECT_EQ(view->GetValue("is_done") == "true", c.finishes) << c.target << " " << c.secondHand;
    }
}

TEST(CMiniClockView, SaveKeepsTheMiniElementAndADoneClockComesBackDoneShowingTheTimeItWasSetTo)
{
    TClockRig rig;
    CMiniClockView* view = rig.Make();
    ASSERT_NE(view, nullptr);
    rig.Drag(*view, At(0, 70), At(-2 * kStep, 70));
    view->CheckTime();
    TXmlNode saved("MINICLOCKVIEW");
    view->Save(saved);
    saved.Flush();
    EXPECT_EQ(saved.GetAttribute("is_done"), "true");
    std::string mini = "none";
    int hands = 0;
    for (TXmlNode* child = nullptr; saved.NextChild(&child);) {
        if (child->IsName("MINI"))
            mini = child->GetAttribute("seen");
        if (!child->IsName("CLOCKARROW"))
            continue;
        ++hands;
        // Values only: the hands place themselves from their layers.
        TXmlNode* inner = nullptr;
        EXPECT_FALSE(child->NextChild(&inner)) << child->GetAttribute("id");
    }
    EXPECT_EQ(mini, "1");
    EXPECT_EQ(hands, 3);

    saved.RestartChildren();
    auto* again = SafeCast<CMiniClockView>(rig.quest->CreateView(saved));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsDone());
    // Done, the clock kept each hand's mark as its data angle: the hour hand
    // on 10, the others where their data had them.
    EXPECT_NEAR(again->FindHand("strelka_h")->curAngle, 10 * kStep, 1e-5f);
    EXPECT_NEAR(again->FindHand("strelka_m")->curAngle, 1.5707964f, 1e-5f);
    EXPECT_NEAR(again->FindHand("strelka_s")->curAngle, 3.1415927f, 1e-5f);
    EXPECT_FALSE(again->FindHand("strelka_h")->OnClick(400, 230));
}
