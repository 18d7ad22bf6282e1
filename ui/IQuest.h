#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/script/ILuaManager.h"
#include "engine/util/TMath.h"
#include "engine/window/TWindow.h"

class CBaseEffect;
class CBaseEntity;
class CEntity;
class CSpriteAnimModel;
class CVisual;
class IView;
class TAssetMap;
class TLayeredImage;
class TXmlNode;
struct TQuestEvent;

// The HUD bar as the views and the close-up popup see it. Points are canvas points.
class IHudBar {
public:
    virtual ~IHudBar() = default;
    // True when the bar (or the guide over it) took the press.
    virtual bool OnMouseDown(int x, int y) = 0;
    virtual bool OnMouseUp(int x, int y) = 0;
    virtual bool OnMouseMove(int x, int y) = 0;
    // While a puzzle is open: the small flask with the skip button.
    virtual void SetMiniGameMode(bool on) = 0;
    // After a hint the flask empties and refills (quickly when quick).
    virtual void StartRefill(bool quick) = 0;
    // Where the hint sparkles rise from.
    virtual TVec2 GetFlaskPoint() = 0;
    // A miss of the expert mode: the fifth in a row starts the penalty screen.
    virtual void CountMiss() = 0;
    // A press that counted (taken by the bar or an entity) ends the row of misses.
    virtual void ResetMisses() = 0;
};

// The task area of a hidden-object view as the view sees it: made by the
// quest for its hidden-object panel and owned by the view, which feeds it the
// tasks of its current group and shows it on the panel while it is open.
class IHogTasks {
public:
    virtual ~IHogTasks() = default;
    // A "HEAP" or "TEXT" element becomes a task; false for anything else.
    virtual bool AddTask(TXmlNode& element) = 0;
    // Whether a task is left to do.
    virtual bool HasTasks() const = 0;
    // The tasks as the view's saved "TASKS" data.
    virtual void Save(TXmlNode& node) = 0;
    virtual void SetRect(int left, int top, int right, int bottom) = 0;
    // The panel shows this area from now on; the panel's window, null when
    // there is no panel to show it on.
    virtual TWindow* ShowOnPanel() = 0;
    // The panel stops showing this area (when it is the one shown). panel: the
    // window ShowOnPanel answered, still alive.
    virtual void LeavePanel(TWindow* panel) = 0;
};

// The game scene as the floors below the quest see it: the dialogs, the
// entities, the views and their effects, and the screens reach the running
// game only through this, in CurrentQuest or as the quest a view belongs to.
// The game scene (CQuest) and the main-menu scene implement it. While probe
// mode is on, the operations that change the game do nothing or only note in
// the probe records what they would have done.
class IQuest : public TWindow, public ILuaManager {
    QM_CLASS(IQuest, TWindow)
public:
    // ---- scene ----
    // The main-menu scene, whose view draws the main-menu dialog at a "SHADOW" layer.
    virtual bool IsMenuScene() const = 0;
    // Renders the main-menu dialog (nothing outside the main-menu scene).
    virtual void DrawMainMenu() = 0;
    // A picture of the scene by name ("icon" is the icon sheet); null when none.
    virtual TLayeredImage* FindAsset(const std::string& name) = 0;
    virtual TAssetMap* GetAssetMap() const = 0;
    // The current panel window (inventory or hidden-object panel); null when none.
    virtual TWindow* GetCurrentPanel() = 0;
    // Null for a scene without one.
    virtual IHudBar* GetHudBar() const = 0;
    // A new task area for the hidden-object panel (one without a panel when there is none).
    virtual std::unique_ptr<IHogTasks> CreateHogTasks() = 0;

