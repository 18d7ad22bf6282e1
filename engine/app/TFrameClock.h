#pragma once
#include <cstdint>

// Frame timing: the clock of the last tick and the step it gives the game.
class TFrameClock {
public:
    // The longest step one frame may advance the game, in milliseconds.
    static constexpr uint32_t kMaxStepMs = 100;

    void Start(int32_t nowMs);
    // The step in seconds since the last tick, at most 0.1: a long start-up, a
    // stall or a clock that went backwards (read as a huge unsigned delta) all
    // give 0.1 s.
    float Tick(int32_t nowMs);
    // Called after the updates of a tick.
    void EndUpdates() { previousFrameMs = lastFrameMs; }

    int32_t lastFrameMs = 0;
    int32_t previousFrameMs = 0;
};

extern TFrameClock FrameClock;
