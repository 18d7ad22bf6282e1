#pragma once
#include <memory>
#include <string>

#include "scene/effects/CBaseEffect.h"

class CAnimator;

// The name bubble over an inventory item on which the mouse rests
// ("effects/item_hint.xml": the bubble "bubble" sized to the text model
// "bubble_text", shown by "show"). The place that made it adds it to the
// quest's effect list and ends it when the mouse leaves; it never ends by itself.
class CItemHint : public CBaseEffect {
    QM_CLASS(CItemHint, CBaseEffect)
public:
    // The text's string-table entry (the text itself when it has none),
    // standing on the canvas point (x, y) with its bottom edge.
    CItemHint(const std::string& text, float x, float y);
    ~CItemHint() override;

    void Draw() override;
    void Update(float dt) override;
    const char* GetLogName() const override { return "CItemHint"; }

private:
    std::unique_ptr<CAnimator> animator;
    std::string shownText;
};
