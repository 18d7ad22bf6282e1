/*
 * Keeps places in a strip along one axis, each held by a mover that animates its position. A
 * mover's animator runs a spline into the vector model "pos", and StepMove copies that value to
 * the target, so JumpTo and StartMove have to change keys and model as well as the target. The
 * strip has a mover of its own that drives offset: places stand in strip coordinates, mouse points
 * get the offset added and Draw subtracts it. Removal is immediate, or marked and completed later
 * by Update.
 */
#include "quest/TPanel.h"

#include "animation/CAnimFunction.h"
#include "animation/CAnimModel.h"

namespace {
// Every move lasts this long and eases into its end.
constexpr float kMoveSeconds = 1.0f;
// The step that applies a jump or the start of a move at once.
constexpr float kApplyStep = 0.01f;

TVec2 ToVec(TPoint p) { return TVec2(static_cast<float>(p.x), static_cast<float>(p.y)); }
// Positions come from animations and descriptions: any value truncates safely.
TPoint Truncated(const TVec2& v) { return TPoint(TruncToInt(v.x), TruncToInt(v.y)); }

CAnimFunction2D* MovingFunction(CAnimator& animator)
{
    CAnimator::CAnim* go = animator.GetAnimation("go");
    // Null when the animation or its function is missing; callers test for it.
    return go ? SafeCast<CAnimFunction2D>(go->FindFunction("moving")) : nullptr;
}
} // namespace

TPoint GetMoverTargetPos(TPanel& strip) { return strip.offset; }

void SetMoverTargetPos(TPanel& strip, TPoint p)
{
    // While follow is off, positions the strip's mover sends are dropped and offset keeps its
    // value.
    if (strip.follow)
        strip.offset = p;
}

TPoint GetMoverTargetPos(IPanelTask& place) { return place.GetPosition(); }

void SetMoverTargetPos(IPanelTask& place, TPoint p) { place.SetPos(p.x, p.y); }

// ---- the mover ----

TPanel::IPlaceMover::IPlaceMover() = default;

TPanel::IPlaceMover::~IPlaceMover() = default;

// The defaults describe an empty, nameless place that stands still, yet accepts any press and is
// hit at any point. With these, OfferPress and FindAt would stop at such a mover.
bool TPanel::IPlaceMover::Matches(const std::string&) { return false; }
bool TPanel::IPlaceMover::OnMouseDown(int, int) { return true; }
bool TPanel::IPlaceMover::OnMouseUp(int, int) { return true; }
bool TPanel::IPlaceMover::OnMouseMove(int, int) { return true; }
bool TPanel::IPlaceMover::HitTest(int, int) { return true; }
bool TPanel::IPlaceMover::IsEmpty() { return true; }
std::string TPanel::IPlaceMover::GetName() { return std::string(); }
bool TPanel::IPlaceMover::IsMoving() { return false; }
IPanelTask* TPanel::IPlaceMover::GetPlace() { return nullptr; }

// Creates the model and the "go" animation the other move methods look up by name. Both keys start
// at the same point, so there is no movement until SetMoveKeys changes them.
void TPanel::IPlaceMover::BuildMove(TPoint at)
{
    auto* pos = new CVectorAnimModel("pos");
    pos->Set(ToVec(at));
    animator.AddModelBack(pos);
    CAnimator::CAnim* go = animator.AddAnimation("go");
    auto* moving2d = SafeCast<CAnimFunction2D>(go->AddFunction("moving", "2d"));
    moving2d->SetHandlePath("pos");
    start = end = ToVec(at);
    moving2d->spline.AddKey(0, start, 0);
    moving2d->spline.AddKey(kMoveSeconds, end, 0.5f);
    moving = false;
}

void TPanel::IPlaceMover::SetMoveKeys()
{
    CAnimFunction2D* f = MovingFunction(animator);
    // The first and last keys are the two ends of a move, so fewer than two cannot hold one.
    if (!f || f->spline.keys.size() < 2)
        return;
    f->spline.keys.front().value = start;
    f->spline.keys.back().value = end;
}

CVectorHandle* TPanel::IPlaceMover::PosHandle() { return SafeCast<CVectorHandle>(posLookup.Find(animator, "pos")); }

