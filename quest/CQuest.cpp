#include "quest/CQuest.h"

#include "quest/CHiddenPanel.h"

#include <algorithm>
#include <typeinfo>

#include "animation/CSpriteAnimModel.h"
#include "engine/app/IMainWindow.h"
#include "engine/assets/TAssetMap.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/audio/CMusicPlayer.h"
#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "engine/script/TLuaStatePool.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/TRandom.h"
#include "engine/util/Time.h"
#include "engine/window/TCursorManager.h"
#include "engine/window/TInputEvent.h"
#include "engine/window/TRest.h"
#include "engine/window/TWindowManager.h"
#include "quest/CActivePanel.h"
#include "quest/CBottomPanel.h"
#include "quest/CEntityPlace.h"
#include "quest/CEventManager.h"
#include "quest/CHiddenPanel.h"
#include "quest/CHogContent.h"
#include "quest/CQuestPanel.h"
#include "quest/ICollectPanel.h"
#include "quest/IPanel.h"
#include "quest/LuaMethodBinding.h"
#include "quest/Professor.h"
#include "quest/QuestSupport.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"
#include "screens/CVideoSwitcher.h"
#include "screens/TVideoWindow.h"
#include "screens/TViewFader.h"
#include "screens/menus/CGetItem.h"
#include "screens/menus/CQuestMenu.h"
#include "screens/menus/MenuFader.h"
#include "ui/TQuestEvent.h"
#include "ui/dialogs/TWindowFader.h"
#include "views/CView.h"
#include "views/effects/CEntityMover.h"
#include "views/effects/CFpsMeter.h"
#include "views/effects/CMiniHint.h"
#include "views/effects/CSoundEffect.h"


namespace {
// What the item flights ask of the game scene's panels: the inventory strip
// sizes and places a flying item; landing, the strip takes it into its place,
// else the hidden-object panel does.
class TSceneMoverPanels : public IMoverPanels {
public:
    explicit TSceneMoverPanels(CQuest& quest) : quest(quest) {}
    float GetItemScale(CEntity* entity) override
    {
        ICollectPanel* strip = Area(quest.GetInventoryPanel());
        return strip ? strip->GetItemScale(entity) : 1.0f;
    }
    TPoint GetItemPos(CEntity* entity) override
    {
        ICollectPanel* strip = Area(quest.GetInventoryPanel());
        return strip ? strip->GetItemPos(entity) : TPoint();
    }
    float FitScale(float w, float h) override
    {
        ICollectPanel* area = quest.GetCurrentStrip();
        return area ? ICollectPanel::FitScale(w, h, static_cast<float>(area->GetRect().Height())) : 1.0f;
    }
    TRect GetPanelRect() override
    {
        auto* panel = SafeCast<IPanel>(quest.GetCurrentPanel());
        return panel ? panel->GetShownRect() : TRect();
    }
    void ReturnToPlace(std::unique_ptr<CBaseEntity>& entity) override
    {
        for (IPanel* panel : std::initializer_list<IPanel*>{quest.GetInventoryPanel(), quest.GetHiddenPanel()}) {
            ICollectPanel* area = Area(panel);
            if (!area || !SafeCast<CEntity>(entity.get()))
                continue;
            std::unique_ptr<CEntity> item(static_cast<CEntity*>(entity.release()));
            if (area->ReturnToPlace(item))
                return;
            entity = std::move(item);
        }
    }

private:
    static ICollectPanel* Area(IPanel* panel) { return panel ? panel->GetCollectPanel() : nullptr; }
    CQuest& quest;
};
} // namespace

void SaveCallBack::OnEvent(void* sender) { TransientEntityMode = CallBackFlagValue(sender); }

CQuest::CQuest()
{
    CurrentQuest = this;
    assets = std::make_unique<TAssetMap>();
    // OnEvent is virtual: a derived scene's handler answers the queues.
    eventManager = std::make_unique<CEventManager>(this);
    // The inventory panel is a child window: it draws and takes the mouse over the view.
    auto* panel = new CQuestPanel(this);
    AddChild(panel);
    inventoryPanel = currentPanel = panel;
    // Not a child until a hidden-object view makes it the current panel.
    hiddenPanel = new CHiddenPanel(this);
    moverPanels = std::make_unique<TSceneMoverPanels>(*this);
    MoverPanels = moverPanels.get();
    eventManager->SetHandler(&CQuest::OnEvent);
    CreateHudBar();
    // A marker file "fps.txt" in the player's data folder asks for the frame-rate meter.
    fpsMeter = CreateFpsMeterWhenAsked();
    // The star hint's first period: 30 to 49 whole seconds from now.
    starHintPeriod = static_cast<int>((EngineRand() % 10000) * 0.002 + 30);
    lastStarHintTime = GetTimeMs();
}

