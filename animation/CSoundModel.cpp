/*
 * Turns an animated number into play, pause and stop calls on one owned sound instance. Setting
 * the state only stores it; the next Update compares it with what the instance is doing and calls
 * it only when the two differ, so of several changes between updates just the last one counts.
 */
#include "animation/CSoundModel.h"

#include "engine/assets/TAssetManager.h"
#include "engine/assets/TAssetMap.h"
#include "engine/audio/TSound.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/StringUtil.h"

CSoundModel::CSoundModel(CAnimator* owner_, const std::string& name_) : CAnimModel(owner_, name_), state("state")
{
    state.AttachTo(*this);
}

CSoundModel::~CSoundModel()
{
    // The instance removes its end listener, stops and frees its stream.
    instance.reset();
    ForgetChildren();
}

void CSoundModel::LoadXml(TXmlNode& node)
{
    state.Set(static_cast<float>(ReadWhole("model", name, node, "state", kCoordinateRange)));
    SetFile(node.GetAttribute("file"));
}

void CSoundModel::SetFile(const std::string& file)
{
    // Animators keep no asset map of their own: their sounds share the asset manager's.
    TAssetManager* manager = AssetManager();
    TAssetMap* map = manager ? manager->sharedMap.get() : nullptr;
    // The new instance is fetched before the old one is destroyed. Without an asset map the model
    // ends up with no instance, and Update then does nothing.
    instance.reset(map ? map->GetSound(file) : nullptr);
    if (!instance)
        return;
    instance->SetEndListener(this);
    instance->SetCategory(kSoundEffect);
}

void CSoundModel::Update(float)
{
    if (!instance)
        return;
    float s = state.Get();
    if (s == 0.0f) {
        if (instance->IsPlaying())
            instance->Stop();
    } else if (s == 1.0f || s == 4.0f) {
        // A sound found not playing is started again for as long as the state stays 1 or 4.
        if (!instance->IsPlaying())
            instance->Play();
    } else if (s == 2.0f) {
        if (instance->IsPlaying())
            instance->Pause();
    }
}
