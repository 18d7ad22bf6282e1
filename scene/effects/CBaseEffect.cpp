#include "scene/effects/CBaseEffect.h"

#include "engine/util/EventLog.h"

TEffectList::~TEffectList()
{
    // Destroyed from inside one of its effects' updates: the running walk gets
    // that effect to delete once its update has returned, and stops.
    if (walk) {
        walk->listAlive = false;
        for (size_t i = 0; i < effects.size(); ++i)
            if (effects[i].get() == updating)
                HandOverUpdating(i);
    }
}

void TEffectList::Add(CBaseEffect* effect)
{
    if (!effect)
        return;
    effects.emplace_back(effect);
    LogEvent("effect", "start %s (%s)", effect->GetLogName(), owner.c_str());
}

void TEffectList::HandOverUpdating(size_t i)
{
    walk->orphan = std::move(effects[i]);
    effects.erase(effects.begin() + static_cast<std::ptrdiff_t>(i));
    updating = nullptr;
}

void TEffectList::Erase(size_t i)
{
    if (walk && effects[i].get() == updating) {
        HandOverUpdating(i);
        return;
    }
    effects.erase(effects.begin() + static_cast<std::ptrdiff_t>(i));
}

void TEffectList::Walk(float dt, bool reap)
{
    SWalk running;
    walk = &running;
    const size_t count = effects.size();
    for (size_t i = 0; i < effects.size(); ++i) {
        CBaseEffect* effect = effects[i].get();
        if (effect->IsDone() && reap) {
            LogEvent("effect", "done %s (%s)", effect->GetLogName(), owner.c_str());
            effects.erase(effects.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
        updating = effect;
        effect->Update(dt);
        if (!running.listAlive)
            return;  // the list is gone; running.orphan goes with this frame
        updating = nullptr;
        if (effects.size() != count)
            break;
    }
    updating = nullptr;
    walk = nullptr;
}

void TEffectList::DrawAll()
{
    // By index: a Draw may append an effect (drawn from the next frame on).
    const size_t count = effects.size();
    for (size_t i = 0; i < count && i < effects.size(); ++i)
        effects[i]->Draw();
}

void TEffectList::Clear()
{
    while (!effects.empty())
        Erase(effects.size() - 1);
}

void TEffectList::FinishAll(const std::function<bool(CBaseEffect*)>& keep)
{
    size_t i = 0;
    while (i < effects.size()) {
        CBaseEffect* effect = effects[i].get();
        LogEvent("effect", "finish %s (%s)", effect->GetLogName(), owner.c_str());
        // Kept or not, the end action runs now: what it carries (an item flying
        // into the inventory) must have landed before the caller saves or
        // switches the location.
        const bool kept = keep && keep(effect);
        // The end action may add effects behind this one or end the list's owner's others;
        // look the effect up again before deleting or keeping it.
        effect->OnFinish();
        if (kept) {
            effect->SetDone();
            for (size_t j = 0; j < effects.size(); ++j)
                if (effects[j].get() == effect) {
                    i = j + 1;
                    break;
                }
            continue;
        }
        for (size_t j = 0; j < effects.size(); ++j)
            if (effects[j].get() == effect) {
                Erase(j);
                break;
            }
    }
}
