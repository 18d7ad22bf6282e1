#include "quest/ICollectPanel.h"

#include <algorithm>
#include <cmath>

#include "quest/IPanel.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"

void ICollectPanel::SetRect(int left, int top, int right, int bottom) { rect = TRect(left, top, right, bottom); }

TPoint ICollectPanel::GetScrollOffset() { return TPoint(); }

CQuest* ICollectPanel::GetQuest() const { return owner ? owner->GetQuest() : nullptr; }

float ICollectPanel::FitScale(float w, float h, float boxHeight)
{
    // A picture without a size cannot be fitted: it keeps its own scale.
    if (w <= 0 || h <= 0)
        return 1.0f;
    return std::min({boxHeight / w, boxHeight / h, 1.0f});
}

TVec2 ItemPictureSize(CEntity* entity)
{
    CVisual* visual = entity ? entity->GetVisual() : nullptr;
    if (!visual)
        return TVec2();
    TVec2 size;
    if (visual->HasAttribute("size")) {
        size = visual->GetVector("size");
    } else if (const TTextureRef* texture = visual->GetEntityTexture()) {
        TRect r = texture->GetRect();
        size = TVec2(static_cast<float>(r.Width()), static_cast<float>(r.Height()));
    }
    // A saved size can be anything; only a real one is fitted (and then stays within the strip).
    const bool real = size.x > 0 && size.y > 0 && std::isfinite(size.x) && std::isfinite(size.y);
    return real ? size : TVec2();
}
