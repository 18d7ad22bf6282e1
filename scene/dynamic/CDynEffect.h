#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/util/TClassId.h"
#include "engine/util/TSafePointer.h"

class CAnimModel;
class CAnimator;
class CDynMeshObject;
class CDynamicObject;
class TSoundInstance;

// A named effect that lives with a dynamic object: a particle system or a
// sound. Owned by the object; updated and drawn with it.
class CDynEffect {
    QM_ROOT_CLASS(CDynEffect)
public:
    virtual void Render() {}
    virtual void Update(float) {}
    virtual ~CDynEffect() = default;
};

// A particle system made through the animator's model factory ("part_system").
// The animator owns it and lists it with its models (it updates and draws it
// as well); the effect holds it weakly and forwards its own update and draw.
class CDynEffect_PartSystem : public CDynEffect {
    QM_CLASS(CDynEffect_PartSystem, CDynEffect)
public:
    ~CDynEffect_PartSystem() override;
    void Render() override;
    void Update(float dt) override;

    // Makes the system (once) in the object's animator, loads the first
    // element of the particle description and puts its source on the first
    // mesh object of that name (in file order). Nothing, with a message,
    // when the object has no animator.
    void Create(const std::string& meshName, const std::string& description, CDynamicObject& object);
    // The system's "emission" handle, when the system has one.
    void SetEmission(float value);
    CAnimModel* GetSystem() const { return system.GetRaw(); }

    TSafePointer<CAnimModel*> system;
};

// A sound of the asset manager's shared map, one instance owned by the effect.
class CDynEffect_Sound : public CDynEffect {
    QM_CLASS(CDynEffect_Sound, CDynEffect)
public:
    explicit CDynEffect_Sound(const std::string& soundName);
    ~CDynEffect_Sound() override;

    bool IsPlaying() const;
    void Play();
    void Stop();
    void FadeOut();

    std::string soundName;
    std::unique_ptr<TSoundInstance> sound;
};

// An event on one absolute frame that acts on an effect of its object.
class CDynEvent {
public:
    virtual ~CDynEvent() = default;
    virtual void Reset() { fired = false; }
    virtual void Fire() { fired = true; }

    std::string kind;
    std::string parameter;
    int32_t value = 0;
    CDynamicObject* owner = nullptr;
    bool fired = false;
    std::string effectName;
    int32_t frame = 0;
};

// "count": sets the emission of its particle system (so many particles kept
// alive); a reset sets it back to 0.
class CDynEvent_PartSystem : public CDynEvent {
public:
    void Reset() override;
    void Fire() override;
};

// Value 1 (re)starts its sound, value 0 stops it; a reset stops it.
class CDynEvent_Sound : public CDynEvent {
public:
    void Reset() override;
    void Fire() override;
};

// Gives a particle system the source shape of a dynamic-object effect: new
// particles start on random points of the mesh object
// (CDynMeshObject::RandomPoint). The particle folder installs it; until one
// is installed, a system keeps the source its description gives.
using TDynPointSourceMaker = void (*)(CAnimModel& system, CDynMeshObject& mesh);
void SetDynPointSourceMaker(TDynPointSourceMaker maker);
TDynPointSourceMaker GetDynPointSourceMaker();
