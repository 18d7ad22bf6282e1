#pragma once
#include <string>

class TSdlMainWindow;

// Drives the running program with synthetic machine events, for the
// end-to-end test (switch "--self-test"): a click and a key on a probe window
// shown on top of the tree, Alt+Enter twice, then the close button. Every step
// is reported on standard error with the prefix "selftest:".
class TSdlSelfTest {
public:
    explicit TSdlSelfTest(TSdlMainWindow& window) : window(window) {}
    // Shows the probe window; call after the start windows exist.
    void Start();
    // Runs after each frame: every few frames the next step's events are queued.
    void AfterFrame();

private:
    void RunStep(int step);
    void ReportMode();

    TSdlMainWindow& window;
    int frame = 0;
};
