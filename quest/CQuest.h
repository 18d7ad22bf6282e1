#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/script/TMScript.h"
#include "engine/util/ICallBack.h"
#include "engine/util/TLock.h"
#include "engine/util/TMath.h"
#include "engine/util/TSafePointer.h"
#include "quest/CBottomPanel.h"
#include "scene/effects/CBaseEffect.h"
#include "ui/IQuest.h"
#include "views/CView.h"

class CBaseEntity;
class CBottomPanel;
class CHogContent;
class CSpriteAnimModel;
class CEntity;
class CEventManager;
class CHiddenPanel;
class CQuestPanel;
class ICollectPanel;
class IMoverPanels;
class CVisual;
class TAssetMap;
class TDialogFader;
class TLayeredImage;
class TProfileStore;
class TXmlNode;
struct SScriptGlobal;
struct TQuestEvent;

// The description watch of the view factory: told true while the reading of a
// view description is inside a "MINI" element and false when it leaves it, it
// sets TransientEntityMode, so the entities made there are not saved.
class SaveCallBack : public ICallBack {
public:
    void OnEvent(void* sender) override;
};

// The game scene: the full-screen window that owns the running game. It holds
// the loaded views and the definitions of all views, the item in the hand,
// the global effects, the event manager, the quest's script and the script
// interface (69 Lua globals, ScriptGlobals.cpp) that every script of the game
// calls, and the probe mode with its records, through which the engine asks
// scripts what a click would do without doing it. Other subsystems reach it
// through its services (IQuest) in CurrentQuest. The game scene makes its HUD bar (the main-menu scene
// has none); the two panels come with their own parts: until the scene makes
// them they are null and every use skips them.
class CQuest : public IQuest {
    QM_CLASS(CQuest, IQuest)
public:
    // The game scene: becomes CurrentQuest, makes its asset map and event
    // manager and starts the first star-hint period (30 to 49 s).
    CQuest();
    // When this scene is CurrentQuest: saves the profile store and forgets
    // CurrentQuest; then deletes the views no window holds, the view
    // definitions, the event manager, the script, the panels no window holds,
    // the asset map and the description node.
    ~CQuest() override;

    // ---- window ----
    void DrawOverlay() override;
    // Effects, the held item, the frame-rate meter, queue 2 of the events,
    // the star hint and a close request that waited for the scripts.
    void Update(float dt) override;
    bool IsAtRest(TRestWake& wake) const override;
    // A dialog fader that comes or goes changes what a click on the HUD bar's
    // flask does: the flask shows it in the frame drawn next.
    void AddChild(TWindow* w) override;
    void RemoveChild(TWindow* w) override;
    // CQuest's own Update and drawing at rest, for a class derived from it
    // that updates and draws as it does.
    bool SceneAtRest(TRestWake& wake) const;
    // The scene takes every mouse event that reaches it; presses and releases
    // go to the HUD bar first when the scene has one.
    bool OnMouseDown(int x, int y) override;
    bool OnMouseUp(int x, int y) override;
    bool OnMouseMove(int x, int y) override;
    bool OnChar(int key) override;
    // Escape opens the in-game menu, as the HUD's "menu" button does, while
    // the game scene is on top with no dialog over it: before the views,
    // which keep every other key.
    bool OnPreKey(int key) override;

    // The action of a HUD button: "book" opens the journal, "hint" asks for a
    // hint when the flask is full, "menu" opens the in-game menu.
    void OnPanelCommand(const std::string& name);
    // The hint button's search (CQuestHint.cpp): a started puzzle is skipped;
    // a held item shows where it applies; else an inventory item's target or
    // something to pick in the view looked at; else the way to the next place
    // with work; else the remark "boring". Scripts run in probe mode.
    void ShowHint();

