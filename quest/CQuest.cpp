#include "quest/CQuest.h"

#include <algorithm>

#include "engine/assets/TLayeredImage.h"
#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/window/TCursorManager.h"
#include "engine/window/TInputEvent.h"
#include "engine/window/TWindowManager.h"
#include "quest/LuaMethodBinding.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"
#include "ui/menus/CQuestMenu.h"
#include "ui/menus/MenuFader.h"
#include "views/CView.h"
#include "views/effects/CSoundEffect.h"

CQuest* CurrentQuest = nullptr;
bool TransientEntityMode = false;

namespace {
std::string None() { return std::string(); }

// The script globals the scene offers so far, in registration order; the
// others join this table as their operations are built.
const LuaMethodBinding kScriptGlobals[] = {
    {"PickObj", 3, false, [](CQuest& q, const std::string* a) { return q.PickObj(a[0], a[1], a[2]), None(); }},
    {"SetValue", 3, false, [](CQuest& q, const std::string* a) { return q.SetValue(a[0], a[1], a[2]), None(); }},
    {"GetValue", 2, true, [](CQuest& q, const std::string* a) { return q.GetValue(a[0], a[1]); }},
    {"PushMessage", 2, false, [](CQuest& q, const std::string* a) { return q.PushMessage(a[0], a[1]), None(); }},
    {"PlaySound", 1, false, [](CQuest& q, const std::string* a) { return q.PlaySound(a[0]), None(); }},
    {"Exist", 1, true, [](CQuest& q, const std::string* a) { return q.Exist(a[0]); }},
    {"RunGlobal", 3, true, [](CQuest& q, const std::string* a) { return q.RunGlobal(a[0], a[1], a[2]); }},
};

bool IsTopWindow(const TWindow* w)
{
    // Without a window manager (tools, tests) the scene counts as shown on top.
    return !WindowManager || WindowManager->TopWindow() == w;
}
} // namespace

CQuest::CQuest() { CurrentQuest = this; }

CQuest::CQuest(SBaseScene) {}

CQuest::~CQuest()
{
    // Leaving the game saves the player's progress; the main-menu scene saves nothing.
    if (CurrentQuest == this) {
        if (TProfileStore* store = ProfileStore()) {
            store->SaveAll(false);
            LogEvent("event", "progress of %s saved", store->GetCurrentUser().c_str());
        }
        CurrentQuest = nullptr;
    }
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
    handItem.reset();
    effects.Clear();
    script.reset();
}

// ---- window ----

void CQuest::Update(float dt)
{
    // While a switcher draws the scene into a texture no finished effect is deleted.
    const bool drawingIntoTexture = RenderContext && RenderContext->IsRenderingToTexture();
    effects.Update(dt, !drawingIntoTexture);
    if (handItem)
        handItem->Update(dt);
}

bool CQuest::OnMouseDown(int, int) { return true; }

bool CQuest::OnMouseUp(int, int) { return true; }

bool CQuest::OnMouseMove(int, int) { return true; }

bool CQuest::OnChar(int) { return true; }

bool CQuest::OnKey(int key)
{
    if (key != kVkEscape || hudBar || CurrentQuest != this || !WindowManager)
        return false;
    if (WindowManager->TopWindow() != this || WindowManager->GetTopFader())
        return false;
    OnPanelCommand("menu");
    return true;
}

void CQuest::Load(const std::string& name)
{
    questName = name;
    LogEvent("event", "quest %s", name.c_str());
}

void CQuest::OnPanelCommand(const std::string& name)
{
    if (name == "menu")
        OpenInMenuFader<CQuestMenu>();
}

void CQuest::DrawOverlay()
{
    effects.Draw();
    // The held item is drawn as the cursor when it asks for no cursor picture of its own.
    if (handItem && CursorManager && CursorManager->GetCursorMode() == "apply" &&
        handItem->GetValue("cursor") == "none")
        handItem->Draw();
}

// ---- script interface ----

