/*
 * Shows a tall scene as stages stacked upwards, one of them current, and scrolls between them. The
 * constructor reads the stages, taking their entities out of the view, and SetStage hands the
 * current stage's entities back to it. MoveToStage takes them out again and starts the "move"
 * animation; Update waits for its end, then makes the target current and calls the script. Each
 * stage watches its entities through entities for its whole life and owns them through held only
 * while they are out of the view. Save leaves the current stage's entities held until
 * ReturnAfterSave.
 */
#include "scene/entities/CStageContainer.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "animation/CAnimFunction.h"
#include "animation/CCommonHandles.h"
#include "animation/CSpriteAnimModel.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "engine/script/TMScript.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "engine/util/TMath.h"
#include "scene/IView.h"
#include "scene/entities/CEntity.h"
#include "ui/IQuest.h"

namespace {
// Takes an entity out of the view for the container: the held item leaves the
// hand instead; null when neither holds it.
std::unique_ptr<CBaseEntity> TakeFromView(IView* view, CBaseEntity* entity)
{
    if (!view || !entity)
        return nullptr;
    return view->ReleaseEntity(entity);
}

// Integer halves: a layer from 10 to 31 has a half height of 10 and its centre at 20.
int HalfHeight(const TLayerItem& layer) { return (layer.bottom - layer.top) / 2; }
int CentreY(const TLayerItem& layer) { return layer.top + HalfHeight(layer); }
} // namespace

CStageContainer::CStageContainer(TXmlNode& element, IView* view) : owner(view)
{
    animator.layeredImage = view ? view->GetPicture() : nullptr;
    // These two models have to be in the animator before the stages are read, since ReadStage
    // looks up "pos" to place and link each stage.
    animator.AddModelBack(new CCommonVectorShiftModel(&animator, "pos"));
    animator.AddModelBack(new CCommonFloatHandle(&animator, "shad_trans"));
    kind = "STAGES";
    id = element.GetAttribute("id");
    effects.SetOwnerName(id);
    TLayeredImage* picture = view ? view->GetPicture() : nullptr;
    if (const TLayerItem* layer = picture ? picture->FindLayer(element.GetAttribute("defModel")) : nullptr)
        level = layer->index;
    std::string key, value;
    element.ResetAttributes();
    // The attributes become plain values, among them "cur_stage", which picks the starting stage
    // below; the id is kept in its own field.
    while (element.NextAttribute(key, value))
        if (key != "id")
            CBaseEntity::SetValue(key, value);
    element.ResetAttributes();
    // Height of the stages read so far; ReadStage moves it on, so each new stage is stacked on the
    // ones before it.
    int offset = 0;
    // The last SCRIPT child counts: the script is built once, from it, after the walk.
    std::optional<std::string> scriptContent;
    TXmlNode* child = nullptr;
    element.RestartChildren();
    while (element.NextChild(&child)) {
        if (child->IsName("SCRIPT"))
            scriptContent = child->GetContent();
        else if (child->IsName("STAGE"))
            ReadStage(*child, offset);
    }
    element.RestartChildren();
    if (scriptContent)
        ReadScript(*scriptContent, view);
    AddMoveAnimation();
    std::string start = GetValue("cur_stage");
    if (StageIndex(start) < 0 && !stages.empty()) {
        LogError("stages %s: no stage \"%s\" to start on; the first stage is current", id.c_str(), start.c_str());
        start = stages.front()->name;
    }
    SetStage(start);
    // The current stage's picture sits at the base point.
    float below = 0;
    // Sums the heights of the stages before the current one. With three stages 600 high and the
    // third current this gives 1200; the third's own shift is -1500, so its centre ends 300 above
    // the base point, where the first stage's would be with no shift.
    for (const auto& stage : stages) {
        if (stage.get() == current)
            break;
        below += static_cast<float>(stage->layer->bottom - stage->layer->top);
    }
    if (auto* pos = SafeCast<CCommonVectorShiftModel>(animator.GetModel("pos")))
        pos->shift.Set(TVec2(0, below));
    animator.Update(0);
}

