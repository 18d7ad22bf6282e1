#include "animation/CAnimator.h"

#include <algorithm>
#include <iterator>
#include <typeinfo>

#include "animation/CAnimModel.h"
#include "animation/CCellSpriteModel.h"
#include "animation/CCommonHandles.h"
#include "animation/CSpriteAnimModel.h"
#include "engine/util/Log.h"

namespace {
// Animations that start each other from their start events would recurse
// without end; deeper chains than this are cut with a message. Depth alone
// does not bound the work: an event starting its own animation twice doubles
// the starts at every level, so one chain (one outside start, or one update)
// also has a budget of starts.
constexpr int kMaxStartDepth = 32;
constexpr int kMaxStartsPerChain = 1024;
// A safety net for event data that keeps re-arming itself within one update.
constexpr int kMaxFiresPerUpdate = 100000;
} // namespace

CAnimator::CAnim::CAnim(CAnimator* owner_, const std::string& name_) : owner(owner_), name(name_) {}

CAnimator::CAnim::~CAnim() = default;

void CAnimator::CAnim::Start()
{
    for (auto& e : events)
        e->done = false;
    time = 0;
    activeFunction = activeFunctionName.empty() ? nullptr : FindFunction(activeFunctionName);
    playing = true;
}

void CAnimator::CAnim::Deactivate()
{
    activeFunction = nullptr;
    playing = false;
}

bool CAnimator::CAnim::IsPlaying()
{
    if (!activeFunction)
        return playing;
    if (activeFunction->IsBound())
        return true;
    Deactivate();
    return false;
}

void CAnimator::CAnim::Clear()
{
    playing = false;
    activeFunction = nullptr;
    functions.clear();
    events.clear();
}

CAnimFunction* CAnimator::CAnim::AddFunction(const std::string& functionName, const std::string& type)
{
    CAnimFunction* f = CreateFunction(type, functionName, *owner);
    if (f)
        functions.emplace_back(f);
    return f;
}

CAnimEvent* CAnimator::CAnim::AddEvent()
{
    events.push_back(std::make_unique<CAnimEvent>());
    return events.back().get();
}

CAnimFunction* CAnimator::CAnim::FindFunction(const std::string& functionName)
{
    for (auto& f : functions)
        if (f->GetName() == functionName)
            return f.get();
    return nullptr;
}

CAnimEvent* CAnimator::CAnim::FindEvent(const std::string& eventName)
{
    for (auto& e : events)
        if (e->name == eventName)
            return e.get();
    return nullptr;
}

void CAnimator::CAnim::SortEvents()
{
    std::stable_sort(events.begin(), events.end(),
                     [](const std::unique_ptr<CAnimEvent>& a, const std::unique_ptr<CAnimEvent>& b) {
                         return a->time < b->time;
                     });
}

namespace {
// The fan-out models: driven by their handles alone, drawing nothing.
bool IsFanOut(const std::type_info& type)
{
    static const std::type_info* const kinds[] = {
        &typeid(CCommonHandle<CFloatHandle>),
        &typeid(CCommonHandle<CVectorHandle>),
        &typeid(CCommonShiftModel<float, CFloatHandle>),
        &typeid(CCommonShiftModel<TVec2, CVectorHandle>),
        &typeid(CCommonMultipleModel<float, CFloatHandle, CFloatHandle, float>),
        &typeid(CCommonMultipleModel<float, CFloatHandle, CVectorHandle, TVec2>),
        &typeid(CCommonFloatHandle),
        &typeid(CCommonVectorHandle),
        &typeid(CCommonFloatShiftModel),
        &typeid(CCommonVectorShiftModel),
        &typeid(CCommonVectorShiftMultiplyModel),
        &typeid(CCommonVectorTransformModel),
        &typeid(CCommonFloatMultipleModel),
        &typeid(CCommonVectorMultipleModel),
    };
    return std::any_of(std::begin(kinds), std::end(kinds), [&](const std::type_info* k) { return *k == type; });
}

// Models whose update reads nothing but their handles (and the sprite it
// writes). By the object's exact type: a class derived from one of these
// updates in its own way (a time, a texture, a state of its own) and is
// updated every time, whether or not it names a class id of its own.
bool IsHandleDriven(const std::type_info& type)
{
    return IsFanOut(type) || type == typeid(CSpriteAnimModel) || type == typeid(CSpriteAloner) ||
           type == typeid(CBackSpriteAnimModel);
}
}  // namespace

