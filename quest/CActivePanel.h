#pragma once
#include <memory>
#include <string>
#include <vector>

#include "quest/ICollectPanel.h"

class CEntityPlace;
class TPanel;

// The inventory's collect area: the carried items as a horizontal strip of
// places (TPanel) that scrolls with the mouse when it is wider than the
// area. A click on a place takes its item into the hand; a click elsewhere
// gives the held item back. Owned by its panel; it owns the strip.
class CActivePanel : public ICollectPanel {
    QM_CLASS(CActivePanel, ICollectPanel)
public:
    explicit CActivePanel(IPanel* owner);
    ~CActivePanel() override;

    float GetItemScale(CEntity* entity) override;
    TPoint GetItemPos(CEntity* entity) override;
    bool HasPlaceFor(CEntity* entity) override;
    std::unique_ptr<CEntity> TakeFromPlace(const CEntity* entity) override;
    bool ReturnToPlace(std::unique_ptr<CEntity>& entity) override;
    CEntity* GetItem(const std::string& name) override;
    bool RemoveItem(const std::string& name, std::unique_ptr<CEntity>* forgotten) override;
    // A part (value "collector") or a collector's result ("collector_result")
    // gets a collector, any other item an ordinary place, at the strip's end.
    bool AddItem(CEntity* entity) override;
    void Load(TXmlNode& node) override;
    // One child element per place, named after its item's kind, in strip
    // order: a collector writes its result item. Every item must be in its place.
    void Save(TXmlNode& node) override;
    // One take per frame; nothing outside the area or while a puzzle hint shows.
    bool OnMouseDown(int x, int y) override;
    // Scrolls the strip in proportion to the mouse across the area while the
    // strip is wider than it; glides back when it fits again.
    bool OnMouseMove(int x, int y) override;
    bool OnMouseUp(int x, int y) override;
    void Draw() override;
    void Update(float dt) override;
    bool IsAtRest() const override;
    // The places move along when the area moves.
    void SetRect(int left, int top, int right, int bottom) override;
    IPanelTask* FindPlace(const std::string& name) override;
    void GetItemNames(std::vector<std::string>& names) override;
    TPoint GetScrollOffset() override;

    // Where the place of a new item goes: after the last place, centred on the area's height.
    TPoint NextPlacePos(CEntity* entity);
    // The centre of the named place with the strip scrolled so that it shows.
    TVec2 GetItemScreenPos(const std::string& name);
    // An empty strip in place of the old one (its items are deleted).
    void ResetStrip();
    // Gives the held item back to its place in this strip (the inventory's
    // share of the quest's give-back); false when it has no place here.
    bool ReturnHeldItem();
    TPanel* GetStrip() const { return strip.get(); }
    // The strip that keeps the items of this area's places: the inventory
    // strip for the hidden-object panel's tool area (a tool shows there and
    // stays the inventory's), null for any other area.
    CActivePanel* Lender() const;
    // The item the lender's place of that name holds now, or null.
    CEntity* LentItem(const std::string& name) const;

private:
    // The place that keeps a place's item: the lender's place of its name
    // when the place holds nothing itself, else the place itself.
    CEntityPlace* Keeper(CEntityPlace* place) const;
    // Takes the place's item into the quest's hand; an item held before goes
    // back to its place first, and when it has none here the new one stays.
    void HandOut(IPanelTask* place);
    // Writes the scroll offset and keeps the strip's own mover on it, so that
    // a later glide back starts from where the strip stands.
    void SetScroll(int x);

    std::unique_ptr<TPanel> strip;
    // Set by a take, cleared by the next update: one take per frame.
    bool clickLock = false;
};
