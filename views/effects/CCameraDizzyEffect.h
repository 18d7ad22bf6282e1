#pragma once
#include <memory>
#include <vector>

#include "animation/CInsect.h"
#include "engine/util/TSafePointer.h"
#include "scene/effects/CViewEffect.h"

class CAnimator;
class CBackSpriteAnimModel;
class TTexture;

// The player's head swims: three copies of a picture of the view drift on
// short curves around the centre, fading in and out, while the scene itself is
// hidden. The view that starts it (CView::StartDizzy) holds it as a local effect.
class CCameraDizzyEffect : public CViewEffect {
    QM_CLASS(CCameraDizzyEffect, CViewEffect)
public:
    // The two textures hold the view's picture; (x, y) is the position of the
    // view's background model. Reads "effects/camera_dizzy_effect.xml", which
    // provides the back-sprite models "background", "background2" and "background3".
    CCameraDizzyEffect(const TSafePointer<TTexture*>& first, const TSafePointer<TTexture*>& second, float x, float y);
    ~CCameraDizzyEffect() override;

    void Draw() override;
    void Update(float dt) override;
    const char* GetLogName() const override { return "CCameraDizzyEffect"; }
    // The scene comes back by the wall clock once the effect's time has passed,
    // even when slow frames have not summed up that much time yet.
    bool IsSceneVisible() override;
    CAnimator& GetAnimator() { return *animator; }

    static constexpr float kDuration = 2.3f;

private:
    // One copy's drift: a Bézier curve run once, starting `start` seconds in.
    struct STrack {
        CBackSpriteAnimModel* model = nullptr;
        float start = 0;
        float length = 1.0f;
        bool done = false;
        BezierCurve curve;
    };
    void StepTrack(STrack& track, float time);

    std::unique_ptr<CAnimator> animator;
    std::vector<STrack> tracks;
    float elapsed = 0;
    int32_t startMs = 0;
};
