#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/util/TClassId.h"

// A short-lived piece of animation over a scene (a flight, a sparkle, a
// remark, a camera shake). Its owner (the quest, a view, an entity or a single
// holder) updates and draws it every frame and deletes it once it says it is
// done. An effect reaches the objects it acts on by weak pointer or by name,
// never through its owner, so it may outlive them.
class CBaseEffect {
    QM_ROOT_CLASS(CBaseEffect)
public:
    CBaseEffect() = default;
    virtual ~CBaseEffect() = default;
    CBaseEffect(const CBaseEffect&) = delete;
    CBaseEffect& operator=(const CBaseEffect&) = delete;

    virtual void Draw() {}
    // dt in seconds.
    virtual void Update(float dt) = 0;
    // Carries out the end action now, when the effect is cut short. Effects
    // with an end action guard it so that it runs once.
    virtual void OnFinish() {}
    // The class name the event log shows for this effect.
    virtual const char* GetLogName() const { return "CBaseEffect"; }

    // Set once, by the effect itself or by its owner; never cleared.
    void SetDone() { done = true; }
    bool IsDone() const { return done; }

private:
    bool done = false;
};

// An owned list of effects in the order they were added, with the walk that
// every owner runs once per frame: the first done effect met is deleted and
// ends the walk, and the walk also ends as soon as an update adds or removes
// an effect; so at most one finished effect goes per frame and effects may
// add or end effects while they update. The list may itself be destroyed or
// cleared by an effect's update (its owner died): the walk then touches
// nothing more, and the effect that was updating is deleted once its update
// has returned.
class TEffectList {
public:
    // owner names the list's owner in the event log ("quest", a view name, an entity id).
    explicit TEffectList(std::string owner = std::string()) : owner(std::move(owner)) {}
    // Deletes every effect (without OnFinish).
    ~TEffectList();
    TEffectList(const TEffectList&) = delete;
    TEffectList& operator=(const TEffectList&) = delete;

    // Appends; the list owns the effect from now on. Null is ignored.
    void Add(CBaseEffect* effect);
    // The per-frame walk. With reap false a done effect is updated like the
    // others instead of being deleted (the quest's list while a texture is drawn).
    // Inline for the empty list, which is what most entities carry every frame;
    // an effect's update reaching back into its owner's update leaves the outer
    // walk to go on alone.
    void Update(float dt, bool reap = true)
    {
        if (!walk && !effects.empty())
            Walk(dt, reap);
    }
    // Draw of every effect in list order, done ones included.
    void Draw()
    {
        if (!effects.empty())
            DrawAll();
    }
    // Deletes every effect without OnFinish.
    void Clear();
    // Cuts every effect short: OnFinish, then delete, in list order. Those for
    // which keep answers true run their end action too, but are only marked done
    // and stay for the walk to delete (a flight's remaining particles fade
    // there). A null keep deletes them all.
    void FinishAll(const std::function<bool(CBaseEffect*)>& keep = nullptr);
    // Deletes the first effect of class T (OnFinish is not called); false when there is none.
    template <class T>
    bool DeleteFirst()
    {
        for (size_t i = 0; i < effects.size(); ++i)
            if (SafeCast<T>(effects[i].get())) {
                Erase(i);
                return true;
            }
        return false;
    }

    int Count() const { return static_cast<int>(effects.size()); }
    bool Empty() const { return effects.empty(); }
    CBaseEffect* At(int i) const { return effects[static_cast<size_t>(i)].get(); }
    void SetOwnerName(const std::string& name) { owner = name; }

private:
    // What a running walk shares with the list: whether the list still
    // exists, and the effect taken over from it while that effect updated.
    struct SWalk {
        bool listAlive = true;
        std::unique_ptr<CBaseEffect> orphan;
    };

    void Walk(float dt, bool reap);
    void DrawAll();
    void Erase(size_t i);
    // The effect now updating, taken out of the list into the running walk.
    void HandOverUpdating(size_t i);

    std::vector<std::unique_ptr<CBaseEffect>> effects;
    std::string owner;
    // The walk in progress, null outside Update; the effect it is updating.
    SWalk* walk = nullptr;
    CBaseEffect* updating = nullptr;
};
