#pragma once
#include <string>

#include "animation/CSpriteAnimModel.h"

// A cloud picture drifting sideways across the sky: once it has left one side
// it comes back in from the other. Owned by its animator; the sky backdrop of
// a scene may start it at a random point of its way.
class CSkyCloudModel : public CSpriteAnimModel {
    QM_CLASS(CSkyCloudModel, CSpriteAnimModel)
public:
    CSkyCloudModel(CAnimator* owner, const std::string& name);

    void LoadXml(TXmlNode& node) override;
    void Update(float dt) override;
    // Moves the cloud on from where "pos" stands by a random 0 to 100 seconds.
    void StartAtRandomPhase();

    // Kept by the model and pinned into "pos" while the picture has a width.
    float cloudX = 0;
    // "speed": tens of canvas units per second; negative drifts left.
    float speed = 0;
    // "sky_w": the width the cloud wraps across (1280 when not given).
    float skyWidth = 0;
    // The picture's width in pixels when loaded; -1 before.
    int pictureWidth = -1;
};

// A band of sky: one picture repeated across the canvas whose texture scrolls
// on for as long as the animator updates it. Owned by its animator.
class CSkyLayerModel : public CSpriteAnimModel {
    QM_CLASS(CSkyLayerModel, CSpriteAnimModel)
public:
    CSkyLayerModel(CAnimator* owner, const std::string& name);

    void LoadXml(TXmlNode& node) override;
    void Update(float dt) override;
    // The band only: neither `visible`, `twice` nor a glow applies to it.
    void Render() override;

    // Scrolled distance in pixels; back to 0 once past kOffsetLimit.
    float offset = 0;
    // "speed": tens of pixels per second.
    float speed = 0;

    static constexpr float kOffsetLimit = 6400;
};
