/*
 * Connects the mixer to an SDL output whose own thread asks for stereo float frames through
 * Callback. Start prepares the mixer, the SDL subsystem, the device and the decode-ahead worker in
 * that order, and only then unpauses. Free undoes the SDL part in reverse, and a nonzero device
 * marks an open output throughout.
 */
#include "platform/audio/TSdlAudioDevice.h"

#include <SDL.h>

#include "engine/util/Log.h"

TSdlAudioDevice::~TSdlAudioDevice() { Free(); }

bool TSdlAudioDevice::Start(int frequency)
{
    // A second Start keeps the open device and ignores the new frequency.
    if (device != 0)
        return true;
    TMixer::Start(frequency);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogError("audio: no audio driver: %s", SDL_GetError());
        return false;
    }
    subsystem = true;
    SDL_AudioSpec want{};
    want.freq = OutputRate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &TSdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts our 44100 Hz stereo floats to whatever the card takes.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        LogError("audio: cannot open the audio output: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem = false;
        return false;
    }
    // The audio thread only mixes what the worker has decoded ahead.
    StartDecodeAhead();
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void TSdlAudioDevice::Pause()
{
    if (device != 0)
        SDL_PauseAudioDevice(device, 1);
}

void TSdlAudioDevice::Resume()
{
    if (device != 0)
        SDL_PauseAudioDevice(device, 0);
}

void TSdlAudioDevice::Free()
{
    if (device != 0) {
        // Closing stops the callbacks, so none runs later on a destroyed object.
        SDL_CloseAudioDevice(device);
        device = 0;
    }
    if (subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem = false;
    }
}

void TSdlAudioDevice::Callback(void* user, uint8_t* stream, int len)
{
    auto* self = static_cast<TSdlAudioDevice*>(user);
    // len counts bytes: a stereo frame takes 8, so 8192 bytes ask for 1024 frames.
    self->Mix(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}