CStageContainer::~CStageContainer()
{
    // The held entities go first: the animator's pictures are not theirs.
    for (auto& stage : stages)
        stage->held.clear();
}

void CStageContainer::ReadScript(std::string text, IView* view)
{
    // The script gets its own id and its view's name as variables set ahead of the text. Text that
    // already sets myId is taken as it is, so a saved script that is read back does not collect a
    // second prefix.
    if (text.find("myId=") == std::string::npos)
        text = "myId=" + LuaQuoted(id) + ";myView=" + LuaQuoted(view ? view->GetName() : "") + ";" + text;
    // The old script goes before the text it was built from is replaced.
    script.reset();
    scriptText = std::make_unique<std::string>(std::move(text));
    script = std::make_unique<TMScript<IQuest>>(view ? view->GetQuest() : nullptr, scriptText->c_str(), 1);
}

void CStageContainer::ReadStage(TXmlNode& element, int& offset)
{
    TLayeredImage* picture = owner ? owner->GetPicture() : nullptr;
    const TLayerItem* layer = picture ? picture->FindLayer(element.GetAttribute("back")) : nullptr;
    // A layer can only come from the owner's picture, so past this check owner is not null. A
    // stage left out does not touch offset, and the next one closes the gap.
    if (!layer) {
        LogError("stages %s: stage %s has no layer \"%s\"; left out", id.c_str(),
                 element.GetAttribute("id").c_str(), element.GetAttribute("back").c_str());
        return;
    }
    auto stage = std::make_unique<TStage>();
    stage->name = element.GetAttribute("id");
    stage->layer = layer;
    TXmlNode* child = nullptr;
    element.RestartChildren();
    while (element.NextChild(&child)) {
        // The view creates the entity and puts it in its own list, so it is found again by id and
        // then taken out. A child that yields no CEntity under that id is not recorded in the
        // stage.
        owner->CreateEntity(*child);
        auto* made = SafeCast<CEntity>(owner->FindEntity(child->GetAttribute("id")));
        if (!made)
            continue;
        std::unique_ptr<CBaseEntity> taken = TakeFromView(owner, made);
        if (!taken)
            continue;
        // The first list only watches the entity and outlives its stays in the view; the second
        // owns it until SetStage gives it away.
        stage->entities.emplace_back(made);
        stage->held.push_back(std::move(taken));
    }
    // Entities that compare equal keep their order from the element, because the sort is stable.
    std::stable_sort(stage->entities.begin(), stage->entities.end(),
                     [](const TSafePointer<CBaseEntity*>& a, const TSafePointer<CBaseEntity*>& b) {
                         return CompareEntityLayers(a.GetRaw(), b.GetRaw());
                     });
    // The first stage fixes the base point of the whole stack: the middle of its layer's bottom
    // edge.
    if (stages.empty())
        if (auto* pos = SafeCast<CCommonVectorShiftModel>(animator.GetModel("pos")))
            pos->h.Set(TVec2(static_cast<float>((layer->left + layer->right) / 2), static_cast<float>(layer->bottom)));
    auto* stagePos = new CCommonVectorShiftModel(&animator, stage->name + "_pos");
    animator.AddModelBack(stagePos);
    // Positions run along a chain of links, from "pos" to the stage's own shift model and from
    // there to its sprite, so changing the shift of "pos" moves the whole stack.
    if (auto* pos = SafeCast<CCommonVectorShiftModel>(animator.GetModel("pos")))
        pos->AddLink(stage->name + "_pos.h");
    // Half the height is added before the shift is set and half after it, so the shift points at
    // the picture's centre. Heights of 600 and 400 give shifts of -300 and -800.
    offset += HalfHeight(*layer);
    auto* sprite = new CSpriteAnimModel(&animator, stage->name, true, false);
    animator.AddModelBack(sprite);
    ApplyLayer(*layer, *sprite);
    stagePos->AddLink(stage->name + ".pos");
    stagePos->shift.Set(TVec2(0, static_cast<float>(-offset)));
    offset += HalfHeight(*layer);
    stages.push_back(std::move(stage));
}