    // ---- entities ----
    // First hit of: the held item, the current view, the loaded views, the
    // entities in flight, the view under construction, the current panel's items.
    virtual CBaseEntity* FindEntity(const std::string& id) = 0;
    virtual CBaseEntity* GetHandItem() const = 0;
    // The hand owns the entity from now on; an entity it cannot take is handed back.
    virtual std::unique_ptr<CBaseEntity> TakeIntoHand(std::unique_ptr<CBaseEntity> entity) = 0;
    // The hand forgets its item and hands it to the caller.
    [[nodiscard]] virtual std::unique_ptr<CBaseEntity> ClearHand() = 0;
    // Gives the held item back into its inventory place, else into its view.
    virtual void PushFromHand() = 0;
    // Takes the entity into the inventory with its flight (only noted in probe mode).
    virtual void PickObj(const std::string& id, const std::string& fromEntity, const std::string& fromModel) = 0;
    // Takes the entity out of its view into the hand, the item held before
    // going back where it came from (only noted in probe mode).
    virtual void CatchObj(const std::string& id) = 0;
    // A received item flies into the strip of the current panel, which keeps a
    // place for it and slides in; a scene without a strip drops it with one
    // line on standard error.
    virtual void ReceiveItem(std::unique_ptr<CEntity> entity) = 0;
    // The cursor for an entity under the mouse; "" for the default cursor.
    virtual std::string ChooseCursor(CBaseEntity* entity) = 0;
    // The entity whose script runs from now on (an entity's CallScript says so).
    virtual void SetScriptEntity(CBaseEntity* entity) = 0;
    // Right after a probe: whether the action it recorded still leads somewhere.
    virtual bool IsProbeUseful() = 0;
    // Gives a visual the picture of a layer "sheet!layer" of a loaded view or
    // of the icon sheet (a name without '!' names sheet and layer alike).
    virtual void SetVisualIcon(CVisual* visual, const std::string& pictureName, const std::string& attributeName,
                               bool fromView) = 0;

    // ---- views ----
    virtual IView* GetCurrentView() const = 0;
    // Makes the view (or none) the scene's main view, held as a child window.
    virtual void SetCurrentView(IView* view) = 0;
    // A loaded view of that name, else the view under construction of that name; null when none.
    virtual IView* FindLoadedView(const std::string& name) = 0;
    // The quest's current element of a view (its saved state once it has one).
    virtual TXmlNode* FindViewDef(const std::string& name) = 0;
    // The view factory: the view of a definition, held among the loaded views; null for an unknown tag.
    virtual IView* CreateView(TXmlNode& definition) = 0;
    // A view being deleted leaves the loaded views, the current view and the view under construction.
    virtual void ForgetView(IView* view) = 0;
    // Switches to the group of a view: LoadViewGroup saves the progress
    // first, SwitchViewGroup stores the state of every view it unloads.
    virtual void LoadViewGroup(const std::string& name) = 0;
    virtual void SwitchViewGroup(const std::string& name) = 0;
    // The view shown by the topmost close-up popup, null when none.
    virtual IView* GetPopupView() const = 0;
    virtual bool IsViewInPopup(const IView* view) const = 0;
    // Closes every close-up popup, the topmost first.
    virtual void ClosePopups() = 0;

    // ---- effects, events, scripts and sounds ----
    // Into the scene's effect list.
    virtual void AddEffect(CBaseEffect* effect) = 0;
    // A copy of the event into a queue of the scene's event manager; false
    // when the scene has none.
    virtual bool PostEvent(const TQuestEvent& event, int queue) = 0;
    // Dispatches and removes every event of a queue (no event manager: nothing).
    virtual void ProcessEvents(int queue) = 0;
    // Runs a Lua text once with the scene's script functions.
    virtual void RunScriptText(const std::string& text) = 0;
    // Calls a global function of the quest's script; "false" in probe mode or without it.
    virtual std::string RunGlobal(const std::string& function, const std::string& first,
                                  const std::string& second) = 0;
    // Queues a text to run when that view is next created.
    virtual void PushMessage(const std::string& view, const std::string& text) = 0;
    // The remark line says the text of the key (once per click, never in probe mode).
    virtual void QuestTalk(const std::string& key, const std::string& second) = 0;
    virtual void PlaySound(const std::string& name) = 0;
    // The current view's music lists again, and the player's "cur_music" (after a video).
    virtual void RestoreMusic() = 0;
    // The script functions of the same names.
    virtual void SetValue(const std::string& id, const std::string& key, const std::string& value) = 0;
    // A property of a loaded view (a view that is not loaded is not changed).
    virtual void SetViewValue(const std::string& view, const std::string& key, const std::string& value) = 0;
    // An animation entity plays and starts the animation; any other entity's
    // visual plays it and the entity keeps its name as the value "animation".
    virtual void SetAnimation(const std::string& id, const std::string& animation) = 0;
    virtual std::string Exist(const std::string& id) = 0;
    virtual void SetModel(const std::string& id, const std::string& model) = 0;
    virtual void PutObj(const std::string& id, const std::string& view, const std::string& layer) = 0;
    virtual void SetEffect(const std::string& id, const std::string& kind) = 0;
    // The page joins the journal, which opens on it when open is "true".
    virtual void AddPage(const std::string& page, const std::string& open) = 0;

