#include "animation/CInsect.h"

#include <algorithm>
#include <cmath>

#include "animation/ModelFactory.h"
#include "engine/assets/TAssetManager.h"
#include "engine/assets/TAssetMap.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "engine/render/TSprite.h"
#include "engine/render/TTexture.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "engine/util/TRandom.h"

namespace {
// Exit targets beside the screen and the x that decides the side.
constexpr float kExitLeft = -100;
constexpr float kExitRight = 1400;
constexpr float kExitSideX = 600;

// A fresh random fraction, 0 to 1 with both ends included.
float Fraction() { return static_cast<float>(EngineRand()) / static_cast<float>(kRandMax); }

// lo + r (hi − lo), with a fresh r.
float RandomBetween(float lo, float hi) { return lo + Fraction() * (hi - lo); }

bool Present(const std::string& value) { return !value.empty(); }

TSafePointer<TTexture*> SharedTexture(const std::string& name)
{
    TAssetManager* manager = AssetManager();
    if (!manager || !manager->sharedMap)
        return {};
    return manager->sharedMap->GetTexture(name);
}

// The attribute as a number of its range when present, else the fallback.
float NumberOr(const std::string& insect, TXmlNode& node, const char* key, SNumberRange range, float fallback)
{
    const std::string text = node.GetAttribute(key);
    return static_cast<float>(text.empty() ? fallback : ReadNumber("insect", insect, key, text, range));
}
} // namespace

void CubicBezierPoint(TVec2& out, const BezierCurve& c, float t)
{
    float u = 1 - t;
    float b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
    out.x = b0 * c.p0.x + b1 * c.p1.x + b2 * c.p2.x + b3 * c.p3.x;
    out.y = b0 * c.p0.y + b1 * c.p1.y + b2 * c.p2.y + b3 * c.p3.y;
}

void LerpPoint(TVec2& out, const TVec2& p0, const TVec2& p1, float t)
{
    out.x = p0.x * (1 - t) + p1.x * t;
    out.y = p0.y * (1 - t) + p1.y * t;
}

void RandomPointInRects(const std::vector<IdleRect>& rects, TVec2& out)
{
    if (rects.empty()) {
        out = TVec2(-1, -1);
        return;
    }
    int count = static_cast<int>(rects.size());
    // r may be exactly 1, which would index one past the end.
    int i = static_cast<int>(Fraction() * static_cast<float>(count));
    if (i >= count)
        i = 0;
    const IdleRect& r = rects[static_cast<size_t>(i)];
    float x = RandomBetween(static_cast<float>(r.x0), static_cast<float>(r.x1));
    float y = RandomBetween(static_cast<float>(r.y0), static_cast<float>(r.y1));
    out = TVec2(x, y);
}

CInsect::CInsect(const std::string& name_, CAnimator* owner_) : CSpriteAnimModel(owner_, name_, true, false) {}

CInsect::~CInsect()
{
    idleRects.clear();
    idleTexture = TSafePointer<TTexture*>();
    flyTexture = TSafePointer<TTexture*>();
}

// ---- settings ----

void CInsect::LoadGapAndColor(TXmlNode& node)
{
    maxGap = 15;
    minGap = 10;
    maxAway = 5;
    minAway = 3;
    leaveTimer = RandomBetween(minGap, maxGap);
    sprite->SetColor(NumberOr(name, node, "r", kUnitRange, 1), NumberOr(name, node, "g", kUnitRange, 1),
                     NumberOr(name, node, "b", kUnitRange, 1), NumberOr(name, node, "a", kUnitRange, 1));
}

void CInsect::LoadDistance(TXmlNode& node)
{
    // Scale and flight speed are divided by the depth: zero or less would
    // give an endless picture and a flight that never ends or runs backwards.
    distance = static_cast<float>(
        ReadPositive("insect", name, "distance", node.GetAttribute("distance"), kSizeRange, distance));
    if (distance != 1)
        scale.SetVector(scale.GetVector() / distance);
}

void CInsect::LoadCommonSettings(TXmlNode& node)
{
    LoadGapAndColor(node);
    LoadDistance(node);
    // Starts and stops gently: the y of this curve is 3t² − 2t³.
    ease.p0 = TVec2(0, 0);
    ease.p1 = TVec2(0.7f, 0);
    ease.p2 = TVec2(0.3f, 1);
    ease.p3 = TVec2(1, 1);
}

void CInsect::LoadTimes(TXmlNode& node, const STimeDefaults& d)
{
    maxTimeStay = NumberOr(name, node, "max_time_stay", kTimeRange, d.maxStay);
    minTimeStay = NumberOr(name, node, "min_time_stay", kTimeRange, d.minStay);
    maxTimeFly = NumberOr(name, node, "max_time_fly", kTimeRange, d.maxFly);
    minTimeFly = NumberOr(name, node, "min_time_fly", kTimeRange, d.minFly);
    maxTimeIdle = NumberOr(name, node, "max_time_idle", kTimeRange, d.maxIdle);
    minTimeIdle = NumberOr(name, node, "min_time_idle", kTimeRange, d.minIdle);
    chanceIdle = NumberOr(name, node, "chance_idle", kUnitRange, d.chanceIdle);
}

