#pragma once
#include <memory>

#include "scene/entities/CMiniGameEntity.h"

// A brick of the falling-bricks puzzle ("BRICK"): a second visual, its
// highlight, fades in to half under the mouse and out again when the mouse
// leaves. Once stopped it ignores clicks and hovering and moves only by its
// puzzle's offsets from where it stopped.
class CBrickGameEntity : public CMiniGameEntity {
    QM_CLASS(CBrickGameEntity, CEntity)
public:
    // Takes both visuals over.
    CBrickGameEntity(TXmlNode& element, IView* owner, CVisual* visual, CVisual* secondVisual);
    ~CBrickGameEntity() override;

    bool OnClick(int x, int y) override;
    bool OnMouseUp(int, int) override { return true; }
    // A hit while moving starts the highlight fading in; a miss while it fades
    // in starts it fading out.
    bool HoverTest(int x, int y);
    void Stop();
    void SetPos(int x, int y);
    // Both visuals to base y + dy (truncated), at the first visual's x.
    void MoveBy(float dy);
    TPoint GetPos();
    void Draw() override;
    void Update(float dt) override;

    CVisual* GetSecondVisual() const { return second.get(); }

    float baseY = 0;
    float highlight = 0;
    bool stopped = false;
    bool fadingOut = false;
    bool fadingIn = false;

private:
    std::unique_ptr<CVisual> second;
};