void CStageContainer::AddMoveAnimation()
{
    CAnimator::CAnim* move = animator.AddAnimation("move");
    if (!move)
        return;
    if (auto* f = SafeCast<CAnimFunction2D>(move->AddFunction("move", "2d"))) {
        f->SetHandlePath("pos.shift");
        // The two keys are placeholders that MoveToStage overwrites with the real start, end and
        // duration; it gives up if there are fewer than two.
        f->spline.AddKey(0, TVec2(0, 0), 0.5f);
        f->spline.AddKey(0.5f, TVec2(0, 0), 0.5f);
    }
    move->activeFunctionName = "move";
    if (auto* shadow = SafeCast<CCommonFloatHandle>(animator.GetModel("shad_trans")))
        shadow->h.Set(0);
}

int CStageContainer::StageIndex(const std::string& number) const
{
    for (size_t i = 0; i < stages.size(); ++i)
        if (stages[i]->name == number)
            return static_cast<int>(i);
    return -1;
}

// ---- stages ----

void CStageContainer::SetStage(const std::string& name)
{
    // An unknown name changes nothing: the value "cur_stage", the current stage and the view all
    // stay as they were.
    const int index = StageIndex(name);
    if (index < 0)
        return;
    CBaseEntity::SetValue("cur_stage", name);
    current = stages[static_cast<size_t>(index)].get();
    std::vector<std::unique_ptr<CBaseEntity>> entering;
    // Emptying held first means that calling this again for the same stage finds nothing more to
    // add.
    entering.swap(current->held);
    if (!owner)
        return;
    // Appended and sorted once: the order of adding them one by one, at the cost of one sort.
    const TEntityBuild build(*owner);
    // The view takes over ownership here; the stage keeps only its watching pointers.
    for (auto& entity : entering)
        owner->AddEntity(entity.release());
}

void CStageContainer::TakeCurrentOut()
{
    if (!current || !owner)
        return;
    // As ReleaseEntity of each in turn, with one pass over the view's list for
    // all of them: the held item leaves the hand where it comes, the others
    // leave the view; the stage holds them in its own order.
    IQuest* quest = owner->GetQuest();
    std::unordered_set<const CBaseEntity*> inView;
    for (const auto& entity : owner->GetEntities())
        inView.insert(entity.get());
    // One slot per entity taken, in the stage's order: the one from the hand
    // at once, those from the view (leaving) once they are detached together.
    std::vector<std::unique_ptr<CBaseEntity>> taken;
    std::vector<CBaseEntity*> leaving;
    std::unordered_set<const CBaseEntity*> fromView;
    // Erasing from inView as a match is found lets each entity be taken from there only once. One
    // found neither in the hand nor in the view is left alone.
    for (const TSafePointer<CBaseEntity*>& entity : current->entities) {
        CBaseEntity* raw = entity.GetRaw();
        if (raw && quest && raw == quest->GetHandItem()) {
            taken.push_back(quest->ClearHand());
            leaving.push_back(nullptr);
        } else if (raw && inView.erase(raw)) {
            // An empty slot keeps this entity's place in the order until the view has handed it
            // over.
            taken.emplace_back();
            leaving.push_back(raw);
            fromView.insert(raw);
        }
    }
    std::unordered_map<const CBaseEntity*, std::unique_ptr<CBaseEntity>> detached;
    // Keyed by address, so the order in which the view returns the entities does not matter.
    for (std::unique_ptr<CBaseEntity>& entity : owner->DetachEntities(fromView)) {
        const CBaseEntity* key = entity.get();
        detached.emplace(key, std::move(entity));
    }
    for (size_t i = 0; i < taken.size(); ++i) {
        if (leaving[i])
            taken[i] = std::move(detached[leaving[i]]);
        // A slot that stayed empty is dropped, so held gets no null from here.
        if (taken[i])
            current->held.push_back(std::move(taken[i]));
    }
}

// To be called after Save, which leaves the current stage's entities in held and out of the view.
void CStageContainer::ReturnAfterSave() { SetStage(GetValue("cur_stage")); }

