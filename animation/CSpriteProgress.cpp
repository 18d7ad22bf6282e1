#include "animation/CSpriteProgress.h"

#include "animation/ModelFactory.h"
#include "animation/ProgressFill.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "engine/render/TSprite.h"
#include "engine/render/TTexture.h"
#include "engine/util/StringUtil.h"

CSpriteProgress::CSpriteProgress(CAnimator* owner_, const std::string& name_, bool vertical_)
    : CSpriteAnimModel(owner_, name_, true, false), vertical(vertical_), degree("degree")
{
    degree.AttachTo(*this);
    sprite->SetFilterMode(1);
}

CSpriteProgress::~CSpriteProgress()
{
    ForgetChildren();
}

void CSpriteProgress::CaptureFullRect()
{
    fullRect = ProgressFullRect(*sprite);
    Update(0);
}

void CSpriteProgress::LoadXml(TXmlNode& node)
{
    CSpriteAnimModel::LoadXml(node);
    ReadProgressAttributes(node, vertical, degree);
    CaptureFullRect();
}

void CSpriteProgress::Update(float dt)
{
    CSpriteAnimModel::Update(dt);
    // Without a picture or a captured rectangle it draws as a plain sprite.
    if (!sprite->GetTexture() || fullRect.Width() == 0)
        return;
    SProgressSprite fill = ProgressSpriteFill(fullRect, degree.Get(), pos.Get(), vertical);
    TSprite& sp = *sprite;
    // The position alone does not tell: a bar moved and filled in one step may
    // already stand where its new part goes while still showing its old part.
    TRect shown;
    sp.GetSourceRect(shown.left, shown.top, shown.right, shown.bottom);
    if (sp.x == fill.position.x && sp.y == fill.position.y && shown == fill.source)
        return;
    sp.x = fill.position.x;
    sp.y = fill.position.y;
    sp.SetSourceRect(fill.source.left, fill.source.top, fill.source.right, fill.source.bottom);
}

CHandle* MakeSpriteProgressModel(const std::string& type, const std::string& name, CAnimator& owner)
{
    if (type != "sprite_progress")
        return nullptr;
    return new CSpriteProgress(&owner, name, false);
}