    // ---- services of the lower floors ----
    // False: the main-menu scene answers true and draws its dialog.
    bool IsMenuScene() const override { return false; }
    void DrawMainMenu() override {}
    // A task area (CHogContent) for the scene's hidden-object panel.
    std::unique_ptr<IHogTasks> CreateHogTasks() override;
    // The item flies into the strip of the current panel, which keeps a place
    // for it, and the panel slides in; no strip: one line on standard error.
    void ReceiveItem(std::unique_ptr<CEntity> entity) override;
    bool PostEvent(const TQuestEvent& event, int queue) override;
    void ProcessEvents(int queue) override;

    // ---- scene slots ----
    // Loads the quest of that name ("start" from the main menu): the loop
    // sounds, the quest's files, the start view's group, the saved progress,
    // the music, the opening events and the hint points, in that order.
    virtual void Load(const std::string& questName);
    // A picture of the scene by name ("icon" is the icon sheet); null when none.
    TLayeredImage* FindAsset(const std::string& name) override;
    TWindow* GetCurrentPanel() override { return currentPanel; }
    // The handler of the event manager's queues.
    virtual void OnEvent(const TQuestEvent& event);
    // First hit of: the held item, the current view, the loaded views, the
    // entities flying to the inventory, the view under construction, the
    // current panel's items.
    CBaseEntity* FindEntity(const std::string& id) override;
    // The same search without the flying entities, also telling the view that
    // holds the entity (null for the hand, the view under construction and the panels).
    virtual CBaseEntity* FindEntityInView(const std::string& id, IView*& view);
    // Deletes a scene entity (not in probe mode): out of the panels, out of its
    // view (deleted at the view's next update), out of the hand.
    virtual void DeleteObj(const std::string& id);
    // A script's modal message: the game shows none.
    virtual void ModalTextMessage(const std::string& text, const std::string& second);

    // ---- script interface (the bodies tell which parts are still seams) ----
    void RegisterFunctions(TLuaStatePool* pool, ILuaManager* manager) override;
    // Runs a Lua text once in a fresh one-state pool with the script functions registered.
    void RunScriptText(const std::string& text) override;
    // Makes the text the quest's script (one Lua state) with the functions registered.
    void SetScriptText(const std::string& text);
    IScript* GetScript() const { return script.get(); }
    // Told of every script global called: its row, the converted arguments and the answer.
    std::function<void(const SScriptGlobal& global, const std::string* args, const std::string& result)> scriptTrace;

    // Values and entities.
    void SetValue(const std::string& id, const std::string& key, const std::string& value) override;
    std::string GetValue(const std::string& id, const std::string& key);
    void SetViewValue(const std::string& view, const std::string& key, const std::string& value) override;
    // A loaded view's property, else the value the saved progress kept for a deleted view; "" otherwise.
    std::string GetViewValue(const std::string& view, const std::string& key);
    // "true" when an entity of that id is a CEntity whose value "del" is not "true".
    std::string Exist(const std::string& id) override;
    std::string GetHandName();
    // The current task of the hidden-object view shown, "" in any other view.
    std::string GetCurHog() override;
    // The sprite's pivot from two numbers; the picture keeps its place on the screen.
    void SetCenter(const std::string& id, const std::string& x, const std::string& y);
    void SetText(const std::string& id, const std::string& text);
    void MoveLift(const std::string& id, const std::string& stage);
    // Registered and doing nothing, as the scripts expect.
    void PutToCont(const std::string& a, const std::string& b);
    void PlaceTo(const std::string& a, const std::string& b);
    void Show(const std::string& a, const std::string& b);
    void GlueOn(const std::string& a, const std::string& b);
    // Always "true".
    std::string RunEffect(const std::string& a, const std::string& b, const std::string& c);

    // The hand and the probes.
    // Notes in probe taken that the click would take the entity; outside
    // probe mode the entity flies into the inventory strip with its icon.
    void PickObj(const std::string& id, const std::string& fromEntity, const std::string& fromModel) override;
    // The entity goes straight into the hand (out of its view) under the cursor "apply".
    void CatchObj(const std::string& id) override;
    // The entity goes into a loaded view (at a layer's centre when one is named); the hand empties.
    void PutObj(const std::string& id, const std::string& view, const std::string& layer) override;
    void ToDiary(const std::string& id, const std::string& second);
    void AddItem(const std::string& id);
    void AddHogTool(const std::string& id);
    void AddHogTask(const std::string& task);
    void Collect(const std::string& name) override;