void CStageContainer::MoveToStage(const std::string& number)
{
    // One move at a time: a request during a running move is dropped, not queued.
    if (moving != 0 || !current)
        return;
    // Stage numbers are data (a script's, the stages' ids), read as counts.
    const int64_t to = int64_t{ReadWhole("stages", id, "stage", number, kCountRange)} - 1;
    if (to < 0 || to >= static_cast<int64_t>(stages.size())) {
        LogError("stages %s: no stage %s to move to; ignored", id.c_str(), number.c_str());
        return;
    }
    // Done only after the number is known to be good, so a refused request leaves the view
    // untouched.
    TakeCurrentOut();
    const int64_t from = int64_t{ReadWhole("stages", id, "STAGE id", current->name, kCountRange)} - 1;
    TStage& target = *stages[static_cast<size_t>(to)];
    auto* pos = SafeCast<CCommonVectorShiftModel>(animator.GetModel("pos"));
    CAnimator::CAnim* move = animator.GetAnimation("move");
    auto* f = move ? SafeCast<CAnimFunction2D>(move->FindFunction("move")) : nullptr;
    auto* sprite = SafeCast<CSpriteAnimModel>(animator.GetModel(target.name));
    if (!pos || !f || !sprite || f->spline.keys.size() < 2)
        return;
    const TVec2 shift = pos->shift.Get();
    // How far the target's picture stands from its place in the layered image. With the layer's
    // centre at 300 and the sprite at -300 it is 600, and the stack has to come down by that much.
    const int u = CentreY(*target.layer) - static_cast<int>(sprite->pos.Get().y);
    f->spline.keys[0].t = 0;
    // Starting from the present shift keeps the stack from jumping when the animation begins.
    f->spline.keys[0].value = shift;
    // The time grows with the distance: from the first stage to the third it is twice
    // kSecondsPerStage.
    f->spline.keys[1].t = static_cast<float>(std::abs(from - to)) * kSecondsPerStage;
    f->spline.keys[1].value = shift + TVec2(0, static_cast<float>(u));
    animator.SetAnimation("move");
    // Holds the target's number counted from 1, because 0 stands for no move.
    moving = static_cast<int>(to) + 1;
}

CBaseEntity* CStageContainer::FindEntity(const std::string& entityId) const
{
    // Searches each stage, so entities that are out of the view are found too; entries whose
    // entity is gone are skipped.
    for (const auto& stage : stages)
        for (const TSafePointer<CBaseEntity*>& entity : stage->entities)
            if (entity && entity->GetId() == entityId)
                return entity.GetRaw();
    return nullptr;
}

// ---- frame ----

void CStageContainer::CleanCurrent()
{
    if (!current)
        return;
    auto& list = current->entities;
    for (auto it = list.begin(); it != list.end(); ++it) {
        auto* e = SafeCast<CEntity>(it->GetRaw());
        // Drops an entry whose entity is gone or, for a CEntity, has no owner. Erasing invalidates
        // the iterator, so the search ends after one removal, and later calls from Update take the
        // rest.
        if (!it->GetRaw() || (e && !e->GetOwner())) {
            list.erase(it);
            return;
        }
    }
}

void CStageContainer::Update(float dt)
{
    animator.Update(dt);
    CleanCurrent();
    if (moving == 0)
        return;
    // During a move the current stage has been taken out as well, so the container updates the
    // entities of all stages itself.
    for (const auto& stage : stages)
        for (const TSafePointer<CBaseEntity*>& entity : stage->entities)
            if (entity)
                entity->Update(dt);
    CAnimator::CAnim* move = animator.GetAnimation("move");
    if (move && move->IsPlaying())
        return;
    // The number that MoveToStage used as a position is looked up here as a name, so stages have
    // to be named "1", "2" and so on in their order.
    const std::string arrived = IntToString(moving);
    SetStage(arrived);
    // Called with moving still set, so a MoveToStage made from this script call is ignored.
    CallScript("OnComplete", arrived, "");
    moving = 0;
}

