#include "views/CView.h"

#include <vector>

#include "engine/assets/TLayeredImage.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "quest/CQuest.h"
#include "quest/TMScript.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"

CView::CView(TXmlNode& element, CQuest* owner)
{
    quest = owner;
    if (quest)
        quest->shotView = this;
    SetName(element.GetAttribute("name"));
    type = element.GetAttribute("type");
    if (type == "base")
        SetRect(TRect(0, 0, 1280, 768));
    else if (type == "child")
        SetRect(TRect(240, 21, 1040, 621));
    UpdateRects();
    std::string key, value;
    element.ResetAttributes();
    while (element.NextAttribute(key, value))
        if (key != "name")
            SetValue(key, value);
    element.RestartChildren();
    picture = quest ? quest->FindAsset(GetName()) : nullptr;
    CView::Load(element);
    pressed = false;
    const TLayerItem* back = picture ? picture->FindLayer(GetValue("back")) : nullptr;
    if (back)
        backgroundLevel = back->index;
    Update(0);
}

CView::~CView()
{
    if (quest)
        quest->ForgetView(this);
}

// ---- loading ----

void CView::Load(TXmlNode& element)
{
    TXmlNode* child = nullptr;
    element.RestartChildren();
    while (element.NextChild(&child)) {
        CreateEntity(*child);
        if (child->IsName("SCRIPT")) {
            script.reset();
            // A saved view's text starts with its prefix already: it is not put in front twice.
            const std::string prefix = "myId=" + LuaQuoted(GetName()) + ";", content = child->GetContent();
            scriptText = content.rfind(prefix, 0) == 0 ? content : prefix + content;
            script = std::make_unique<TMScript<CQuest>>(quest, scriptText.c_str(), 2);
        } else if (child->IsName("FLAGS")) {
            std::string key, value;
            child->ResetAttributes();
            while (child->NextAttribute(key, value))
                SetValue(key, value);
        }
    }
    SortEntities();
}

void CView::CreateEntity(TXmlNode& element)
{
    if (!element.IsName("ENTITY"))
        return;
    std::string id = element.GetAttribute("id");
    std::unique_ptr<CVisual> visual = ReadEntityVisual(element, id);
    CVisual* shown = visual.get();
    auto* entity = new CEntity(element, this, visual.release());
    if (entity->GetValue("effect") == "hide")
        shown->LoadAnimator("effects/hide.xml");
    GiveScript(*entity, element);
    entities.emplace_back(entity);
    FinishEntity(*entity);
    std::string level = element.GetAttribute("level");
    if (const TLayerItem* layer = !level.empty() && picture ? picture->FindLayer(level) : nullptr) {
        shown->level = layer->index;
        shown->subLevel = StringToInt(element.GetAttribute("sub_level"));
    }
}

std::unique_ptr<CVisual> CView::ReadEntityVisual(TXmlNode& element, const std::string& id)
{
    auto visual = std::make_unique<CVisual>();
    visual->SetLayers(picture);
    // The last VISUAL child counts; one made before it is dropped.
    TXmlNode* child = nullptr;
    element.RestartChildren();
    while (element.NextChild(&child))
        if (child->IsName("VISUAL")) {
            visual = std::make_unique<CVisual>();
            visual->SetLayers(picture);
            ReadVisualElement(*child, *visual);
        }
    if (!visual->GetAnimator())
        visual->ResetAnimator();
    if (!visual->HasTextures() && visual->GetHandle("entity")) {
        std::string layer = element.GetAttribute("defModel");
        BindLayerVisual(layer.empty() ? id : layer, "", visual.get());
    }
    std::string animatorPath = element.GetAttribute("animator");
    if (!animatorPath.empty())
        visual->LoadAnimator(animatorPath);
    return visual;
}

void CView::ReadVisualElement(TXmlNode& visualElement, CVisual& visual)
{
    TXmlNode* child = nullptr;
    visualElement.RestartChildren();
    while (visualElement.NextChild(&child)) {
        if (child->IsName("ANIMATOR")) {
            visual.LoadAnimatorNode(*child);
            continue;
        }
        if (!child->IsName("ATTR"))
            continue;
        if (!visual.GetAnimator())
            visual.ResetAnimator();
        std::string attrType = child->GetAttribute("type"), model = child->GetAttribute("model");
        if (attrType == "texture") {
            std::string texture = child->GetAttribute("texture");
            if (!texture.empty() && texture[0] == '!')
                visual.SetTextureByName(texture, model);
            else if (quest)
                quest->SetVisualIcon(&visual, texture, model, true);
        } else if (attrType == "vector") {
            visual.SetVector(model, StringToFloat(child->GetAttribute("x")), StringToFloat(child->GetAttribute("y")));
        } else if (attrType == "float") {
            visual.SetFloat(model, StringToFloat(child->GetAttribute("val")));
        }
    }
}

