#pragma once
#include <memory>
#include <string>

#include "views/effects/CBaseEffect.h"

class CAnimator;

// The name bubble over an inventory item while the mouse rests on it
// ("effects/item_hint.xml": a text model "bubble_text" in a bubble "bubble",
// animation "show"). The inventory place that shows it adds it to the quest's
// effects and sets it done when the mouse leaves; it never ends by itself.
class CItemHint : public CBaseEffect {
    QM_CLASS(CItemHint, CBaseEffect)
public:
    // The localised text of the key (the key itself without one), centred
    // horizontally on x with the bubble's middle at y.
    CItemHint(const std::string& text, float x, float y);
    ~CItemHint() override;

    void Draw() override;
    void Update(float dt) override;
    const char* GetLogName() const override { return "CItemHint"; }

    CAnimator& GetAnimator() { return *animator; }

private:
    std::string text;  // kept as the program keeps it; nothing reads it
    std::unique_ptr<CAnimator> animator;
};
