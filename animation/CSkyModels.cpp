#include "animation/CSkyModels.h"

#include <memory>

#include "animation/CFlashLightModel.h"
#include "animation/ModelFactory.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "engine/render/TSprite.h"
#include "engine/util/StringUtil.h"
#include "engine/window/TCanvasMapping.h"

namespace {
// Models start at a random point of their way: up to this many seconds on.
constexpr float kRandomStartSeconds = 100;
// "speed" counts tens of units per second.
constexpr float kSpeedUnit = 10;
} // namespace

CSkyCloudModel::CSkyCloudModel(CAnimator* owner_, const std::string& name_)
    : CSpriteAnimModel(owner_, name_, true, false)
{
    // Smoothed also when neither turned nor scaled: the cloud sits between pixels.
    sprite->SetFilterMode(1);
}

void CSkyCloudModel::LoadXml(TXmlNode& node)
{
    CSpriteAnimModel::LoadXml(node);
    speed = static_cast<float>(ReadNumber("model", name, node, "speed", kSpeedRange));
    skyWidth = static_cast<float>(ReadNumber("model", name, node, "sky_w", kSizeRange));
    // The sky a cloud wraps across when "sky_w" does not say: the canvas.
    if (skyWidth == 0)
        skyWidth = kCanvasWidth;
    cloudX = pos.Get().x;
    pictureWidth = GetWidth();
    Update(RandomFloat(0, kRandomStartSeconds));
}

void CSkyCloudModel::StartAtRandomPhase()
{
    cloudX = pos.Get().x;
    Update(RandomFloat(0, kRandomStartSeconds));
}

void CSkyCloudModel::Update(float dt)
{
    // The bounds use the picture's own width, whatever its scale; one wrap per
    // update, the distance beyond the edge dropped.
    float w = static_cast<float>(pictureWidth);
    if (speed > 0) {
        cloudX += speed * dt * kSpeedUnit;
        if (cloudX >= skyWidth + w)
            cloudX = -w;
    } else if (speed < 0) {
        cloudX += speed * dt * kSpeedUnit;
        if (cloudX <= -w)
            cloudX = skyWidth + w;
    }
    // Also at speed 0, so that "pos" stays pinned to the cloud's own x. A
    // cloud without a picture leaves "pos" alone.
    if (pictureWidth > 0)
        pos.SetX(cloudX);
    CSpriteAnimModel::Update(dt);
}

CSkyLayerModel::CSkyLayerModel(CAnimator* owner_, const std::string& name_)
    : CSpriteAnimModel(owner_, name_, false, false)
{
    auto tiled = std::make_unique<TTiledSprite>();
    tiled->SetFilterMode(1);
    sprite = std::move(tiled);
}

void CSkyLayerModel::LoadXml(TXmlNode& node)
{
    CSpriteAnimModel::LoadXml(node);
    speed = static_cast<float>(ReadNumber("model", name, node, "speed", kSpeedRange));
    Update(RandomFloat(0, kRandomStartSeconds));
}

void CSkyLayerModel::Update(float dt)
{
    CSpriteAnimModel::Update(dt);
    offset += speed * dt * kSpeedUnit;
    if (offset > kOffsetLimit)
        offset = 0;
    // Every frame: a Transform in the step above restores the unscrolled
    // coordinates. A negative offset drifts the picture left.
    static_cast<TTiledSprite&>(*sprite).Scroll(-offset);
}

void CSkyLayerModel::Render() { sprite->Draw(); }

CHandle* MakeSkyModel(const std::string& type, const std::string& name, CAnimator& owner)
{
    if (type == "sky_cloud")
        return new CSkyCloudModel(&owner, name);
    if (type == "sky_layer")
        return new CSkyLayerModel(&owner, name);
    if (type == "flash_light")
        return new CFlashLightModel(&owner, name);
    return nullptr;
}