void CView::GiveScript(CEntity& entity, TXmlNode& element)
{
    const std::string id = entity.GetId();
    TXmlNode* child = nullptr;
    std::string text;
    bool found = false;
    element.RestartChildren();
    while (element.NextChild(&child))
        if (child->IsName("SCRIPT")) {
            text = child->GetContent();
            found = true;
        }
    if (!found) {
        entity.SetScript(nullptr, nullptr);
        return;
    }
    // A text saved earlier carries its prefix already.
    if (text.find("myId=") == std::string::npos)
        text = "myId=" + LuaQuoted(id) + ";myView=" + LuaQuoted(GetName()) + ";" + text;
    auto owned = std::make_unique<std::string>(std::move(text));
    auto holder = std::make_unique<TMScript<CQuest>>(quest, owned->c_str(), 1);
    entity.SetScript(std::move(owned), std::move(holder));
}

void CView::FinishEntity(CEntity& entity)
{
    std::string effect = entity.GetValue("effect");
    if (entity.GetKind() != "HOG" && !effect.empty() && quest)
        quest->SetEffect(entity.GetId(), effect);
    CVisual* visual = entity.GetVisual();
    if (!visual)
        return;
    std::string animation = entity.GetValue("animation");
    if (!animation.empty())
        visual->PlayAnimation(animation);
    if ((entity.GetValue("to_finish") == "true" || effect == "shine_leaf") && visual->GetAnimator())
        visual->GetAnimator()->FastForward();
}

void CView::BindLayerVisual(const std::string& layerName, const std::string& modelName, CVisual* visual)
{
    if (!visual)
        return;
    TLayeredImage* image = picture;
    std::string assetName = GetName(), layer = layerName;
    size_t bang = layerName.find('!');
    if (bang != std::string::npos) {
        assetName = layerName.substr(0, bang);
        layer = layerName.substr(bang + 1);
        image = quest ? quest->FindAsset(assetName) : nullptr;
    }
    if (!image && quest) {
        image = quest->FindAsset("icon");
        assetName = "icon";
    }
    const TLayerItem* item = image ? image->FindLayer(layer) : nullptr;
    if (!item) {
        LogErrorOnce("view %s: no layer %s to place a visual on", GetName().c_str(), layerName.c_str());
        return;
    }
    if (layer.empty() || layer[0] != '_') {
        size_t hash = layer.find('#');
        std::string region = hash != std::string::npos && hash > 0 ? layer.substr(0, hash) : layer;
        visual->SetTextureRegion(image->FindRegion(region), assetName + "!" + layer,
                                 modelName.empty() ? "entity" : modelName);
    }
    visual->level = item->index;
    TPoint at = item->flag ? TPoint(item->left, item->top) : item->GetCenter();
    if (!visual->HasAttribute("entity.pos")) {
        std::string target = visual->GetHandle("pos.h") ? "pos.h" : modelName.empty() ? "entity.pos" : modelName + ".pos";
        visual->SetVector(target, static_cast<float>(at.x), static_cast<float>(at.y));
    }
    if (modelName.empty() && !visual->HasAttribute("size"))
        visual->SetVector("size", static_cast<float>(item->right - item->left),
                          static_cast<float>(item->bottom - item->top));
}

// ---- input ----

bool CView::OnMouseDown(int x, int y)
{
    if (clickedThisFrame)
        return true;
    clickedThisFrame = true;
    if (quest)
        quest->talkFlag.clear();
    pressed = true;
    LastApplyTarget.clear();
    // Weak pointers: a click may remove or delete entities of the list.
    std::vector<TSafePointer<CBaseEntity*>> topFirst;
    for (auto it = entities.rbegin(); it != entities.rend(); ++it)
        topFirst.emplace_back(it->get());
    for (const auto& entity : topFirst)
        if (entity && entity->OnClick(x, y))
            return true;
    return true;
}

bool CView::OnMouseUp(int, int)
{
    pressed = false;
    return type == "base";
}

bool CView::OnMouseMove(int x, int y)
{
    CBaseEntity* held = GetHandItem();
    if (CVisual* heldVisual = held ? held->GetVisual() : nullptr)
        heldVisual->SetPos(x + GetRect().left, y + GetRect().top);
    std::vector<TSafePointer<CBaseEntity*>> topFirst;
    for (auto it = entities.rbegin(); it != entities.rend(); ++it)
        topFirst.emplace_back(it->get());
    bool found = false;
    for (const auto& entity : topFirst) {
        if (!entity || !entity->active)
            continue;
        bool hit = entity->OnHover(lastMouseX, lastMouseY, x, y);
        if (hit && !found) {
            found = true;
            hoveredEntity = entity.GetRaw();
        }
    }
    lastMouseX = x;
    lastMouseY = y;
    return true;
}

void CView::AddEffect(CBaseEffect* effect, bool local)
{
    if (local || !quest)
        localEffects.Add(effect);
    else
        quest->AddEffect(effect);
}

void CView::OnClose()
{
    IView::OnClose();
    localEffects.FinishAll();
}

CBaseEntity* CView::GetHandItem() { return quest ? quest->GetHandItem() : nullptr; }

// ---- saving ----

void CView::Save(TXmlNode& element)
{
    localEffects.FinishAll();
    element.AddAttribute("name", GetName());
    SaveProperties(element);
    if (!scriptText.empty())
        if (TXmlNode* s = element.AddChild("SCRIPT"))
            s->AddContent(scriptText);
    for (const auto& entity : entities) {
        if (!entity->persistent)
            continue;
        if (TXmlNode* child = element.AddChild(entity->GetKind()))
            entity->Save(*child);
    }
    element.Flush();
}
