#include "scene/entities/IVisual.h"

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

bool IVisual::HitTestAlpha(const TPoint&, int) { return false; }

CAnimator::CAnim* IVisual::GetAnimation(const std::string& name)
{
    return animator ? animator->GetAnimation(name) : nullptr;
}