CQuest::CQuest(SBaseScene) {}

void CQuest::CreateAssetsAndEvents()
{
    assets = std::make_unique<TAssetMap>();
    eventManager = std::make_unique<CEventManager>(this);
    eventManager->SetHandler(&CQuest::OnEvent);
}

void CQuest::StartQuest(const std::string& name)
{
    questName = name;
    description = std::make_unique<TXmlNode>("QUEST");
    description->Flush();
    currentView = nullptr;
}

void CQuest::CreateHudBar()
{
    hudBar = std::make_unique<CBottomPanel>(this, "dialogs/panel/");
    // Centred over the inventory strip; the middle of the canvas until the scene has one.
    int x = kCanvasWidth / 2;
    if (auto* panel = SafeCast<IPanel>(inventoryPanel))
        x = panel->GetShownRect().left + panel->GetShownRect().Width() / 2;
    hudBar->SetPosition(x, kHudBarY);
    hudBar->AddButton("menu", "_menu", "def");
    hudBar->AddButton("book", "", "");
    hudBar->AddButton("hint", "_hint", "def");
}

CQuest::~CQuest()
{
    // An item window still open would lose its item: it is posted again for the next scene.
    for (TWindow* child : GetChildren())
        if (auto* fader = SafeCast<TDialogFader>(child))
            if (auto* getItem = SafeCast<CGetItem>(fader->GetDialog()))
                getItem->PostShowAcquire();
    if (auto* guide = SafeCast<Professor>(FindChild("professor")))
        guide->FlushEvents();
    // Leaving the game saves the player's progress; the main-menu scene saves nothing.
    if (CurrentQuest == this) {
        if (TProfileStore* store = ProfileStore()) {
            SaveState();
            store->SaveAll(false);
            LogEvent("event", "progress of %s saved", store->GetCurrentUser().c_str());
        }
        CurrentQuest = nullptr;
    }
    // A popup still showing or about to show a view lets it go: the scene deletes its views below.
    for (TWindow* child : GetChildren())
        if (auto* popup = SafeCast<TViewFader>(child))
            popup->ReleaseView();
    // Views held by a window other than the scene die with it; they stop reporting here.
    std::vector<CView*> views = loadedViews;
    for (CView* view : views) {
        if (view->GetParent() == this)
            RemoveChild(view);
        if (!view->GetParent())
            delete view;
        else
            view->ForgetQuest();
    }
    loadedViews.clear();
    // Child windows die after this scene's members: views among them must not report back.
    for (TWindow* child : GetChildren())
        if (CView* view = SafeCast<CView>(child))
            view->ForgetQuest();
    viewDefs.clear();
    if (MoverPanels == moverPanels.get())
        MoverPanels = nullptr;
    hudBar.reset();
    eventManager.reset();
    handItem.reset();
    effects.Clear();
    fpsMeter.reset();
    script.reset();
    for (TWindow* panel : {inventoryPanel, static_cast<TWindow*>(hiddenPanel)})
        if (panel && !panel->GetParent())
            delete panel;
    assets.reset();
    description.reset();
}

// ---- window ----

void CQuest::Update(float dt)
{
    // While a switcher draws the scene into a texture no finished effect is
    // deleted and no queued event runs; the effects still move.
    const bool drawingIntoTexture = RenderContext && RenderContext->IsRenderingToTexture();
    effects.Update(dt, !drawingIntoTexture);
    if (handItem)
        handItem->Update(dt);
    if (hudBar)
        hudBar->Update(dt);
    if (fpsMeter)
        fpsMeter->Update(dt);
    if (!drawingIntoTexture && eventManager)
        eventManager->Process(2);
    UpdateStarHint();
    // The close request waited for the script calls to return: send it again.
    if (quitRequest && ScriptCallDepth == 0) {
        quitRequest = false;
        LogEvent("quest", "close request sent again");
        if (MainWindow)
            MainWindow->PostClose();
    }
}

void CQuest::AddChild(TWindow* w)
{
    IQuest::AddChild(w);
    if (hudBar && SafeCast<TWindowFader>(w))
        hudBar->ShowFlaskNow();
}

