#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/util/TRandom.h"
#include "minigames/CMiniGribsView.h"
#include "scene/entities/CVisual.h"
#include "tests/views/PuzzleTestSupport.h"

namespace {

// Mushrooms named by letters; each wants the letters before and after it
// (round the ring a, b, c, ...) beside it.
std::string Letter(int i, int n) { return std::string(1, static_cast<char>('a' + (i + n) % n)); }

// n places in a row, place k (80 x 40) at (100k, 300); mushroom k ("gribk",
// 40 x 40 above it) starts on place k and is named by the k-th letter of
// `starts`. Every place has a layer for every mushroom standing on it, its
// centre (100k + 40, 260). The places are listed in `order` (default 1..n).
struct TGribRig : TPuzzleRig {
    explicit TGribRig(const std::string& startSelves = "acebd") : starts(startSelves), n(static_cast<int>(starts.size()))
    {
        CopyAsset("effects/showandhide.xml");
        std::vector<TTestPicture> layers = {{"back", 0, 0, 64, 48}};
        for (int k = 1; k <= n; ++k)
            layers.push_back({"_zone" + std::to_string(k), 100 * k, 300, 80, 40});
        for (int k = 1; k <= n; ++k) {
            layers.push_back({"grib" + std::to_string(k), 100 * k + 20, 240, 40, 40});
            layers.push_back({"svet_grib" + std::to_string(k), 100 * k + 10, 220, 60, 60});
        }
        for (int k = 1; k <= n; ++k)
            for (int i = 0; i < n; ++i)
                layers.push_back({"_grib" + std::to_string(k) + "_" + Letter(i, n), 100 * k + 39, 259, 2, 2});
        quest->AddAsset("room", WritePictureFolder("gribs", layers));
        for (int k = 1; k <= n; ++k)
            order.push_back(k);
    }

    CMiniGribsView* Make(const std::string& attributes = R"(is_init="true")", unsigned seed = 1)
    {
        std::string children = kPuzzleScript;
        for (int k : order)
            children += "<PLACE id=\"_zone" + std::to_string(k) + "\" content=\"" + std::to_string(k) + "\" left=\"" +
                        std::to_string((k + n - 2) % n + 1) + "\" right=\"" + std::to_string(k % n + 1) + "\"/>";
        for (int k = 1; k <= n; ++k) {
            const int self = starts[static_cast<size_t>(k - 1)] - 'a';
            children += "<GRIB id=\"grib" + std::to_string(k) + "\" self=\"" + Letter(self, n) + "\" left=\"" +
                        Letter(self - 1, n) + "\" right=\"" + Letter(self + 1, n) + "\"/>";
        }
        EngineSrand(seed);
        return SafeCast<CMiniGribsView>(MakePuzzle(children, attributes, "MINIGRIBS"));
    }

    // The letters standing on the places, in the list's order ('-': empty).
    static std::string Ring(const CMiniGribsView& view)
    {
        std::string ring;
        for (CMiniGribPlace* place : view.GetPlaces())
            ring += place->GetGrib() ? place->GetGrib()->Self() : "-";
        return ring;
    }

    CMiniGribPlace* Place(CMiniGribsView& view, int k)
    {
        return SafeCast<CMiniGribPlace>(view.FindEntity("_zone" + std::to_string(k)));
    }

    // A click on the place (below its mushroom), one per frame as the view takes them.
    static void Click(CMiniGribsView& view, int k)
    {
        view.Update(0.01f);
        view.OnMouseDown(100 * k + 40, 330);
    }

    // The place's own click rule, the view left out: a done view (built so
    // to keep the data's arrangement) passes no press to its pieces.
    void Press(CMiniGribsView& view, int k)
    {
        view.Update(0.01f);
        Place(view, k)->OnClick(100 * k + 40, 330);
    }

    // The places into the order a, b, c, ... by taking a mushroom and setting it where it belongs.
    void Solve(CMiniGribsView& view)
    {
        for (int k = 1; k <= n; ++k) {
            const std::string want = Letter(k - 1, n);
            CMiniGribPlace* target = Place(view, k);
            if (target->GetGrib() && target->GetGrib()->Self() == want)
                continue;
            for (int j = 1; j <= n; ++j)
                if (Place(view, j)->GetGrib() && Place(view, j)->GetGrib()->Self() == want) {
                    Click(view, j);
                    Click(view, k);
                    break;
                }
        }
    }