void CInsect::LoadIdleTexture(TXmlNode& node, const std::string& fallback)
{
    std::string name_ = node.GetAttribute("texture_idle");
    if (!Present(name_))
        name_ = fallback;
    idleTexture = Present(name_) ? SharedTexture(name_) : TSafePointer<TTexture*>();
}

void CInsect::SetFlyTexture(const std::string& textureName)
{
    flyTexture = SharedTexture(textureName);
    SetTexture(flyTexture);
}

void CInsect::LoadXml(TXmlNode& node)
{
    CSpriteAnimModel::LoadXml(node);
    LoadGapAndColor(node);
    // The factory insect keeps the base defaults; its easing curve stays all zeros.
    LoadTimes(node, {maxTimeStay, minTimeStay, maxTimeFly, minTimeFly, maxTimeIdle, minTimeIdle, chanceIdle});
    flip = node.GetAttribute("flip") == "true";
    flyTexture = GetTexture();
    LoadDistance(node);
    LoadIdleTexture(node, "");
}

// ---- behaviour ----

void CInsect::Render() { CSpriteAnimModel::Render(); }

void CInsect::ChooseTarget(TVec2& out)
{
    float x = RandomBetween(area[0], area[2]);
    float y = RandomBetween(area[1], area[3]);
    out = TVec2(x, y);
}

float CInsect::FlightTime(float, float, float, float) { return RandomBetween(minTimeFly, maxTimeFly); }

float CInsect::IdleTime() { return RandomBetween(minTimeIdle, maxTimeIdle); }

float CInsect::HoverTime() { return RandomBetween(minTimeStay, maxTimeStay); }

void CInsect::SetFlightArea(int left, int top, int right, int bottom)
{
    area[0] = static_cast<float>(left);
    area[1] = static_cast<float>(top);
    area[2] = static_cast<float>(right);
    area[3] = static_cast<float>(bottom);
    leaveRequested = false;
    active = true;
    state = Stay;
    duration = HoverTime();
    pos.Set(TVec2(kExitLeft, RandomBetween(area[1], area[3])));
}

void CInsect::AddIdleRect(int x0, int y0, int x1, int y1) { idleRects.push_back(IdleRect{x0, y0, x1, y1}); }

void CInsect::Scare()
{
    if (state == Stay)
        stateTimer = duration;
}

void CInsect::Restart()
{
    duration = 0;
    leaveRequested = false;
    state = Stay;
}

void CInsect::TakeOff(const TVec2& from, const TVec2& to)
{
    path.p0 = from;
    path.p3 = to;
    float a = Fraction() * std::fabs(from.x - to.x);
    float b = Fraction() * std::fabs(from.x - to.x);
    // The curve leaves and arrives horizontally; the picture faces the flight.
    if (to.x > from.x) {
        sprite->SetFlip(flip, false);
        path.p1 = TVec2(from.x + a, from.y);
        path.p2 = TVec2(to.x - b, to.y);
    } else {
        sprite->SetFlip(!flip, false);
        path.p1 = TVec2(from.x - a, from.y);
        path.p2 = TVec2(to.x + b, to.y);
    }
}

void CInsect::FlightStep()
{
    TVec2 eased, p;
    CubicBezierPoint(eased, ease, stateTimer / duration);
    CubicBezierPoint(p, path, eased.y);
    pos.Set(p);
}

void CInsect::BeginLeave()
{
    leaveRequested = true;
    SetTexture(flyTexture);
    stateTimer = 0;
    state = Fly;
    TVec2 target;
    ChooseTarget(target);
    TVec2 from = pos.Get();
    target.x = from.x < kExitSideX ? kExitLeft : kExitRight;
    duration = FlightTime(target.x, target.y, from.x, from.y);
    TakeOff(from, target);
}

void CInsect::UpdateStay(float dt)
{
    stateTimer += dt;
    if (stateTimer < duration)
        return;
    SetTexture(flyTexture);
    OnStateChange();
    stateTimer = 0;
    state = Fly;
    TVec2 target;
    ChooseTarget(target);
    TVec2 from = pos.Get();
    duration = FlightTime(target.x, target.y, from.x, from.y);
    TakeOff(from, target);
}

bool CInsect::UpdateFly(float dt)
{
    stateTimer += dt / distance;
    if (stateTimer < duration) {
        FlightStep();
        return true;
    }
    if (leaveRequested) {
        // The last flight step left the insect just outside the screen.
        OnStateChange();
        state = Away;
        leaveTimer = RandomBetween(minAway, maxAway);
        return false;
    }
    stateTimer = 0;
    TVec2 end;
    CubicBezierPoint(end, path, 1);
    pos.Set(end);
    // The chance is drawn on every arrival, whether or not the insect can rest.
    bool rest = chanceIdle >= Fraction();
    if (rest && !idleRects.empty() && idleTexture.GetRaw()) {
        OnStateChange();
        state = FlyToIdle;
        TVec2 target;
        RandomPointInRects(idleRects, target);
        duration = FlightTime(target.x, target.y, end.x, end.y);
        TakeOff(end, target);
    } else {
        state = Stay;
        duration = HoverTime();
    }
    return true;
}

