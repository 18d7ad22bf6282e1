#pragma once
#include <memory>
#include <string>

#include "animation/CSpriteAnimModel.h"

class TSoundInstance;

// A light whose opacity changes at random moments: a lamp that dips and
// recovers, or (inverted) lightning that flares up and dies away with an
// optional sound. The opacity is "ltrans" × "trans"; "ltrans" is the light
// level the model writes while a flash runs. Owned by its animator.
class CFlashLightModel : public CSpriteAnimModel {
    QM_CLASS(CFlashLightModel, CSpriteAnimModel)
public:
    CFlashLightModel(CAnimator* owner, const std::string& name);
    ~CFlashLightModel() override;

    void LoadXml(TXmlNode& node) override;
    void Update(float dt) override;
    void Render() override;

    // Restarted at every flare in inverted mode; null without "sound".
    std::unique_ptr<TSoundInstance> sound;
    bool invert = false;
    float lightLevel = 1;
    // The level between flashes: the loaded "trans".
    float restLevel = 1;
    // A flash comes when a draw of the engine generator / 32000 is below it.
    float flashChance = 0.5f;
    // Seconds between chances of a flash.
    float flashFreq = 1;
    // The far end of a flash: the bottom of a dip, or the top of a flare.
    float flashLevel = 0.5f;
    // Seconds since the last chance.
    float timer = 0;
    // Level units per second while falling and while rising.
    float fadeSpeed = 2;
    float appearSpeed = 8;
    bool dimming = false;
    bool brightening = false;
    // Render ran since the last Update: the window is on screen, so sound may play.
    bool rendered = false;

    CFloatHandle ltrans;

private:
    // A chance of a flash came: start, turn round or (inverted, falling) restart the sound.
    void OnChance();
    // The level moves toward the end of the current flash; "ltrans" follows it.
    void Fall(float fadeSpeed, float dt);
    void Rise(float appearSpeed, float dt);
    // The handles into the sprite, with "ltrans" × "trans" as the opacity.
    void CopyToSprite();
};