    // ---- hidden-object tasks ----
    // The current task of the hidden-object view shown, "" in any other view.
    virtual std::string GetCurHog() = 0;
    // The hidden-object panel counts the item (nothing in probe mode).
    virtual void Collect(const std::string& name) = 0;
    // The canvas point of the task that collects the item; false without one.
    virtual bool GetHogTaskPoint(const std::string& name, TVec2& out) = 0;

    // ---- panels, hints and popups ----
    // The current panel's item of that name (the held item while its place is empty), or null.
    virtual CBaseEntity* GetCurrentItem(const std::string& id) = 0;
    // Whether the inventory strip keeps a place for the item (a held item
    // taken from the strip, not one caught from the scene).
    virtual bool IsInventoryItem(const std::string& id) = 0;
    // The screen point of the inventory strip's place of an item that is not
    // the held one (the strip scrolls to show it); false when the current
    // panel is no inventory strip or holds no such item.
    virtual bool GetInventoryItemPoint(const std::string& id, TVec2& out) = 0;
    // The screen point of the centre of a place of the current panel's collect
    // area as the strip shows it now; false when there is no such place.
    virtual bool GetPanelPlacePoint(const std::string& name, TVec2& out) = 0;
    // Appends the names of the items of the current panel's collect area.
    virtual void GetPanelItemNames(std::vector<std::string>& names) = 0;
    // The size of the current panel's collect area (the HUD content area); false without one.
    virtual bool GetContentAreaSize(TVec2& out) = 0;
    // The point a panel keeps as the origin of its content: where it stands when shown.
    virtual TPoint GetPanelOrigin(TWindow* panel) const = 0;
    // The inventory panel counts this moment as activity: it does not hide yet.
    virtual void StampPanelActivity() = 0;
    // The current panel slides in.
    virtual void SlideInCurrentPanel() = 0;
    // The HUD bar's sprite model of that name, null without one.
    virtual CSpriteAnimModel* GetHudModel(const std::string& name) const = 0;
    // The centre of a hint layer of the quest's hint table; (0, 0) when there is none.
    virtual TVec2 GetHintPoint(const std::string& name) const = 0;
    // Opens a view as a close-up or a location switch (only noted in probe mode).
    virtual void OpenView(const std::string& view, const std::string& layer) = 0;
    // Whether the scripts activated the view before it was loaded.
    virtual bool IsViewActivated(const std::string& view) const = 0;
    // Whether the topmost popup has handed its view back (it is closing); false without a popup.
    virtual bool IsPopupEmpty() const = 0;

    // While set, script functions that change the game do nothing or only note
    // what they would do in the probe records below.
    bool probeMode = false;
    // The view a location switch would open, a deleted view OpenView was asked
    // for, and "true" once the click would take the entity or catch it into the hand.
    std::string probeLocation;
    std::string probePopup;
    std::string probeTaken;
    std::string probeCaught;
    // While not empty QuestTalk says nothing.
    std::string talkFlag;
    // The view under construction; searched by FindEntity after the loaded views.
    IView* shotView = nullptr;
};

// The game scene being played, or null (the main-menu scene never is).
extern IQuest* CurrentQuest;