    // Models, animations and effects.
    void SetModel(const std::string& id, const std::string& model) override;
    void SetModelRender(const std::string& first, const std::string& second, const std::string& target);
    void SetAnimator(const std::string& id, const std::string& file);
    void SetAnimation(const std::string& id, const std::string& animation) override;
    // A shine of that kind over the entity ("shine_point", "shine_dno", "shine_leaf").
    void SetEffect(const std::string& id, const std::string& kind) override;
    void ShowAnimItem(const std::string& id, const std::string& object, const std::string& flag);
    void CloseAnimation(const std::string& id);
    void SetViewEffect(const std::string& view, const std::string& first, const std::string& second);
    void AttachController(const std::string& id);
    void Animate(const std::string& id);
    void Revert(const std::string& id, const std::string& animation);
    void Terminate(const std::string& id, const std::string& flag);
    void NextAnim(const std::string& id);
    void LinkToAnim(const std::string& animId, const std::string& id);
    void ScrollText(const std::string& id);
    void AddTextFrase(const std::string& id, const std::string& text);
    void HogReplace(const std::string& id);
    void OnMiniFinish(const std::string& view);

    // Views, scripts, films and timing.
    void OpenView(const std::string& view, const std::string& layer) override;
    void OpenViewShot(const std::string& view);
    void CloseView(const std::string& view);
    void InitMiniGame(const std::string& view);
    void AcquireItem(const std::string& item, const std::string& second);
    // Calls a global function of the quest's script when its text holds
    // "function <name>("; "false" in probe mode or without it. Empty arguments are not passed.
    std::string RunGlobal(const std::string& function, const std::string& first, const std::string& second) override;
    // "true" when the loaded view's script function answered "true", else "false".
    std::string RunGlobalView(const std::string& view, const std::string& function, const std::string& first,
                              const std::string& second);
    void ShowFilm(const std::string& name, const std::string& video, const std::string& view);
    void ShowFilmDouble(const std::string& a1, const std::string& a2, const std::string& a3, const std::string& a4);
    // Runs the text after that many seconds (a text that is no number: at once).
    void DelayAction(const std::string& seconds, const std::string& text);
    // Queues a text to run when that view is next created (nothing in probe mode).
    void PushMessage(const std::string& view, const std::string& text) override;
    // A loaded view whose "active" is "false" becomes active; another name waits for its view.
    void Activise(const std::string& view);
    void DeleteView(const std::string& view);

    // Music, sounds, the guide, the journal and the tutorial.
    // Plays a sound of the scene once: not in probe mode nor while another
    // window is on top; "pick_hog" becomes "bug" or "leaf" in the view "hog"
    // by its current task.
    void PlaySound(const std::string& name) override;
    void SetMusic(const std::string& list);
    void SoundEvent(const std::string& name, const std::string& flag);
    void AddLoopSound(const std::string& list, const std::string& sound, const std::string& play,
                      const std::string& fade);
    void StopLoopSound(const std::string& list, const std::string& sound);
    void ShowProf(const std::string& phrase, const std::string& item, const std::string& text);
    void AddProfFrase(const std::string& phrase);
    void AddPage(const std::string& page, const std::string& open) override;
    void ShowDiary();
    void ClearDiary();
    void ShowTutorConfirm();
    // The tutorial question's answer: "yes" starts it ("OnTutorStart"), anything
    // else sets the player's "disable_tutor". Always true.
    bool OnTutorAnswer(const std::string& answer);

    // ---- pending messages and activations ----
    const std::vector<std::pair<std::string, std::string>>& GetPendingMessages() const { return pendingMessages; }
    // For every view the factory makes: a waiting activation is applied and forgotten.
    void ApplyPendingActivation(const std::string& view);
    bool IsViewActivated(const std::string& view) const override;

