#include "scene/fog/CFog.h"

#include <algorithm>
#include <cmath>

#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TTexture.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "engine/util/TMath.h"

namespace {
// The byte of a colour attribute: its integer part, held to 0..255.
uint8_t ColourByte(const std::string& fog, const TXmlNode& node, const char* key)
{
    return static_cast<uint8_t>(ReadWhole("fog", fog, node, key, kByteRange));
}

// A number of the fog's element held in its range.
float Number(const std::string& fog, const TXmlNode& node, const char* key, SNumberRange range)
{
    return static_cast<float>(ReadNumber("fog", fog, node, key, range));
}

// The defaults of a FOG element for a value that is 0 or missing.
float OrDefault(float value, float fallback) { return value == 0 ? fallback : value; }

// The corners a layer is built from: outer ones fade to nothing, inner ones
// carry the layer's alpha.
enum ECorner { kOuterTL, kOuterTR, kOuterBR, kOuterBL, kInnerTL, kInnerTR, kInnerBR, kInnerBL };

// Five quads of a quad list, each the strip of its two triangles: the inner
// rectangle (cut from its top left to its bottom right corner), then the top,
// right, bottom and left bands (each cut from the outer corner it ends at to
// the inner corner it starts at).
constexpr ECorner kQuads[CFog::kLayerVertices] = {
    kInnerTR, kInnerTL, kInnerBR, kInnerBL,  // inner
    kOuterTL, kOuterTR, kInnerTL, kInnerTR,  // top band
    kOuterTR, kOuterBR, kInnerTR, kInnerBR,  // right band
    kOuterBR, kOuterBL, kInnerBR, kInnerBL,  // bottom band
    kOuterBL, kOuterTL, kInnerBL, kInnerTL,  // left band
};

// The fractional part in [0, 1).
float Wrap(float v) { return v - std::floor(v); }
} // namespace

CFog::CFog(CAnimator* owner_, const std::string& name_) : CAnimModel(owner_, name_) {}

CFog::~CFog()
{
    for (auto& layer : layers)
        layer->vertices.Release();
    texture.Clear();
}

void CFog::SetRect(int left, int top, int right, int bottom)
{
    x = static_cast<float>(left);
    y = static_cast<float>(top);
    w = static_cast<float>(right - left);
    h = static_cast<float>(bottom - top);
}

void CFog::LoadXml(TXmlNode& node)
{
    texture.SetTexture(node.GetAttribute("texture"));
    dir = node.GetAttribute("dir");
    x = Number(GetName(), node, "x", kCoordinateRange);
    y = Number(GetName(), node, "y", kCoordinateRange);
    w = Number(GetName(), node, "w", kSizeRange);
    h = Number(GetName(), node, "h", kSizeRange);
    speed = Number(GetName(), node, "speed", kSpeedRange);
    layerCount = static_cast<int16_t>(ReadWhole("fog", GetName(), node, "layers", {0, kMaxLayers}));
    borderX = Number(GetName(), node, "border_x", kUnitRange);
    borderY = Number(GetName(), node, "border_y", kUnitRange);
    trans = Number(GetName(), node, "trans", kUnitRange);
    r = ColourByte(GetName(), node, "r");
    g = ColourByte(GetName(), node, "g");
    b = ColourByte(GetName(), node, "b");
    BuildLayers(x - w / 2, y - h / 2, x + w / 2, y + h / 2);
}

