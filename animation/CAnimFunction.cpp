#include "animation/CAnimFunction.h"

#include "animation/CAnimator.h"

namespace {
// One step of either kind: advance by speed x dt, write the value while the
// handle is still ours, then restart a cycle or let go after the last key.
template <class F, class H>
void StepFunction(F& f, H*& target, TSafePointer<CHandle*>& watch, float dt)
{
    f.time = f.time + f.Speed().Get() * dt;
    auto v = f.linear ? f.spline.EvaluateLinear(f.time) : f.spline.EvaluateSmooth(f.time);
    if (target && watch.IsValid())
        target->Set(v);
    if (f.time > f.spline.GetEndTime()) {
        if (f.cycle) {
            f.time = 0;
        } else {
            target = nullptr;
            watch = nullptr;
        }
    }
}
} // namespace

CAnimFunction::CAnimFunction(CAnimator* owner_, const std::string& name_)
    : CHandle(name_), owner(owner_), speed("speed_k")
{
    speed.Set(1);
    speed.AttachTo(*this);
}

CAnimFunction::~CAnimFunction() { ForgetChildren(); }

CHandle* CAnimFunction::TakeOver(TSafePointer<CHandle*>& watch)
{
    CHandle* h = owner ? owner->GetHandle(handlePath) : nullptr;
    if (!h)
        return nullptr;
    // Every earlier function (and fan-out link) on h stops writing it: the newest wins.
    h->GetSafeRegistry().ReleaseAll();
    watch = h;
    return h;
}

CAnimFunction1D::CAnimFunction1D(CAnimator* owner_, const std::string& name_) : CAnimFunction(owner_, name_) {}

CHandle* CAnimFunction1D::Bind()
{
    CHandle* h = TakeOver(watch);
    if (!h)
        return target;
    time = timeshift;
    target = SafeCast<CFloatHandle>(h);
    return target;
}

void CAnimFunction1D::Update(float dt) { StepFunction(*this, target, watch, dt); }

CAnimFunction2D::CAnimFunction2D(CAnimator* owner_, const std::string& name_) : CAnimFunction(owner_, name_) {}

CHandle* CAnimFunction2D::Bind()
{
    CHandle* h = TakeOver(watch);
    if (!h)
        return target;
    time = timeshift;
    target = SafeCast<CVectorHandle>(h);
    return target;
}

void CAnimFunction2D::Update(float dt) { StepFunction(*this, target, watch, dt); }