    // ---- entities and views ----
    // The loaded view of that name, else the view under construction when it has that name.
    CView* FindLoadedView(const std::string& name) override;
    // The quest's current element of a view (its saved state once it has one).
    TXmlNode* FindViewDef(const std::string& name) override;
    // Takes a copy of a view's element as its definition; a name defined already keeps the first.
    void AddViewDef(const std::string& name, TXmlNode& element);
    // Registers a picture under a name (not owned: the asset manager's layer cache keeps it).
    void AddAsset(const std::string& name, TLayeredImage* picture);
    // The scene holds the view from now on and deletes it unless a window took it as a child.
    void AddLoadedView(CView* view);
    // A view being deleted leaves the loaded views, the current view and the view under construction.
    void ForgetView(IView* view) override;
    // Makes the view (or none) the scene's main view: the player's "cur_view"
    // and the default "curView", the view's music, its OnOpen, then the view
    // and above it the panel it uses (the hidden-object panel for a
    // hidden-object view) as child windows.
    void SetCurrentView(IView* view) override;
    CView* GetCurrentView() const override { return currentView; }
    const std::vector<CView*>& GetLoadedViews() const { return loadedViews; }
    // Whether a child window of the scene is a fader (close-up popups left out
    // with ignorePopups).
    bool HasOpenFader(bool ignorePopups) const;
    // Gives a visual the picture of a layer named "sheet!layer" of a loaded
    // view, or of the icon sheet (a name without '!' names sheet and layer alike).
    void SetVisualIcon(CVisual* visual, const std::string& pictureName, const std::string& attributeName,
                       bool fromView) override;
    // The centre of a hint layer of the quest's hint list; (0, 0) when there is none.
    TVec2 GetHintPoint(const std::string& name) const override;
    void SetHintPoint(const std::string& name, TVec2 point) { hintPoints[name] = point; }
    // Views the scripts deleted (kept by the saved progress).
    std::set<std::string>& GetDeletedViews() { return deletedViews; }

    // ---- loading (CQuestLoad.cpp) ----
    // The quest's files: the icon sheet "icon", the script, the view
    // definitions (saved ones first) and the start view.
    void LoadQuestFiles(const std::string& name);
    // Builds an item from its element in the current view and puts it into
    // the inventory strip (the placeholder icon when it has no picture); false
    // when there is no current view, no strip or no such entity.
    bool PutIntoInventory(TXmlNode& element);
    // The command line's items go into the inventory, once.
    void PutStartItems();
    // hint.xml of the quest "start": the hint points (a key keeps its first point).
    void LoadHintPoints();
    const std::string& GetStartView() const { return startView; }
    // ---- saved progress (CQuestProgress.cpp) ----
    // Writes the progress into the current player's section (memory only):
    // the views, "cur_view", "panel", "messages", "activates", "diary",
    // "events" and "music".
    // Skipped while the profile store saves or reloads.
    void SaveState();
    // Loading's reading of the progress, after the start view's group is
    // built: the pending messages (run for loaded views, the others kept)...
    void RestorePendingMessages();
    // ... and, once there is a current view, the inventory with the command
    // line's items, the activations and the queued events.
    void RestoreProgress();
    const std::vector<std::string>& GetStartItems() const { return startItems; }