    std::string starts;
    int n;
    std::vector<int> order;
};

} // namespace

TEST(CMiniGribsView, IsAPuzzleViewThatNeverStartsSolvedAndLightsEveryRightMushroom)
{
    // The data stand solved (a b c d e round the ring): every build shuffles them.
    for (unsigned seed : {1u, 2u, 3u, 7u, 99u}) {
        TGribRig rig("abcde");
        CMiniGribsView* view = rig.Make(R"(is_init="true")", seed);
        ASSERT_NE(view, nullptr);
        for (const void* id : {CMiniGribsView::ClassId(), CMiniGame::ClassId(), CView::ClassId(), IView::ClassId()})
            EXPECT_TRUE(view->IsKindOf(id));
        EXPECT_EQ(view->GetKind(), "MINIGRIBS");
        const std::string ring = TGribRig::Ring(*view);
        std::string sorted = ring;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, "abcde") << seed;
        EXPECT_FALSE(view->TestAll()) << seed;
        EXPECT_EQ(rig.Count("effect start CMiniFinish (room)"), 0);
        // Each light shows its mushroom's test; every mushroom stands on its place's layer.
        for (CMiniGribPlace* place : view->GetPlaces()) {
            CMiniGrib* grib = place->GetGrib();
            const bool lit = grib->IsLit();
            EXPECT_EQ(view->TestPlace(*place), lit) << ring;
            const int k = std::stoi(place->GetValue("content"));
            EXPECT_EQ(grib->GetVisual()->GetPos(), TPoint(100 * k + 40, 260));
            EXPECT_EQ(grib->GetLight()->GetPos(), TPoint(100 * k + 40, 250));
        }
    }
}

TEST(CMiniGribsView, TheArrangementStandsTheTwoMushroomsTheFirstNamesOnTheSecondAndThirdPlaces)
{
    for (unsigned seed : {1u, 2u, 3u, 7u, 99u, 1234u}) {
        TGribRig rig;
        CMiniGribsView* view = rig.Make(R"(is_init="true")", seed);
        ASSERT_NE(view, nullptr);
        const std::vector<CMiniGribPlace*>& places = view->GetPlaces();
        CMiniGrib* first = places[0]->GetGrib();
        const std::set<std::string> wanted = {first->GetValue("left"), first->GetValue("right")};
        const std::set<std::string> beside = {places[1]->GetGrib()->Self(), places[2]->GetGrib()->Self()};
        EXPECT_EQ(beside, wanted) << seed << " " << TGribRig::Ring(*view);
    }
}

TEST(CMiniGribsView, AMushroomIsRightWithItsTwoNeighboursEitherWayRoundOrAgainstAnEmptyPlace)
{
    TGribRig rig;
    // is_done: the data's arrangement stays as it is (a, c, e, b, d); the
    // places' own click rule is pressed (Press).
    CMiniGribsView* view = rig.Make(R"(is_init="true" is_done="true")");
    ASSERT_EQ(TGribRig::Ring(*view), "acebd");
    const struct {
        const char* wantLeft;
        const char* wantRight;
        bool takeLeftNeighbour;
        bool right;
    } cases[] = {
        // The mushroom on place 3 ("e") has "c" on its left and "b" on its right.
        {"c", "b", false, true},
        {"b", "c", false, true},
        {"c", "d", false, false},
        {"d", "b", false, false},
        // With the left neighbour in the hand, that side is the empty name.
        {"", "b", true, true},
        {"c", "b", true, false},
    };
    CMiniGribPlace* third = rig.Place(*view, 3);
    for (const auto& c : cases) {
        if (c.takeLeftNeighbour)
            rig.Press(*view, 2);
        third->GetGrib()->SetValue("left", c.wantLeft);
        third->GetGrib()->SetValue("right", c.wantRight);
        EXPECT_EQ(view->TestPlace(*third), c.right) << c.wantLeft << " " << c.wantRight;
        EXPECT_EQ(third->GetGrib()->IsLit(), c.right);
        if (c.takeLeftNeighbour)
            rig.Press(*view, 2);
    }
}

