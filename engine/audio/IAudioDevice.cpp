#include "engine/audio/IAudioDevice.h"

#include "engine/window/TRest.h"

namespace {
IAudioDevice* currentDevice = nullptr;
}

IAudioDevice* AudioDevice() { return currentDevice; }

void SetAudioDevice(IAudioDevice* device) { currentDevice = device; }

void DeliverAudioNotices()
{
    // A listener may change what the screen shows.
    if (currentDevice && currentDevice->DeliverNotices() > 0)
        NoteScreenChange();
}
