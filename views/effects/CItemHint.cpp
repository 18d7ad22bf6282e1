/*
 * Shows a name bubble whose size and place come from its measured text. The constructor does all
 * the layout, so the text must be set before the size is read and the size known before the
 * position; later updates only run the animation.
 */
#include "views/effects/CItemHint.h"

#include "animation/CAnimator.h"
#include "engine/data/TStringTable.h"
#include "engine/text/CText.h"

namespace {
void SetFloat(CAnimator& animator, const std::string& path, float value)
{
    if (auto* h = SafeCast<CFloatHandle>(animator.GetHandle(path)))
        h->Set(value);
}
} // namespace

CItemHint::CItemHint(const std::string& text, float x, float y) : animator(std::make_unique<CAnimator>())
{
    animator->Load("effects/item_hint.xml", false);
    shownText = GetString(text);
    if (shownText.empty())
        shownText = text;
    float w = 0, h = 0;
    if (auto* label = SafeCast<CText>(animator->GetModel("bubble_text"))) {
        label->SetText(shownText);
        w = label->style.measuredWidth;
        h = label->style.measuredHeight;
    }
    if (auto* size = SafeCast<CVectorHandle>(animator->GetHandle("bubble.size")))
        size->Set(TVec2(w, h));
    // Half the text height is taken off y to get the middle: y = 200 with a height of 40 gives
    // 180, which puts the bottom edge at 200.
    const float px = x, py = y - h / 2;
    SetFloat(*animator, "bubble.pos.x", px);
    SetFloat(*animator, "bubble.pos.y", py);
    SetFloat(*animator, "bubble_text.pos.x", px);
    SetFloat(*animator, "bubble_text.pos.y", py);
    animator->SetAnimation("show");
}

CItemHint::~CItemHint() = default;

void CItemHint::Draw() { animator->Render(); }

void CItemHint::Update(float dt)
{
    animator->UpdateModels(dt);
    animator->UpdateAnimations(dt);
}