void TPanel::IPlaceMover::StepMove(float dt)
{
    CAnimFunction2D* f = MovingFunction(animator);
    // An unbound function means that no move is running. Taking the start from the target picks up
    // a position that was set from outside.
    if (f && !f->IsBound()) {
        // No move runs: the next one starts wherever the target stands now.
        start = ToVec(GetPos());
        if (!f->spline.keys.empty())
            f->spline.keys.front().value = start;
        moving = false;
    }
    // The target gets the model's value from before this step's animation update, so it trails the
    // animator by one step.
    if (CVectorHandle* pos = PosHandle()) {
        TPoint p = Truncated(pos->Get());
        SetPos(p.x, p.y);
    }
    animator.UpdateModels(dt);
    animator.UpdateAnimations(dt);
}

// Mirrors StepMove: true when another step would change nothing. The start, the first key and the
// truncated model value must all agree with the target, and the animator itself must be at rest.
bool TPanel::IPlaceMover::MoveAtRest()
{
    CAnimFunction2D* f = MovingFunction(animator);
    if (f && f->IsBound())
        return false;
    if (f && (moving || ToVec(GetPos()) != start || (!f->spline.keys.empty() && f->spline.keys.front().value != start)))
        return false;
    if (CVectorHandle* pos = PosHandle()) {
        const TPoint p = Truncated(pos->Get());
        const TPoint now = GetPos();
        if (p.x != now.x || p.y != now.y)
            return false;
    }
    return animator.IsAtRest();
}

void TPanel::IPlaceMover::JumpTo(float x, float y)
{
    // The model is set along with the target; otherwise the next StepMove would pull the target
    // back to the old value.
    if (CVectorHandle* pos = PosHandle())
        pos->Set(TVec2(x, y));
    // Moving the end too makes the next StartMove count from here.
    start = end = TVec2(x, y);
    SetPos(TruncToInt(x), TruncToInt(y));
    SetMoveKeys();
    animator.Update(kApplyStep);
}

// Example: a target at x = 100 is moved by -50, so its end is 50. If a second -50 comes when it
// stands at 80, the new move runs from 80 to 0.
void TPanel::IPlaceMover::StartMove(float dx, float dy)
{
    // Added to the previous end, not to where the target stands: moves in a row add up.
    end = TVec2(end.x + dx, end.y + dy);
    start = ToVec(GetPos());
    SetMoveKeys();
    animator.SetAnimation("go");
    animator.Update(kApplyStep);
    moving = true;
}

// ---- the strip ----

TPanel::TPanel() : ownMover(std::make_unique<TSimpleMover<TPanel>>(this)) {}

TPanel::~TPanel()
{
    // Place movers go first, while the strip's own mover and the other members still exist.
    movers.clear();
    // The own mover's target is this strip, which is being destroyed already.
    ownMover->ReleaseTarget();
    ownMover.reset();
}

TVec2 TPanel::AlongAxis(const TVec2& size) const
{
    // Orientation 1 runs along x; any other value runs along y.
    return orientation == 1 ? TVec2(size.x, 0) : TVec2(0, size.y);
}

// Compares the exact name, whereas FindByName leaves the decision to the mover's Matches.
int TPanel::IndexOf(const std::string& name) const
{
    for (size_t i = 0; i < movers.size(); ++i)
        if (movers[i]->GetName() == name)
            return static_cast<int>(i);
    return -1;
}

TPanel::IPlaceMover* TPanel::FindByName(const std::string& name, bool includeEmpty)
{
    for (const auto& mover : movers)
        if (mover->Matches(name) && (includeEmpty || !mover->IsEmpty()))
            return mover.get();
    return nullptr;
}

TPanel::IPlaceMover* TPanel::FindAt(int x, int y)
{
    // From window to strip coordinates: with offset.x = 50, a click at x = 10 looks for a place at
    // 60.
    for (const auto& mover : movers)
        if (mover->HitTest(x + offset.x, y + offset.y))
            return mover.get();
    return nullptr;
}

bool TPanel::OnMouseMove(int x, int y)
{
    bool all = true;
    for (const auto& mover : movers)
        all = mover->OnMouseMove(x + offset.x, y + offset.y) && all;
    return all;
}

// Presses are refused while the strip itself slides, and moving places are skipped. The first
// mover whose handler answers true ends the search.
bool TPanel::OfferPress(bool (IPlaceMover::*handler)(int, int), int x, int y)
{
    if (ownMover->IsMoving())
        return false;
    for (const auto& mover : movers)
        if (!mover->IsMoving() && ((*mover).*handler)(x + offset.x, y + offset.y))
            return true;
    return false;
}

bool TPanel::OnMouseDown(int x, int y) { return OfferPress(&IPlaceMover::OnMouseDown, x, y); }