void CQuest::RemoveChild(TWindow* w)
{
    IQuest::RemoveChild(w);
    if (hudBar && SafeCast<TWindowFader>(w))
        hudBar->ShowFlaskNow();
}

bool CQuest::IsAtRest(TRestWake& wake) const { return typeid(*this) == typeid(CQuest) && SceneAtRest(wake); }

bool CQuest::SceneAtRest(TRestWake& wake) const
{
    // The scene's own animator is drawn, never updated: whatever it holds stands still.
    if (!effects.Empty() || handItem || fpsMeter || quitRequest || CurrentMiniHint)
        return false;
    if (eventManager && !eventManager->Queue(2).empty())
        return false;
    if (hudBar && !hudBar->IsAtRest())
        return false;
    // The star hint falls due by the clock (shown only while the scene is on top).
    if (starHintPeriod > 0 && IsTopWindow(this))
        wake.WakeAt(static_cast<int32_t>(static_cast<uint32_t>(lastStarHintTime) +
                                         static_cast<uint32_t>(starHintPeriod) * 1000u + 1u));
    return true;
}

void CQuest::UpdateStarHint()
{
    if (starHintPeriod <= 0 || !IsTopWindow(this))
        return;
    const int32_t now = GetTimeMs();
    // Unsigned: the millisecond clock may wrap between two periods.
    const uint32_t elapsed = static_cast<uint32_t>(now) - static_cast<uint32_t>(lastStarHintTime);
    if (elapsed <= static_cast<uint32_t>(starHintPeriod) * 1000u)
        return;
    starHintPeriod = static_cast<int>(RandomFloat(30, 50));
    lastStarHintTime = now;
    CView* view = GetPopupView();
    if (!view)
        view = currentView;
    if (!view)
        return;
    LogEvent("hint", "star in %s", view->GetName().c_str());
    probeMode = true;
    view->ShowStarHint();
    probeMode = false;
}

bool CQuest::OnMouseDown(int x, int y)
{
    if (hudBar)
        hudBar->OnMouseDown(x, y);
    return true;
}

bool CQuest::OnMouseUp(int x, int y)
{
    if (hudBar)
        hudBar->OnMouseUp(x, y);
    return true;
}

bool CQuest::OnMouseMove(int, int) { return true; }

bool CQuest::OnChar(int) { return true; }

bool CQuest::OnPreKey(int key)
{
    // Escape opens the in-game menu as the bar's "menu" button does.
    if (key != kVkEscape || CurrentQuest != this || !WindowManager)
        return false;
    if (WindowManager->TopWindow() != this || WindowManager->GetTopFader())
        return false;
    OnPanelCommand("menu");
    return true;
}

void CQuest::OnPanelCommand(const std::string& name)
{
    LogEvent("hud", "command %s", name.c_str());
    if (name == "book" && hudBar)
        hudBar->OpenDiary();
    if (name == "hint" && hudBar) {
        if (hudBar->IsReady())
            ShowHint();
        else
            LogEvent("hud", "no hint: the flask is not %s", hudBar->IsFlaskFull() ? "ready" : "full");
    }
    if (name == "menu")
        OpenInMenuFader<CQuestMenu>();
}

void CQuest::DrawOverlay()
{
    if (hudBar) {
        // The rules text of a puzzle lies over the panels, under the bar's frame.
        if (CurrentMiniHint)
            CurrentMiniHint->Render();
        hudBar->Draw();
    }
    effects.Draw();
    if (fpsMeter)
        fpsMeter->Draw();
    // The held item is drawn as the cursor when it asks for no cursor picture of its own.
    if (handItem && CursorManager && CursorManager->IsCursorMode("apply") &&
        handItem->GetValue("cursor") == "none")
        handItem->Draw();
}

// ---- scene slots ----

void CQuest::Load(const std::string& name)
{
    // The loop sounds first: the lists they belong to start playing below.
    if (CMusicPlayer* music = MusicPlayer())
        music->LoadLoopSounds();
    questName = name;
    description = std::make_unique<TXmlNode>("QUEST");
    description->Flush();
    LogEvent("event", "quest %s", name.c_str());
    LoadQuestFiles(name);
    if (!startView.empty())
        LoadViewGroup(startView);
    RestorePendingMessages();
    if (!currentView && !loadedViews.empty())
        SetCurrentView(loadedViews.front());
    if (CMusicPlayer* music = MusicPlayer())
        music->PlayMusic(CurrentMusicList());
    RestoreProgress();
    if (currentPanel)
        currentPanel->BringToFront();
    if (eventManager)
        eventManager->Process(0);
    LoadHintPoints();
}

