#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "animation/CAnimEvent.h"
#include "animation/CAnimFunction.h"
#include "animation/CHandle.h"

class CAnimModel;
class SBinary;
class TLayeredImage;
class TXmlNode;

class CAnimator;

// A handle path that its reader looks up every frame: the handle found is
// kept while the path's first segment names a model, the animator's model
// list is unchanged and the handle lives (a path through a running function
// is looked up every time, since functions come and go).
class CHandleLookup {
public:
    CHandle* Find(CAnimator& animator, const std::string& path);

private:
    std::string path;
    unsigned modelsVersion = 0;
    TSafePointer<CHandle*> handle;
    bool kept = false;
};

// The animated picture of one owner (window, dialog, visual, entity, view...):
// it owns a list of models, drawn and updated in list order, and named
// animations of keyframe functions and timed events. Paths such as
// "camera.pos" resolve here: the first segment names a model or a running
// function, the rest is looked up in the handle tree.
class CAnimator {
public:
    // A group of functions started together plus the events that fire while it
    // is the current animation. Held by value in the animator's map.
    class CAnim {
    public:
        CAnim(CAnimator* owner, const std::string& name);
        virtual ~CAnim();
        CAnim(const CAnim&) = delete;
        CAnim& operator=(const CAnim&) = delete;

        void Start();
        void Deactivate();
        // With an active function: true while it is bound (deactivates once it is not).
        bool IsPlaying();
        void Clear();
        // Null (and nothing added) for a type the factory does not know.
        CAnimFunction* AddFunction(const std::string& name, const std::string& type);
        // Appends an event at time 0; the list is not re-sorted.
        CAnimEvent* AddEvent();
        CAnimFunction* FindFunction(const std::string& name);
        CAnimEvent* FindEvent(const std::string& name);
        bool GetNoSetCurrent() const { return noSetCurrent; }
        const std::string& GetName() const { return name; }
        void SortEvents();

        void LoadXml(TXmlNode& node, CAnimator& owner);
        // False when the body runs past the end of the buffer or holds a record
        // that cannot be skipped; what was read stays.
        bool LoadBinary(SBinary& in, CAnimator& owner, const std::string& name);

        CAnimator* owner;
        bool playing = false;
        bool noSetCurrent = false;
        std::string activeFunctionName;
        CAnimFunction* activeFunction = nullptr;
        std::vector<std::unique_ptr<CAnimFunction>> functions;
        std::string name;
        std::vector<std::unique_ptr<CAnimEvent>> events;
        float time = 0;
    };

    CAnimator();
    virtual ~CAnimator();
    CAnimator(const CAnimator&) = delete;
    CAnimator& operator=(const CAnimator&) = delete;

    // Loading (animator XML or binary animator files).
    void Load(const std::string& name, bool append);
    void LoadXml(TXmlNode& element, bool append);
    void LoadXmlFrom(TXmlNode& element, int first);
    // False when the data ended inside a record or held a record that cannot be
    // skipped; everything read before that point is kept.
    bool LoadBinary(SBinary& in);
    void Clear();

    // Factories by type name or binary code; null for names and codes not known.
    static CHandle* CreateModel(const std::string& type, const std::string& name, CAnimator& owner);
    static CHandle* CreateBinaryModel(int code, const std::string& name, CAnimator& owner);
    static CAnimFunction* CreateFunction(const std::string& type, const std::string& name, CAnimator& owner);
    static CAnimFunction* CreateFunction(int code, const std::string& name, CAnimator& owner);

    // Models (the animator owns them).
    void AddModelBack(CHandle* model);
    void AddModelFront(CHandle* model);
    // Many models put in front at the cost of one pass over the list: between
    // these two, AddModelFront appends the model (by name it is found first at
    // once, as always) and the end moves all of them in front of the list, the
    // last added first, where AddModelFront puts them one by one. Meanwhile
    // only adds and lookups by name belong.
    void BeginFrontBatch();
    void EndFrontBatch();
    // Room for that many more models, so that adding them moves no list and rehashes no name.
    void ReserveModels(size_t more);
    // Index of the first model of that name, or -1.
    int FindModel(const std::string& name) const;
    CAnimModel* GetModel(const std::string& name);
    // Takes the first model of that name out of the list; deletes it when destroy
    // is set (and returns null), else hands it to the caller.
    CHandle* RemoveModel(const std::string& name, bool destroy);
    void PushModelFront(const std::string& name);
    void PushModelBack(const std::string& name);
    void SortModelsByLayer();
    void MoveCommonHandlesToFront();
    void Render();
    void RenderModel(const std::string& name);
    bool HasLiveParticles() const;
    int GetModelCount() const { return static_cast<int>(models.size()); }
    // Counts the changes of the model list (added, removed, moved, cleared):
    // a path looked up in the models stays valid while it stays the same.
    unsigned GetModelsVersion() const { return modelsVersion; }
    CHandle* GetModelAt(int i) const { return models[static_cast<size_t>(i)].handle.get(); }

