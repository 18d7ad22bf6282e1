#pragma once
#include <string>

#include "animation/CSpriteAnimModel.h"

// A sprite that rocks by up to one degree as its "arg" phase grows (factory
// type "leaf"); a cell tree drives the phase through a LEAF link.
class CSpriteLeaf : public CSpriteAnimModel {
public:
    CSpriteLeaf(CAnimator* owner, const std::string& name);
    ~CSpriteLeaf() override;

    // The "angle" handle follows sin("arg") degrees; the sprite takes it up
    // with the next update, one frame behind the phase.
    void Update(float dt) override;

    // The phase in radians, set by animations or by a tree.
    CFloatHandle arg;
    // The "arg" value the last update used.
    float lastPhase = 0;
};
