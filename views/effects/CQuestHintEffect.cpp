/*
 * Runs one particle animation at a fixed point: the constructor loads, places and starts it, and
 * each Update advances it and checks whether it is over.
 */
#include "views/effects/CQuestHintEffect.h"

#include "animation/CAnimator.h"
#include "engine/util/EventLog.h"
#include "scene/effects/EffectAnimation.h"

CQuestHintEffect::CQuestHintEffect(float x, float y) : animator(std::make_unique<CAnimator>())
{
    animator->Load("effects/quest_hint.xml", false);
    SetVectorHandle(*animator, "pos.h", x, y);
    animator->SetAnimation("go");
    Update(0);
    LogEvent("effect", "CQuestHintEffect at %d %d", static_cast<int>(x), static_cast<int>(y));
}

CQuestHintEffect::~CQuestHintEffect() = default;

void CQuestHintEffect::Draw() { animator->Render(); }

void CQuestHintEffect::Update(float dt)
{
    animator->UpdateModels(dt);
    animator->UpdateAnimations(dt);
    const CAnimator::CAnim* current = animator->GetCurrentAnimation();
    // An animation still at time 0 does not count as over, even though no particle may be alive
    // yet.
    if (current && current->time > 0 && !animator->HasLiveParticles())
        SetDone();
}

void CQuestHintEffect::Replay() { animator->SetAnimation("go"); }
