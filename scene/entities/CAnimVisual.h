#pragma once
#include <string>

#include "scene/entities/CVisual.h"

class CDynamicObject;

// The play interface of the animated entities' visuals: the entity starts,
// finishes, loops and times its animation through it without knowing what
// plays. Owned by its entity, like every visual.
class CAnimVisual : public CVisual {
    QM_CLASS(CAnimVisual, CVisual)
public:
    virtual bool IsPlaying() = 0;
    // hold: take the animation's first frame without running it.
    virtual void PlayDynAnimation(const std::string& name, bool hold) = 0;
    virtual void FinishAnimation() = 0;
    virtual bool IsLooping() = 0;
    virtual void StopLoop() = 0;
    // "" when nothing plays.
    virtual std::string GetAnimationName() = 0;
    virtual void SetSpeed(float speed) = 0;
};

// The visual over mesh-animated dynamic objects: every operation reaches each
// model of the animator that is a CDynamicObject, in model order (the
// animated entities name theirs "anim").
class CMaxVisual : public CAnimVisual {
    QM_CLASS(CMaxVisual, CAnimVisual)
public:
    bool HitTestPixel(const TPoint& point) override;
    // The first dynamic object's bounds, nearly transparent vertices left out.
    bool HitTestBox(const TPoint& point) override;

    bool IsPlaying() override;
    void PlayDynAnimation(const std::string& name, bool hold) override;
    void FinishAnimation() override;
    bool IsLooping() override;
    void StopLoop() override;
    std::string GetAnimationName() override;
    // Frame time (int)(33 / speed) ms; a speed that is not above 0 is ignored.
    void SetSpeed(float speed) override;

    void SetReverse(bool flag);
    void ShowObject(const std::string& name, bool show);
    // The dynamic object of that name, or null.
    CDynamicObject* FindDynamic(const std::string& name) const;

private:
    // Calls f on every dynamic object in model order; stops at the first true answer.
    template <class F>
    bool AnyDynamic(F f) const;
};

// A sprite whose animation runs while its float "entity.state" is 1: made
// with one sprite model "entity" in an animator of its own.
class CPngVisual : public CAnimVisual {
    QM_CLASS(CPngVisual, CAnimVisual)
public:
    CPngVisual();

    bool IsPlaying() override;
    void PlayDynAnimation(const std::string&, bool) override {}
    // Sets the state to 1, then steps the animator until it moves away from 1
    // (at most kMaxFinishSteps steps of 0.1 s, so that a state stuck at 1 ends too).
    void FinishAnimation() override;
    bool IsLooping() override { return false; }
    void StopLoop() override {}
    std::string GetAnimationName() override { return "default"; }
    void SetSpeed(float) override {}

    static constexpr int kMaxFinishSteps = 1000;
};

// The milliseconds per frame of a playback speed: (int)(33 / speed).
int FrameTimeOfSpeed(float speed);
// The playback speed of an animated element or entity (its "speed", text of
// the entity of that id), one reading wherever it is read: a number above 0,
// held within the speed range; any other text plays at speed 1, as a state
// without a speed of its own does (0 would hold a mesh on its frame forever).
float ReadAnimSpeed(const std::string& id, const std::string& text);