CAnimator::SModelEntry::SModelEntry(CHandle* h, unsigned* writeCount)
    : handle(h), model(SafeCast<CAnimModel>(h)), handleDriven(model && IsHandleDriven(typeid(*model))),
      drawn(model && !IsFanOut(typeid(*model)))
{
    h->SetWriteCount(writeCount);
    // The sprite a handle-driven model draws may be changed by others too:
    // that counts as a write, so the next update puts it back.
    if (handleDriven)
        model->CountOutputChangesIn(writeCount);
}

void CAnimator::SModelEntry::Detach()
{
    handle->SetWriteCount(nullptr);
    if (model)
        model->CountOutputChangesIn(nullptr);
}

CAnimator::CAnimator() = default;

CAnimator::~CAnimator() { Clear(); }

void CAnimator::Clear()
{
    // Functions first: they watch handles of the models.
    running.clear();
    current = nullptr;
    animations.clear();
    for (auto& m : models) {
        if (keepCamera && m.handle->GetName() == "camera") {
            m.Detach();
            keptModels.push_back(std::move(m.handle));
        }
    }
    models.clear();
    firstByName.clear();
    ++modelsVersion;
    fileName.clear();
}

void CAnimator::AddModelBack(CHandle* model)
{
    if (model) {
        models.emplace_back(model, &handleWrites);
        // An earlier model of the same name stays the first.
        firstByName.emplace(model->GetName(), SNamedModel{model, models.back().model});
        ++modelsVersion;
    }
}

void CAnimator::AddModelFront(CHandle* model)
{
    if (!model)
        return;
    if (frontBatch) {
        models.emplace_back(model, &handleWrites);
        models.back().batchedFront = true;
    } else {
        models.emplace(models.begin(), model, &handleWrites);
    }
    firstByName[model->GetName()] = SNamedModel{model, SafeCast<CAnimModel>(model)};
    ++modelsVersion;
}

void CAnimator::BeginFrontBatch() { frontBatch = true; }

void CAnimator::ReserveModels(size_t more)
{
    models.reserve(models.size() + more);
    firstByName.reserve(firstByName.size() + more);
}

void CAnimator::EndFrontBatch()
{
    frontBatch = false;
    // The batch in the order it was added, then reversed: the last added first.
    const auto rest = std::stable_partition(models.begin(), models.end(),
                                            [](const SModelEntry& m) { return m.batchedFront; });
    std::reverse(models.begin(), rest);
    for (auto m = models.begin(); m != rest; ++m)
        m->batchedFront = false;
    ++modelsVersion;
}

void CAnimator::IndexName(const std::string& name)
{
    for (const SModelEntry& m : models)
        if (m.handle->GetName() == name) {
            firstByName[name] = SNamedModel{m.handle.get(), m.model};
            return;
        }
    firstByName.erase(name);
}

void CAnimator::IndexAll()
{
    // One entry per name: with as many entries as models no two share a
    // name, and every entry names its one model in any order.
    if (firstByName.size() == models.size())
        return;
    // The names stay those of the index: the last write to a name is its
    // first model, and no entry is freed and made again.
    for (auto m = models.rbegin(); m != models.rend(); ++m)
        firstByName[m->handle->GetName()] = SNamedModel{m->handle.get(), m->model};
}

int CAnimator::FindModel(const std::string& name) const
{
    auto named = firstByName.find(name);
    if (named == firstByName.end())
        return -1;
    for (size_t i = 0; i < models.size(); ++i)
        if (models[i].handle.get() == named->second.handle)
            return static_cast<int>(i);
    return -1;
}

