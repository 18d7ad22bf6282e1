#pragma once
#include <string>
#include <vector>

class CAnimator;

// A text trace of an animator run, step by step: the events fired and the
// values of handles after each update. Tools show animations with it and tests
// compare two loads of one animator with it.
struct SAnimatorTrace {
    // Animation to set first; empty: none.
    std::string animation;
    float dt = 0.1f;
    int steps = 10;
    // Handle paths to print; empty: every float and vector handle directly
    // below each model (and the plain value models themselves).
    std::vector<std::string> paths;
};

std::string TraceAnimator(CAnimator& animator, const SAnimatorTrace& options);
// "name=value" for a float handle, "name=(x, y)" for a vector handle, "name=?" otherwise.
std::string FormatHandle(CAnimator& animator, const std::string& path);
