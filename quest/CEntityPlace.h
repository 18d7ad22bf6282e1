#pragma once
#include <memory>
#include <string>

#include "quest/IPanelTask.h"

class CActivePanel;
class CEntity;
class CItemHint;
class CSpriteAnimModel;

// One cell of the inventory strip: the item's icon scaled to the strip's
// height, growing while the mouse is over it and showing a name bubble once
// the mouse has rested on it for 0.3 s. It owns its item while the item is
// in it; the item leaves for the hand and comes back. Carried by a mover of
// the area's strip.
class CEntityPlace : public IPanelTask {
    QM_CLASS(CEntityPlace, IPanelTask)
public:
    // A place at the strip's end, laid out for the item, which comes later (SetEntity).
    CEntityPlace(CEntity* entity, CActivePanel* area);
    // Deletes the item it holds. Its bubble is left to the quest's list: a
    // place that leaves a living strip ends it first (EndHint).
    ~CEntityPlace() override;

    // The cell plus a gap of 10 after it.
    TVec2 GetSize() override;
    void SetPos(int x, int y) override;
    void Update(float dt) override;
    // Only while the item is in its place.
    void Draw() override;
    // The cell, edges included.
    bool HitTest(int x, int y) override;
    bool OnMouseDown(int x, int y) override;
    bool OnMouseUp(int x, int y) override;
    // Over the cell: hover (the bubble's clock restarts); elsewhere: no hover, no bubble.
    bool OnMouseMove(int x, int y) override;
    void Save(TXmlNode& node) override;
    void Load(TXmlNode& node) override;
    bool IsEmpty() override;
    bool IsAnimating() override;
    void Show() override;
    void Hide() override;
    bool IsActive() override;
    std::string Collect(const std::string& name) override;
    bool Matches(const std::string& itemName) override;

    // The item leaves the place for the caller (null when it is away).
    virtual std::unique_ptr<CEntity> ClearEntity();
    // The place holds the item from now on.
    virtual void SetEntity(std::unique_ptr<CEntity> item);
    // Whether SetEntity may be given that item now (an ordinary place takes its one item back).
    virtual bool Accepts(const CEntity& item);

    CEntity* GetEntity() const { return entity.get(); }
    // The item the place shows: its own, else (a tool place of the
    // hidden-object panel) the one the inventory strip keeps under its name.
    CEntity* ShownEntity() const;
    float GetWidth() const { return width; }
    float GetHeight() const { return height; }
    double GetScale() const { return scale; }
    // The hover growth now applied to the icon (1 at rest, 1.3 hovered).
    float GetHoverMultiplier();
    // The bubble now shown over the place, or null.
    CItemHint* GetHint() const;
    // Ends the bubble now shown over the place, if any.
    void EndHint();
    // The text of the last bubble the place showed (its string-table entry, else the text itself).
    const std::string& GetHintText() const { return hintText; }

protected:
    // A collector's start: the owner only; the collector lays itself out.
    explicit CEntityPlace(CActivePanel* area);

    // Grow to 1.3 from the current size, shrink back to 1; a hover broken
    // off half-way keeps its rate.
    void HoverOn();
    void HoverOff();
    // The place needs its item in it to react to a hover (a collector does not).
    virtual bool HoverNeedsEntity() const { return true; }
    // The text of the bubble: the item's "panel_str", else the place's name.
    std::string HintText();
    // The mouse in content coordinates; false without an owner panel.
    bool MouseInArea(TPoint& m) const;
    // The two hover animations on "scale.mult".
    void AddHoverAnimations();

    CActivePanel* area = nullptr;
    std::unique_ptr<CEntity> entity;
    float width = 0;
    float height = 0;
    double scale = 1;
    float hoverTime = 0;
    bool hover = false;
    // Owned by the quest's effect list, which may delete it first: only used
    // while that list still holds it (GetHint).
    CItemHint* hint = nullptr;
    std::string hintText;
};

// Shows the entity's picture (the texture and region of its visual) in a sprite.
void ShowEntityPicture(CSpriteAnimModel& sprite, CEntity* entity);
