#pragma once
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "animation/CAnimator.h"
#include "engine/util/TClassId.h"
#include "engine/util/TMath.h"
#include "quest/IPanelTask.h"

template <class T>
class TSimpleMover;

// The sliding strip of a collect area: its places in strip order, each
// carried by a mover that glides it to a new position in one eased second,
// and a scroll offset with a mover of its own. Owned by its collect area; it
// owns the movers, which own the places.
class TPanel {
public:
    // Carries one place (or the strip's scroll offset) along: an animator
    // with the vector "pos" and the animation "go", whose function "moving"
    // eases from the start to the end of the current move in one second.
    class IPlaceMover {
        QM_ROOT_CLASS(IPlaceMover)
    public:
        IPlaceMover();
        virtual ~IPlaceMover();
        IPlaceMover(const IPlaceMover&) = delete;
        IPlaceMover& operator=(const IPlaceMover&) = delete;

        // The target is written from "pos" before the animator advances, so it
        // follows the animation one frame late.
        virtual void Update(float dt) = 0;
        virtual void Draw() = 0;
        // Update would change nothing and Draw draw as last time; each class
        // answers for itself: by default, never.
        virtual bool IsAtRest() { return false; }
        // An animated move to the end of the previous move plus (dx, dy).
        virtual void MoveBy(float dx, float dy) = 0;
        // A jump from the target's position by (dx, dy).
        virtual void MoveByOffset(float dx, float dy) = 0;
        // A jump: a running move keeps running but both of its keys are the point.
        virtual void MoveTo(float x, float y) = 0;
        virtual TVec2 GetPlaceSize() { return placeSize; }
        virtual TVec2 GetStartPos() { return start; }
        virtual TVec2 GetEndPos() { return end; }
        virtual TPoint GetPos() = 0;
        virtual void SetPos(int x, int y) = 0;
        // Deletes the target (a place deletes the item it still holds).
        virtual void DeleteTarget() = 0;
        virtual bool Matches(const std::string& name);
        virtual bool OnMouseDown(int x, int y);
        virtual bool OnMouseUp(int x, int y);
        virtual bool OnMouseMove(int x, int y);
        virtual bool HitTest(int x, int y);
        virtual bool IsEmpty();
        virtual std::string GetName();
        virtual bool IsMoving();
        // The place carried, null for the strip's own mover.
        virtual IPanelTask* GetPlace();

        CAnimator& GetAnimator() { return animator; }
        // Set by TPanel::RemovePlaceLater; the strip deletes the mover once it has stopped.
        bool markedForRemoval = false;

    protected:
        // The mover's animator: "pos" at the target's position and a
        // one-second move that stays there.
        void BuildMove(TPoint at);
        void StepMove(float dt);
        // StepMove would change nothing: no move runs and the target stands where it was put.
        bool MoveAtRest();
        void JumpTo(float x, float y);
        void StartMove(float dx, float dy);
        // The first and the last key of "moving".
        void SetMoveKeys();
        // The animator's "pos" (read every update).
        CVectorHandle* PosHandle();

        std::string name;
        CAnimator animator;
        CHandleLookup posLookup;
        TVec2 start;
        TVec2 end;
        TVec2 placeSize;
        // From the start of an animated move until the first update after it ended.
        bool moving = false;
    };

    TPanel();
    // Deletes the movers with their places, then the own mover (not the strip).
    virtual ~TPanel();
    TPanel(const TPanel&) = delete;
    TPanel& operator=(const TPanel&) = delete;

    // The first mover whose place answers to name; with includeEmpty false,
    // movers whose item is away are skipped. Null when none.
    IPlaceMover* FindByName(const std::string& name, bool includeEmpty);
    // The first mover whose place is under the area point (x, y); null when none.
    IPlaceMover* FindAt(int x, int y);
    // Every mover sees the move; true unless one of them answered false.
    bool OnMouseMove(int x, int y);
    // False while the strip scrolls; else true when a mover that stands still took the press.
    bool OnMouseDown(int x, int y);
    bool OnMouseUp(int x, int y);
    // The places drawn scrolled by the offset; their stored positions stay.
    void Draw();
    // Deletes at most one mover that is marked and has stopped (the movers
    // after it wait for the next frame), updates the others, then the own mover.
    void Update(float dt);
    // Update would change nothing and Draw draw as last time.
    bool IsAtRest();
    // Every place jumps by (dx, dy).
    void Shift(float dx, float dy);
    // The point right after the last place not marked for removal (its end
    // position plus its size along the axis); (0, 0) when there is none.
    TPoint GetEnd();
    // The named place (exact name) is deleted at once and every place after
    // it glides back by its size along the axis. Nothing for an unknown name.
    void RemovePlace(const std::string& name);
    // The named place and every place after it move back by its size (gliding
    // when slide is set, else jumping); the named one is deleted once stopped.
    void RemovePlaceLater(const std::string& name, bool slide);
    // A scroll by (dx, dy) glides, unless a scroll is running.
    void ScrollBy(float dx, float dy);
    // Appends; the strip owns the mover from now on.
    void AddMover(std::unique_ptr<IPlaceMover> mover);
    IPlaceMover* Front();
    IPlaceMover* Back();
    const std::vector<std::unique_ptr<IPlaceMover>>& GetMovers() const { return movers; }
    // The mover of the scroll offset.
    IPlaceMover* GetOwnMover();

