/*
 * Measures the gap between frames and writes it as a whole frame rate into the text model of a
 * script effect. The clock is read at the start of an update and stored again at its end, so each
 * interval runs from the end of one update to the start of the next.
 */
#include "views/effects/CFpsMeter.h"

#include "animation/CAnimator.h"
#include "engine/data/ProfileFiles.h"
#include "engine/text/CText.h"
#include "engine/util/StringUtil.h"
#include "engine/util/Time.h"
#include "scene/effects/EffectAnimation.h"

namespace {
float NowMs() { return static_cast<float>(GetTimeMs()); }
} // namespace

CFpsMeter::CFpsMeter() : CScriptEffect("effects/fps.xml", "")
{
    lastFrame = lastShown = NowMs();
    SetVectorHandle(*animator, "bubble.size", 50, 25);
}

CFpsMeter::~CFpsMeter() = default;

void CFpsMeter::Update(float dt)
{
    const float now = NowMs();
    const float interval = now - lastFrame;
    // No millisecond since the last frame gives no rate: the refresh waits
    // for a frame that took measurable time.
    if (interval > 0 && now - lastShown > kRefreshMs) {
        // The cast drops the fraction: a 16 ms interval gives 62.5 and shows 62.
        const int rate = static_cast<int>(1000.0f / interval);
        shown = IntToString(rate);
        if (auto* text = SafeCast<CText>(animator->GetModel("bubble_text")))
            text->SetText(shown);
        lastShown = now;
    }
    CScriptEffect::Update(dt);
    lastFrame = NowMs();
}

std::unique_ptr<CFpsMeter> CreateFpsMeterWhenAsked()
{
    if (!FileExists(ProfileDataFolder() + "/fps.txt"))
        return nullptr;
    return std::make_unique<CFpsMeter>();
}
