#include "views/CView.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "animation/CCellSpriteModel.h"
#include "animation/CSpriteAnimModel.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/TXmlNode.h"
#include "engine/script/TMScript.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "scene/entities/CEntity.h"
#include "ui/IQuest.h"
#include "views/CBlocker.h"

void CopyElementInto(TXmlNode& from, TXmlNode& into)
{
    std::string key, value;
    from.ResetAttributes();
    while (from.NextAttribute(key, value))
        into.AddAttribute(key, value);
    TXmlNode* child = nullptr;
    from.RestartChildren();
    while (from.NextChild(&child))
        if (TXmlNode* copy = into.AddChild(child->GetName()))
            CopyElementInto(*child, *copy);
    into.Flush();
}

CView::CView(TXmlNode& element, IQuest* owner)
{
    quest = owner;
    // Scripts that the entities run while they are made find this view through the quest.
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
    if (const TLayerItem* back = picture ? picture->FindLayer(GetValue("back")) : nullptr)
        backgroundLevel = back->index;
    BuildBackground();
    CView::Update(0);
}

CView::~CView()
{
    if (quest)
        quest->ForgetView(this);
}

// ---- loading ----

void CView::Load(TXmlNode& element)
{
    // The last SCRIPT child counts: the script is built once, from it, after the walk.
    std::optional<std::string> scriptContent;
    TXmlNode* child = nullptr;
    element.RestartChildren();
    while (element.NextChild(&child)) {
        CreateEntity(*child);
        if (child->IsName("LINKS")) {
            ReadLinks(*child);
        } else if (child->IsName("SCRIPT")) {
            scriptContent = child->GetContent();
        } else if (child->IsName("ANIMATOR")) {
            ReadAnimator(*child);
        } else if (child->IsName("FLAGS")) {
            std::string key, value;
            child->ResetAttributes();
            while (child->NextAttribute(key, value))
                SetValue(key, value);
        }
    }
    if (scriptContent)
        ReadScript(*scriptContent);
    CreateLayerEntities();
    SortEntities();
    // The view saves these while they stand and its save no longer holds
    // them once they left: a puzzle needs no record of their leaving.
    for (const auto& entity : entities)
        loadedIds.insert(entity->GetId());
}

void CView::ReadLinks(TXmlNode& links)
{
    TXmlNode* link = nullptr;
    links.RestartChildren();
    while (links.NextChild(&link)) {
        if (link->IsName("VIEW"))
            linkedViews.push_back(link->GetAttribute("name"));
        else if (link->IsName("APPLY"))
            applyIds.push_back(link->GetAttribute("id"));
        else if (link->IsName("PATH"))
            paths.push_back({link->GetAttribute("name"), link->GetAttribute("source")});
    }
}

void CView::ReadScript(const std::string& content)
{
    script.reset();
    // A saved view's text starts with its prefix already: it is not put in front twice.
    const std::string prefix = "myId=" + LuaQuoted(GetName()) + ";";
    scriptText = content.rfind(prefix, 0) == 0 ? content : prefix + content;
    script = std::make_unique<TMScript<IQuest>>(quest, scriptText.c_str(), 2);
}

void CView::ReadAnimator(TXmlNode& animatorElement)
{
    animator.layeredImage = picture;
    animatorElement.RestartChildren();
    animator.LoadXml(animatorElement, false);
    // The background (made after loading) is not among the models any more.
    background = nullptr;
    cameraPos = SafeCast<CVectorHandle>(animator.GetHandle("cam_pos"));
    cameraScale = SafeCast<CFloatHandle>(animator.GetHandle("cam_scale"));
    cameraAngle = SafeCast<CFloatHandle>(animator.GetHandle("cam_angle"));
    animator.SetAnimation("start");
}