    // Content coordinates = area coordinates + offset.
    TPoint offset;
    // 1: the places run along x; anything else: along y.
    int orientation = 1;
    // Non-zero: the movers are drawn from the last to the first.
    int reverseDrawing = 0;
    // While set, the own mover writes the scroll offset.
    bool follow = false;

private:
    // A size along the strip's axis ((width, 0) when horizontal).
    TVec2 AlongAxis(const TVec2& size) const;
    // The index of the mover of that exact name, or -1.
    int IndexOf(const std::string& name) const;
    // A press or release for the first mover standing still that takes it; none while the strip scrolls.
    bool OfferPress(bool (IPlaceMover::*handler)(int, int), int x, int y);

    std::vector<std::unique_ptr<IPlaceMover>> movers;
    std::unique_ptr<TSimpleMover<TPanel>> ownMover;
};

// Where a mover reads and writes its target: the strip's scroll offset
// (written only while the strip follows its mover) or a place's corner.
TPoint GetMoverTargetPos(TPanel& strip);
void SetMoverTargetPos(TPanel& strip, TPoint p);
TPoint GetMoverTargetPos(IPanelTask& place);
void SetMoverTargetPos(IPanelTask& place, TPoint p);

// The mover of one target, which it owns.
template <class T>
class TSimpleMover : public TPanel::IPlaceMover {
    QM_CLASS(TSimpleMover, TPanel::IPlaceMover)
public:
    explicit TSimpleMover(T* owned) : target(owned) { BuildMove(owned ? GetMoverTargetPos(*owned) : TPoint()); }

    void Update(float dt) override { StepMove(dt); }
    bool IsAtRest() override { return typeid(*this) == typeid(TSimpleMover) && this->MoveAtRest(); }
    void Draw() override {}
    void MoveBy(float dx, float dy) override { StartMove(dx, dy); }
    void MoveByOffset(float dx, float dy) override
    {
        TPoint p = GetPos();
        MoveTo(static_cast<float>(p.x) + dx, static_cast<float>(p.y) + dy);
    }
    void MoveTo(float x, float y) override { JumpTo(x, y); }
    TPoint GetPos() override { return target ? GetMoverTargetPos(*target) : TPoint(); }
    void SetPos(int x, int y) override
    {
        if (target)
            SetMoverTargetPos(*target, TPoint(x, y));
    }
    void DeleteTarget() override { target.reset(); }
    bool IsMoving() override { return moving; }

    T* GetTarget() const { return target.get(); }
    // Gives the target up without deleting it (the strip's own mover, as the strip dies).
    T* ReleaseTarget() { return target.release(); }

protected:
    std::unique_ptr<T> target;
};

// The mover of one place: the moves of TSimpleMover, the rest asked of the place.
template <class T>
class TPlaceMover : public TSimpleMover<T> {
public:
    explicit TPlaceMover(T* place) : TSimpleMover<T>(place)
    {
        this->name = place->GetName();
        this->placeSize = place->GetSize();
    }

    void Update(float dt) override
    {
        TSimpleMover<T>::Update(dt);
        if (this->target)
            this->target->Update(dt);
    }
    bool IsAtRest() override
    {
        return typeid(*this) == typeid(TPlaceMover) && this->MoveAtRest() && (!this->target || this->target->IsAtRest());
    }
    void Draw() override
    {
        if (this->target)
            this->target->Draw();
    }
    bool Matches(const std::string& placeName) override { return this->target && this->target->Matches(placeName); }
    bool OnMouseDown(int x, int y) override { return this->target && this->target->OnMouseDown(x, y); }
    bool OnMouseUp(int x, int y) override { return this->target && this->target->OnMouseUp(x, y); }
    bool OnMouseMove(int x, int y) override { return this->target && this->target->OnMouseMove(x, y); }
    bool HitTest(int x, int y) override { return this->target && this->target->HitTest(x, y); }
    bool IsEmpty() override { return !this->target || this->target->IsEmpty(); }
    std::string GetName() override { return this->name; }
    IPanelTask* GetPlace() override { return this->target.get(); }
};