TLayeredImage* CQuest::FindAsset(const std::string& name)
{
    auto it = namedAssets.find(name);
    return it == namedAssets.end() ? nullptr : it->second;
}

void CQuest::OnEvent(const TQuestEvent& event)
{
    const std::string& type = event.type;
    if (type == "acquire" && currentView)
        currentView->CallScript("OnAcquireItem", event.First(), "");
    if (type == "prof_talk" && currentView)
        currentView->CallScript("OnProfTalk", "", "");
    if (type == "show_acquire") {
        const std::string item = event.First();
        const std::string second = event.Last() == item ? std::string() : event.Last();
        AcquireItem(item, second);
    }
    if (type == "sound_event")
        SoundEvent(event.First(), event.Last());
    if (type == "video_event")
        PlayFilm(event.Param(0), event.Param(1), event.Param(2), event.Param(3));
    if (type == "video_next_event") {
        if (IsTopWindow(this)) {
            PlayFilm(event.Param(0), event.Param(1), event.Param(2), event.Param(3));
        } else if (eventManager) {
            // Another window (a video) is on top: the film waits for the next return to a view.
            TQuestEvent later("video_event");
            later.params = event.params;
            eventManager->Post(later, 0);
        }
    }
}

void CQuest::PlayFilm(const std::string& name, const std::string& video, const std::string& third,
                      const std::string& fourth)
{
    if (!WindowManager) {
        LogError("quest: no window manager to play the film %s", video.c_str());
        return;
    }
    auto* window = new TVideoWindow(this, name, video, third, fourth);
    // From the scene on top the film fades in (the switcher stops the music
    // first); over another window it starts at once.
    if (IsTopWindow(this)) {
        new CVideoSwitcher<CQuest, TVideoWindow>(this, window);
        return;
    }
    WindowManager->Show(window);
    window->Play();
    if (MusicPlayer())
        MusicPlayer()->StopAll();
}

CBaseEntity* CQuest::FindEntity(const std::string& id)
{
    if (handItem && handItem->GetId() == id)
        return handItem.get();
    if (currentView)
        if (CBaseEntity* e = currentView->FindEntity(id))
            return e;
    for (CView* view : loadedViews)
        if (CBaseEntity* e = view->FindEntity(id))
            return e;
    // Items still flying into the inventory.
    if (CBaseEntity* e = FindCarriedEntity(effects, id))
        return e;
    if (shotView)
        if (CBaseEntity* e = shotView->FindEntity(id))
            return e;
    return GetCurrentItem(id);
}

CBaseEntity* CQuest::FindEntityInView(const std::string& id, IView*& view)
{
    view = nullptr;
    if (handItem && handItem->GetId() == id)
        return handItem.get();
    if (currentView)
        if (CBaseEntity* e = currentView->FindEntity(id)) {
            view = currentView;
            return e;
        }
    for (CView* loaded : loadedViews)
        if (CBaseEntity* e = loaded->FindEntity(id)) {
            view = loaded;
            return e;
        }
    if (shotView)
        if (CBaseEntity* e = shotView->FindEntity(id))
            return e;
    // An item in the strip (or the panel's task area) answers with no view.
    return GetCurrentItem(id);
}

CEntity* CQuest::FindViewEntity(const std::string& id)
{
    IView* view = nullptr;
    return SafeCast<CEntity>(FindEntityInView(id, view));
}

void CQuest::ModalTextMessage(const std::string&, const std::string&) {}

// ---- script interface ----

void CQuest::RegisterFunctions(TLuaStatePool* pool, ILuaManager* manager)
{
    // Kept by the pool: a state added for a nested call is registered the same way.
    pool->registrar = manager;
    RegisterLuaMethods(pool, this);
}

void CQuest::SetScriptText(const std::string& text)
{
    script.reset();
    scriptText = std::make_unique<std::string>(text);
    script = std::make_unique<TMScript<CQuest>>(this, scriptText->c_str(), 1);
}

void CQuest::RunScriptText(const std::string& text)
{
    TLuaStatePool pool(1);
    RegisterFunctions(&pool, this);
    pool.SetScript(text);
}

std::string CQuest::RunGlobal(const std::string& function, const std::string& first, const std::string& second)
{
    if (probeMode || !scriptText || scriptText->empty() || !script || !script->pool)
        return "false";
    if (scriptText->find("function " + function + "(") == std::string::npos)
        return "false";
    if (!first.empty())
        script->pool->PushArg(first);
    if (!second.empty())
        script->pool->PushArg(second);
    std::string result = script->pool->Call(function, true);
    LogEvent("hook", "%s quest -> %s", function.c_str(), result.empty() ? "(nothing)" : result.c_str());
    return result;
}

