#pragma once
#include <memory>
#include <string>

#include "scene/effects/CBaseEffect.h"

class CAnimator;

// A small frame-rate readout ("effects/fps.xml": a bubble "bubble" and a text
// model "bubble_text"). The quest creates, holds, updates and draws one when
// the marker file "fps.txt" exists in the profile folder. It shows the rate of
// the single frame before each refresh, refreshed about once a second.
class CFpsMeter : public CBaseEffect {
    // No class identity of its own.
public:
    CFpsMeter();
    ~CFpsMeter() override;

    void Draw() override;
    void Update(float dt) override;
    const char* GetLogName() const override { return "CFpsMeter"; }

    CAnimator& GetAnimator() { return *animator; }
    // The text last shown ("" before the first refresh).
    const std::string& GetShownText() const { return shown; }

    // The text is refreshed when more than this many milliseconds have passed.
    static constexpr float kRefreshMs = 1000.0f;

private:
    std::unique_ptr<CAnimator> animator;
    float lastFrame = 0;  // milliseconds of the monotonic clock at the previous update
    float lastShown = 0;  // milliseconds when the number was last written
    std::string shown;
};

// A new frame-rate meter when "fps.txt" exists in the profile folder, else null.
std::unique_ptr<CFpsMeter> CreateFpsMeterWhenAsked();
