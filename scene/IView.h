#pragma once
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/script/IScript.h"
#include "engine/util/TSafePointer.h"
#include "engine/window/TWindow.h"
#include "scene/effects/CBaseEffect.h"

class CBaseEntity;
class IQuest;
class TLayeredImage;
class TXmlNode;

// One scene of the game (a location, a close-up, a hidden-object scene or a
// puzzle): a window that owns its entities, kept in drawing order, a string
// property map shared with scripts and the saved game, an optional Lua script
// and its own effects. The quest creates, opens, saves and deletes views.
class IView : public TWindow {
    QM_CLASS(IView, TWindow)
public:
    IView();
    // Deletes the entities (those queued for deletion too), the local effects
    // and the script, then nulls every weak pointer to the view.
    ~IView() override;

    // ---- window ----
    void Draw() override { DrawView(); }
    // Draws the local effects after the view and its child windows.
    void DrawOverlay() override;
    void Update(float dt) override;
    bool OnMouseDown(int x, int y) override = 0;
    bool OnMouseUp(int x, int y) override;
    bool OnMouseMove(int x, int y) override = 0;

    // ---- view ----
    // Appends (taking ownership), then sorts; while a build of the view is
    // open (TEntityBuild) it only appends.
    virtual void AddEntity(CBaseEntity* entity);
    virtual CBaseEntity* FindEntity(const std::string& id);
    // local: the view's own list; otherwise the quest's.
    virtual void AddEffect(CBaseEffect* effect, bool local) = 0;
    // Calls a function of the view's script when its text holds
    // "function <name>("; true when it returned "true". Empty arguments are not passed.
    virtual bool CallScript(const std::string& name, const std::string& first, const std::string& second);
    virtual void CreateEntity(TXmlNode& element) = 0;
    virtual void Load(TXmlNode& element) = 0;
    // Brings every animated entity whose value "finished" is "true" to the
    // end of its animation at once (the quest does it for a group it loads).
    virtual void FinishEntities();
    virtual void DrawView();
    // IView's own part of Update and Draw at rest: its animator, entities and
    // local effects, no click of this frame and nothing waiting for deletion.
    bool ViewContentAtRest() const;
    virtual void SetValue(const std::string& key, const std::string& value);
    virtual std::string GetKind() = 0;
    virtual void Save(TXmlNode& element) = 0;
    // Every property as an attribute, in key order.
    virtual void SaveProperties(TXmlNode& element);
    virtual CBaseEntity* GetHandItem() = 0;
    virtual void OnOpen();
    virtual void OnClose();
    // The hints of the hint button, run with the quest in probe mode; false:
    // nothing to point at. all: every candidate at once instead of one.
    virtual bool ShowPickHint(bool all) = 0;
    virtual bool ShowApplyHint(const std::string& itemId, bool all) = 0;
    // Forgets the hovered entity (its hover flag cleared).
    virtual void ForgetHover() = 0;
    // Forgets the hovered entity and offers the mouse where it is again, so
    // that cursor and glow follow a picture that changed under it.
    virtual void RefreshHover() = 0;

    // "" when absent.
    std::string GetValue(const std::string& key) const;
    // Stable sort by level, then sub-level.
    void SortEntities();
    // Unlinks the entity and deletes it at the next update.
    void RemoveEntity(CBaseEntity* entity);
    // Unlinks the entity and hands it to the caller; null when it is not in the list.
    [[nodiscard]] std::unique_ptr<CBaseEntity> DetachEntity(CBaseEntity* entity);
    // DetachEntity of many at once, in one pass over the list: the entities of
    // `which` that are in the list, handed to the caller in list order.
    [[nodiscard]] std::vector<std::unique_ptr<CBaseEntity>>
    DetachEntities(const std::unordered_set<const CBaseEntity*>& which);
    // Clears the hand of the held item, or detaches the entity from the view
    // for the caller to take over (null when it is not in the view).
    [[nodiscard]] std::unique_ptr<CBaseEntity> ReleaseEntity(CBaseEntity* entity);
    const std::vector<std::unique_ptr<CBaseEntity>>& GetEntities() const { return entities; }
    const std::map<std::string, std::string>& GetProperties() const { return properties; }
    TEffectList& GetLocalEffects() { return localEffects; }

    // The view's layered picture (not owned): its layers place the entities.
    TLayeredImage* GetPicture() const { return picture; }
    void SetPicture(TLayeredImage* image) { picture = image; }
    IQuest* GetQuest() const { return quest; }
    // "base", "child" or another type.
    const std::string& GetType() const { return type; }

    TSafePointerInterface<IView*>& GetSafeRegistry() { return registry; }

protected:
    std::vector<std::unique_ptr<CBaseEntity>> entities;
    std::vector<std::unique_ptr<CBaseEntity>> deletionQueue;
    int lastMouseX = 0, lastMouseY = 0;
    bool pressed = false;
    // Set whenever an entity is unlinked; ends the entity update loop of the frame.
    bool listChanged = false;
    std::unique_ptr<IScript> script;
    // The Lua text of the view script, prefix included; the script reads it.
    std::string scriptText;
    std::map<std::string, std::string> properties;
    // Set by the first press of a frame, cleared by every update.
    bool clickedThisFrame = false;
    // Entities above this level are drawn over the view animator's background.
    int backgroundLevel = 0;
    TEffectList localEffects;
    TLayeredImage* picture = nullptr;
    IQuest* quest = nullptr;
    // From the element's "type": "base" (full screen) or "child" (a close-up).
    std::string type;

private:
    friend class TEntityBuild;

    TSafePointerInterface<IView*> registry;
    // Open builds (TEntityBuild) and whether an entity was appended under
    // them since the last sort.
    int openBuilds = 0;
    bool unsortedAdds = false;
};

// While one lives, the view's AddEntity only appends, and the entity list is
// sorted once as the outermost build of the view ends (when anything was
// added since the last sort): n entities cost one sort, not n checks of the
// whole list. The order is the one that sorting after every add gives, as
// long as no entity already in the list changes its level or sub-level under
// the build: a view's load sets each entity's levels before adding it.
class TEntityBuild {
public:
    explicit TEntityBuild(IView& view);
    ~TEntityBuild();
    TEntityBuild(const TEntityBuild&) = delete;
    TEntityBuild& operator=(const TEntityBuild&) = delete;

private:
    IView& view;
};

// The order of a view's entity list: level, then sub-level; false when either is null.
bool CompareEntityLayers(CBaseEntity* a, CBaseEntity* b);
