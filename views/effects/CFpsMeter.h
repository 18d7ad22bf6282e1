#pragma once
#include <memory>
#include <string>

#include "scene/effects/CScriptEffect.h"

// A small frame-rate readout ("effects/fps.xml": a bubble "bubble" and a text
// model "bubble_text"). The quest creates, holds, updates and draws one when
// the marker file "fps.txt" exists in the profile folder. It shows the rate of
// the single frame before each refresh, refreshed about once a second.
class CFpsMeter : public CScriptEffect {
    // No class identity of its own.
public:
    CFpsMeter();
    ~CFpsMeter() override;

    // Refreshes the number, then runs as a script effect without an animation
    // (never done by itself).
    void Update(float dt) override;
    const char* GetLogName() const override { return "CFpsMeter"; }

    // The text last shown ("" before the first refresh).
    const std::string& GetShownText() const { return shown; }

    // The text is refreshed when more than this many milliseconds have passed.
    static constexpr float kRefreshMs = 1000.0f;

private:
    float lastFrame = 0;  // milliseconds of the monotonic clock at the previous update
    float lastShown = 0;  // milliseconds when the number was last written
    std::string shown;
};

// A new frame-rate meter when "fps.txt" exists in the profile folder, else null.
std::unique_ptr<CFpsMeter> CreateFpsMeterWhenAsked();
