#pragma once
#include <memory>

#include "scene/effects/CBaseEffect.h"

class CAnimator;

// A marker played at a canvas point ("effects/quest_hint.xml": a position
// "pos.h" and an animation "go", usually with particles). Done once "go" has
// begun and its particles have died out; Replay plays it again.
class CQuestHintEffect : public CBaseEffect {
    QM_CLASS(CQuestHintEffect, CBaseEffect)
public:
    CQuestHintEffect(float x, float y);
    ~CQuestHintEffect() override;

    void Draw() override;
    void Update(float dt) override;
    const char* GetLogName() const override { return "CQuestHintEffect"; }

    // "go" again from its start (a marker that is done stays done).
    void Replay();
    CAnimator* GetAnimator() const { return animator.get(); }

private:
    std::unique_ptr<CAnimator> animator;
};
