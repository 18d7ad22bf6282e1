#pragma once
#include <memory>
#include <string>

#include "engine/util/ICallBack.h"
#include "scene/effects/CBaseEffect.h"

class TSoundInstance;

// One sound played once (the script function PlaySound): the effect plays it
// and is done when it ends. The end notice comes from the audio layer on the
// main thread, at the start of a frame tick, so the done flag needs no lock.
class CSoundEffect : public CBaseEffect, public ICallBack {
    QM_CLASS(CSoundEffect, CBaseEffect)
public:
    // A sound that cannot be played (missing file, no audio device) is done at once.
    explicit CSoundEffect(const std::string& name);
    // Stops and frees the sound; its end notice is removed first.
    ~CSoundEffect() override;

    void Update(float) override {}
    const char* GetLogName() const override { return "CSoundEffect"; }
    // The sound's end notice.
    void OnEvent(void* sender) override;

    // The asset path of a sound name: the name itself when its first '/' stands
    // after its first character, else "sound/" + name.
    static std::string SoundPath(const std::string& name);

private:
    std::unique_ptr<TSoundInstance> sound;
};
