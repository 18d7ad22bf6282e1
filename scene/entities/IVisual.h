#pragma once
#include <memory>
#include <string>

#include "animation/CAnimator.h"
#include "engine/util/TClassId.h"
#include "engine/util/TMath.h"

class CHandle;
class TLayeredImage;
class TXmlNode;

// The drawable side of a scene object, owned by its entity: an animator (null
// until one is made) and the two keys by which the view orders its entities.
// The view draws the entity through it and hit-tests the mouse against it.
class IVisual {
    QM_ROOT_CLASS(IVisual)
public:
    IVisual();
    // Deletes the animator.
    virtual ~IVisual();
    IVisual(const IVisual&) = delete;
    IVisual& operator=(const IVisual&) = delete;

    // Starts the animator's animation of that name and updates it by 0.
    virtual void PlayAnimation(const std::string& name);
    virtual void StopAnimation();
    // The animator's handle at a dotted path ("entity" is the sprite model); null when absent.
    virtual CHandle* GetHandle(const std::string& path);
    virtual void Render();
    // Updates the animator's models, then its animations.
    virtual void Update(float dt);
    // Update would change nothing and Render draw as last time; answered
    // for the classes that draw and update through the animator alone.
    virtual bool IsAtRest();
    // Position from "pos.h", else "entity.pos", truncated toward zero.
    virtual TPoint GetPos() = 0;
    virtual void SetPos(int x, int y) = 0;
    // A file name, optionally followed by "!" and the animation to start.
    virtual void LoadAnimator(const std::string& path) = 0;
    // The owner view's picture, through which animators the visual makes find layers.
    virtual void SetLayers(TLayeredImage* picture) = 0;
    // Points are in view coordinates.
    virtual bool HitTestSprite(const TPoint& point) = 0;
    virtual bool HitTestAlpha(const TPoint& point, int minAlpha);
    virtual bool HitTestPixel(const TPoint& point) = 0;
    virtual bool HitTestBox(const TPoint& point) = 0;
    // Writes the visual into the VISUAL element the caller created.
    virtual void Save(TXmlNode& element) = 0;

    // The animator's animation of that name, null when none (or no animator).
    CAnimator::CAnim* GetAnimation(const std::string& name);
    CAnimator* GetAnimator() const { return animator.get(); }

    int level = 0;
    int subLevel = 0;

protected:
    std::unique_ptr<CAnimator> animator;
};
