#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/script/ILuaManager.h"
#include "engine/util/ICallBack.h"
#include "engine/util/TSafePointer.h"
#include "engine/window/TWindow.h"
#include "quest/TMScript.h"
#include "views/effects/CBaseEffect.h"

class CBaseEntity;
class CBottomPanel;
class CEntity;
class CView;
class CVisual;
class TLayeredImage;
class TXmlNode;

// The game scene: the window that owns the running game. It holds the loaded
// views, the item in the hand, the global effects, the quest's script and the
// script interface that every script of the game calls, and the probe mode
// with its records, through which the engine asks scripts what a click would
// do without doing it. Other subsystems reach it through CurrentQuest.
// The panels, the HUD bar, the event manager and the saved progress come with
// their own parts: until then they are null and every use of them is skipped.
class CQuest : public TWindow, public ILuaManager {
    QM_CLASS(CQuest, TWindow)
public:
    // The game scene: becomes CurrentQuest.
    CQuest();
    // The game scene saves the profiles and forgets CurrentQuest; then the
    // views it holds, the held item, the effects and the script are deleted.
    ~CQuest() override;

    // ---- window ----
    void DrawOverlay() override;
    void Update(float dt) override;
    // The scene takes every mouse event that reaches it (the HUD bar first, once it exists).
    bool OnMouseDown(int x, int y) override;
    bool OnMouseUp(int x, int y) override;
    bool OnMouseMove(int x, int y) override;
    bool OnChar(int key) override;
    // Until the HUD bar brings its "menu" button, Escape opens the in-game
    // menu while the game scene is on top with no dialog over it.
    bool OnKey(int key) override;

    // Loads the quest of that name ("start" from the main menu). The quest's
    // files come with their own part: until then only the name is kept.
    virtual void Load(const std::string& questName);
    const std::string& GetQuestName() const { return questName; }
    // The action of a HUD button: "menu" opens the in-game menu; the others
    // come with the HUD bar.
    void OnPanelCommand(const std::string& name);

    // True while a script call runs: a close request must then wait.
    virtual bool IsRunningScript() const { return false; }
    // Set when a close request came during a script call.
    bool closeRequested = false;

    // ---- script interface ----
    void RegisterFunctions(TLuaStatePool* pool, ILuaManager* manager) override;
    // Runs a Lua text once in a fresh one-state pool with the script functions registered.
    void RunScriptText(const std::string& text);
    // Calls a global function of the quest's script when its text holds
    // "function <name>("; "false" in probe mode or without it. Empty arguments are not passed.
    std::string RunGlobal(const std::string& function, const std::string& first, const std::string& second);
    // Queues a text to run when that view is next created (nothing in probe mode).
    void PushMessage(const std::string& view, const std::string& text);
    // Makes the text the quest's script (one Lua state) with the functions registered.
    void SetScriptText(const std::string& text);

    // The script functions behind the globals of the same names (strings in, a string out).
    void SetValue(const std::string& id, const std::string& key, const std::string& value);
    std::string GetValue(const std::string& id, const std::string& key);
    // "true" when an entity of that id is a CEntity whose value "del" is not "true".
    std::string Exist(const std::string& id);
    // Notes in probe taken that the click would take the entity; the flight
    // into the inventory comes with the panels.
    virtual void PickObj(const std::string& id, const std::string& fromEntity, const std::string& fromModel);
    // Plays a sound of the scene once: not in probe mode nor while another
    // window is on top; "pick_hog" becomes "bug" or "leaf" in the view "hog"
    // by its current task.
    void PlaySound(const std::string& name);
    // A shine effect of that kind on the entity; the kinds come with the effects that draw them.
    void SetEffect(const std::string& id, const std::string& kind);

    // ---- entities and views ----
    // First hit of: the held item, the current view, the loaded views, the
    // entities flying to the inventory, the view under construction, the
    // current panel's items.
    virtual CBaseEntity* FindEntity(const std::string& id);
    // The loaded view of that name, else the view under construction when it has that name.
    CView* FindLoadedView(const std::string& name);
    // The quest's current element of a view (its saved state once it has one).
    TXmlNode* FindViewDef(const std::string& name);
    // Takes a copy of a view's element as its definition; a name defined already keeps the first.
    void AddViewDef(const std::string& name, TXmlNode& element);
    // A picture of the scene by name ("icon" is the icon sheet); null when none.
    TLayeredImage* FindAsset(const std::string& name);
    // Registers a picture under a name (not owned: the asset manager's layer cache keeps it).
    void AddAsset(const std::string& name, TLayeredImage* picture);
    // The scene holds the view from now on and deletes it unless a window took it as a child.
    void AddLoadedView(CView* view);
    // A view being deleted leaves the loaded views, the current view and the view under construction.
    void ForgetView(CView* view);
    void SetCurrentView(CView* view) { currentView = view; }
    CView* GetCurrentView() const { return currentView; }
    const std::vector<CView*>& GetLoadedViews() const { return loadedViews; }
    // Gives a visual the picture of a layer named "sheet!layer" of a loaded
    // view, or of the icon sheet (a name without '!' names sheet and layer alike).
    void SetVisualIcon(CVisual* visual, const std::string& pictureName, const std::string& attributeName,
                       bool fromView);