void CStageContainer::Draw()
{
    animator.Render();
    // Outside a move only the stage pictures are drawn here, since the current entities are back
    // in the view.
    if (moving == 0 || !RenderContext)
        return;
    for (const auto& stage : stages) {
        auto* sprite = SafeCast<CSpriteAnimModel>(animator.GetModel(stage->name));
        if (!sprite)
            continue;
        // Entities keep the coordinates of their layer, so they are shifted by as much as their
        // picture has moved: a sprite at 450 with its layer's centre at 300 gives 150.
        const int offset = static_cast<int>(sprite->pos.Get().y) - CentreY(*stage->layer);
        // Push and pop enclose each stage, so one stage's shift does not add to the next. The
        // camera is applied before the transforms are read, so the shift goes on top of it.
        RenderContext->PushState();
        if (owner)
            owner->ApplyCamera();
        TMatrix4 shiftDown;
        shiftDown.Translate(0, static_cast<float>(offset));
        RenderContext->SetTransforms(shiftDown * RenderContext->GetTransform(2), RenderContext->GetTransform(0),
                                     RenderContext->GetTransform(1));
        for (const TSafePointer<CBaseEntity*>& entity : stage->entities)
            if (entity)
                entity->Draw();
        RenderContext->PopState();
    }
}

// ---- hints ----

bool CStageContainer::HasAction(CBaseEntity& entity, const std::vector<std::string>& items)
{
    IQuest* quest = owner ? owner->GetQuest() : nullptr;
    if (!quest)
        return false;
    // The caller must have set the quest's probeMode. A script that answers true is not enough;
    // the quest must also call the probe useful.
    if (entity.GetValue("pick") != "false" && entity.CallScript("Pick", "", "") && quest->IsProbeUseful())
        return true;
    // Without an Apply function in the script the loop over the items is skipped.
    if (entity.FindInScript("function Apply") < 0)
        return false;
    for (const std::string& item : items)
        if (entity.CallScript("Apply", item, "") && quest->IsProbeUseful())
            return true;
    return false;
}

std::string CStageContainer::FindActionStage()
{
    IQuest* quest = owner ? owner->GetQuest() : nullptr;
    if (!quest || GetValue("cur_stage").empty())
        return std::string();
    // The former mode is put back at the end instead of false, so a search started during another
    // probe does not end that one.
    const bool wasProbing = quest->probeMode;
    quest->probeMode = true;
    // Every item of the current panel is tried on the entities of the other stages.
    std::vector<std::string> items;
    quest->GetPanelItemNames(items);
    std::string found;
    for (const auto& stage : stages) {
        if (stage.get() == current)
            continue;
        for (const TSafePointer<CBaseEntity*>& entity : stage->entities)
            if (entity && SafeCast<CEntity>(entity.GetRaw()) && HasAction(*entity.GetRaw(), items)) {
                found = stage->name;
                break;
            }
        // Leaves the loop instead of returning, so the line restoring probeMode is always reached
        // on this path. The first stage in list order wins.
        if (!found.empty())
            break;
    }
    quest->probeMode = wasProbing;
    return found;
}

// ---- saving ----

void CStageContainer::Save(TXmlNode& element)
{
    // A running move is completed first, so the saved current stage is its target.
    for (int i = 0; i < 100 && moving != 0; ++i)
        Update(1.0f);
    CleanCurrent();
    TakeCurrentOut();
    SaveWithoutVisual(element);
    for (const auto& stage : stages) {
        TXmlNode* child = element.AddChild("STAGE");
        if (!child)
            continue;
        // The attributes "id" and "back" and the entities tagged with their kind are what
        // ReadStage reads, so a saved element can rebuild the stage.
        child->AddAttribute("id", stage->name);
        child->AddAttribute("back", stage->layer->name);
        for (const TSafePointer<CBaseEntity*>& entity : stage->entities)
            if (entity)
                if (TXmlNode* e = child->AddChild(entity->GetKind()))
                    entity->Save(*e);
        child->Flush();
    }
    element.Flush();
}