    // ---- what views ask of the scene ----
    // The view factory (the table of ViewFactoryTable.cpp): loads the view's
    // picture, makes the view of a definition while entities inside its
    // "MINI" child are made transient, holds it among the loaded views, runs
    // the texts queued for it and applies a waiting activation. Null for a
    // tag outside the table (its picture and texts are still loaded and run).
    // Virtual so that a scene driving the game for a test can watch the views made.
    CView* CreateView(TXmlNode& definition) override;
    // The view's picture from "quests/quest_<quest>/<view>/", registered under
    // the view's name; a picture registered under the name already is used as it is.
    TLayeredImage* LoadViewLayers(TXmlNode& definition);
    // Builds the group of a view (the view and those its first "LINKS" names):
    // views of both groups are kept as they are, the others deleted, the
    // missing ones created; then every view of the group finishes its
    // entities and hears "OnLoad". LoadViewGroup writes the player's progress
    // first when views were loaded; SwitchViewGroup stores the state of every
    // view it unloads in its definition (a deleted view is dropped for good).
    void LoadViewGroup(const std::string& name) override;
    void SwitchViewGroup(const std::string& name) override;
    // The current view's music again after a video.
    void RestoreMusic() override;
    // The cursor for an entity under the mouse: its value "cursor_over", else
    // what a probe of its "Pick" says a click would do ("lupa", "away",
    // "hand", "six"); "" for the default cursor.
    std::string ChooseCursor(CBaseEntity* entity) override;
    void SetScriptEntity(CBaseEntity* entity) override;
    // Right after a probe: whether the action it recorded still leads
    // somewhere (the view it would open still has something for the player).
    bool IsProbeUseful() override;
    // Gives the held item back: into its inventory place, else into its view,
    // on its layer, where its script hears "OnPush".
    void PushFromHand() override;
    // The remark line says the text of the key: the first call since the
    // talk flag was cleared (once per click), never in probe mode.
    void QuestTalk(const std::string& key, const std::string& second) override;
    // ---- popups and dialogs (CQuestViewGlobals.cpp) ----
    // The view shown by the topmost close-up popup that shows one, null when none.
    CView* GetPopupView() const override;
    // Whether some close-up popup of the scene shows the view.
    bool IsViewInPopup(const IView* view) const override;
    // Closes every close-up popup, the topmost first.
    void ClosePopups() override;
    // The topmost dialog fader among the scene's children, null when none.
    TDialogFader* FindDialogFader() const;
    // Whether the topmost popup has handed its view back (it is hiding); false without a popup.
    bool IsPopupEmpty() const override;
    // A location switch's first care: the oldest dialog fader among the
    // scene's children is asked to close and updated by 0.5 s until it has
    // hidden, for at most kDialogCloseUpdates updates; then it is closed at once.
    void CloseOldestDialog();
    static constexpr int kDialogCloseUpdates = 10;

    // ---- the hand ----
    CBaseEntity* GetHandItem() const override { return handItem.get(); }
    // The hand owns the entity from now on, under the cursor "apply" at the
    // mouse. An item held before goes back to its strip place; when it has
    // none, PushFromHand gives it back and the entity is not taken: it is
    // handed back to the caller (null when taken).
    std::unique_ptr<CBaseEntity> TakeIntoHand(std::unique_ptr<CBaseEntity> entity) override;
    // The hand forgets its item and hands it to the caller, who places or
    // deletes it; the cursor goes back to "default".
    [[nodiscard]] std::unique_ptr<CBaseEntity> ClearHand() override;

    // ---- effects ----
    void AddEffect(CBaseEffect* effect) override { effects.Add(effect); }
    // Cuts every effect short (OnFinish, then delete); movers are only marked done.
    void FinishEffects();
    TEffectList& GetEffects() { return effects; }

    // ---- the hidden-object panel (CQuestHogPanel.cpp) ----
    // The scene's hidden-object panel (null for the main-menu scene); a child
    // window only while it is the current panel (SetCurrentView).
    CHiddenPanel* GetHiddenPanel() const { return hiddenPanel; }
    // The canvas point of the hidden-object task that collects the item;
    // false when the panel has no task area or no task answers to it.
    bool GetHogTaskPoint(const std::string& name, TVec2& out) override;

