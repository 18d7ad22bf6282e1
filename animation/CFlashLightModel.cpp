#include "animation/CFlashLightModel.h"

#include "engine/assets/TAssetManager.h"
#include "engine/assets/TAssetMap.h"
#include "engine/audio/TSound.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "engine/render/TSprite.h"
#include "engine/util/StringUtil.h"
#include "engine/util/TRandom.h"

namespace {
// A chance is a draw of the generator over this, so it runs up to about 1.024:
// a flash chance of 1 still misses now and then.
constexpr double kChanceScale = 32000.0;
} // namespace

CFlashLightModel::CFlashLightModel(CAnimator* owner_, const std::string& name_)
    : CSpriteAnimModel(owner_, name_, true, false), ltrans("ltrans")
{
    ltrans.AttachTo(*this);
    ltrans.Set(1);
}

CFlashLightModel::~CFlashLightModel()
{
    // The instance stops and frees its stream.
    sound.reset();
    ForgetChildren();
}

void CFlashLightModel::LoadXml(TXmlNode& node)
{
    CSpriteAnimModel::LoadXml(node);
    // Read whether given or not: an absent attribute replaces the default with 0.
    auto number = [&](const char* key, SNumberRange range) {
        return static_cast<float>(ReadNumber("model", name, node, key, range));
    };
    // Held against a draw of up to 32767 / 32000: above that every chance is taken.
    flashChance = number("flash_chance", kSizeRange);
    flashFreq = number("flash_freq", kTimeRange);
    flashLevel = number("flash_low_level", kUnitRange);
    fadeSpeed = number("fade_speed", kSpeedRange);
    appearSpeed = number("appear_speed", kSpeedRange);
    if (node.GetAttribute("invert") == "true")
        invert = true;
    lightLevel = restLevel = trans.Get();
    std::string soundName = node.GetAttribute("sound");
    if (!soundName.empty()) {
        TAssetManager* manager = AssetManager();
        TAssetMap* map = manager ? manager->sharedMap.get() : nullptr;
        sound.reset(map ? map->GetSound(soundName) : nullptr);
        if (sound && !node.GetAttribute("volume").empty())
            sound->SetVolume(number("volume", kUnitRange));
    }
    // The loaded opacity now lives in restLevel; "trans" stays free for
    // animations as a further factor.
    trans.Set(1);
    // Only the exact text "0": an inverted light written so starts dark.
    if (node.GetAttribute("trans") == "0")
        ltrans.Set(0);
}

void CFlashLightModel::Update(float dt)
{
    timer += dt;
    if (timer >= flashFreq) {
        float r = static_cast<float>(EngineRand() / kChanceScale);
        if (r < flashChance)
            OnChance();
        timer = 0;
    }
    if (dimming)
        Fall(fadeSpeed, dt);
    // Also right after the fall reached a dip's bottom: the recovery starts in this update.
    if (brightening)
        Rise(appearSpeed, dt);
    rendered = false;
    CopyToSprite();
}

void CFlashLightModel::OnChance()
{
    if (!invert) {
        // A dip in progress turns round at once; otherwise one starts (or, while
        // rising, the fall takes over).
        if (dimming) {
            dimming = false;
            brightening = true;
        } else {
            dimming = true;
        }
        return;
    }
    if (brightening) {
        dimming = true;
        brightening = false;
        if (sound)
            sound->Stop();
        return;
    }
    // From rest a flare starts; while falling the fall clears this again in the
    // same update, so only the sound restarts. Silent while the light is not drawn.
    brightening = true;
    if (sound) {
        sound->Stop();
        if (rendered)
            sound->Play();
    }
}

void CFlashLightModel::Fall(float speed, float dt)
{
    brightening = false;
    lightLevel -= speed * dt;
    if (!invert) {
        if (lightLevel <= flashLevel) {
            lightLevel = flashLevel;
            brightening = true;
        }
    } else if (lightLevel <= restLevel) {
        lightLevel = restLevel;
        dimming = false;
    }
    ltrans.Set(lightLevel);
}

void CFlashLightModel::Rise(float speed, float dt)
{
    dimming = false;
    lightLevel += speed * dt;
    if (!invert) {
        if (lightLevel >= restLevel) {
            lightLevel = restLevel;
            brightening = false;
        }
    } else if (lightLevel >= flashLevel) {
        // The flare's top: the fall starts with the next update.
        lightLevel = flashLevel;
        dimming = true;
        brightening = false;
    }
    ltrans.Set(lightLevel);
}

void CFlashLightModel::CopyToSprite()
{
    float t = Trans();
    CopyHandlesToSprite(ltrans.Get() * t, t == 0);
}

void CFlashLightModel::Render()
{
    rendered = true;
    CSpriteAnimModel::Render();
}
