/*
 * Exercises the balance puzzle, in which weights are dropped on two pans hung from a beam. A
 * weight goes from the view into the quest's hand and, by a click on a pan, onto that pan or its
 * partner; the updates then turn the pans' loads into the beam's imbalance, a target angle and a
 * tilt that carries the pans along. When the beam comes level with weights on it, the tube is
 * marked done and the pieces leave as movers among the quest's effects. Since loads and tilt
 * change in Update, the tests run a number of updates between a drop and the check of its outcome.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "scene/entities/CVisual.h"
#include "tests/views/PuzzleTestSupport.h"
#include "views/CWeighterView.h"
#include "views/effects/CEntityMover.h"

namespace {

// Weight puts this into each GIR, so all the rig's weights share one Pick function. The CDATA
// section keeps the XML parser from reading the script as markup.
const char* const kCatch = R"(<SCRIPT><![CDATA[function Pick() CatchObj(myId) return 'true' end]]></SCRIPT>)";

// The view "weight": a beam 400 wide centred at (700, 310), the left pan at
// (530, 350), the right one at (870, 350), weights of 1 and 2 and two tubes of 3.
struct TBalanceRig : TPuzzleRig {
    TBalanceRig()
    {
        CopyAsset("effects/hog_fly.xml");
        // Filed under "weight", the name of the view, although the folder is called "balance".
        // Entries are left, top, width and height: chasha1 at (480, 320), 100 by 60, has its
        // centre at (530, 350).
        quest->AddAsset("weight", WritePictureFolder("balance", {{"back", 0, 0, 64, 48},
                                                                 {"beam", 500, 300, 400, 20},
                                                                 {"chasha1", 480, 320, 100, 60},
                                                                 {"chasha2", 820, 320, 100, 60},
                                                                 {"w1", 100, 600, 40, 40},
                                                                 {"w2", 160, 600, 40, 40},
                                                                 {"prob", 300, 600, 20, 60},
                                                                 {"prob2", 340, 600, 20, 60},
                                                                 {"prob_place", 860, 300, 20, 20},
                                                                 {"_w1_place_left", 510, 320, 10, 10},
                                                                 {"_w2_place_left", 540, 320, 10, 10}}));
    }

    // Takes the left pan's attributes as raw text, so a test can withhold allow="true". The quest
    // owns the view and the caller gets a bare pointer, null if the element gave a view of another
    // class.
    CWeighterView* Make(const std::string& leftPan = R"(allow="true")", const std::string& friction = "0")
    {
        TXmlNode root("file");
        // The weights are chosen to balance: 1 + 2 on the left against prob, whose 3.9 counts as 3
        // once it lies on the pan.
        ParseXml(R"(<WEIGHTER name="weight" type="base"><CHASHA id="chasha1" )" + leftPan +
                     R"(/><CHASHA id="chasha2"/><WEIGHER id="beam" friction=")" + friction + R"("/>)" +
                     Weight("w1", "1") + Weight("w2", "2") + Weight("prob", "3.9") + Weight("prob2", "3") +
                     "</WEIGHTER>",
                 root);
        TXmlNode* element = nullptr;
        root.NextChild(&element);
        auto* view = SafeCast<CWeighterView>(quest->CreateView(*element));
        if (view)
            quest->SetCurrentView(view);
        return view;
    }

    static std::string Weight(const std::string& id, const std::string& mass)
    {
        return R"(<GIR id=")" + id + R"(" w=")" + mass + R"(">)" + kCatch + "</GIR>";
    }

    // Null both for an unknown id and for an entity of another class. A weight held in the hand is
    // in no view and is not found either, while one lying on a pan is.
    template <class T>
    T* Find(IView& view, const std::string& id)
    {
        return SafeCast<T>(view.FindEntity(id));
    }

    // Takes the weight into the hand as its Pick would, then clicks the pan's centre.
    bool Drop(IView& view, const std::string& weight, const std::string& pan)
    {
        quest->TakeIntoHand(view.DetachEntity(view.FindEntity(weight)));
        // Read anew for each drop, because the pans move with the beam and an earlier centre may
        // no longer lie on the pan.
        const TPoint at = Find<Chasha>(view, pan)->GetVisual()->GetPos();
        // True means that the pan took the click, not that it took the weight: a pan that isn't
        // allowed yet answers true and leaves the weight in the hand.
        return view.FindEntity(pan)->OnClick(at.x, at.y);
    }

    // Counts the flights of one class and passes over other effects of the quest. The tests use it
    // as the sign that the scale has balanced.
    int Movers()
    {
        int n = 0;
        for (int i = 0; i < quest->GetEffects().Count(); ++i)
            n += SafeCast<CHogMover>(quest->GetEffects().At(i)) != nullptr;
        return n;
    }
};

} // namespace

TEST(CWeighterView, IsAPuzzleViewOfThreeEntityKinds)
{
    TBalanceRig rig;
    CWeighterView* view = rig.Make();
    ASSERT_NE(view, nullptr);
    for (const void* id : {CWeighterView::ClassId(), CMiniGame::ClassId(), CView::ClassId(), IView::ClassId()})
        EXPECT_TRUE(view->IsKindOf(id));
    EXPECT_EQ(view->GetKind(), "WEIGHTER");
    const struct {
        const char* id;
        const char* kind;
        const void* classId;
    } pieces[] = {{"beam", "WEIGHER", Weigher::ClassId()}, {"chasha1", "CHASHA", Chasha::ClassId()},
                  {"w1", "GIR", Gira::ClassId()}};
    for (const auto& p : pieces) {
        CBaseEntity* e = view->FindEntity(p.id);
        ASSERT_NE(e, nullptr) << p.id;
        EXPECT_EQ(e->GetKind(), p.kind);
        EXPECT_TRUE(e->IsKindOf(p.classId));
        EXPECT_TRUE(e->IsKindOf(CEntity::ClassId()));
        EXPECT_TRUE(e->IsKindOf(CBaseEntity::ClassId()));
    }
    // The mass keeps its fraction as long as the weight has not been dropped.
    EXPECT_FLOAT_EQ(rig.Find<Gira>(*view, "prob")->Mass, 3.9f);
}

TEST(CWeighterView, AnEmptyBeamWithoutFrictionRestsLevelAndNeverBalances)
{
    TBalanceRig rig;
    CWeighterView* view = rig.Make();
    auto* beam = rig.Find<Weigher>(*view, "beam");
    // Five seconds at an imbalance of 0 must not pass for a solution: being level counts just when
    // there are weights on the pans.
    for (int i = 0; i < 50; ++i)
        view->Update(0.1f);
    EXPECT_EQ(beam->Angle, 0.0f);
    EXPECT_EQ(beam->Imbalance, 0.0f);
    EXPECT_EQ(rig.Find<Gira>(*view, "prob")->GetValue("done"), "");
    EXPECT_EQ(rig.Movers(), 0);
    EXPECT_EQ(beam->GetVisual()->GetFloat("entity.angle"), 0.0f);
}

// Friction acts like a load even on empty pans. One unit gives a target of 0.026; twenty would
// give 0.52 but are held at 0.26, and the sign chooses the side. A single update covers part of
// the way, with a longer step for the farther target.
TEST(CWeighterView, TheBeamStepsTowardsAClampedTargetAndStopsOnIt)
{
    const struct {
        const char* friction;
        float target, step;
    } cases[] = {{"1", 0.026f, 0.006f}, {"20", 0.26f, 0.025f}, {"-20", -0.26f, 0.025f}};
    for (const auto& c : cases) {
        TBalanceRig rig;
        CWeighterView* view = rig.Make();
        auto* beam = rig.Find<Weigher>(*view, "beam");
        auto* left = rig.Find<Chasha>(*view, "chasha1");
        auto* right = rig.Find<Chasha>(*view, "chasha2");
        beam->SetValue("friction", c.friction);
        // Updates the beam alone, so the pans are moved by its tilt and by nothing else.
        beam->Update(0.1f);
        EXPECT_FLOAT_EQ(beam->TargetAngle, c.target) << c.friction;
        EXPECT_FLOAT_EQ(std::fabs(beam->Angle), c.step) << c.friction;
        // Waits for exact equality of floats, which requires that the beam lands on its target
        // instead of circling around it. The limit of 100 ends the loop if it does not, and the
        // check below then fails.
        for (int i = 0; i < 100 && beam->Angle != beam->TargetAngle; ++i)
            beam->Update(0.1f);
        EXPECT_EQ(beam->Angle, beam->TargetAngle) << c.friction;
        // Tilted to the right, the right pan hangs lower and the left one higher.
        const int sign = c.target > 0 ? 1 : -1;
        // 350 is the height at which both pans rest, and y grows downwards. Multiplying by the
        // sign lets one check serve both directions.
        EXPECT_EQ(sign * (right->GetVisual()->GetPos().y - 350) > 0, true) << c.friction;
        EXPECT_EQ(sign * (left->GetVisual()->GetPos().y - 350) < 0, true) << c.friction;
        // At rest on the target the pans are left where they are.
        right->GetVisual()->SetPos(1, 2);
        beam->Update(0.1f);
        EXPECT_EQ(right->GetVisual()->GetPos(), TPoint(1, 2));
    }
}

TEST(CWeighterView, TheTubeGoesOnTheRightPanOnlyOnce)
{
    TBalanceRig rig;
    CWeighterView* view = rig.Make();
    auto* left = rig.Find<Chasha>(*view, "chasha1");
    auto* right = rig.Find<Chasha>(*view, "chasha2");
    // Clicked on the left pan, the tube still goes to the right one; the clicked pan swings.
    EXPECT_TRUE(rig.Drop(*view, "prob", "chasha1"));
    ASSERT_EQ(right->GetWeights().size(), 1u);
    auto* tube = right->GetWeights().front();
    EXPECT_TRUE(tube->OnPan);
    EXPECT_FLOAT_EQ(tube->Mass, 3.0f);  // truncated to whole units
    // The tube locks itself once it is on the pan, so a click can't take it off again.
    EXPECT_EQ(tube->GetValue("pick"), "false");
    EXPECT_EQ(rig.quest->GetHandItem(), nullptr);
    // Putting a weight on a pan also returns it to the view, so it can be found by id as before.
    EXPECT_EQ(view->FindEntity("prob"), tube);
    EXPECT_GT(left->SwingAmplitude, 0.0f);

    // The right pan already has its tube, so a second one is refused and the click reports false.
    EXPECT_FALSE(rig.Drop(*view, "prob2", "chasha2"));
    EXPECT_EQ(right->GetWeights().size(), 1u);
}

TEST(CWeighterView, AWeightStandsOnItsPlaceWhereverThePanWasClickedAndRidesTheTilt)
{
    // The place of w1 is centred at (515, 325), the left pan rests at (530, 350): the
    // weight stands 15 left of and 25 above the pan's centre, wherever the click fell on
    // the pan, while the pan swings from the tube's drop and the beam tilts towards it.
    const TPoint clicks[] = {{0, 0}, {45, 28}, {-48, -29}, {30, -20}};
    for (const TPoint& click : clicks) {
        TBalanceRig rig;
        CWeighterView* view = rig.Make();
        auto* beam = rig.Find<Weigher>(*view, "beam");
        auto* left = rig.Find<Chasha>(*view, "chasha1");
        ASSERT_TRUE(rig.Drop(*view, "prob", "chasha2"));
        for (int i = 0; i < 4; ++i)
            view->Update(0.3f);
        // The case is worth something just with a tilted beam and a swinging pan, so both are
        // asserted before the weight is dropped.
        ASSERT_NE(beam->Angle, 0.0f);
        ASSERT_NE(left->GetVisual()->GetFloat("entity.angle"), 0.0f);
        // Done by hand instead of through Drop, which clicks the centre; here the click must fall
        // off it. The offsets stay within the pan's half size of 50 by 30.
        rig.quest->TakeIntoHand(view->DetachEntity(view->FindEntity("w1")));
        const TPoint pan = left->GetVisual()->GetPos();
        const TPoint at(pan.x + click.x, pan.y + click.y);
        // The held weight rides with the pointer.
        rig.quest->GetHandItem()->GetVisual()->SetPos(at.x, at.y);
        ASSERT_TRUE(left->OnClick(at.x, at.y)) << click.x << "," << click.y;
        auto* weight = rig.Find<Gira>(*view, "w1");
        ASSERT_NE(weight, nullptr);
        EXPECT_EQ(weight->PanOffset, TPoint(-15, -25)) << click.x << "," << click.y;
        // Once the swing is over it stands there on the pan, at whatever tilt the beam came to.
        for (int i = 0; i < 100; ++i)
            view->Update(0.1f);
        ASSERT_NE(beam->Angle, 0.0f);
        const TPoint now = left->GetVisual()->GetPos();
        EXPECT_EQ(weight->GetVisual()->GetPos(), TPoint(now.x - 15, now.y - 25)) << click.x << "," << click.y;
    }
}

TEST(CWeighterView, InTheViewWeightNothingIsDroppedUntilTheLeftPanIsAllowed)
{
    TBalanceRig rig;
    // No allow attribute on the left pan: the click is accepted, the weight stays in the hand, and
    // so the view does not find it.
    CWeighterView* view = rig.Make("");
    auto* left = rig.Find<Chasha>(*view, "chasha1");
    EXPECT_TRUE(rig.Drop(*view, "w1", "chasha1"));
    EXPECT_TRUE(left->GetWeights().empty());
    ASSERT_NE(rig.quest->GetHandItem(), nullptr);
    EXPECT_EQ(view->FindEntity("w1"), nullptr);

    // The pan reads the value at the click, so the very weight still in the hand can be dropped by
    // clicking once more.
    left->SetValue("allow", "true");
    const TPoint at = left->GetVisual()->GetPos();
    EXPECT_TRUE(left->OnClick(at.x, at.y));
    ASSERT_EQ(left->GetWeights().size(), 1u);
    EXPECT_TRUE(left->GetWeights().front()->OnPan);
    EXPECT_EQ(rig.quest->GetHandItem(), nullptr);
    EXPECT_NE(view->FindEntity("w1"), nullptr);
}

TEST(CWeighterView, ALevelBeamWithWeightsMarksTheTubeAndSendsEverythingHome)
{
    TBalanceRig rig;
    CWeighterView* view = rig.Make();
    auto* beam = rig.Find<Weigher>(*view, "beam");
    auto* left = rig.Find<Chasha>(*view, "chasha1");
    ASSERT_TRUE(rig.Drop(*view, "prob", "chasha2"));
    view->Update(0.1f);
    ASSERT_TRUE(rig.Drop(*view, "w1", "chasha1"));
    // With 3 against 1 the scale is off balance; w2 then brings the left side to 3.
    view->Update(0.1f);
    EXPECT_NE(beam->Imbalance, 0.0f);
    ASSERT_TRUE(rig.Drop(*view, "w2", "chasha1"));
    // Fetched before the balance, because afterwards the view no longer finds the tube. The entity
    // itself lives on and can still be asked for its value.
    CBaseEntity* tube = view->FindEntity("prob");
    // Stops at the first flight or after 20 seconds; in the second case the checks below fail
    // instead of the test hanging.
    for (int i = 0; i < 200 && rig.Movers() == 0; ++i)
        view->Update(0.1f);
    EXPECT_EQ(beam->Angle, 0.0f);
    EXPECT_EQ(tube->GetValue("done"), "true");
    // One flight each for the tube, w1 and w2, which have left both the pans and the view.
    EXPECT_EQ(rig.Movers(), 3);
    EXPECT_TRUE(left->GetWeights().empty());
    EXPECT_EQ(view->FindEntity("w1"), nullptr);
    EXPECT_EQ(view->FindEntity("prob"), nullptr);
}

TEST(CWeighterView, AFrictionThatIsNoNumberIsSaidOnceAndTheSolutionStillBalances)
{
    TBalanceRig rig;
    // Capturing begins before the view is made, so a message written during loading would be
    // counted as well.
    testing::internal::CaptureStderr();
    CWeighterView* view = rig.Make(R"(allow="true")", "nan");
    ASSERT_NE(view, nullptr);
    auto* beam = rig.Find<Weigher>(*view, "beam");
    ASSERT_TRUE(rig.Drop(*view, "prob", "chasha2"));
    ASSERT_TRUE(rig.Drop(*view, "w1", "chasha1"));
    ASSERT_TRUE(rig.Drop(*view, "w2", "chasha1"));
    CBaseEntity* tube = view->FindEntity("prob");
    for (int i = 0; i < 200 && rig.Movers() == 0; ++i)
        view->Update(0.1f);
    const std::string said = testing::internal::GetCapturedStderr();
    // A NaN that got into the angle would stay there through any sum and equal nothing, so
    // reaching exactly 0 shows that the friction was left out.
    EXPECT_EQ(beam->Angle, 0.0f);
    EXPECT_EQ(tube->GetValue("done"), "true");
    // Read at every update, said once.
    const std::string line = "beam friction nan is no finite number";
    const size_t first = said.find(line);
    ASSERT_NE(first, std::string::npos) << said;
    // Searches on from just behind the first hit; npos means that the line was not repeated in up
    // to 200 updates.
    EXPECT_EQ(said.find(line, first + 1), std::string::npos) << said;
}

TEST(CWeighterView, TakingAWeightOffSwingsThePansAndTheSaveMakesItTakeable)
{
    TBalanceRig rig;
    CWeighterView* view = rig.Make();
    auto* left = rig.Find<Chasha>(*view, "chasha1");
    auto* right = rig.Find<Chasha>(*view, "chasha2");
    ASSERT_TRUE(rig.Drop(*view, "w2", "chasha1"));
    auto* weight = rig.Find<Gira>(*view, "w2");
    weight->SetValue("pick", "false");
    TXmlNode saved("WEIGHER");
    // Saving the beam changes the weights lying on its pans: "pick" goes back to "true", so that a
    // weight locked at that moment can be taken again.
    rig.Find<Weigher>(*view, "beam")->Save(saved);
    EXPECT_EQ(weight->GetValue("pick"), "true");

    // Let the drop's swing die out, then take the weight off.
    for (int i = 0; i < 100; ++i)
        view->Update(0.1f);
    // An amplitude at or below 0 means that the pan is at rest. This matters here, since a pan
    // still in motion would not start the new swing checked below.
    ASSERT_LE(left->SwingAmplitude, 0.0f);
    const TPoint at = weight->GetVisual()->GetPos();
    view->Update(0.01f);
    EXPECT_TRUE(weight->OnClick(at.x, at.y));
    EXPECT_FALSE(weight->OnPan);
    // Both pans swing, not just the one that was relieved.
    EXPECT_FLOAT_EQ(left->SwingAmplitude, 5.0f);
    EXPECT_FLOAT_EQ(right->SwingAmplitude, 5.0f);
    EXPECT_LE(right->SwingPhase, 0.0f);
    // The click merely clears OnPan; it is the pan's own update that drops the weight from its
    // list and adds up the mass again.
    left->Update(0.1f);
    EXPECT_TRUE(left->GetWeights().empty());
    EXPECT_FLOAT_EQ(left->Mass, 0.0f);
    // A pan still swinging gets another second instead of a new swing.
    left->StartSwing(5, false);
    EXPECT_FLOAT_EQ(left->SwingHold, 1.0f);
}

// A weight or a pan that a script takes away (PickObj) has left the puzzle
// as it flies to the inventory: its pan no longer counts the weight, so the
// scale does not balance by it, and the beam no longer counts the pan.
TEST(CWeighterView, AWeightOrPanTakenAwayNoLongerWeighs)
{
    {
        SCOPED_TRACE("a weight on the left pan");
        TBalanceRig rig;
        CWeighterView* view = rig.Make();
        auto* left = rig.Find<Chasha>(*view, "chasha1");
        ASSERT_TRUE(rig.Drop(*view, "prob", "chasha2"));
        ASSERT_TRUE(rig.Drop(*view, "w1", "chasha1"));
        ASSERT_TRUE(rig.Drop(*view, "w2", "chasha1"));
        rig.quest->PickObj("w2", "", "");
        ASSERT_EQ(view->FindEntity("w2"), nullptr);
        // Two seconds with 3 against 1. If the pan still counted w2, the beam would come level and
        // the tube would be marked as solved.
        for (int i = 0; i < 20; ++i)
            view->Update(0.1f);
        EXPECT_FLOAT_EQ(left->Mass, 1.0f);
        EXPECT_EQ(left->GetWeights().size(), 1u);
        CBaseEntity* tube = view->FindEntity("prob");
        EXPECT_TRUE(tube && tube->GetValue("done") != "true");
        // The picked weight's way to the inventory is not counted by Movers either, so 0 means
        // that nothing was sent home.
        EXPECT_EQ(rig.Movers(), 0);
    }
    {
        SCOPED_TRACE("the right pan with the tube");
        TBalanceRig rig;
        CWeighterView* view = rig.Make();
        auto* beam = rig.Find<Weigher>(*view, "beam");
        ASSERT_TRUE(rig.Drop(*view, "prob", "chasha2"));
        // The pan's load has to reach the beam before the imbalance can show it, and two updates
        // leave room for that: 3 on the right against an empty left pan.
        view->Update(0.1f);
        view->Update(0.1f);
        EXPECT_FLOAT_EQ(beam->Imbalance, 3.0f);
        rig.quest->PickObj("chasha2", "", "");
        view->Update(0.1f);
        // With one pan gone there is nothing to compare, so the imbalance falls to 0 instead of
        // keeping the last value.
        EXPECT_FLOAT_EQ(beam->Imbalance, 0.0f);
    }
}

TEST(CWeighterView, AWeightTakenAwayFromItsPanTakesNoPressMeantForThePan)
{
    // A script takes the weight while the press that reached it is still being
    // offered: the weight stands in no view any more and the press passes it by.
    TBalanceRig rig;
    CWeighterView* view = rig.Make();
    ASSERT_TRUE(rig.Drop(*view, "w1", "chasha1"));
    auto* weight = rig.Find<Gira>(*view, "w1");
    ASSERT_NE(weight, nullptr);
    ASSERT_TRUE(weight->OnPan);
    const TPoint at = weight->GetVisual()->GetPos();
    rig.quest->PickObj("w1", "", "");
    // The weight object still exists after being picked but has no owner. OnClick has to notice
    // this and return false, which leaves the press to whatever lies beneath.
    ASSERT_EQ(weight->GetOwner(), nullptr);
    EXPECT_FALSE(weight->OnClick(at.x, at.y));
}

TEST(CWeighterView, WithoutALeftPanTheBeamStaysInert)
{
    TBalanceRig rig;
    TXmlNode root("file");
    // Written out here because Make puts in both pans. The friction of 5 would tilt a complete
    // beam, so the angle of 0 shows that a beam missing a pan does nothing at all.
    ParseXml(R"(<WEIGHTER name="weight"><CHASHA id="chasha2"/><WEIGHER id="beam" friction="5"/></WEIGHTER>)", root);
    TXmlNode* element = nullptr;
    root.NextChild(&element);
    auto* view = SafeCast<CWeighterView>(rig.quest->CreateView(*element));
    ASSERT_NE(view, nullptr);
    auto* beam = rig.Find<Weigher>(*view, "beam");
    view->Update(0.1f);
    EXPECT_EQ(beam->Angle, 0.0f);
    EXPECT_EQ(beam->Pan1.GetRaw(), nullptr);
    EXPECT_EQ(beam->Imbalance, 0.0f);
}
