/*
 * Passes animation, drawing and updating on to the animator; without one these calls do nothing
 * and the lookups give null.
 */
#include "scene/entities/IVisual.h"

#include <typeinfo>

#include "scene/entities/CVisual.h"

IVisual::IVisual() = default;

IVisual::~IVisual() = default;

void IVisual::PlayAnimation(const std::string& name)
{
    if (!animator)
        return;
    animator->SetAnimation(name);
    animator->Update(0);
}

void IVisual::StopAnimation()
{
    if (animator)
        animator->StopAnimation();
}

CHandle* IVisual::GetHandle(const std::string& path) { return animator ? animator->GetHandle(path) : nullptr; }

void IVisual::Render()
{
    if (animator)
        animator->Render();
}

void IVisual::Update(float dt)
{
    if (!animator)
        return;
    animator->UpdateModels(dt);
    animator->UpdateAnimations(dt);
}

bool IVisual::IsAtRest()
{
    // This is the object's real class, so one derived from CVisual answers false until it
    // overrides this, since it may change in ways its animator does not show.
    const std::type_info& type = typeid(*this);
    return (type == typeid(IVisual) || type == typeid(CVisual)) && (!animator || animator->IsAtRest());
}

bool IVisual::HitTestAlpha(const TPoint&, int) { return false; }

CAnimator::CAnim* IVisual::GetAnimation(const std::string& name)
{
    return animator ? animator->GetAnimation(name) : nullptr;
}
