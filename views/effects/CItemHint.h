#pragma once
#include <memory>
#include <string>

#include "engine/util/TSafePointer.h"
#include "views/effects/CBaseEffect.h"

class CAnimator;

// The name bubble over an inventory item on which the mouse rests
// ("effects/item_hint.xml": the bubble "bubble" sized to the text model
// "bubble_text", shown by "show"). The place that made it adds it to the
// quest's effect list and ends it when the mouse leaves; it never ends by
// itself. The place watches it by weak pointer, as the list may delete it first.
class CItemHint : public CBaseEffect {
    QM_CLASS(CItemHint, CBaseEffect)
public:
    // The text's string-table entry (the text itself when it has none),
    // standing on the canvas point (x, y) with its bottom edge.
    CItemHint(const std::string& text, int x, int y);
    ~CItemHint() override;

    void Draw() override;
    void Update(float dt) override;
    const char* GetLogName() const override { return "CItemHint"; }

    const std::string& GetShownText() const { return shownText; }
    TSafePointerInterface<CItemHint*>& GetSafeRegistry() { return registry; }

private:
    std::unique_ptr<CAnimator> animator;
    std::string shownText;
    TSafePointerInterface<CItemHint*> registry;
};
