#include "engine/audio/IAudioDevice.h"

namespace {
IAudioDevice* currentDevice = nullptr;
}

IAudioDevice* AudioDevice() { return currentDevice; }

void SetAudioDevice(IAudioDevice* device) { currentDevice = device; }

void DeliverAudioNotices()
{
    if (currentDevice)
        currentDevice->DeliverNotices();
}
