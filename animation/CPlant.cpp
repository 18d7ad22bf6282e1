#include "animation/CPlant.h"

#include <cmath>

#include "engine/data/TXmlNode.h"
#include "engine/render/TCellSprite.h"
#include "engine/render/TRender.h"

namespace {
constexpr float kTwoPi = 6.2831853f;
constexpr float kHalfTurn = 3.14159265f;
// The picture height the plant's amplitude is given for.
constexpr float kReferenceHeight = 250;
// A plant's wave passes in four seconds: cellsY × this many rows per second.
constexpr float kRowsPerSecondPerRow = 0.25f;
// A shine ray's band runs this many of its widths per second.
constexpr float kRaySpeedPerWidth = 5;
// Below this brightness a grid point is not lit.
constexpr float kRayThreshold = 10;
constexpr float kRayAmplitude = 255;
constexpr int kRayWidth = 4;
constexpr int kRaySlant = 3;

bool HasGrid(CCellSpriteModel& model) { return !model.GetCellSprite()->GetGrid().empty(); }
} // namespace

CPlant::CPlant(CAnimator* owner_, const std::string& name_) : CCellSpriteModel(owner_, name_)
{
    sprite->SetFilterMode(1);
}

CPlant::~CPlant() = default;

void CPlant::LoadXml(TXmlNode& node)
{
    CCellSpriteModel::LoadXml(node);
    // Cells loaded later (LoadDeferred) wait for an explicit Start.
    if (loaded)
        Start();
}

void CPlant::LoadCells(TXmlNode& node)
{
    CCellSpriteModel::LoadCells(node);
    speed = static_cast<float>(cellsY) * kRowsPerSecondPerRow;
}

void CPlant::LoadFromValues(std::map<std::string, std::string>& values)
{
    CCellSpriteModel::LoadFromValues(values);
    speed = static_cast<float>(cellsY) * kRowsPerSecondPerRow;
}

void CPlant::Start()
{
    running = true;
    int l = 0, t = 0, r = 0, b = 0;
    sprite->GetSourceRect(l, t, r, b);
    heightScale = static_cast<float>(b - t) / kReferenceHeight;
}

float CPlant::RowOffset(int row) const
{
    float n = static_cast<float>(cellsY);
    float rest = n - static_cast<float>(row);
    // The row term makes the wave run from the bottom towards the top.
    return std::sin((phase + static_cast<float>(row)) * kTwoPi / n) * amplitude * heightScale * rest * rest / (n * n);
}

void CPlant::Update(float dt)
{
    CSpriteAnimModel::Update(dt);
    if (!running || !HasGrid(*this))
        return;
    phase += speed * dt;
    TCellSprite* cells = GetCellSprite();
    for (int i = 0; i <= cellsY; ++i) {
        float offset = RowOffset(i);
        for (int j = 0; j <= cellsX; ++j)
            if (TCellPoint* p = cells->GetPoint(i, j))
                p->SetOffset(offset, 0);
    }
}

CShineRay::CShineRay(CAnimator* owner_, const std::string& name_) : CPlant(owner_, name_) {}

CShineRay::~CShineRay() = default;

void CShineRay::ResetRay()
{
    SetAlpha(0);
    amplitude = kRayAmplitude;
    rayWidth = kRayWidth;
    raySlant = kRaySlant;
}

// "speed" is accepted but not used: every update runs the band at five of its
// widths per second.
void CShineRay::LoadCells(TXmlNode& node)
{
    CPlant::LoadCells(node);
    ResetRay();
}

void CShineRay::LoadFromValues(std::map<std::string, std::string>& values)
{
    CPlant::LoadFromValues(values);
    ResetRay();
}

void CShineRay::SetAlpha(float a)
{
    uint32_t c = (static_cast<uint32_t>(TruncToByte(a * 255)) << 24) | 0x00FFFFFFu;
    for (auto& row : GetCellSprite()->GetGrid())
        for (TCellPoint& p : row)
            p.SetColors(c);
}

void CShineRay::Update(float dt)
{
    CSpriteAnimModel::Update(dt);
    float w = static_cast<float>(rayWidth);
    speed = kRaySpeedPerWidth * w;
    if (!running || !HasGrid(*this))
        return;
    phase += speed * dt;
    if (phase > static_cast<float>(cellsX) + 2 * w + 1)
        phase = 0;
    float slope = static_cast<float>(raySlant) / static_cast<float>(cellsY);
    TCellSprite* cells = GetCellSprite();
    for (int i = 0; i <= cellsX; ++i) {
        float s = 0;
        for (int j = 0; j <= cellsY; ++j) {
            s += slope;
            TCellPoint* p = cells->GetPoint(j, i);
            if (!p)
                continue;
            float v = (kHalfTurn / w) * (w + static_cast<float>(i) - phase - s);
            float d = std::cos(v) * amplitude / std::fabs(s * s * s * s + 1);
            // Out of the band a point keeps the colour it had.
            if (d > kRayThreshold)
                p->SetAlphaOffset(TruncToInt(d));
        }
    }
}