    // Handles.
    CHandle* GetHandle(const std::string& path);
    float GetFloat(const std::string& path);
    TVec2 GetVector(const std::string& path);

    // Animations.
    CAnim* AddAnimation(const std::string& name);
    CAnim* GetAnimation(const std::string& name);
    void SetAnimation(const std::string& name);
    void RunAnimation(const std::string& name);
    void StopAnimation();
    void FastForward();
    CAnim* GetCurrentAnimation() const { return current; }
    std::string GetCurrentAnimationName() const { return current ? current->name : std::string(); }
    bool IsRunning(const CAnimFunction* function) const;
    CAnimFunction* FindRunningFunction(const std::string& name);
    const std::map<std::string, CAnim>& GetAnimations() const { return animations; }
    const std::string& GetFileName() const { return fileName; }

    void Update(float dt);
    void UpdateModels(float dt);
    // Nothing would move on in an update: no function runs, the current
    // animation has no event still to fire, no handle was written since the
    // last update of the models began, and each model updated every time
    // answers that it is at rest. Render then draws what it drew last.
    bool IsAtRest() const;
    // Inline for the idle case: nothing runs and no events wait (most models'
    // animators, most frames).
    void UpdateAnimations(float dt)
    {
        if (!running.empty() || current)
            AdvanceAnimations(dt);
    }

    // Set by the owner; pictures of sprite models may come from its layers. Not owned.
    TLayeredImage* layeredImage = nullptr;
    // While set, Clear keeps the model named "camera" alive (it only leaves the list).
    bool keepCamera = false;
    // Told of every event just before it fires (tracing tools and tests).
    std::function<void(const CAnim& anim, const CAnimEvent& event)> eventObserver;

private:
    // The running functions, then the events of the current animation.
    void AdvanceAnimations(float dt);
    void StartFunctions(CAnim& anim);
    // Fires the not-done events at exactly time 0; anim null reads the current one.
    void FireStartEvents(CAnim* anim);
    // After an event fired: a repeating event moves on (its list re-sorted), others are done.
    static void AfterFire(CAnim& anim, CAnimEvent& event);
    bool EnterStart(const std::string& name);

    // A listed model with its drawable side, found once when it joins the list
    // (a class never changes), so the walks of every frame test no types.
    struct SModelEntry {
        SModelEntry(CHandle* h, unsigned* writeCount);
        // Counts its writes nowhere: it leaves the list but lives on.
        void Detach();
        std::unique_ptr<CHandle> handle;
        // Null for plain handles (values, cameras): never drawn nor updated.
        CAnimModel* model;
        // Its update only turns the values of handles into its output (a plain
        // sprite, a fan-out model): with no handle written, it has nothing to do.
        bool handleDriven;
        // Its Render draws (fan-out models draw nothing).
        bool drawn;
        // Put in front by the open front batch, at its end.
        bool batchedFront = false;
    };
    // The update and draw lists for the present model list.
    void RefreshLists();
    // The update of every model from index `from` on, as the list stands.
    void UpdateModelsFrom(size_t from, float dt);

    // The first model of each name in the list, so that lookups by name take
    // constant time however long the list grows (a dialog of thousands of
    // layers looks its models up while it makes them). Kept up to date by
    // every change of the list; a model's name never changes.
    struct SNamedModel {
        CHandle* handle;
        CAnimModel* model;
    };
    // Points the entry of a name at the first model of that name in the list,
    // or drops it when none is left.
    void IndexName(const std::string& name);
    // Every entry after the list was put in another order (the same models).
    void IndexAll();

    std::vector<SModelEntry> models;
    std::unordered_map<std::string, SNamedModel> firstByName;
    bool frontBatch = false;
    unsigned modelsVersion = 0;
    // Writes of any handle of the listed models (their handles count here).
    unsigned handleWrites = 0;
    // handleWrites and modelsVersion when the last UpdateModels began.
    unsigned writesAtLastUpdate = 0, versionAtLastUpdate = ~0u;
    // Indices of the models updated even when no handle was written, and of
    // those that draw, for the list of version listsVersion.
    std::vector<size_t> timeDriven, drawnModels;
    unsigned listsVersion = ~0u;
    std::map<std::string, CAnim> animations;
    std::vector<CAnimFunction*> running;
    CAnim* current = nullptr;
    std::string fileName;
    // Cameras kept alive by Clear while keepCamera is set.
    std::vector<std::unique_ptr<CHandle>> keptModels;
    int startDepth = 0;
    // Starts since the outermost start or update began, and updates in progress.
    int startsInChain = 0;
    int updateDepth = 0;
};
