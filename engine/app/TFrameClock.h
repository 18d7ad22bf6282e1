#pragma once
#include <cstdint>

// Frame timing. The clock of the last tick is the render context's
// lastFrameMs (stamped when the context is made); each tick moves it on.

// The longest step one frame may advance the game, in milliseconds.
constexpr uint32_t kMaxFrameStepMs = 100;

// The step in seconds from lastFrameMs to nowMs, which becomes lastFrameMs; at
// most 0.1: a long start-up, a stall or a clock that went backwards (read as a
// huge unsigned delta) all give 0.1 s.
float TakeFrameStep(int32_t& lastFrameMs, int32_t nowMs);