void CView::BuildBackground()
{
    const std::string back = GetValue("back");
    TTextureRegion* left = picture ? picture->FindRegion(back) : nullptr;
    const TLayerItem* layer = picture ? picture->FindLayer(back) : nullptr;
    if (!left) {
        if (!back.empty())
            LogError("view %s: no picture %s for its background", GetName().c_str(), back.c_str());
        return;
    }
    TTextureRegion* right = picture->FindRegion(back + "+");
    CSpriteAnimModel* model = nullptr;
    const int leftWidth = left->right - left->left, leftHeight = left->bottom - left->top;
    if (type == "base" && right && layer) {
        // The right part is stored turned: its height is its width on the screen.
        const int rightWidth = right->bottom - right->top;
        model = new CBackSpriteAnimModel(&animator, "background", *left, *right);
        model->pos.Set(TVec2(static_cast<float>(layer->left) + static_cast<float>(leftWidth + rightWidth) * 0.5f,
                             static_cast<float>(layer->top) + static_cast<float>(leftHeight) * 0.5f));
    } else {
        // A full location whose background fits one sheet is drawn as one sprite too.
        if (type == "base")
            LogErrorOnce("view %s: no right part %s+ of its background: drawn as one picture", GetName().c_str(),
                         back.c_str());
        model = new CSpriteAnimModel(&animator, "background", true, false);
        model->SetTexture(left->texture);
        model->SetSourceRect(left->left, left->top, left->right, left->bottom);
        model->pos.Set(TVec2(static_cast<float>(leftWidth / 2), static_cast<float>(leftHeight / 2)));
    }
    animator.AddModelFront(model);
    background = model;
}

void CView::EndIntroWhenPlayed()
{
    CAnimator::CAnim* current = animator.GetCurrentAnimation();
    if (!current || current->IsPlaying())
        return;
    cameraPos = nullptr;
    cameraScale = nullptr;
    cameraAngle = nullptr;
    std::unique_ptr<CHandle> kept;
    if (background && animator.FindModel("background") >= 0 &&
        animator.GetModelAt(animator.FindModel("background")) == background)
        kept.reset(animator.RemoveModel("background", false));
    animator.Clear();
    if (kept)
        animator.AddModelBack(kept.release());
    else
        background = nullptr;
}

// ---- entities ----

void CView::DeleteEntity(CBaseEntity* entity)
{
    if (entity && quest && entity == quest->GetHandItem()) {
        std::unique_ptr<CBaseEntity> held = quest->ClearHand();
        return;
    }
    RemoveEntity(entity);
}

CView::TEntitySnapshot CView::EntitySnapshot(bool topFirst) const
{
    std::shared_ptr<const TEntitySnapshot::TList>& kept = snapshots[topFirst ? 1 : 0];
    // The one kept names the list's entities in this order, each alive (a weak
    // pointer whose entity is gone reads null and names none): it is the
    // snapshot a new one would be.
    const auto same = [](const TSafePointer<CBaseEntity*>& weak, const std::unique_ptr<CBaseEntity>& entity) {
        return weak.GetRaw() == entity.get();
    };
    if (kept && kept->size() == entities.size() &&
        (topFirst ? std::equal(kept->begin(), kept->end(), entities.rbegin(), same)
                  : std::equal(kept->begin(), kept->end(), entities.begin(), same)))
        return TEntitySnapshot(kept);
    // Built in the order asked: reversing afterwards would swap weak
    // pointers, and every swap registers them anew with their targets. A walk
    // still holding the one replaced keeps it until it ends.
    auto out = std::make_shared<TEntitySnapshot::TList>();
    out->reserve(entities.size());
    if (topFirst)
        for (auto entity = entities.rbegin(); entity != entities.rend(); ++entity)
            out->emplace_back(entity->get());
    else
        for (const auto& entity : entities)
            out->emplace_back(entity.get());
    kept = std::move(out);
    return TEntitySnapshot(kept);
}

void CView::AddEffect(CBaseEffect* effect, bool local)
{
    if (local || !quest)
        localEffects.Add(effect);
    else
        quest->AddEffect(effect);
}

CBaseEntity* CView::GetHandItem() { return quest ? quest->GetHandItem() : nullptr; }

void CView::CenterBackground(int w, int h)
{
    if (auto* pos = SafeCast<CVectorHandle>(animator.GetHandle("background.pos")))
        pos->Set(TVec2(static_cast<float>(w / 2), static_cast<float>(h / 2)));
    animator.UpdateModels(0);
    animator.UpdateAnimations(0);
}

// ---- saving ----

