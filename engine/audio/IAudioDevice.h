#pragma once

// The sound card as the engine sees it. The asset manager starts it at
// start-up, pauses it while the application is inactive, resumes it and frees
// it at shutdown; sounds stream through it. The machine layer provides the real
// device; without one (SetAudioDevice never called, or null) the engine runs
// silent and every call is skipped.
class IAudioDevice {
public:
    virtual ~IAudioDevice() = default;
    // Opens the output at the given rate (stereo); false when no device can be opened.
    virtual bool Start(int frequency) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void Free() = 0;
};

// The device in use, or null. Not owned.
IAudioDevice* AudioDevice();
void SetAudioDevice(IAudioDevice* device);
