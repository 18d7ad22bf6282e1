#pragma once
#include <memory>
#include <string>

#include "engine/util/TClassId.h"
#include "engine/util/TMath.h"

class CAnimator;
class TXmlNode;

// One cell of a panel's collect area: an inventory place or a hidden-object
// task. The strip movers place, update, draw and hit-test it through this
// interface; its mover owns it. Positions and points are in the collect
// area's content coordinates (the area's own plus the strip's scroll offset).
class IPanelTask {
    QM_ROOT_CLASS(IPanelTask)
public:
    IPanelTask();
    // Deletes the animator.
    virtual ~IPanelTask();
    IPanelTask(const IPanelTask&) = delete;
    IPanelTask& operator=(const IPanelTask&) = delete;

    // The extent the cell takes along the strip.
    virtual TVec2 GetSize() = 0;
    virtual void SetPos(int x, int y) = 0;
    virtual void Update(float dt) = 0;
    // Update would change nothing and Draw draw as last time; each class
    // answers for itself: by default, never.
    virtual bool IsAtRest() { return false; }
    virtual void Draw() = 0;
    virtual bool HitTest(int x, int y) = 0;
    virtual bool OnMouseDown(int x, int y) = 0;
    virtual bool OnMouseUp(int x, int y) = 0;
    virtual bool OnMouseMove(int x, int y) = 0;
    virtual void Save(TXmlNode& node) = 0;
    virtual void Load(TXmlNode& node) = 0;
    // True while the cell's item is away (in the hand).
    virtual bool IsEmpty() = 0;
    virtual bool IsAnimating() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsActive() = 0;
    virtual std::string Collect(const std::string& name) = 0;
    // Whether the cell answers to an item of that name.
    virtual bool Matches(const std::string& name) = 0;

    // The top-left corner.
    TPoint GetPosition() const { return position; }
    const std::string& GetName() const { return name; }
    // The element name a task is saved under ("HEAP", "TEXT"); empty for places.
    const std::string& GetKindTag() const { return kindTag; }
    CAnimator* GetAnimator() const { return animator.get(); }

protected:
    std::unique_ptr<CAnimator> animator;
    TPoint position;
    std::string name;
    std::string kindTag;
};