bool TPanel::OnMouseUp(int x, int y) { return OfferPress(&IPlaceMover::OnMouseUp, x, y); }

void TPanel::Draw()
{
    const size_t count = movers.size();
    for (size_t k = 0; k < count; ++k) {
        IPlaceMover& mover = *movers[reverseDrawing ? count - 1 - k : k];
        TPoint p = mover.GetPos();
        // The target is shifted to window coordinates just for the drawing and then put back,
        // since moves and hit tests work in strip coordinates.
        mover.SetPos(p.x - offset.x, p.y - offset.y);
        mover.Draw();
        mover.SetPos(p.x, p.y);
    }
}

void TPanel::Update(float dt)
{
    for (size_t i = 0; i < movers.size(); ++i) {
        IPlaceMover& mover = *movers[i];
        // A marked place stays until its slide has ended.
        if (mover.markedForRemoval && !mover.IsMoving()) {
            mover.DeleteTarget();
            movers.erase(movers.begin() + static_cast<std::ptrdiff_t>(i));
            // The erase shifts the indexes, so the loop stops: one place at most is removed per
            // update, and the places behind it are stepped again on the next one.
            break;
        }
        mover.Update(dt);
    }
    ownMover->Update(dt);
}

bool TPanel::IsAtRest()
{
    for (const auto& mover : movers)
        if ((mover->markedForRemoval && !mover->IsMoving()) || !mover->IsAtRest())
            return false;
    return ownMover->IsAtRest();
}

void TPanel::Shift(float dx, float dy)
{
    for (const auto& mover : movers)
        mover->MoveByOffset(dx, dy);
}

// Uses where the last unmarked place is heading, not where it stands. On the x axis, an end of
// (300, 0) and a width of 90 give (390, 0). A strip with no such place gives the zero point.
TPoint TPanel::GetEnd()
{
    for (auto it = movers.rbegin(); it != movers.rend(); ++it) {
        IPlaceMover& mover = **it;
        if (mover.markedForRemoval)
            continue;
        TVec2 e = mover.GetEndPos();
        TVec2 along = AlongAxis(mover.GetPlaceSize());
        return Truncated(TVec2(e.x + along.x, e.y + along.y));
    }
    return TPoint();
}

void TPanel::RemovePlace(const std::string& name)
{
    const int index = IndexOf(name);
    if (index < 0)
        return;
    // Read before DeleteTarget, because the size comes from the place about to go.
    const TVec2 along = AlongAxis(movers[static_cast<size_t>(index)]->GetPlaceSize());
    for (size_t i = static_cast<size_t>(index) + 1; i < movers.size(); ++i)
        movers[i]->MoveBy(-along.x, -along.y);
    movers[static_cast<size_t>(index)]->DeleteTarget();
    movers.erase(movers.begin() + index);
}

void TPanel::RemovePlaceLater(const std::string& name, bool slide)
{
    const int index = IndexOf(name);
    if (index < 0)
        return;
    const TVec2 along = AlongAxis(movers[static_cast<size_t>(index)]->GetPlaceSize());
    // Starts at the removed place itself, so it moves along with those behind it. With places of
    // width 90 at 0, 90 and 180, removing the second sends it to 0 and the third to 90.
    for (size_t i = static_cast<size_t>(index); i < movers.size(); ++i) {
        if (slide)
            movers[i]->MoveBy(-along.x, -along.y);
        else
            movers[i]->MoveByOffset(-along.x, -along.y);
    }
    // From here on GetEnd passes over the place, although it stays in the list until Update
    // deletes it.
    movers[static_cast<size_t>(index)]->markedForRemoval = true;
}

void TPanel::ScrollBy(float dx, float dy)
{
    // A scroll during a running one is ignored, so quick requests do not add up as a place's moves
    // do.
    if (!ownMover->IsMoving())
        ownMover->MoveBy(dx, dy);
}

void TPanel::AddMover(std::unique_ptr<IPlaceMover> mover)
{
    // A null mover is refused, since the loops over the list use each entry without a test.
    if (mover)
        movers.push_back(std::move(mover));
}

TPanel::IPlaceMover* TPanel::Front() { return movers.empty() ? nullptr : movers.front().get(); }

TPanel::IPlaceMover* TPanel::Back() { return movers.empty() ? nullptr : movers.back().get(); }

TPanel::IPlaceMover* TPanel::GetOwnMover() { return ownMover.get(); }