// ---- services of the lower floors ----

std::unique_ptr<IHogTasks> CQuest::CreateHogTasks() { return std::make_unique<CHogContent>(hiddenPanel); }

void CQuest::ReceiveItem(std::unique_ptr<CEntity> entity)
{
    auto* panel = SafeCast<IPanel>(GetCurrentPanel());
    ICollectPanel* strip = panel ? panel->GetCollectPanel() : nullptr;
    if (!strip) {
        LogError("item window: no inventory takes the item \"%s\"", entity->GetId().c_str());
        return;
    }
    CEntity* item = entity.get();
    // The item window gives the flight its "scale_effect", so the flight starts at
    // the window's icon and the picked-size test (width, height) is not used.
    AddEffect(new CEntityMover(std::move(entity), this, 0, 0));
    strip->AddItem(item);
    panel->SlideIn();
}

void CQuest::SetScriptEntity(CBaseEntity* entity) { scriptEntity = entity; }

bool CQuest::PostEvent(const TQuestEvent& event, int queue)
{
    if (!eventManager)
        return false;
    eventManager->Post(event, queue);
    return true;
}

void CQuest::ProcessEvents(int queue)
{
    if (eventManager)
        eventManager->Process(queue);
}

// ---- entities and views ----

CView* CQuest::FindLoadedView(const std::string& name)
{
    for (CView* view : loadedViews)
        if (view->GetName() == name)
            return view;
    return shotView && shotView->GetName() == name ? SafeCast<CView>(shotView) : nullptr;
}

TXmlNode* CQuest::FindViewDef(const std::string& name)
{
    auto it = viewDefs.find(name);
    return it == viewDefs.end() ? nullptr : it->second.get();
}

void CQuest::AddViewDef(const std::string& name, TXmlNode& element)
{
    if (viewDefs.count(name))
        return;
    auto copy = std::make_unique<TXmlNode>();
    copy->Assign(element);
    viewDefs.emplace(name, std::move(copy));
}

void CQuest::AddAsset(const std::string& name, TLayeredImage* picture) { namedAssets[name] = picture; }

void CQuest::AddLoadedView(CView* view)
{
    if (view && std::find(loadedViews.begin(), loadedViews.end(), view) == loadedViews.end())
        loadedViews.push_back(view);
    if (shotView == view)
        shotView = nullptr;
}

void CQuest::ForgetView(IView* view)
{
    loadedViews.erase(std::remove(loadedViews.begin(), loadedViews.end(), view), loadedViews.end());
    if (currentView == view)
        currentView = nullptr;
    if (shotView == view)
        shotView = nullptr;
}

bool CQuest::HasOpenFader(bool ignorePopups) const
{
    for (TWindow* child : GetChildren())
        if (SafeCast<TWindowFader>(child) && !(ignorePopups && SafeCast<TViewFader>(child)))
            return true;
    return false;
}

ICollectPanel* CQuest::GetCurrentStrip()
{
    auto* panel = SafeCast<IPanel>(GetCurrentPanel());
    return panel ? panel->GetCollectPanel() : nullptr;
}

CQuestPanel* CQuest::GetInventoryPanel() const { return SafeCast<CQuestPanel>(inventoryPanel); }

CSpriteAnimModel* CQuest::GetHudModel(const std::string& name) const
{
    return hudBar ? SafeCast<CSpriteAnimModel>(hudBar->GetModel(name)) : nullptr;
}

void CQuest::SlideInCurrentPanel()
{
    if (auto* panel = SafeCast<IPanel>(GetCurrentPanel()))
        panel->SlideIn();
}

bool CQuest::GetPanelPlacePoint(const std::string& name, TVec2& out)
{
    auto* panel = SafeCast<IPanel>(GetCurrentPanel());
    ICollectPanel* area = panel ? panel->GetCollectPanel() : nullptr;
    auto* place = area ? SafeCast<CEntityPlace>(area->FindPlace(name)) : nullptr;
    if (!place)
        return false;
    const TVec2 size = place->GetSize();
    const TPoint scroll = area->GetScrollOffset();
    TPoint p(place->GetPosition().x - scroll.x + TruncToInt(size.x / 2),
             place->GetPosition().y - scroll.y + TruncToInt(size.y / 2));
    panel->ViewToScreen(p);
    out = TVec2(static_cast<float>(p.x + panel->GetAbsRect().left), static_cast<float>(p.y + panel->GetAbsRect().top));
    return true;
}

