/*
 * Plays one sound from the shared asset map and lets its end notice, not Update, finish the
 * effect.
 */
#include "views/effects/CSoundEffect.h"

#include "engine/assets/TAssetManager.h"
#include "engine/assets/TAssetMap.h"
#include "engine/audio/TSound.h"

CSoundEffect::CSoundEffect(const std::string& name)
{
    TAssetManager* assets = AssetManager();
    if (assets && assets->sharedMap)
        sound.reset(assets->sharedMap->GetSound(SoundPath(name)));
    // Nothing would ever end a sound without a stream: the effect ends now.
    if (!sound || sound->GetStream() == 0) {
        SetDone();
        return;
    }
    sound->Play();
    sound->SetEndListener(this);
}

CSoundEffect::~CSoundEffect() = default;

void CSoundEffect::OnEvent(void*) { SetDone(); }

std::string CSoundEffect::SoundPath(const std::string& name)
{
    // Only the first slash counts: "a/b" stays as it is, "b" becomes "sound/b" and "/b" becomes
    // "sound//b".
    const size_t slash = name.find('/');
    return slash != std::string::npos && slash > 0 ? name : "sound/" + name;
}