    // ---- parts of the scene ----
    // Tests: other windows in place of the scene's panels (the current panel
    // becomes inventory). A replaced hidden-object panel that no window holds
    // is deleted; the scene deletes the given ones no window holds.
    void SetPanels(TWindow* inventory, CHiddenPanel* hidden);
    CBottomPanel* GetHudBar() const override { return hudBar.get(); }
    // Null for the main-menu scene.
    CQuestPanel* GetInventoryPanel() const;
    // The collect area of the current panel (the inventory strip or the task area), or null.
    ICollectPanel* GetCurrentStrip();
    // The current panel's item of that name (the held item while its place is empty), or null.
    CBaseEntity* GetCurrentItem(const std::string& id) override;
    // Whether the inventory strip keeps a place for the item (a held item
    // taken from the strip, not one caught from the scene).
    bool IsInventoryItem(const std::string& id) override;
    // The HUD bar's sprite model of that name, null without one.
    CSpriteAnimModel* GetHudModel(const std::string& name) const override;
    // The current panel slides in.
    void SlideInCurrentPanel() override;
    // The screen point of the centre of a place of the current panel's collect
    // area, as the strip shows it now (scrolled, the panel where it stands);
    // false when there is no such place.
    bool GetPanelPlacePoint(const std::string& name, TVec2& out) override;
    // Appends the names of the items of the current panel's collect area.
    void GetPanelItemNames(std::vector<std::string>& names) override;
    // The size of the current panel's collect area (the HUD content area);
    // false when there is none.
    bool GetContentAreaSize(TVec2& out) override;
    // The point a panel keeps as the origin of its content: where it stands
    // when shown (a point given in its coordinates follows it as it slides).
    TPoint GetPanelOrigin(TWindow* panel) const override;
    // The inventory panel counts this moment as activity: it does not hide yet.
    void StampPanelActivity() override;
    // The screen point of the inventory strip's place of an item that is not
    // the held one (the strip scrolls to show it); false when the current
    // panel is no inventory strip or holds no such item.
    bool GetInventoryItemPoint(const std::string& id, TVec2& out) override;
    // Null for the main-menu scene until it makes one.
    CEventManager* GetEventManager() const { return eventManager.get(); }
    // The frame-rate meter, null unless "fps.txt" asked for it.
    CBaseEffect* GetFpsMeter() const { return fpsMeter.get(); }
    TAssetMap* GetAssetMap() const override { return assets.get(); }
    TXmlNode* GetDescription() const { return description.get(); }
    const std::string& GetQuestName() const { return questName; }
    TLock& GetSceneLock() { return sceneLock; }
    SaveCallBack& GetSaveCallBack() { return saveCallBack; }
    int GetStarHintPeriod() const { return starHintPeriod; }