CAnimModel* CAnimator::GetModel(const std::string& name)
{
    auto named = firstByName.find(name);
    return named == firstByName.end() ? nullptr : named->second.model;
}

CHandle* CAnimator::RemoveModel(const std::string& name, bool destroy)
{
    int i = FindModel(name);
    if (i < 0)
        return nullptr;
    models[static_cast<size_t>(i)].Detach();
    std::unique_ptr<CHandle> model = std::move(models[static_cast<size_t>(i)].handle);
    models.erase(models.begin() + i);
    IndexName(name);
    ++modelsVersion;
    return destroy ? nullptr : model.release();
}

void CAnimator::PushModelFront(const std::string& name)
{
    int i = FindModel(name);
    if (i < 0)
        return;
    SModelEntry model = std::move(models[static_cast<size_t>(i)]);
    models.erase(models.begin() + i);
    models.insert(models.begin(), std::move(model));
    ++modelsVersion;
}

void CAnimator::PushModelBack(const std::string& name)
{
    int i = FindModel(name);
    if (i < 0)
        return;
    SModelEntry model = std::move(models[static_cast<size_t>(i)]);
    models.erase(models.begin() + i);
    models.push_back(std::move(model));
    // A later model of the same name is the first now.
    IndexName(name);
    ++modelsVersion;
}

void CAnimator::SortModelsByLayer()
{
    auto isTransform = [](const SModelEntry& m) { return m.handle->IsKindOf(CSpriteTransformModel::ClassId()); };
    ++modelsVersion;
    auto tail = std::stable_partition(models.begin(), models.end(),
                                      [&](const SModelEntry& m) { return !isTransform(m); });
    std::stable_sort(tail, models.end(), [](const SModelEntry& a, const SModelEntry& b) {
        return static_cast<CSpriteTransformModel*>(a.handle.get())->layerIndex <
               static_cast<CSpriteTransformModel*>(b.handle.get())->layerIndex;
    });
    IndexAll();
}

void CAnimator::MoveCommonHandlesToFront()
{
    std::vector<SModelEntry> feeders;
    std::vector<SModelEntry> others;
    for (auto& m : models) {
        if (m.model && m.model->FeedsOtherModels())
            feeders.push_back(std::move(m));
        else
            others.push_back(std::move(m));
    }
    // Each is inserted before the first model in turn, so they end up reversed.
    ++modelsVersion;
    models.clear();
    for (auto it = feeders.rbegin(); it != feeders.rend(); ++it)
        models.push_back(std::move(*it));
    for (auto& m : others)
        models.push_back(std::move(m));
    IndexAll();
}

void CAnimator::RefreshLists()
{
    if (listsVersion == modelsVersion)
        return;
    timeDriven.clear();
    drawnModels.clear();
    for (size_t i = 0; i < models.size(); ++i) {
        if (models[i].model && !models[i].handleDriven)
            timeDriven.push_back(i);
        if (models[i].drawn)
            drawnModels.push_back(i);
    }
    listsVersion = modelsVersion;
}

void CAnimator::Render()
{
    RefreshLists();
    const unsigned version = modelsVersion;
    for (size_t k = 0; k < drawnModels.size(); ++k) {
        const size_t i = drawnModels[k];
        models[i].model->Render();
        // A model that added, removed or moved models while drawing: the rest
        // go by index as the list now stands.
        if (modelsVersion != version) {
            for (size_t j = i + 1; j < models.size(); ++j)
                if (models[j].drawn)
                    models[j].model->Render();
            return;
        }
    }
}

void CAnimator::RenderModel(const std::string& name)
{
    if (CAnimModel* model = GetModel(name))
        model->Render();
}

bool CAnimator::HasLiveParticles() const
{
    for (const auto& m : models) {
        if (m.model && m.model->HasLiveParticles())
            return true;
    }
    return false;
}

CHandle* CHandleLookup::Find(CAnimator& animator, const std::string& wanted)
{
    if (kept && handle && modelsVersion == animator.GetModelsVersion() && path == wanted)
        return handle.GetRaw();
    CHandle* found = animator.GetHandle(wanted);
    std::string rest;
    kept = found && animator.FindModel(CHandle::SplitPath(wanted, rest)) >= 0;
    path = wanted;
    modelsVersion = animator.GetModelsVersion();
    handle = found;
    return found;
}

