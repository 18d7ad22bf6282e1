#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/util/TClassId.h"
#include "engine/util/TMath.h"

class CEntity;
class CQuest;
class IPanel;
class IPanelTask;
class TXmlNode;

// The content area of a panel: the inventory strip or the hidden-object
// tasks. The panel owns it and hands it its mouse, draw and update calls;
// the quest reaches the items through it. Points and the area rectangle are
// in the owner panel's view coordinates.
class ICollectPanel {
    QM_ROOT_CLASS(ICollectPanel)
public:
    ICollectPanel() = default;
    virtual ~ICollectPanel() = default;
    ICollectPanel(const ICollectPanel&) = delete;
    ICollectPanel& operator=(const ICollectPanel&) = delete;

    // The scale that fits the item's picture into the area's height, at most 1.
    virtual float GetItemScale(CEntity* entity) = 0;
    // Where an item flying into the area lands (area coordinates).
    virtual TPoint GetItemPos(CEntity* entity) = 0;
    virtual bool HasPlaceFor(CEntity* entity) = 0;
    // The item leaves its place for the hand: the caller owns it from now on.
    // Null when no place holding that item matches its id.
    virtual std::unique_ptr<CEntity> TakeFromPlace(const CEntity* entity) = 0;
    // The place matching the item's id takes it (entity is emptied); false,
    // and the caller keeps it, when no place matches.
    virtual bool ReturnToPlace(std::unique_ptr<CEntity>& entity) = 0;
    // The item of the place matching name (the held item when the place is
    // empty); null when no place matches.
    virtual CEntity* GetItem(const std::string& name) = 0;
    // The place matching name forgets its item (handed to *forgotten when
    // given, else deleted) and leaves the area; false when no place matches.
    virtual bool RemoveItem(const std::string& name, std::unique_ptr<CEntity>* forgotten) = 0;
    // Makes a place for the item unless one matches its id already; the item
    // itself comes with ReturnToPlace. False when no place can be made.
    virtual bool AddItem(CEntity* entity) = 0;
    virtual void Load(TXmlNode& node) = 0;
    virtual void Save(TXmlNode& node) = 0;
    virtual bool OnMouseDown(int x, int y) = 0;
    virtual bool OnMouseMove(int x, int y) = 0;
    virtual bool OnMouseUp(int x, int y) = 0;
    virtual void Draw() = 0;
    virtual void Update(float dt) = 0;
    // Update would change nothing and Draw draw as last time; each class
    // answers for itself: by default, never.
    virtual bool IsAtRest() const { return false; }
    virtual void SetRect(int left, int top, int right, int bottom);
    // The place or task answering to name (empty places included), or null.
    virtual IPanelTask* FindPlace(const std::string& name) = 0;
    // Appends the id of every item held, in strip order.
    virtual void GetItemNames(std::vector<std::string>& names) = 0;
    virtual TPoint GetScrollOffset();

    // The owner panel's quest (null without an owner).
    CQuest* GetQuest() const;
    IPanel* GetOwner() const { return owner; }
    const TRect& GetRect() const { return rect; }

    // The largest scale at most 1 that fits a w × h picture into a box of
    // that height; 1 for a picture without a size.
    static float FitScale(float w, float h, float boxHeight);

protected:
    TRect rect;
    IPanel* owner = nullptr;
    // The last mouse point the area saw (the task area's).
    TPoint lastMouse;
};

// The size of an item's picture: its visual's "size", else its texture's
// rectangle; (0, 0) without either or when it is not a positive finite size.
TVec2 ItemPictureSize(CEntity* entity);