void CQuest::RegisterFunctions(TLuaStatePool* pool, ILuaManager* manager)
{
    pool->registrar = manager;
    RegisterLuaMethods(pool, this, kScriptGlobals, static_cast<int>(std::size(kScriptGlobals)));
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
    if (probeMode || !scriptText || !script || !script->pool)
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

void CQuest::PushMessage(const std::string& view, const std::string& text)
{
    if (!probeMode)
        pendingMessages.emplace_back(view, text);
}

void CQuest::SetValue(const std::string& id, const std::string& key, const std::string& value)
{
    if (probeMode)
        return;
    if (CBaseEntity* entity = FindEntity(id)) {
        entity->SetValue(key, value);
        LogEvent("value", "%s.%s = %s", id.c_str(), key.c_str(), value.c_str());
    }
}

std::string CQuest::GetValue(const std::string& id, const std::string& key)
{
    CBaseEntity* entity = FindEntity(id);
    return entity ? entity->GetValue(key) : std::string();
}

std::string CQuest::Exist(const std::string& id)
{
    auto* entity = SafeCast<CEntity>(FindEntity(id));
    return entity && entity->GetValue("del") != "true" ? "true" : "false";
}

void CQuest::PickObj(const std::string& id, const std::string& fromEntity, const std::string& fromModel)
{
    probeTaken = "true";
    if (probeMode)
        return;
    LogEvent("quest", "PickObj %s%s%s%s%s", id.c_str(), fromEntity.empty() ? "" : " ", fromEntity.c_str(),
             fromModel.empty() ? "" : " ", fromModel.c_str());
}

void CQuest::PlaySound(const std::string& name)
{
    if (probeMode || !IsTopWindow(this))
        return;
    std::string sound = name;
    if (sound == "pick_hog" && currentView && currentView->GetName() == "hog") {
        std::string task = currentView->GetValue("curTask");
        if (task == "hog1")
            sound = "bug";
        if (task == "hog2")
            sound = "leaf";
    }
    LogEvent("sound", "%s", sound.c_str());
    AddEffect(new CSoundEffect(sound));
}

void CQuest::SetEffect(const std::string& id, const std::string& kind)
{
    if (probeMode)
        return;
    // The shine effects of these kinds come with the effects that draw them.
    LogEvent("effect", "request %s on %s", kind.c_str(), id.c_str());
}

// ---- entities and views ----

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
    // Then the entities flying to the inventory (their movers come with the panels).
    if (shotView)
        if (CBaseEntity* e = shotView->FindEntity(id))
            return e;
    // Then the current panel's items, once the panels exist.
    return nullptr;
}

CView* CQuest::FindLoadedView(const std::string& name)
{
    for (CView* view : loadedViews)
        if (view->GetName() == name)
            return view;
    return shotView && shotView->GetName() == name ? shotView : nullptr;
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

TLayeredImage* CQuest::FindAsset(const std::string& name)
{
    auto it = namedAssets.find(name);
    return it == namedAssets.end() ? nullptr : it->second;
}

void CQuest::AddAsset(const std::string& name, TLayeredImage* picture) { namedAssets[name] = picture; }

void CQuest::AddLoadedView(CView* view)
{
    if (view && std::find(loadedViews.begin(), loadedViews.end(), view) == loadedViews.end())
        loadedViews.push_back(view);
    if (shotView == view)
        shotView = nullptr;
}

void CQuest::ForgetView(CView* view)
{
    loadedViews.erase(std::remove(loadedViews.begin(), loadedViews.end(), view), loadedViews.end());
    if (currentView == view)
        currentView = nullptr;
    if (shotView == view)
        shotView = nullptr;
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

void CQuest::TakeIntoHand(std::unique_ptr<CBaseEntity> entity) { handItem = std::move(entity); }

std::unique_ptr<CBaseEntity> CQuest::ClearHand()
{
    if (CursorManager && CursorManager->GetCursorMode() != "default")
        CursorManager->SetCursorMode("default");
    return std::move(handItem);
}

// ---- effects ----

void CQuest::FinishEffects()
{
    // Movers into the inventory (with the panels) are only marked done and left for the walk.
    effects.FinishAll();
}
