/*
 * Runs a brick with a second visual whose transparency serves as hover highlight. HoverTest and
 * Stop only switch the two fade flags; Update turns them into a value and hands it to the second
 * visual.
 */
#include "scene/entities/CBrickGameEntity.h"

#include "scene/entities/CVisual.h"

CBrickGameEntity::CBrickGameEntity(TXmlNode& element, IView* owner_, CVisual* visual_, CVisual* secondVisual)
    : CMiniGameEntity(element, owner_, visual_), second(secondVisual)
{
    kind = "BRICK";
}

CBrickGameEntity::~CBrickGameEntity() = default;

bool CBrickGameEntity::OnClick(int x, int y) { return !stopped && HitTest(TPoint(x, y)); }

bool CBrickGameEntity::HoverTest(int x, int y)
{
    if (stopped)
        return false;
    if (HitTest(TPoint(x, y))) {
        // The flags change as a pair: with both set, Update would pull the highlight up and down
        // in the same step.
        fadingOut = false;
        fadingIn = true;
        return true;
    }
    if (fadingIn) {
        fadingOut = true;
        fadingIn = false;
    }
    return false;
}

void CBrickGameEntity::Stop()
{
    stopped = true;
    // Stopped, it takes no hover: a lit brick goes dark as it leaves the pointer.
    if (fadingIn) {
        fadingIn = false;
        fadingOut = true;
    }
    // MoveBy counts from this height and not from the current one, so its offsets do not add up:
    // stopped at 200, calls with 10 and then 25 end at 225.
    if (visual)
        baseY = static_cast<float>(visual->GetPos().y);
}

void CBrickGameEntity::SetPos(int x, int y)
{
    if (visual)
        visual->SetPos(x, y);
    if (second)
        second->SetPos(x, y);
}

void CBrickGameEntity::MoveBy(float dy)
{
    if (visual)
        SetPos(visual->GetPos().x, static_cast<int>(baseY + dy));
}

TPoint CBrickGameEntity::GetPos() { return visual ? visual->GetPos() : TPoint(); }

void CBrickGameEntity::Draw()
{
    // The brick comes first so that the highlight is drawn over it.
    CEntity::Draw();
    if (second)
        second->Render();
}

void CBrickGameEntity::Update(float dt)
{
    // The flags stay set at the bounds: the highlight simply rests at 0.5 or 0.
    if (fadingIn)
        highlight = GlideTowards(highlight, 0.5f, 3 * dt);
    if (fadingOut)
        highlight = GlideTowards(highlight, 0, 2 * dt);
    // Until a first hover sets a flag, the second visual keeps the transparency it came with.
    if ((fadingIn || fadingOut) && second)
        second->SetFloat("entity.trans", highlight);
    CEntity::Update(dt);
    if (second)
        second->Update(dt);
}