void CQuest::GetPanelItemNames(std::vector<std::string>& names)
{
    if (ICollectPanel* area = GetCurrentStrip())
        area->GetItemNames(names);
}

bool CQuest::GetContentAreaSize(TVec2& out)
{
    ICollectPanel* area = GetCurrentStrip();
    if (!area)
        return false;
    out = TVec2(static_cast<float>(area->GetRect().Width()), static_cast<float>(area->GetRect().Height()));
    return true;
}

TPoint CQuest::GetPanelOrigin(TWindow* panel) const
{
    if (auto* shown = SafeCast<IPanel>(panel))
        return TPoint(shown->GetShownRect().left, shown->GetShownRect().top);
    return panel ? TPoint(panel->GetRect().left, panel->GetRect().top) : TPoint();
}

void CQuest::StampPanelActivity()
{
    if (CQuestPanel* inventory = GetInventoryPanel())
        inventory->StampActivity();
}

bool CQuest::IsInventoryItem(const std::string& id)
{
    auto* panel = SafeCast<IPanel>(inventoryPanel);
    ICollectPanel* strip = panel ? panel->GetCollectPanel() : nullptr;
    return strip && strip->GetItem(id);
}

bool CQuest::GetInventoryItemPoint(const std::string& id, TVec2& out)
{
    auto* panel = SafeCast<IPanel>(GetCurrentPanel());
    auto* strip = panel ? SafeCast<CActivePanel>(panel->GetCollectPanel()) : nullptr;
    CBaseEntity* item = strip ? strip->GetItem(id) : nullptr;
    if (!item || item == handItem.get())
        return false;
    // The place's point in the panel, moved to where the panel stands when shown.
    const TVec2 place = strip->GetItemScreenPos(id);
    const TRect& shown = panel->GetShownRect();
    out = TVec2(place.x + static_cast<float>(shown.left), place.y + static_cast<float>(shown.top));
    return true;
}

CBaseEntity* CQuest::GetCurrentItem(const std::string& id)
{
    ICollectPanel* strip = GetCurrentStrip();
    return strip ? strip->GetItem(id) : nullptr;
}

TVec2 CQuest::GetHintPoint(const std::string& name) const
{
    auto it = hintPoints.find(name);
    return it == hintPoints.end() ? TVec2(0, 0) : it->second;
}

void CQuest::SetVisualIcon(CVisual* visual, const std::string& pictureName, const std::string& attributeName,
                           bool fromView)
{
    if (!visual)
        return;
    size_t bang = pictureName.find('!');
    std::string sheet = pictureName.substr(0, bang);
    std::string layer = bang == std::string::npos ? pictureName : pictureName.substr(bang + 1);
    if (CView* view = FindLoadedView(sheet)) {
        view->BindLayerVisual(pictureName, fromView ? attributeName : "", visual);
        return;
    }
    TLayeredImage* icons = FindAsset("icon");
    const TLayerItem* item = icons ? icons->FindLayer(layer) : nullptr;
    if (!item) {
        LogErrorOnce("quest: no picture %s for a visual", pictureName.c_str());
        return;
    }
    if (layer[0] != '_') {
        std::string region = layer.substr(0, layer.find('#'));
        visual->SetTextureRegion(icons->FindRegion(region), pictureName, fromView ? attributeName : "entity");
    }
    visual->level = item->index;
    TPoint centre = item->GetCenter();
    if (!fromView && !visual->HasAttribute("entity.pos"))
        visual->SetVector(visual->GetHandle("pos.h") ? "pos.h" : "entity.pos", static_cast<float>(centre.x),
                          static_cast<float>(centre.y));
    if (!visual->HasAttribute("size"))
        visual->SetVector("size", static_cast<float>(item->right - item->left),
                          static_cast<float>(item->bottom - item->top));
}

// ---- the hand ----

std::unique_ptr<CBaseEntity> CQuest::ClearHand()
{
    if (CursorManager && CursorManager->GetCursorMode() != "default")
        CursorManager->SetCursorMode("default");
    return std::move(handItem);
}

// ---- effects ----

void CQuest::FinishEffects()
{
    // Flights into the inventory are only marked done and left for the walk.
    effects.FinishAll([](CBaseEffect* effect) { return SafeCast<CEntityMover>(effect) != nullptr; });
}