    // ---- what views ask of the scene ----
    // The view factory (the tag "VIEW" so far; the kinds join as they are
    // built): makes the view of a definition while entities inside its "MINI"
    // child are made transient, holds it among the loaded views and runs the
    // texts queued for it. Null for a tag it does not know.
    CView* CreateView(TXmlNode& definition);
    // The cursor for an entity under the mouse: its value "cursor_over", else
    // what a probe of its "Pick" says a click would do ("lupa", "away",
    // "hand", "six"); "" for the default cursor.
    std::string ChooseCursor(CBaseEntity* entity);
    // Right after a probe: whether the action it recorded still leads
    // somewhere (the view it would open still has something for the player).
    bool IsProbeUseful();
    // Gives the held item back: into its inventory place, else into its view,
    // on its layer, where its script hears "OnPush".
    void PushFromHand();
    // The remark line says the text of the key: the first call since the
    // talk flag was cleared (once per click), never in probe mode.
    void QuestTalk(const std::string& key, const std::string& second);
    // The view shown by the open close-up, null when none. Close-ups open in
    // view faders, which come with the screen changes: none is open yet.
    CView* GetPopupView() const { return nullptr; }
    bool IsViewInPopup(const CView* view) const { return view && view == GetPopupView(); }

    // ---- the hand ----
    CBaseEntity* GetHandItem() const { return handItem.get(); }
    // The hand owns the entity from now on; an item held before is deleted.
    void TakeIntoHand(std::unique_ptr<CBaseEntity> entity);
    // The hand forgets its item and hands it to the caller, who places or
    // deletes it; the cursor goes back to "default".
    [[nodiscard]] std::unique_ptr<CBaseEntity> ClearHand();

    // ---- effects ----
    void AddEffect(CBaseEffect* effect) { effects.Add(effect); }
    // Cuts every effect short (OnFinish, then delete); movers are only marked done.
    void FinishEffects();
    TEffectList& GetEffects() { return effects; }

    // ---- panels (null until the panels exist) ----
    TWindow* GetCurrentPanel() const { return currentPanel; }
    CBottomPanel* GetHudBar() const { return hudBar; }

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
    // The entity whose script runs (set by the entity's CallScript).
    TSafePointer<CBaseEntity*> scriptEntity;
    // The view under construction; searched by FindEntity after the loaded views.
    CView* shotView = nullptr;

protected:
    // The main-menu scene's constructor: a window only; it never becomes CurrentQuest.
    struct SBaseScene {};
    explicit CQuest(SBaseScene);

private:
    // Watches a view definition's "MINI" child: entities described inside it
    // are made transient, so the view rebuilds them instead of saving them.
    struct SSaveCallBack : ICallBack {
        void OnEvent(void* sender) override;
    };
    // The probe's verdict on a view it would open (loaded, or by its definition).
    bool IsLoadedViewUseful(CView* view);
    bool IsDefinedViewUseful(TXmlNode& definition);

    SSaveCallBack saveCallBack;
    // Views whose usefulness is being probed: a view that leads back to one of them adds nothing.
    std::vector<const CView*> probedViews;
    std::unique_ptr<CBaseEntity> handItem;
    TEffectList effects{"quest"};
    std::vector<CView*> loadedViews;
    CView* currentView = nullptr;
    std::map<std::string, std::unique_ptr<TXmlNode>> viewDefs;
    std::map<std::string, TLayeredImage*> namedAssets;
    std::vector<std::pair<std::string, std::string>> pendingMessages;
    std::unique_ptr<std::string> scriptText;
    std::unique_ptr<TMScript<CQuest>> script;
    TWindow* currentPanel = nullptr;
    CBottomPanel* hudBar = nullptr;
    std::string questName;
};

// The game scene being played, or null.
extern CQuest* CurrentQuest;
// While set, new entities are not persistent (they are left out of saves).
extern bool TransientEntityMode;
