#pragma once
#include <cstdint>

// Spaces the frames of the main loop at the display's refresh rate where the
// swap interval does not do it (a virtual display, a driver that ignores it):
// after each frame the loop asks how long to sleep. The target period is a
// little shorter than the display's, so that where the swap does wait for the
// display the frames always come later than the target and the pacer never
// sleeps into the next refresh. Game time is not touched: dt still comes from
// the frame clock.
class TFramePacer {
public:
    // The display's refresh rate in Hz; 0 or less (unknown) is taken as 60.
    void SetRefreshRate(int hz);
    // Called once after each frame with a steady clock in microseconds: the
    // microseconds to sleep before the next frame (0 when it is due). A loop
    // that fell behind by more than a frame starts counting afresh instead of
    // rushing frames to catch up.
    int64_t FrameDone(int64_t nowUs);
    int64_t PeriodUs() const { return periodUs; }

private:
    int64_t periodUs = 0;
    int64_t nextUs = 0;
    bool started = false;
};
