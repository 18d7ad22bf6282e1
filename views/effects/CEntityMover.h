#pragma once
#include <memory>
#include <string>

#include "engine/util/TMath.h"
#include "engine/util/TSafePointer.h"
#include "scene/effects/CScriptEffect.h"

class CBaseEntity;
class CEntity;
class IQuest;
class IView;

// The number of movers alive: every mover constructor adds one, its
// destructor takes it away again. The inventory strip stays open while it is
// not 0.
extern int ActiveMoverCount;

// What the movers ask of the quest's panels: the inventory strip's collect
// area (scale and landing point of an item, the place that takes it back)
// and the shown rectangle of the current panel. The panels install it; while
// none is installed an item flies at full scale to the panel origin (0, 0)
// and, landing, goes back into the quest's current view.
class IMoverPanels {
public:
    virtual ~IMoverPanels() = default;
    // The inventory area's scale for the item's picture.
    virtual float GetItemScale(CEntity* entity) = 0;
    // Where the item lands in the inventory area (area coordinates).
    virtual TPoint GetItemPos(CEntity* entity) = 0;
    // The current panel's area scale that fits a w x h picture (at most 1).
    virtual float FitScale(float w, float h) = 0;
    // The current panel's shown rectangle (canvas).
    virtual TRect GetPanelRect() = 0;
    // The inventory area, then the hidden-object panel, take the item into its
    // place; entity is emptied by the one that took it.
    virtual void ReturnToPlace(std::unique_ptr<CBaseEntity>& entity) = 0;
};
extern IMoverPanels* MoverPanels;

// The entity of that id that a mover of the list carries in flight, or null.
CBaseEntity* FindCarriedEntity(const TEffectList& effects, const std::string& id);

// A point of a view on the screen: through its camera, then moved by the
// view's left and top (the point itself without a view).
TPoint ViewPointToScreen(IView* view, const TPoint& point);

// The flight of a picked entity into its place in the inventory strip. The
// mover carries the entity while it flies (the view has let it go) and hands
// it to its place when the flight ends; the end action runs once, then the
// mover lingers while particles of its file still live.
class CEntityMover : public CScriptEffect {
    QM_CLASS(CEntityMover, CScriptEffect)
public:
    // width and height: the size the entity's visual had in its view; a click
    // farther than half of either from the entity starts the flight at the
    // mouse. A positive value "scale_effect" of the entity starts the flight
    // at that scale instead, wherever the mouse is.
    CEntityMover(std::unique_ptr<CEntity> entity, IQuest* quest, float width, float height);
    // The same flight from a mesh object of an animated entity: it starts at
    // the object's centre with the object's own picture, scaled to fit the
    // panel; the object disappears from the source when its flying copy is
    // first drawn, or when the flight ends before that.
    CEntityMover(IQuest* quest, std::unique_ptr<CEntity> entity, CBaseEntity* source, const std::string& objectName);
    // Takes one away from ActiveMoverCount; an entity still carried is deleted.
    ~CEntityMover() override;

    void Draw() override;
    void Update(float dt) override;
    // Once: hides the flying picture; then, while the entity exists, makes it
    // shown and pickable, gives it to its place, runs its "OnPicked" and, when
    // it has a value "acquire", posts the quest event "acquire".
    void OnFinish() override;
    const char* GetLogName() const override { return "CEntityMover"; }

    CBaseEntity* GetEntity() const { return entity.GetRaw(); }
    bool IsFinished() const { return finished; }
    // The entity the mover carries (in flight), or null.
    CBaseEntity* GetCarried() const { return carried.get(); }

protected:
    // For the movers that build their own flight from another file (animation "move").
    CEntityMover(const std::string& file, IQuest* quest, CEntity* entity);
    // The sprite "entity" shows the picture the entity's visual shows now.
    void TakePicture(CEntity& entity);
    // The flight's first and last point ("moving" of "move").
    void SetFlight(const TPoint& start, const TPoint& target);
    // The landing point: the place, moved by the panel's corner and half the scaled picture.
    TPoint LandingPoint(CEntity& entity, float halfWidth, float halfHeight) const;
    // Hides the mesh object the flight replaces on its source, once.
    void LeaveSource();

    IQuest* quest = nullptr;
    TSafePointer<CBaseEntity*> entity;
    // Owned while in flight; handed on by the end action.
    std::unique_ptr<CBaseEntity> carried;
    bool finished = false;
    // The source entity whose mesh object the flight replaces, until the first draw.
    std::string sourceId;
    std::string objectName;
};

// The flight of a held item back from the hand to its place in the scene: the
// layer named by its "defModel" (else its id) of the popup view, else of the
// quest's current view. Landing, it goes back into that view with that
// picture and hears "OnPush".
class CHogMover : public CEntityMover {
    QM_CLASS(CHogMover, CEntityMover)
public:
    CHogMover(IQuest* quest, std::unique_ptr<CEntity> entity);
    void OnFinish() override;
    const char* GetLogName() const override { return "CHogMover"; }

private:
    // The popup view, else the quest's current view.
    IView* TargetView() const;
};

// An entity fading into the journal: the entity stays in its view and fades
// as the file's "entity.trans" prescribes (the mover draws nothing itself);
// at the end it leaves the view and the page is added with the journal opened.
class CDiaryMover : public CEntityMover {
    QM_CLASS(CDiaryMover, CEntityMover)
public:
    CDiaryMover(CEntity* entity, IQuest* quest, const std::string& page);
    void Draw() override {}
    void Update(float dt) override;
    void OnFinish() override;
    const char* GetLogName() const override { return "CDiaryMover"; }

private:
    std::string page;
};
