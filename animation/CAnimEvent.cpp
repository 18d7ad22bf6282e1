/*
 * Carries out what an animation event does when the animator fires it, and builds the items that
 * do it. Each item stores only names and paths and looks them up in the animator on firing, so
 * targets may come and go between firings; a name that doesn't resolve makes the item do nothing.
 * The Add methods fill an item and hand it to the event, which runs its items in the order they
 * were added.
 */
#include "animation/CAnimEvent.h"

#include "animation/CAnimator.h"

void CAnimEvent::CSetValue::Execute(CAnimator& animator)
{
    // Only float handles (a float-vector handle is one: both axes get the value).
    CFloatHandle* h = SafeCast<CFloatHandle>(animator.GetHandle(handlePath));
    if (!h)
        return;
    // A source path that doesn't resolve to a float handle still writes: GetFloat gives 0, so the
    // target becomes 0 rather than keeping its value.
    h->Set(sourcePath.empty() ? value : animator.GetFloat(sourcePath));
}

void CAnimEvent::CSetValue2d::Execute(CAnimator& animator)
{
    CVectorHandle* h = SafeCast<CVectorHandle>(animator.GetHandle(handlePath));
    if (!h)
        return;
    h->Set(sourcePath.empty() ? TVec2(x, y) : animator.GetVector(sourcePath));
}

void CAnimEvent::CSetAnimation::Execute(CAnimator& animator)
{
    // With noSet the current animation goes on undisturbed; otherwise SetAnimation deactivates it
    // first, unless the named animation is itself marked noSetCurrent.
    if (noSet)
        animator.RunAnimation(animationName);
    else
        animator.SetAnimation(animationName);
}

void CAnimEvent::CUnhandle::Execute(CAnimator& animator)
{
    if (CHandle* h = animator.GetHandle(handlePath))
        h->GetSafeRegistry().ReleaseAll();
}

void CAnimEvent::CDeactivate_Anim::Execute(CAnimator& animator)
{
    // The current animation need not be the one firing: a start event of an animation begun by
    // RunAnimation ends whichever is current, if any.
    if (CAnimator::CAnim* anim = animator.GetCurrentAnimation())
        anim->Deactivate();
}

void CAnimEvent::CPushFrontBackModel::Execute(CAnimator& animator)
{
    // Front is the start of the model list, which Render draws first.
    if (front)
        animator.PushModelFront(modelName);
    else
        animator.PushModelBack(modelName);
}

void CAnimEvent::Execute(CAnimator& animator)
{
    // By index: an item may restart this event's animation, which never frees events.
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->Execute(animator);
}

// The event keeps ownership; the returned pointer survives later additions, since the list moves
// only its unique_ptrs.
CAnimEvent::CSetValue* CAnimEvent::AddSetValue(const std::string& handlePath, float value, const std::string& id)
{
    auto item = std::make_unique<CSetValue>(id);
    item->handlePath = handlePath;
    item->value = value;
    return Append(std::move(item));
}

CAnimEvent::CSetValue* CAnimEvent::AddSetValueFrom(const std::string& handlePath, const std::string& sourcePath,
                                                   const std::string& id)
{
    // The value stays 0 and is ignored unless sourcePath is empty, as Execute picks between them
    // by that alone.
    auto item = std::make_unique<CSetValue>(id);
    item->handlePath = handlePath;
    item->sourcePath = sourcePath;
    return Append(std::move(item));
}

CAnimEvent::CSetValue2d* CAnimEvent::AddSetValue2d(const std::string& handlePath, const std::string& id, float x,
                                                   float y)
{
    auto item = std::make_unique<CSetValue2d>(id);
    item->handlePath = handlePath;
    item->x = x;
    item->y = y;
    return Append(std::move(item));
}

CAnimEvent::CSetValue2d* CAnimEvent::AddSetValue2dFrom(const std::string& handlePath, const std::string& sourcePath,
                                                       const std::string& id)
{
    auto item = std::make_unique<CSetValue2d>(id);
    item->handlePath = handlePath;
    item->sourcePath = sourcePath;
    return Append(std::move(item));
}

CAnimEvent::CSetAnimation* CAnimEvent::AddSetAnimation(const std::string& animationName, bool noSet,
                                                       const std::string& id)
{
    auto item = std::make_unique<CSetAnimation>(id);
    item->animationName = animationName;
    item->noSet = noSet;
    return Append(std::move(item));
}

CAnimEvent::CUnhandle* CAnimEvent::AddUnhandle(const std::string& handlePath)
{
    auto item = std::make_unique<CUnhandle>("");
    item->handlePath = handlePath;
    return Append(std::move(item));
}

CAnimEvent::CDeactivate_Anim* CAnimEvent::AddDeactivate() { return Append(std::make_unique<CDeactivate_Anim>("")); }

CAnimEvent::CPushFrontBackModel* CAnimEvent::AddPushModel(const std::string& modelName, bool front,
                                                          const std::string& id)
{
    auto item = std::make_unique<CPushFrontBackModel>(id);
    item->modelName = modelName;
    item->front = front;
    return Append(std::move(item));
}

// The first match wins, so a duplicate id hides later items, even from the typed finders when the
// first is of another kind.
CAnimEvent::CEventItem* CAnimEvent::FindItem(const std::string& id)
{
    for (auto& item : items)
        if (item->name == id)
            return item.get();
    return nullptr;
}
