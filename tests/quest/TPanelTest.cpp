/*
 * Checks the panel strip, a row of places in which each task is wrapped in a mover that can glide
 * it. Stub tasks of a fixed width record their updates and the positions they were drawn at. Time
 * passes only through Update calls in steps of kFrame, and a glide takes one second, so the tests
 * run a little longer than that before they look at an end position. The strip owns the movers;
 * the task pointers kept by the tests are read only while their place is still in the strip.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quest/TPanel.h"

namespace {

// A strip cell of a fixed size that records what the strip does to it.
class TStubTask : public IPanelTask {
public:
    TStubTask(const std::string& taskName, int x, float w) : width(w)
    {
        name = taskName;
        position = TPoint(x, 0);
    }
    TVec2 GetSize() override { return TVec2(width, 40); }
    void SetPos(int x, int y) override { position = TPoint(x, y); }
    void Update(float) override { ++updates; }
    // Stores the position at the moment of the call, which is how a shift that lasts only during
    // drawing becomes visible to a test.
    void Draw() override { drawnAt.push_back(position); }
    // The left edge is inside and the right edge outside: at x 100 with width 60 the hits are 100
    // to 159. The height is ignored.
    bool HitTest(int x, int) override { return position.x <= x && x < position.x + width; }
    bool OnMouseDown(int, int) override { return true; }
    bool OnMouseUp(int, int) override { return true; }
    bool OnMouseMove(int, int) override { return true; }
    void Save(TXmlNode&) override {}
    void Load(TXmlNode&) override {}
    bool IsEmpty() override { return false; }
    bool IsAnimating() override { return false; }
    void Show() override {}
    void Hide() override {}
    bool IsActive() override { return true; }
    std::string Collect(const std::string&) override { return {}; }
    bool Matches(const std::string& other) override { return other == name; }

    float width;
    int updates = 0;
    std::vector<TPoint> drawnAt;
};

using TStubMover = TPlaceMover<TStubTask>;

constexpr float kFrame = 0.02f;

// The mover goes to the strip, and the returned pointer is only for looking at the task.
TStubTask* AddStub(TPanel& strip, const std::string& name, int x, float w = 60)
{
    auto* task = new TStubTask(name, x, w);
    strip.AddMover(std::make_unique<TStubMover>(task));
    return task;
}

// The time is summed in floats, so rounding can add or drop a step. Tests that stop in the middle
// of a glide therefore compare with a tolerance.
void RunStrip(TPanel& strip, float seconds)
{
    for (float t = 0; t < seconds; t += kFrame)
        strip.Update(kFrame);
}

} // namespace

TEST(TPanel, MoverClassesAnswerForTheirChain)
{
    TStubMover mover(new TStubTask("a", 0, 10));
    EXPECT_TRUE(mover.IsKindOf(TSimpleMover<TStubTask>::ClassId()));
    EXPECT_TRUE(mover.IsKindOf(TPanel::IPlaceMover::ClassId()));
    // The same template over another target type is a different class, so the chain must not
    // answer for it.
    EXPECT_FALSE(mover.IsKindOf(TSimpleMover<TPanel>::ClassId()));
}

TEST(TPanel, MoveByGlidesInOneEasedSecondWithTheTargetOneFrameLate)
{
    TPanel strip;
    TStubTask* task = AddStub(strip, "a", 100);
    TPanel::IPlaceMover* mover = strip.Front();
    mover->MoveBy(-50, 0);
    EXPECT_TRUE(mover->IsMoving());
    strip.Update(kFrame);
    // The first update writes the position the animation had before it advanced.
    EXPECT_EQ(task->GetPosition().x, 99);
    // One frame has already run, so this stops close to half of the second, where the eased move
    // has covered about half the way: 100 - 25 = 75.
    RunStrip(strip, 0.5f - 2 * kFrame);
    EXPECT_NEAR(task->GetPosition().x, 75, 2);
    RunStrip(strip, 0.6f);
    EXPECT_EQ(task->GetPosition().x, 50);
    EXPECT_FALSE(mover->IsMoving());
}

TEST(TPanel, MoveByAddsUpOnThePreviousEnd)
{
    TPanel strip;
    TStubTask* task = AddStub(strip, "a", 100);
    strip.Front()->MoveBy(-50, 0);
    RunStrip(strip, 0.3f);
    strip.Front()->MoveBy(-50, 0);
    // The second move is measured from the end of the first, 50, and not from where the place
    // happens to be after 0.3 seconds: 50 - 50 = 0.
    EXPECT_FLOAT_EQ(strip.Front()->GetEndPos().x, 0);
    RunStrip(strip, 1.1f);
    EXPECT_EQ(task->GetPosition().x, 0);
}

TEST(TPanel, MoveToDuringAMoveHoldsTheTargetAtThePoint)
{
    TPanel strip;
    TStubTask* task = AddStub(strip, "a", 100);
    strip.Front()->MoveBy(-50, 0);
    RunStrip(strip, 0.3f);
    strip.Front()->MoveTo(200, 10);
    // Forty frames are 0.8 seconds, enough to outlast the interrupted glide. Every frame is
    // checked because a glide that still wrote its own position could show in a single one.
    for (int frame = 0; frame < 40; ++frame) {
        strip.Update(kFrame);
        ASSERT_EQ(task->GetPosition(), TPoint(200, 10)) << "frame " << frame;
    }
    RunStrip(strip, 0.2f);
    EXPECT_FALSE(strip.Front()->IsMoving());
}

TEST(TPanel, GetEndIsAfterTheLastPlaceNotMarkedForRemoval)
{
    TPanel strip;
    EXPECT_EQ(strip.GetEnd(), TPoint(0, 0));
    AddStub(strip, "a", 0, 60);
    AddStub(strip, "b", 60, 30);
    EXPECT_EQ(strip.GetEnd(), TPoint(90, 0));
    // No update runs in this test, so "b" is still in the strip. The mark alone takes it out of
    // the reckoning, and the end falls back to 0 + 60.
    strip.RemovePlaceLater("b", true);
    EXPECT_EQ(strip.GetEnd(), TPoint(60, 0));
    // With every place marked, the answer is the same as for an empty strip.
    strip.RemovePlaceLater("a", false);
    EXPECT_EQ(strip.GetEnd(), TPoint(0, 0));
}

TEST(TPanel, RemovePlaceGlidesTheLaterPlacesBackByItsSize)
{
    TPanel strip;
    AddStub(strip, "a", 0, 70);
    TStubTask* b = AddStub(strip, "b", 70, 70);
    TStubTask* c = AddStub(strip, "c", 140, 70);
    strip.RemovePlace("a");
    // The place is gone without an update, unlike with RemovePlaceLater. An unknown name changes
    // nothing.
    ASSERT_EQ(strip.GetMovers().size(), 2u);
    strip.RemovePlace("nobody");
    EXPECT_EQ(strip.GetMovers().size(), 2u);
    strip.Update(kFrame);
    EXPECT_EQ(b->GetPosition().x, 69);
    RunStrip(strip, 1.0f);
    EXPECT_EQ(b->GetPosition().x, 0);
    EXPECT_EQ(c->GetPosition().x, 70);
    // The last place now starts at 70 and is 70 wide.
    EXPECT_EQ(strip.GetEnd(), TPoint(140, 0));
}

TEST(TPanel, AtMostOneStoppedMarkedMoverLeavesPerFrame)
{
    TPanel strip;
    AddStub(strip, "a", 0, 70);
    AddStub(strip, "b", 70, 70);
    TStubTask* c = AddStub(strip, "c", 140, 70);
    strip.RemovePlaceLater("a", false);
    strip.RemovePlaceLater("b", false);
    // With false the later places jump at once: 140 - 70 - 70 = 0. The marked places themselves
    // leave only during updates.
    EXPECT_EQ(c->GetPosition().x, 0);

    strip.Update(kFrame);
    EXPECT_EQ(strip.GetMovers().size(), 2u);
    // The places after the removed one wait for the next frame.
    EXPECT_EQ(c->updates, 0);
    // The second update removes "b" and again stops there, so "c" gets its first update in the
    // third.
    strip.Update(kFrame);
    EXPECT_EQ(strip.GetMovers().size(), 1u);
    strip.Update(kFrame);
    EXPECT_EQ(c->updates, 1);

    // A gliding marked mover stays until its move has ended.
    strip.RemovePlaceLater("c", true);
    // Half a second is only part of the one-second glide, so the mover must still be there.
    RunStrip(strip, 0.5f);
    EXPECT_EQ(strip.GetMovers().size(), 1u);
    RunStrip(strip, 0.6f);
    EXPECT_TRUE(strip.GetMovers().empty());
}

TEST(TPanel, DrawShowsThePlacesScrolledAndKeepsTheirPositions)
{
    TPanel strip;
    TStubTask* a = AddStub(strip, "a", 100);
    strip.offset = TPoint(30, 0);
    strip.Draw();
    ASSERT_EQ(a->drawnAt.size(), 1u);
    // The offset is subtracted for drawing, 100 - 30 = 70, and the task is back at 100 afterwards.
    EXPECT_EQ(a->drawnAt[0], TPoint(70, 0));
    EXPECT_EQ(a->GetPosition(), TPoint(100, 0));
    // The point is taken as seen on screen: 75 + 30 = 105 lies in the place, 65 + 30 = 95 lies
    // before it.
    EXPECT_EQ(strip.FindAt(75, 5), strip.Front());
    EXPECT_EQ(strip.FindAt(65, 5), nullptr);
}

TEST(TPanel, TheScrollOffsetFollowsItsMoverOnlyWhileFollowIsSet)
{
    TPanel strip;
    strip.ScrollBy(-40, 0);
    RunStrip(strip, 1.1f);
    EXPECT_EQ(strip.offset, TPoint(0, 0));

    TPanel following;
    following.follow = true;
    following.ScrollBy(-40, 0);
    // A scroll that is running is not changed by another.
    following.ScrollBy(-500, 0);
    RunStrip(following, 1.1f);
    EXPECT_EQ(following.offset, TPoint(-40, 0));
}

TEST(TPanel, ShiftJumpsEveryPlace)
{
    TPanel strip;
    TStubTask* a = AddStub(strip, "a", 0);
    TStubTask* b = AddStub(strip, "b", 70);
    strip.Shift(5, 7);
    EXPECT_EQ(a->GetPosition(), TPoint(5, 7));
    EXPECT_EQ(b->GetPosition(), TPoint(75, 7));
    // An update after the jump must not pull the places back to where their movers had them
    // before.
    strip.Update(kFrame);
    EXPECT_EQ(b->GetPosition(), TPoint(75, 7));
    EXPECT_FALSE(strip.Back()->IsMoving());
}