    // Set when a close request came during a script call; Update sends it
    // again once no script call runs.
    bool quitRequest = false;
    // True while OpenView or OpenViewShot finish the scene's effects.
    bool switching = false;
    // The entity whose script runs (set by the entity's CallScript).
    TSafePointer<CBaseEntity*> scriptEntity;

protected:
    // The main-menu scene's constructor: a window only; it never becomes
    // CurrentQuest and has no star hint, HUD bar, panels or current view.
    struct SBaseScene {};
    explicit CQuest(SBaseScene);
    // The main-menu scene's own parts: the asset map and the event manager
    // answering through OnEvent.
    void CreateAssetsAndEvents();
    // The main-menu scene's load starts afresh: the quest's name, a new empty
    // description and no current view.
    void StartQuest(const std::string& name);

private:
    // The HUD bar over the inventory strip with its buttons "menu", "book" and "hint".
    void CreateHudBar();
    static constexpr int kHudBarY = 663;
    // Every 30 to 49 s while the scene is on top: a star over something the
    // player could pick in the view looked at.
    void UpdateStarHint();
    // The operation behind the video events: a cut-scene window over the scene.
    void PlayFilm(const std::string& name, const std::string& video, const std::string& third,
                  const std::string& fourth);
    // The cursor "apply", drawing the held item's own picture (TakeIntoHand's
    // and CatchObj's), unless it shows already.
    void SelectApplyCursor();
    // PickObj's inventory icon: a region of the icon sheet named by the
    // visual's picture (after its "!"), else by the id, each also with "_c".
    void SetInventoryIcon(CVisual& visual, const std::string& id);
    // FindEntityInView's entity when it is a CEntity, else null.
    CEntity* FindViewEntity(const std::string& id);
    // PutObj's move of the entity into the view; false when it is held by neither the hand nor a view.
    bool MoveIntoView(CBaseEntity* entity, IView* view);
    // The probe's verdict on a view it would open (loaded, or by its definition).
    bool IsLoadedViewUseful(CView* view, const std::vector<std::string>& items);
    // What both location switches do before the switcher starts: the held
    // item back, the effects finished, the oldest dialog closed, the remark line hidden.
    void PrepareLocationSwitch();
    // A close-up opens in a popup over the current view.
    void OpenCloseUp(const std::string& view, TXmlNode& definition);
    // The hint search's steps (CQuestHint.cpp).
    bool SkipStartedPuzzle(CView* view);
    bool ShowInventoryHint(CView* view);
    void ShowWayHint(CView* view);
    // Whether the view is still alive in the scene: current, shot or loaded.
    // Compared only, so a pointer to a view that is gone is safe to ask about.
    bool HoldsView(const IView* view) const;
    // The group switches' common steps (CQuestViewGroups.cpp).
    void ChangeViewGroup(const std::string& name, bool storeUnloaded);
    void StoreUnloadedView(CView* view);
    void UnloadGroupView(CView* view);
    // SetCurrentView's music: the view's back and event lists, left alone while the player is stopped.
    void SetViewMusic(const std::string& name);
    // The player's "cur_music", "past" when none.
    std::string CurrentMusicList() const;
    bool IsDefinedViewUseful(const std::string& name, TXmlNode& definition, const std::vector<std::string>& items);
    // One view element of a quest file: the player's saved element stands in
    // for it, the deleted marker leaves it undefined.
    void DefineView(const std::string& player, const std::string& view, TXmlNode& element);
    // The start view and the command line's items (loc.xml's view as the default).
    void ChooseStart(const std::string& player, const std::string& locView);
    // SaveState's views: saved elements as definitions, deleted views as the
    // "0" mark with their values; then every definition a view saved is stored.
    void SaveViews(TProfileStore& store, const std::string& player);
    void RestoreMessages(TXmlNode& messages);

    TLock sceneLock;
    std::map<std::string, TVec2> hintPoints;
    std::set<std::string> deletedViews;
    std::unique_ptr<TAssetMap> assets;
    TEffectList effects{"quest"};
    std::unique_ptr<CBaseEffect> fpsMeter;
    std::vector<std::pair<std::string, std::string>> pendingMessages;
    std::vector<std::string> activatedViews;
    std::map<std::string, TLayeredImage*> namedAssets;
    std::vector<CView*> loadedViews;
    std::map<std::string, std::unique_ptr<TXmlNode>> viewDefs;
    std::unique_ptr<CBottomPanel> hudBar;
    std::unique_ptr<CEventManager> eventManager;
    std::unique_ptr<CBaseEntity> handItem;
    // The flights' view of this scene's panels (MoverPanels while this is CurrentQuest).
    std::unique_ptr<IMoverPanels> moverPanels;
    std::unique_ptr<TMScript<CQuest>> script;
    std::unique_ptr<std::string> scriptText;
    std::string questName;
    std::string startView;
    std::vector<std::string> startItems;
    int32_t lastStarHintTime = 0;
    // Whole seconds; 0 (the main-menu scene) means no star hint.
    int starHintPeriod = 0;
    TWindow* inventoryPanel = nullptr;
    CHiddenPanel* hiddenPanel = nullptr;
    TWindow* currentPanel = nullptr;
    std::unique_ptr<TXmlNode> description;
    SaveCallBack saveCallBack;
    CView* currentView = nullptr;
    // Views whose usefulness is being probed: a view that leads back to one of them adds nothing.
    std::vector<const CView*> probedViews;
};