TEST(CMiniGribsView, AMushroomPutOnAnOccupiedPlaceSendsTheOtherToTheFirstEmptyPlace)
{
    const struct {
        std::vector<int> order;  // the place list
        bool emptyFive;          // place 5 has lost its mushroom
        int take, put;
        const char* ring;        // afterwards, in list order
    } cases[] = {
        {{1, 2, 3, 4, 5}, false, 3, 1, "ecabd"},
        {{1, 2, 3, 4, 5}, false, 5, 4, "acedb"},
        // Back where it came from: nothing moves.
        {{1, 2, 3, 4, 5}, false, 2, 2, "acebd"},
        // The list's first empty place (5), not the place the mushroom came from (2).
        {{1, 5, 2, 3, 4}, true, 2, 1, "ca-eb"},
    };
    for (const auto& c : cases) {
        TGribRig rig("acebd");
        rig.order = c.order;
        CMiniGribsView* view = rig.Make(R"(is_init="true" is_done="true")");
        if (c.emptyFive) {
            rig.Press(*view, 5);
            ASSERT_NE(rig.quest->GetHandItem(), nullptr);
            rig.quest->ClearHand().reset();
        }
        rig.Press(*view, c.take);
        ASSERT_NE(SafeCast<CMiniGrib>(rig.quest->GetHandItem()), nullptr);
        EXPECT_EQ(rig.Place(*view, c.take)->GetGrib(), nullptr);
        rig.Press(*view, c.put);
        EXPECT_EQ(rig.quest->GetHandItem(), nullptr);
        EXPECT_EQ(TGribRig::Ring(*view), c.ring) << c.take << " onto " << c.put;
        // Every mushroom stands where its place says, and the place names it.
        for (CMiniGribPlace* place : view->GetPlaces())
            if (CMiniGrib* grib = place->GetGrib()) {
                const int k = std::stoi(place->GetValue("content"));
                EXPECT_EQ(grib->GetVisual()->GetPos(), TPoint(100 * k + 40, 260));
                EXPECT_EQ(place->GetValue("grib"), grib->GetId());
                EXPECT_EQ(grib->GetOwner(), view);
            }
    }
}

TEST(CMiniGribsView, AHeldMushroomStaysOnARightClickAndGoesBackToItsPlaceWhenTheQuestGivesItBack)
{
    TGribRig rig;
    CMiniGribsView* view = rig.Make();
    const std::string before = TGribRig::Ring(*view);
    TGribRig::Click(*view, 4);
    auto* held = SafeCast<CMiniGrib>(rig.quest->GetHandItem());
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(view->OnRightMouseDown(440, 330));
    EXPECT_EQ(rig.quest->GetHandItem(), held);
    // The hint probes the give-back: the mushroom stays in the hand.
    rig.quest->probeMode = true;
    rig.quest->PushFromHand();
    rig.quest->probeMode = false;
    EXPECT_EQ(rig.quest->GetHandItem(), held);
    // A real give-back (a save, a location switch, a click on the strip) sets it on the empty place.
    rig.quest->PushFromHand();
    EXPECT_EQ(rig.quest->GetHandItem(), nullptr);
    EXPECT_EQ(TGribRig::Ring(*view), before);
    EXPECT_EQ(rig.Place(*view, 4)->GetGrib(), held);
    EXPECT_EQ(held->GetVisual()->GetPos(), TPoint(440, 260));
    EXPECT_TRUE(rig.Logged("hand grib4 back onto _zone4") || rig.Logged("hand " + held->GetId() + " back onto _zone4"));
}

TEST(CMiniGribsView, ARebuiltPuzzleStandsEveryMushroomOnOnePlaceWhereverItWasSaved)
{
    for (bool holding : {false, true}) {
        TGribRig rig;
        CMiniGribsView* view = rig.Make();
        TGribRig::Click(*view, 1);
        TGribRig::Click(*view, 3);
        if (holding)
            TGribRig::Click(*view, 2);
        TXmlNode saved("MINIGRIBS");
        view->Save(saved);
        saved.Flush();
        rig.quest->ClearHand().reset();
        rig.quest->ForgetView(view);
        delete view;

        saved.RestartChildren();
        EngineSrand(5);
        CMiniGribsView* again = SafeCast<CMiniGribsView>(rig.quest->CreateView(saved));
        ASSERT_NE(again, nullptr);
        std::string ring = TGribRig::Ring(*again);
        std::sort(ring.begin(), ring.end());
        EXPECT_EQ(ring, "abcde") << holding;
        for (CMiniGribPlace* place : again->GetPlaces()) {
            const int k = std::stoi(place->GetValue("content"));
            ASSERT_NE(place->GetGrib(), nullptr);
            EXPECT_EQ(place->GetGrib()->GetVisual()->GetPos(), TPoint(100 * k + 40, 260)) << holding;
        }
        int mushrooms = 0;
        for (const auto& entity : again->GetEntities())
            mushrooms += SafeCast<CMiniGrib>(entity.get()) != nullptr;
        EXPECT_EQ(mushrooms, 5) << holding;
    }
}

