#pragma once
#include <cstdint>

// The screen's change count. A window tree at rest (nothing in it moves on by
// itself) is drawn again from its last frame, without being updated, for as
// long as this count stays. Whatever may change what a tree shows from outside
// its own update counts here: input, a window added, removed or moved, a
// texture made, written or released, the canvas or the device set up again,
// a sound that ended, and the full update of any top-level tree (which may
// reach into another).
extern unsigned ScreenChanges;
inline void NoteScreenChange() { ++ScreenChanges; }

// Checking the rests (tests, tools): while enabled, a tree that rests is
// updated and drawn in full all the same, and a drawing that differs from its
// resting frame is reported (standard error) and counted.
struct TRestCheck {
    bool enabled = false;
    unsigned frames = 0;      // frames that would have been drawn from rest
    unsigned mismatches = 0;  // of those, the ones drawn otherwise
};
extern TRestCheck RestCheck;

// What a tree at rest waits for on the millisecond clock (GetTimeMs): the
// earliest time at which some part of it acts by itself (a hint that falls
// due, a panel that hides after a delay). Untimed: nothing but a change wakes it.
struct TRestWake {
    bool timed = false;
    int32_t at = 0;

    void WakeAt(int32_t t)
    {
        // Compared as a difference: the clock may wrap.
        if (!timed || static_cast<int32_t>(static_cast<uint32_t>(t) - static_cast<uint32_t>(at)) < 0) {
            at = t;
            timed = true;
        }
    }
    bool Due(int32_t now) const
    {
        return timed && static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(at)) >= 0;
    }
};