void CView::Save(TXmlNode& element)
{
    if (quest && quest->IsViewInPopup(this))
        quest->PushMessage(GetName(), "RunGlobalView(" + LuaQuoted(GetName()) + ",'OnClose')");
    localEffects.FinishAll();
    element.AddAttribute("name", GetName());

    // The navigation flags come from probes: scripts only record what a click would do.
    std::vector<bool> applyActive(applyIds.size(), false);
    std::vector<bool> pathActive(paths.size(), false);
    bool pickable = false;
    if (quest)
        quest->probeMode = true;
    const std::vector<CBaseEntity*> blockers = CollectBlockers();
    for (const auto& entity : EntitySnapshot(false)) {
        for (size_t i = 0; i < applyIds.size(); ++i)
            if (!applyActive[i] && entity && entity->persistent && UsefulProbe(entity.GetRaw(), "Apply", applyIds[i]))
                applyActive[i] = true;
        if (!pickable && entity && NotHiddenByBlocker(entity.GetRaw(), blockers) && entity->persistent &&
            entity->GetValue("pick") != "false" && UsefulProbe(entity.GetRaw(), "Pick", ""))
            pickable = true;
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        CBaseEntity* source = quest ? quest->FindEntity(paths[i].source) : nullptr;
        pathActive[i] = source && ProbeOpens(source) && quest->probeLocation == paths[i].name;
    }
    if (quest)
        quest->probeMode = false;

    if (TXmlNode* links = element.AddChild("LINKS")) {
        for (const std::string& name : linkedViews)
            if (TXmlNode* link = links->AddChild("VIEW"))
                link->AddAttribute("name", name);
        for (size_t i = 0; i < applyIds.size(); ++i)
            if (TXmlNode* link = links->AddChild("APPLY")) {
                link->AddAttribute("id", applyIds[i]);
                link->AddAttribute("active", applyActive[i] ? "true" : "false");
            }
        for (size_t i = 0; i < paths.size(); ++i)
            if (TXmlNode* link = links->AddChild("PATH")) {
                link->AddAttribute("name", paths[i].name);
                link->AddAttribute("source", paths[i].source);
                link->AddAttribute("active", pathActive[i] ? "true" : "false");
            }
        links->Flush();
    }
    // A view made from a saved element holds "pickable" among its properties
    // too; readers take the first attribute of a name, this fresh one.
    element.AddAttribute("pickable", pickable ? "true" : "false");
    SaveProperties(element);
    if (!scriptText.empty())
        if (TXmlNode* s = element.AddChild("SCRIPT"))
            s->AddContent(scriptText);
    SaveEntities(element);
    element.Flush();
}

void CView::SaveEntities(TXmlNode& element)
{
    // Saving an entity may hand entities back to the view (an animation gives
    // back what it carried): those are written after the ones walked before.
    std::unordered_set<const CBaseEntity*> written, inList;
    // Every unlink sets listChanged: the list is looked at again after one.
    const bool changedBefore = listChanged;
    bool changed = false;
    listChanged = false;
    for (bool more = true; more;) {
        more = false;
        bool stale = true;
        for (const TSafePointer<CBaseEntity*>& entity : EntitySnapshot(false)) {
            if (!entity || !written.insert(entity.GetRaw()).second)
                continue;
            more = true;
            if (listChanged) {
                changed = true;
                listChanged = false;
                stale = true;
            }
            if (stale) {
                inList.clear();
                for (const auto& e : entities)
                    inList.insert(e.get());
                stale = false;
            }
            // One that left the view meanwhile (a stage container takes its floor's entities) is not the view's to write.
            if (!entity->persistent || !inList.count(entity.GetRaw()))
                continue;
            if (TXmlNode* child = element.AddChild(entity->GetKind()))
                entity->Save(*child);
        }
    }
    listChanged = changedBefore || changed || listChanged;
}

// ---- puzzles ----

void CView::RunHook(const std::string& name)
{
    if (scriptText.find("function " + name + "(") == std::string::npos)
        return;
    const bool answer = CallScript(name, "", "");
    LogEvent("hook", "%s %s -> %s", name.c_str(), GetName().c_str(), answer ? "true" : "false");
}

void CView::LoadWithState(TXmlNode& element, TXmlNode& state)
{
    // The game's pieces are appended as they are made and sorted once below.
    const TEntityBuild build(*this);
    TXmlNode* child = nullptr;
    element.RestartChildren();
    while (element.NextChild(&child)) {
        if (child->IsName("MINI"))
            state.Assign(*child);
        MakePiece(*child);
    }
    MakeLeftPieces();
    SortEntities();
}

void CView::SaveState(TXmlNode& state, TXmlNode& element)
{
    if (state.IsName("MINI"))
        if (TXmlNode* copy = element.AddChild("MINI"))
            CopyElementInto(state, *copy);
    SaveLeftPieces(element);
}