CHandle* CAnimator::GetHandle(const std::string& path)
{
    std::string rest;
    std::string head = CHandle::SplitPath(path, rest);
    if (auto named = firstByName.find(head); named != firstByName.end())
        return rest.empty() ? named->second.handle : named->second.handle->FindByPath(rest);
    for (CAnimFunction* f : running)
        if (f->GetName() == head)
            return rest.empty() ? f : f->FindByPath(rest);
    return nullptr;
}

float CAnimator::GetFloat(const std::string& path)
{
    CFloatHandle* h = SafeCast<CFloatHandle>(GetHandle(path));
    return h ? h->Get() : 0.0f;
}

TVec2 CAnimator::GetVector(const std::string& path)
{
    CVectorHandle* h = SafeCast<CVectorHandle>(GetHandle(path));
    return h ? h->Get() : TVec2();
}

CAnimator::CAnim* CAnimator::AddAnimation(const std::string& name)
{
    auto [it, inserted] = animations.try_emplace(name, this, name);
    return inserted ? &it->second : nullptr;
}

CAnimator::CAnim* CAnimator::GetAnimation(const std::string& name)
{
    auto it = animations.find(name);
    return it == animations.end() ? nullptr : &it->second;
}

bool CAnimator::IsRunning(const CAnimFunction* function) const
{
    return std::find(running.begin(), running.end(), function) != running.end();
}

CAnimFunction* CAnimator::FindRunningFunction(const std::string& name)
{
    for (CAnimFunction* f : running)
        if (f->GetName() == name)
            return f;
    return nullptr;
}

bool CAnimator::EnterStart(const std::string& name)
{
    if (startDepth == 0 && updateDepth == 0)
        startsInChain = 0;
    if (startDepth >= kMaxStartDepth || startsInChain >= kMaxStartsPerChain) {
        LogErrorOnce("animator: animations start each other without end (at \"%s\")", name.c_str());
        return false;
    }
    ++startDepth;
    ++startsInChain;
    return true;
}

void CAnimator::StartFunctions(CAnim& anim)
{
    // By index: binding never changes the list, but keep it robust to that.
    for (size_t i = 0; i < anim.functions.size(); ++i) {
        CAnimFunction* f = anim.functions[i].get();
        // A running function's handles are found by path too (a fan-out may
        // write one): their writes count as the models' do.
        f->SetWriteCount(&handleWrites);
        if (!IsRunning(f))
            running.push_back(f);
        f->Reset();
        f->Bind();
    }
}

void CAnimator::AfterFire(CAnim& anim, CAnimEvent& event)
{
    if (event.Repeats()) {
        event.time += event.cycleTime;
        anim.SortEvents();
    } else {
        event.done = true;
    }
}

void CAnimator::FireStartEvents(CAnim* anim)
{
    for (int fired = 0; fired < kMaxFiresPerUpdate; ++fired) {
        CAnim* list = anim ? anim : current;
        if (!list)
            return;
        CAnimEvent* next = nullptr;
        for (auto& e : list->events) {
            if (!e->done && e->time == 0.0f) {
                next = e.get();
                break;
            }
        }
        if (!next)
            return;
        if (eventObserver)
            eventObserver(*list, *next);
        next->Execute(*this);
        AfterFire(*list, *next);
    }
}

void CAnimator::SetAnimation(const std::string& name)
{
    CAnim* anim = GetAnimation(name);
    if (!anim)
        return;
    if (anim->noSetCurrent) {
        RunAnimation(name);
        return;
    }
    if (!EnterStart(name))
        return;
    // The old animation's functions keep running until they end or lose their handles.
    if (current)
        current->Deactivate();
    anim->Start();
    current = anim;
    StartFunctions(*anim);
    FireStartEvents(nullptr);
    --startDepth;
}

