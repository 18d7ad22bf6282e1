#include "engine/audio/TSound.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/assets/AssetPath.h"
#include "engine/assets/TAssetManager.h"
#include "engine/assets/TAssetMap.h"
#include "engine/util/ICallBack.h"
#include "engine/util/Log.h"
#include "engine/util/TMath.h"
#include "engine/util/Time.h"

namespace {
// A sound turns idle once none of its instances has played for this long.
constexpr int kIdleAfterMs = 1000;
} // namespace

bool TSound::Open(const std::string& path)
{
    name = path;
    // The sound stays usable (silent), but the miss is said once. A name no
    // file can have (beyond the path limit, as a script may pass) is a miss too.
    std::error_code ec;
    if (!std::filesystem::exists(ResolveAssetPath(path), ec))
        LogErrorOnce("audio: sound not found: %.200s", path.c_str());
    Load();
    return true;
}

void TSound::Update(float)
{
    const int32_t now = AssetClockMs();
    bool first = true;
    for (auto& [key, instance] : instances) {
        if (!instance->IsPlaying())
            continue;
        instance->RefreshVolume();
        if (first) {
            lastUse = now;
            first = false;
        }
    }
    if (lastUse != 0 && now - lastUse > kIdleAfterMs) {
        if (!TestFlags(kAssetIdle))
            SetFlags(kAssetIdle);
    } else {
        ClearFlags(kAssetIdle);
    }
}

TSoundInstance* TAssetMap::GetSound(const std::string& name)
{
    TAsset* asset = Acquire(SoundPath(name), [](const std::string& path) -> std::unique_ptr<TAsset> {
        auto sound = std::make_unique<TSound>();
        if (!sound->Open(path))
            return nullptr;
        return sound;
    });
    TSound* sound = SafeCast<TSound>(asset);
    return sound ? new TSoundInstance(sound) : nullptr;
}

TSoundInstance::TSoundInstance(TSound* sound) : TSafePointer<TSound*>(sound), device(AudioDevice())
{
    path = sound->GetName();
    sound->instances[this] = this;
    if (device)
        stream = device->CreateStream(path);
    if (stream == 0) {
        // As the device reports a stream it cannot open: a negative length.
        length = -1.0;
        return;
    }
    length = device->BytesToSeconds(stream, device->GetLengthBytes(stream));
    // The end procedure is always in place, so the state follows the stream
    // even without a listener.
    device->SetEndProc(stream, &TSoundInstance::EndProc, this);
    // Silent until played, so that a FadeTo before Play fades in from nothing.
    device->SlideVolume(stream, 0.0f, 1);
}

TSoundInstance::~TSoundInstance()
{
    SetEndListener(nullptr);
    if (state != kStopped) {
        state = kStopped;
        if (stream)
            device->StopStream(stream);
    }
    if (TSound* sound = GetRaw())
        sound->instances.erase(this);
    if (stream)
        device->FreeStream(stream);
}

float TSoundInstance::EffectiveVolume(float v) const
{
    const SSoundLevels& levels = SoundLevels();
    float mute = levels.mute ? 0.0f : 1.0f;
    return v * mute * (category == kSoundMusic ? levels.music : levels.sound);
}

void TSoundInstance::ForgetPendingEnds()
{
    if (stream)
        device->SetEndProc(stream, &TSoundInstance::EndProc, this);
}

void TSoundInstance::Play()
{
    if (state == kPlaying)
        return;
    state = kPlaying;
    startTime = static_cast<uint32_t>(GetTimeMs());
    ApplyVolume();
    if (stream) {
        if (!firstPlay)
            ForgetPendingEnds();
        device->PlayStream(stream, !firstPlay);
    }
    ApplyVolume();
    firstPlay = false;
}

void TSoundInstance::Stop()
{
    if (state == kStopped)
        return;
    state = kStopped;
    if (stream) {
        device->StopStream(stream);
        ForgetPendingEnds();
    }
}

void TSoundInstance::Pause()
{
    if (state == kPaused)
        return;
    state = kPaused;
    if (stream)
        device->PauseStream(stream);
}

void TSoundInstance::Resume()
{
    if (state == kPlaying)
        return;
    state = kPlaying;
    if (stream)
        device->PlayStream(stream, false);
    ApplyVolume();
}

void TSoundInstance::SetVolume(float v)
{
    if (sliding)
        return;
    volume = v;
    if (stream)
        device->SlideVolume(stream, EffectiveVolume(v), 1);
}

void TSoundInstance::FadeTo(float seconds, float v)
{
    sliding = true;
    slideTarget = v;
    if (stream)
        device->SlideVolume(stream, EffectiveVolume(v), TruncToInt(seconds * 1000.0f));
}

void TSoundInstance::RefreshVolume()
{
    if (sliding && !(stream && device->IsSliding(stream))) {
        volume = slideTarget;
        sliding = false;
    }
    ApplyVolume();
}

void TSoundInstance::SetLoop(uint32_t limitMs)
{
    if (looping)
        return;
    looping = true;
    loopLimit = limitMs;
    startTime = static_cast<uint32_t>(GetTimeMs());
    if (stream)
        device->SetStreamLoop(stream, true);
}

bool TSoundInstance::IsLoopExpired() const
{
    return loopLimit != 0 && static_cast<uint32_t>(GetTimeMs()) - startTime > loopLimit;
}

void TSoundInstance::SetEndListener(ICallBack* l) { listener = l; }

void TSoundInstance::NotifyEnd()
{
    if (listener)
        listener->OnEvent(this);
}

void TSoundInstance::EndProc(void* user) { static_cast<TSoundInstance*>(user)->OnStreamEnd(); }

void TSoundInstance::OnStreamEnd()
{
    // A loop that has not run out wraps by itself in the device.
    if (looping && !IsLoopExpired())
        return;
    if (state != kStopped) {
        state = kStopped;
        if (stream)
            device->StopStream(stream);
    }
    NotifyEnd();
}