void CFog::LoadFog(TXmlNode& node)
{
    const std::string textureName = node.GetAttribute("texture");
    if (!textureName.empty())
        texture.SetTexture(textureName);
    if (!texture.GetTexture())
        texture.SetTexture("fog.png");
    dir = node.GetAttribute("dir");
    if (dir.empty())
        dir = "right";
    speed = OrDefault(Number(GetName(), node, "speed", kSpeedRange), 85);
    layerCount = static_cast<int16_t>(ReadWhole("fog", GetName(), node, "layers", {0, kMaxLayers}));
    if (layerCount == 0)
        layerCount = 2;
    borderX = OrDefault(Number(GetName(), node, "border_x", kUnitRange), 0.35f);
    borderY = OrDefault(Number(GetName(), node, "border_y", kUnitRange), 0.35f);
    trans = OrDefault(Number(GetName(), node, "trans", kUnitRange), 1);
    r = ColourByte(GetName(), node, "r");
    g = ColourByte(GetName(), node, "g");
    b = ColourByte(GetName(), node, "b");
    for (uint8_t* c : {&r, &g, &b})
        if (*c == 0)
            *c = 255;
    BuildLayers(x, y, x + w, y + h);
}

void CFog::BuildLayers(float left, float top, float right, float bottom)
{
    for (auto& layer : layers)
        layer->vertices.Release();
    layers.clear();
    const int count = layerCount;
    int alpha = TruncToInt(trans * 255.0f);
    float s = speed / 10000;
    for (int i = 0; i < count; ++i) {
        auto layer = std::make_unique<SLayer>();
        if (dir == "up")
            layer->dy = s;
        else if (dir == "down")
            layer->dy = -s;
        else if (dir == "left")
            layer->dx = s;
        else if (dir == "right")
            layer->dx = -s;
        layer->innerAlpha = alpha;
        // Each further layer scrolls faster when there are two or three of them.
        if (layerCount == 2)
            s *= 7;
        else if (layerCount == 3)
            s *= 3;
        alpha /= 2;
        BuildLayer(*layer, left, top, right, bottom, layer->innerAlpha);
        layers.push_back(std::move(layer));
    }
}

void CFog::BuildLayer(SLayer& layer, float left, float top, float right, float bottom, int alpha)
{
    const float bx = (right - left) * borderX, by = (bottom - top) * borderY;
    const uint32_t rgb = static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
    const uint32_t inner = static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24 | rgb;
    const SVertex corners[8] = {
        {left, top, 0, rgb, 0, 0},
        {right, top, 0, rgb, 1, 0},
        {right, bottom, 0, rgb, 1, 1},
        {left, bottom, 0, rgb, 0, 1},
        {left + bx, top + by, 0, inner, borderX, borderY},
        {right - bx, top + by, 0, inner, 1 - borderX, borderY},
        {right - bx, bottom - by, 0, inner, 1 - borderX, 1 - borderY},
        {left + bx, bottom - by, 0, inner, borderX, 1 - borderY},
    };
    layer.vertices.Create(kLayerVertices);
    layer.baseU.resize(kLayerVertices);
    layer.baseV.resize(kLayerVertices);
    for (int i = 0; i < kLayerVertices; ++i) {
        layer.vertices.data[i] = corners[kQuads[i]];
        layer.baseU[static_cast<size_t>(i)] = layer.vertices.data[i].u;
        layer.baseV[static_cast<size_t>(i)] = layer.vertices.data[i].v;
    }
}

void CFog::Update(float dt)
{
    for (auto& layer : layers) {
        if (layer->dx == 0 && layer->dy == 0)
            continue;
        layer->offsetU = Wrap(layer->offsetU + layer->dx * dt);
        layer->offsetV = Wrap(layer->offsetV + layer->dy * dt);
        SVertex* v = layer->vertices.data;
        for (int i = 0; i < kLayerVertices; ++i) {
            v[i].u = layer->baseU[static_cast<size_t>(i)] + layer->offsetU;
            v[i].v = layer->baseV[static_cast<size_t>(i)] + layer->offsetV;
        }
    }
}

void CFog::Render()
{
    TTexture* picture = texture.GetTexture().GetRaw();
    if (!RenderContext || !picture || layers.empty())
        return;
    RenderContext->SetFilter(1);
    RenderContext->SetBlendMode(0);
    picture->Bind();
    // The vertices live in memory and each draw sends them as they are now.
    for (auto& layer : layers)
        layer->vertices.Draw(0, kQuadList, 10);
}
