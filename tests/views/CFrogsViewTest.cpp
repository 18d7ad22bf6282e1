/*
 * Builds a frogs view from five flasks and five frogs and checks how often, and on which pieces,
 * it calls the Pick and Apply scripts. The rig writes the pictures, seeds the engine's random
 * generator and makes the view; the tests then read the hook lines in the log. Because the seed is
 * fixed, a test can replay the view's draws by itself and work out the expected number of clicks.
 * Further tests cover an incomplete set of pieces and frogs held in the hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/util/TRandom.h"
#include "tests/views/PuzzleTestSupport.h"
#include "views/CFrogsView.h"

namespace {

// Frogs and flasks whose Pick only says it was called (logged as a hook).
struct TFrogsRig : TPuzzleRig {
    TFrogsRig()
    {
        std::vector<TTestPicture> layers = {{"back", 0, 0, 64, 48}};
        for (int n = 1; n <= 5; ++n) {
            layers.push_back({"frogs_kolba" + std::to_string(n), 100 * n, 200, 80, 200});
            layers.push_back({"frog" + std::to_string(n), 100 * n + 10, 250, 60, 100});
        }
        quest->AddAsset("room", WritePictureFolder("frogs", layers));
    }

    // The id doubles as the model name, so each piece shows the picture layer of the same name.
    static std::string Piece(const std::string& id)
    {
        return R"(<ENTITY id=")" + id + R"(" defModel=")" + id +
               R"("><SCRIPT><![CDATA[function Pick() return 'true' end]]></SCRIPT></ENTITY>)";
    }

    CFrogsView* Make(const std::vector<std::string>& ids)
    {
        std::string children;
        for (const std::string& id : ids)
            children += Piece(id);
        // Seeding comes right before the view is made, because the scramble draws while the view
        // is being built. Any other draw in between would shift the sequence away from the one the
        // scramble test replays.
        EngineSrand(7);
        return SafeCast<CFrogsView>(MakePuzzle(children, "", "FROGS"));
    }

    static std::vector<std::string> AllPieces()
    {
        std::vector<std::string> ids;
        for (int n = 1; n <= 5; ++n) {
            ids.push_back("frogs_kolba" + std::to_string(n));
            ids.push_back("frog" + std::to_string(n));
        }
        return ids;
    }

    int Picks() const { return static_cast<int>(LinesOf(log, "hook Pick").size()); }
};

int Draw()
{
    // r runs from 0 to 0.9999, so 4 * r + 0.5 stays below 4.5 and truncates to 0..4. A remainder
    // of 5000 gives 2.5 and so 2; 9000 gives 4.1 and so 4. The two end values come up about half
    // as often as the middle ones.
    const float r = static_cast<float>(EngineRand() % 10000) * (1.0f / 10000);
    return static_cast<int>(std::trunc(4 * r + 0.5f));
}

} // namespace

TEST(CFrogsView, TheScrambleClicksFrogAndFlaskForEveryPassWithTwoDifferentDraws)
{
    // The same draws the view makes: each pass with i != j clicks frog i
    // (which still sits on flask i) and flask j.
    EngineSrand(7);
    int passes = 0, equal = 0;
    for (int pass = 0; pass < CFrogsView::kScramblePasses; ++pass) {
        // i is drawn before j, since declarators in one declaration are evaluated from left to
        // right.
        const int i = Draw(), j = Draw();
        ASSERT_GE(i, 0);
        ASSERT_LE(i, 4);
        passes += i != j;
        equal += i == j;
    }
    // The seed must yield at least one pass with equal draws, or the skipping of such passes would
    // go untested.
    ASSERT_GT(equal, 0);
    TFrogsRig rig;
    CFrogsView* view = rig.Make(TFrogsRig::AllPieces());
    ASSERT_NE(view, nullptr);
    for (const void* id : {CFrogsView::ClassId(), CMiniGame::ClassId(), CView::ClassId(), IView::ClassId()})
        EXPECT_TRUE(view->IsKindOf(id));
    EXPECT_EQ(view->GetKind(), "FROGS");
    EXPECT_EQ(rig.Picks(), 2 * passes);
    // The pattern matches flask ids but no frog ids, so half of the clicks must have gone to
    // flasks.
    EXPECT_EQ(LinesOf(rig.log, "hook Pick frogs_kolba").size(), static_cast<size_t>(passes));
}

TEST(CFrogsView, WithoutFrogOneOrWithAPartialSetNothingIsClicked)
{
    const struct {
        const char* missing;
        bool said;
    } cases[] = {{"frog1", false}, {"frog3", true}, {"frogs_kolba5", true}};
    for (const auto& c : cases) {
        TFrogsRig rig;
        std::vector<std::string> ids = TFrogsRig::AllPieces();
        std::erase(ids, std::string(c.missing));
        // Capturing starts before the view is made, because the message about missing pieces is
        // written during its creation.
        testing::internal::CaptureStderr();
        CFrogsView* view = rig.Make(ids);
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_NE(view, nullptr) << c.missing;
        EXPECT_EQ(rig.Picks(), 0) << c.missing;
        EXPECT_EQ(said.find("frogs view room: needs") != std::string::npos, c.said) << c.missing;
    }
}

TEST(CFrogsView, ARightClickKeepsTheHeldFrog)
{
    TFrogsRig rig;
    CFrogsView* view = rig.Make(TFrogsRig::AllPieces());
    rig.quest->TakeIntoHand(view->DetachEntity(view->FindEntity("frog2")));
    EXPECT_TRUE(view->OnRightMouseDown(10, 10));
    ASSERT_NE(rig.quest->GetHandItem(), nullptr);
    EXPECT_EQ(rig.quest->GetHandItem()->GetId(), "frog2");
}

// A frog given back from the hand in a frogs view goes home the way a player
// sends it: its parent flask is clicked with the frog held.
TEST(CFrogsView, AFrogPushedFromTheHandIsAppliedToItsParent)
{
    TFrogsRig rig;
    std::string children;
    for (const std::string& id : TFrogsRig::AllPieces())
        children += R"(<ENTITY id=")" + id + R"(" defModel=")" + id +
                    R"("><SCRIPT><![CDATA[function Pick() return 'true' end
                       function Apply(item) return 'true' end]]></SCRIPT></ENTITY>)";
    EngineSrand(7);
    auto* view = SafeCast<CFrogsView>(rig.MakePuzzle(children, "", "FROGS"));
    ASSERT_NE(view, nullptr);
    CBaseEntity* frog = rig.quest->FindEntity("frog2");
    ASSERT_NE(frog, nullptr);
    // Flask 4 rather than flask 2, so that the stored parent decides and not the frog's own
    // number.
    frog->SetValue("parent", "frogs_kolba4");
    rig.quest->TakeIntoHand(view->ReleaseEntity(frog));
    ASSERT_EQ(rig.quest->GetHandItem(), frog);
    EXPECT_EQ(rig.Count("hook Apply frogs_kolba4 frog2 -> true"), 0);
    rig.quest->PushFromHand();
    EXPECT_EQ(rig.Count("hook Apply frogs_kolba4 frog2 -> true"), 1);
}
