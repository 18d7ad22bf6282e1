/*
 * Lets a dynamic object drive particles and sounds from its timeline. An event finds its effect by
 * name through its owner when it fires or resets, then sets the emission or starts and stops the
 * sound. The particle system belongs to the animator, so the effect tests its weak pointer before
 * each use, while a sound instance belongs to its effect. The code that puts particles on a mesh
 * comes in through an installed function pointer.
 */
#include "scene/dynamic/CDynEffect.h"

#include "animation/CAnimModel.h"
#include "animation/CAnimator.h"
#include "engine/assets/TAssetManager.h"
#include "engine/assets/TAssetMap.h"
#include "engine/audio/TSound.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "scene/dynamic/CDynMeshObject.h"
#include "scene/dynamic/CDynamicObject.h"

namespace {
// The installed source maker; the named seam between this folder and the particles.
TDynPointSourceMaker& SourceMaker()
{
    // A static inside the function is initialised on first use, so a maker can be installed at any
    // point of start-up.
    static TDynPointSourceMaker maker = nullptr;
    return maker;
}

constexpr float kSoundFadeSeconds = 0.5f;
} // namespace

void SetDynPointSourceMaker(TDynPointSourceMaker maker) { SourceMaker() = maker; }

TDynPointSourceMaker GetDynPointSourceMaker() { return SourceMaker(); }

// ---- particle effect ----

CDynEffect_PartSystem::~CDynEffect_PartSystem()
{
    // The system stays with the animator, which deletes it; left alone it runs out.
    SetEmission(0);
}

void CDynEffect_PartSystem::Render()
{
    if (CAnimModel* s = system.GetRaw())
        s->Render();
}

void CDynEffect_PartSystem::Update(float dt)
{
    if (CAnimModel* s = system.GetRaw())
        s->Update(dt);
}

void CDynEffect_PartSystem::SetEmission(float value)
{
    CAnimModel* s = system.GetRaw();
    // A missing system or one without an emission handle makes this a no-op, so the destructor and
    // events may call it at any time.
    if (CFloatHandle* emission = s ? SafeCast<CFloatHandle>(s->FindByPath("emission")) : nullptr)
        emission->Set(value);
}

void CDynEffect_PartSystem::Create(const std::string& meshName, const std::string& description,
                                   CDynamicObject& object)
{
    CAnimator* animator = object.GetOwner();
    if (!animator) {
        LogErrorOnce("dynamic object \"%s\": particle effects need an animator; none made", object.GetName().c_str());
        return;
    }
    bool made = false;
    // A second call keeps the system and only reloads its description and source.
    if (!system.GetRaw()) {
        CAnimModel* created = SafeCast<CAnimModel>(CAnimator::CreateModel("part_system", "part", *animator));
        if (!created)
            return;
        system = created;
        made = true;
    }
    TXmlNode tree;
    LoadXmlNode(description, tree);
    TXmlNode* first = nullptr;
    if (tree.NextChild(&first))
        system->LoadXml(*first);
    else
        LogError("dynamic object \"%s\": particle description \"%s\" is empty", object.GetName().c_str(),
                 description.c_str());
    CDynMeshObject* mesh = object.FindObjectInFileOrder(meshName);
    // The source is placed after LoadXml because the description brings a source of its own, which
    // the mesh source has to replace.
    TDynPointSourceMaker maker = GetDynPointSourceMaker();
    if (mesh && maker)
        maker(*system.GetRaw(), *mesh);
    else if (!mesh)
        LogError("dynamic object \"%s\": particle effect names mesh object \"%s\", which it does not have",
                 object.GetName().c_str(), meshName.c_str());
    // Only a new system is listed; adding a reused one would list it twice in the animator.
    if (made)
        animator->AddModelBack(system.GetRaw());
}

// ---- sound effect ----

CDynEffect_Sound::CDynEffect_Sound(const std::string& soundName_) : soundName(soundName_)
{
    TAssetManager* manager = AssetManager();
    // Without a shared map the sound stays null, and playing, stopping and fading then do nothing.
    if (manager && manager->sharedMap)
        sound.reset(manager->sharedMap->GetSound(soundName));
}

CDynEffect_Sound::~CDynEffect_Sound() = default;

bool CDynEffect_Sound::IsPlaying() const { return sound && sound->IsPlaying(); }

void CDynEffect_Sound::Play()
{
    if (!sound)
        return;
    // Stopping first makes a repeated Play start the sound over.
    if (sound->IsPlaying())
        sound->Stop();
    sound->Play();
    LogEvent("sound", "%s", soundName.c_str());
}

void CDynEffect_Sound::Stop()
{
    if (sound && sound->IsPlaying())
        sound->Stop();
}

void CDynEffect_Sound::FadeOut()
{
    if (sound && sound->IsPlaying())
        sound->FadeTo(kSoundFadeSeconds, 0);
}

// ---- events ----

namespace {
template <class T>
T* EffectOf(const CDynEvent& event)
{
    // Null when the event has no owner or the named effect is of another class, so an event cannot
    // act on the wrong kind of effect.
    return event.owner ? SafeCast<T>(event.owner->GetEffect(event.effectName)) : nullptr;
}
} // namespace

void CDynEvent_PartSystem::Fire()
{
    // Marked before the parameter is looked at, so an event with another parameter also counts as
    // fired.
    fired = true;
    if (parameter != "count")
        return;
    if (CDynEffect_PartSystem* effect = EffectOf<CDynEffect_PartSystem>(*this))
        effect->SetEmission(static_cast<float>(value));
}

void CDynEvent_PartSystem::Reset()
{
    fired = false;
    if (CDynEffect_PartSystem* effect = EffectOf<CDynEffect_PartSystem>(*this))
        effect->SetEmission(0);
}

void CDynEvent_Sound::Fire()
{
    fired = true;
    CDynEffect_Sound* effect = EffectOf<CDynEffect_Sound>(*this);
    if (!effect)
        return;
    // Values other than 1 and 0 leave the sound as it is.
    if (value == 1)
        effect->Play();
    else if (value == 0)
        effect->Stop();
}

void CDynEvent_Sound::Reset()
{
    fired = false;
    if (CDynEffect_Sound* effect = EffectOf<CDynEffect_Sound>(*this))
        effect->Stop();
}
