#include "animation/CSpriteProgress.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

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

void CSpriteProgress::ReadState(SUpdated& out) const
{
    const CHandle* handles[6] = {&pos, &center, &scale, &angle, &trans, &degree};
    for (int i = 0; i < 6; ++i)
        out.versions[i] = handles[i]->GetVersion();
    out.fullRect = fullRect;
    const TSprite& sp = *sprite;
    sp.GetSourceRect(out.source.left, out.source.top, out.source.right, out.source.bottom);
    out.texture = sp.texture.GetRaw();
    out.flags = sp.flags;
    std::memcpy(&out.color, sp.color.c, 4);
    const float fields[8] = {sp.x, sp.y, sp.angle, sp.sx, sp.sy, sp.cx, sp.cy, sp.alpha};
    std::copy(fields, fields + 8, out.fields);
    out.valid = true;
}

void CSpriteProgress::Update(float dt)
{
    // Skipped only when nothing it reads or wrote has changed; a "trans" of 0
    // sets the alpha at every update, as plain sprites do.
    if (Unchanged())
        return;
    UpdateBar(dt);
    ReadState(updated);
}

bool CSpriteProgress::Unchanged() const
{
    SUpdated now;
    ReadState(now);
    return updated.valid && trans.Get() != 0 && std::equal(now.versions, now.versions + 6, updated.versions) &&
           now.fullRect == updated.fullRect && now.source == updated.source && now.texture == updated.texture &&
           now.flags == updated.flags && now.color == updated.color &&
           std::equal(now.fields, now.fields + 8, updated.fields, [](float a, float b) { return SameBits(a, b); });
}

bool CSpriteProgress::IsAtRest() const { return typeid(*this) == typeid(CSpriteProgress) && Unchanged(); }

void CSpriteProgress::UpdateBar(float dt)
{
    CSpriteAnimModel::Update(dt);
    // Without a picture or a captured rectangle it draws as a plain sprite.
    if (!sprite->texture.GetRaw() || fullRect.Width() == 0)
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
