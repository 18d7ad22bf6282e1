#pragma once
#include <memory>
#include <string>

#include "animation/CAnimator.h"
#include "scene/effects/CBaseEffect.h"

class CDynamicObject;
class TLayeredImage;

// A player for one mesh animation, for looking at a dynamic object's
// animations on their own: "effects/anim_test.xml" (a dynamic object "anim")
// over the picture of a folder, at 25 ms a frame, the animation started again
// each time it ends. Never done by itself.
class CAnimTest : public CBaseEffect {
public:
    // folder: a picture folder ("layers.xml", "batch.xml"), ending with '/'.
    explicit CAnimTest(const std::string& folder);
    ~CAnimTest() override;

    void Draw() override;
    void Update(float dt) override;
    const char* GetLogName() const override { return "CAnimTest"; }

    // Plays that mesh animation; false when the object has none of that name.
    bool Play(const std::string& name);
    CDynamicObject* GetObject();
    CAnimator& GetAnimator() { return animator; }

    static constexpr int kFrameMs = 25;

private:
    CAnimator animator;
    std::unique_ptr<TLayeredImage> picture;
    std::string playing;
};