TEST(CMiniGribsView, SolvingBurstsOnceThenOnReadyAndTheSolvedRingComesBackSolved)
{
    TGribRig rig;
    CMiniGribsView* view = rig.Make();
    rig.Solve(*view);
    ASSERT_EQ(TGribRig::Ring(*view), "abcde");
    EXPECT_EQ(rig.Count("effect start CMiniFinish (room)"), 1);
    for (CMiniGribPlace* place : view->GetPlaces())
        EXPECT_TRUE(place->GetGrib()->IsLit());
    rig.RunBurst(*view);
    EXPECT_TRUE(view->IsDone());
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);

    TXmlNode saved("MINIGRIBS");
    view->Save(saved);
    saved.Flush();
    rig.quest->ForgetView(view);
    delete view;
    saved.RestartChildren();
    CMiniGribsView* again = SafeCast<CMiniGribsView>(rig.quest->CreateView(saved));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsDone());
    EXPECT_EQ(TGribRig::Ring(*again), "abcde");
    for (CMiniGribPlace* place : again->GetPlaces())
        EXPECT_TRUE(place->GetGrib()->IsLit());
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
}

TEST(CMiniGribsView, RingsTooSmallToShuffleOpenWithALineInsteadOfLoopingForEver)
{
    const struct {
        const char* starts;
        const char* said;
    } cases[] = {
        {"ab", "2 places, three at least are needed"},
        {"a", "1 places, three at least are needed"},
        // Three mushrooms round three places are right in every arrangement.
        {"abc", "every arrangement tried is solved"},
    };
    for (const auto& c : cases) {
        TGribRig rig(c.starts);
        testing::internal::CaptureStderr();
        CMiniGribsView* view = rig.Make();
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_NE(view, nullptr) << c.starts;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        TGribRig::Click(*view, 1);
        TGribRig::Click(*view, 1);
        EXPECT_EQ(rig.quest->GetHandItem(), nullptr);
    }
}

TEST(CMiniGribsView, DamagedDataOpensWithoutTheBrokenPart)
{
    TGribRig rig;
    testing::internal::CaptureStderr();
    // Place 2 names no mushroom of the view; the stray GRIB has no layers.
    TXmlNode root("file");
    std::string children = kPuzzleScript;
    for (int k = 1; k <= 4; ++k)
        children += "<PLACE id=\"_zone" + std::to_string(k) + "\" content=\"" + std::to_string(k == 2 ? 9 : k) +
                    "\" left=\"" + std::to_string((k + 2) % 4 + 1) + "\" right=\"" + std::to_string(k % 4 + 1) + "\"/>";
    children += R"(<GRIB id="grib1" self="a" left="d" right="b"/><GRIB id="grib3" self="c" left="b" right="d"/>)"
                R"(<GRIB id="grib4" self="d" left="c" right="a"/><GRIB id="stray" self="x"/>)";
    EngineSrand(1);
    auto* view = SafeCast<CMiniGribsView>(rig.MakePuzzle(children, R"(is_init="true")", "MINIGRIBS"));
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(view, nullptr);
    EXPECT_NE(said.find("mushroom view room: no layer _grib"), std::string::npos) << said;
    // The stray mushroom took the empty place: every place holds one, none twice.
    std::set<CMiniGrib*> standing;
    for (CMiniGribPlace* place : view->GetPlaces())
        standing.insert(place->GetGrib());
    EXPECT_EQ(standing.size(), 4u);
    EXPECT_EQ(standing.count(nullptr), 0u);
    for (int k : {1, 2, 3, 4}) {
        TGribRig::Click(*view, k);
        TGribRig::Click(*view, k % 4 + 1);
    }
    EXPECT_EQ(rig.quest->GetHandItem(), nullptr);
}