void CAnimator::RunAnimation(const std::string& name)
{
    CAnim* anim = GetAnimation(name);
    if (!anim || !EnterStart(name))
        return;
    anim->Start();
    StartFunctions(*anim);
    FireStartEvents(anim);
    --startDepth;
}

void CAnimator::Update(float dt)
{
    UpdateModels(dt);
    UpdateAnimations(dt);
}

bool CAnimator::IsAtRest() const
{
    if (!running.empty())
        return false;
    if (current) {
        // An active function no longer bound is only put away when asked (IsPlaying).
        if (current->activeFunction && current->activeFunction->IsBound())
            return false;
        // An event not done at or after the animation's time is still to fire
        // (one left behind never fires).
        for (const auto& e : current->events)
            if (!e->done && e->time >= current->time)
                return false;
    }
    if (listsVersion != modelsVersion || handleWrites != writesAtLastUpdate || modelsVersion != versionAtLastUpdate)
        return false;
    for (size_t i : timeDriven)
        if (!models[i].model->IsAtRest())
            return false;
    return true;
}

void CAnimator::UpdateModelsFrom(size_t from, float dt)
{
    // By index: a model may add models while it updates.
    for (size_t i = from; i < models.size(); ++i)
        if (CAnimModel* model = models[i].model)
            model->Update(dt);
}

void CAnimator::UpdateModels(float dt)
{
    RefreshLists();
    const unsigned writes = handleWrites, version = modelsVersion;
    // No handle of the listed models written since the last update began (a
    // model's own writes during it, functions and scripts after it all
    // count) and the same list: the handle-driven models would find
    // everything as they left it, and only the others are updated.
    const bool quiet = writes == writesAtLastUpdate && version == versionAtLastUpdate;
    writesAtLastUpdate = writes;
    versionAtLastUpdate = version;
    if (!quiet) {
        UpdateModelsFrom(0, dt);
        return;
    }
    for (size_t k = 0; k < timeDriven.size(); ++k) {
        const size_t i = timeDriven[k];
        models[i].model->Update(dt);
        // A model that wrote a handle or changed the list: the models after it
        // see it in this update, as in a full one.
        if (handleWrites != writes || modelsVersion != version) {
            UpdateModelsFrom(i + 1, dt);
            return;
        }
    }
}

void CAnimator::AdvanceAnimations(float dt)
{
    // The starts made by the events of one update share one budget.
    if (startDepth == 0 && updateDepth == 0)
        startsInChain = 0;
    ++updateDepth;
    for (size_t i = 0; i < running.size(); ++i)
        running[i]->Update(dt);
    if (current) {
        float prev = current->time;
        current->time += dt;
        // Each pass reads the current animation again: an item may have started another.
        for (int fired = 0; current; ++fired) {
            if (fired == kMaxFiresPerUpdate) {
                LogErrorOnce("animator: events of \"%s\" keep firing; update cut short", current->name.c_str());
                break;
            }
            CAnim* anim = current;
            CAnimEvent* next = nullptr;
            for (auto& e : anim->events) {
                if (!e->done && prev <= e->time && e->time <= anim->time) {
                    next = e.get();
                    break;
                }
            }
            if (!next)
                break;
            if (eventObserver)
                eventObserver(*anim, *next);
            next->Execute(*this);
            AfterFire(*anim, *next);
        }
    }
    running.erase(std::remove_if(running.begin(), running.end(), [](CAnimFunction* f) { return !f->IsBound(); }),
                  running.end());
    --updateDepth;
}

void CAnimator::StopAnimation()
{
    if (!current)
        return;
    std::string name = current->name;
    SetAnimation(name);
    UpdateModels(0);
    UpdateAnimations(0);
    if (current)
        current->Deactivate();
    current = nullptr;
    running.clear();
}

void CAnimator::FastForward()
{
    for (int i = 0; i <= 20 && current; ++i) {
        CAnim* anim = current;
        if (anim->activeFunction) {
            if (!anim->activeFunction->IsBound()) {
                anim->Deactivate();
                return;
            }
        } else if (!anim->playing) {
            return;
        }
        Update(0.5f);
    }
}
