/*
 * Constructs models and links a sprite's five transform handles into the tree beneath it.
 */
#include "animation/CAnimModel.h"

CAnimModel::CAnimModel() : CHandle("unnamed!") {}

CAnimModel::CAnimModel(CAnimator* owner_, const std::string& name_) : CHandle(name_), owner(owner_) {}

CSpriteTransformModel::CSpriteTransformModel(CAnimator* owner_, const std::string& name_)
    : CAnimModel(owner_, name_), pos("pos"), center("center"), scale("scale"), trans("trans"), angle("angle")
{
    pos.AttachTo(*this);
    center.AttachTo(*this);
    scale.AttachTo(*this);
    trans.AttachTo(*this);
    angle.AttachTo(*this);
    scale.Set(1);
    trans.Set(1);
}

// The children are members, destroyed after this body, so the tree drops its links to them first.
CSpriteTransformModel::~CSpriteTransformModel() { ForgetChildren(); }
