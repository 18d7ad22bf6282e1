#pragma once
#include <cstdint>

#include "platform/audio/TMixer.h"

// The sound card: an SDL2 audio output (stereo floats) whose thread pulls the
// mixer. Works with SDL's dummy driver; with no usable driver Start fails and
// the game runs silent (streams then never advance).
class TSdlAudioDevice : public TMixer {
public:
    TSdlAudioDevice() = default;
    ~TSdlAudioDevice() override;

    bool Start(int frequency) override;
    void Pause() override;
    void Resume() override;
    void Free() override;

    bool IsOpen() const { return device != 0; }

private:
    static void Callback(void* user, uint8_t* stream, int len);

    uint32_t device = 0;
    bool subsystem = false;
};