void CInsect::UpdateFlyToIdle(float dt)
{
    stateTimer += dt / distance;
    if (stateTimer < duration) {
        FlightStep();
        return;
    }
    state = Stay;
    stateTimer = 0;
    TVec2 end;
    CubicBezierPoint(end, path, 1);
    pos.Set(end);
    duration = IdleTime();
    SetTexture(idleTexture);
    OnIdle();
}

void CInsect::UpdateAway()
{
    if (leaveTimer > 0)
        return;
    leaving = false;
    leaveRequested = false;
    state = Stay;
    leaveTimer = RandomBetween(minGap, maxGap);
    // The next update flies back in from where the insect left.
    duration = 0;
    OnStateChange();
}

void CInsect::Update(float dt)
{
    CSpriteAnimModel::Update(dt);
    if (!active)
        return;
    leaveTimer -= dt;
    if (!leaving && leaveTimer <= 0) {
        leaving = true;
        BeginLeave();
    }
    // In this order, so that a state entered by one step runs its first step
    // in the same update (a take-off is followed by its first flight step).
    if (state == Stay)
        UpdateStay(dt);
    if (state == Fly && !UpdateFly(dt))
        return;
    if (state == FlyToIdle)
        UpdateFlyToIdle(dt);
    if (state == Away)
        UpdateAway();
}

// ---- dragonfly ----

CInsectDragonfly::CInsectDragonfly(const std::string& name_, CAnimator* owner_) : CInsect(name_, owner_) {}

CInsectDragonfly::~CInsectDragonfly() = default;

void CInsectDragonfly::LoadSettings(TXmlNode& node)
{
    CSpriteAnimModel::LoadXml(node);
    // "scale" 0 or absent (the sprite attributes have read it).
    if (node.GetAttribute("scale").empty() || scale.Get() == 0)
        scale.Set(RandomFloat(0, 1) * 0.2f + 0.4f);
    LoadCommonSettings(node);
    std::string texture = node.GetAttribute("texture");
    if (!Present(texture))
        texture = node.GetAttribute("type") == "magenta" ? "strekoza_magenta.apng" : "strekoza_green.apng";
    SetFlyTexture(texture);
    LoadTimes(node, {1.5f, 0.7f, 2.0f, 0.7f, 2.5f, 1.9f, 0.3f});
    flip = node.GetAttribute("flip") == "false";
    LoadIdleTexture(node, "");
}

// ---- butterfly ----

CInsectButterfly::CInsectButterfly(const std::string& name_, CAnimator* owner_) : CInsect(name_, owner_) {}

CInsectButterfly::~CInsectButterfly() = default;

void CInsectButterfly::LoadSettings(TXmlNode& node)
{
    CSpriteAnimModel::LoadXml(node);
    LoadCommonSettings(node);
    // The first departure comes after 30 s; later absences last 5 to 30 s.
    leaveTimer = 30;
    minAway = 30;
    // One of five looks, the same for the flying and the resting picture.
    int look = static_cast<int>(RandomFloat(0, 30)) % 5 + 1;
    std::string texture = node.GetAttribute("texture");
    SetFlyTexture(Present(texture) ? texture : "butt" + IntToString(look) + ".apng");
    if (node.GetAttribute("scale").empty() || scale.Get() == 0) {
        // About 64 units tall on screen, never enlarged; this replaces the depth-divided scale.
        float s = RandomFloat(0, 1) * 0.2f + 0.8f;
        int height = GetHeight();
        scale.Set(height > 0 ? std::min(s * 64 / static_cast<float>(height), 1.0f) : 1.0f);
    }
    lenStep = NumberOr(name, node, "len_step", kSizeRange, 100);
    LoadTimes(node, {0, 0, 0.5f, 0.5f, 2.5f, 1.9f, 0.1f});
    flip = node.GetAttribute("flip") == "false";
    LoadIdleTexture(node, "butt" + IntToString(look) + "_idle.apng");
}

void CInsectButterfly::ChooseTarget(TVec2& out)
{
    TVec2 spot;
    CInsect::ChooseTarget(spot);
    TVec2 from = pos.Get();
    // A spot closer than one unit stays a short hop (Normalize keeps it).
    TVec2 d = (spot - from).Normalize();
    out = from + d * lenStep;
}

float CInsectButterfly::FlightTime(float tx, float ty, float px, float py)
{
    float dx = tx - px, dy = ty - py;
    return std::sqrt(dx * dx + dy * dy) / lenStep * minTimeFly;
}

// ---- factory ----

CHandle* MakeInsectModel(const std::string& type, const std::string& name, CAnimator& owner)
{
    if (type == "insect_strekoza")
        return new CInsect(name, &owner);
    return nullptr;
}
