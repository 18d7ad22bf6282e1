#include "views/effects/CItemHint.h"

#include "animation/CAnimator.h"
#include "engine/data/TStringTable.h"
#include "engine/text/CText.h"
#include "engine/util/EventLog.h"
#include "views/effects/EffectAnimation.h"

CItemHint::CItemHint(const std::string& key, float x, float y)
    : animator(LoadEffectAnimator("effects/item_hint.xml", ""))
{
    std::string shown = GetString(key);
    if (shown.empty())
        shown = key;
    float w = 0, h = 0;
    if (auto* model = SafeCast<CText>(animator->GetModel("bubble_text"))) {
        model->SetText(shown);
        // The measured size, as the text keeps it: two 16-bit integers.
        w = static_cast<float>(static_cast<int16_t>(model->GetWidth()));
        h = static_cast<float>(static_cast<int16_t>(model->GetHeight()));
    }
    SetVectorHandle(*animator, "bubble.size", w, h);
    SetFloatHandle(*animator, "bubble.pos.x", x);
    SetFloatHandle(*animator, "bubble.pos.y", y - h / 2);
    SetFloatHandle(*animator, "bubble_text.pos.x", x);
    SetFloatHandle(*animator, "bubble_text.pos.y", y - h / 2);
    animator->SetAnimation("show");
    LogEvent("effect", "CItemHint shows %s", shown.c_str());
}

CItemHint::~CItemHint() = default;

void CItemHint::Draw() { animator->Render(); }

void CItemHint::Update(float dt)
{
    animator->UpdateModels(dt);
    animator->UpdateAnimations(dt);
}
