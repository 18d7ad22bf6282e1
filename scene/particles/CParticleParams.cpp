#include "scene/particles/CParticleParams.h"

#include "engine/data/TXmlNode.h"
#include "engine/util/StringUtil.h"
#include "engine/util/TRandom.h"
#include "scene/particles/CParticleSystem.h"

float SSpread::Draw() const
{
    if (spread == 0)
        return value;
    return value - spread / 2 + static_cast<float>(EngineRand()) / kRandMax * spread;
}

void CParticleCurve::SetEnds(float value)
{
    ++version;
    if (keys.empty()) {
        keys.emplace_back(0.0f, value);
        return;
    }
    keys.front().second = value;
    keys.back().second = value;
}

namespace {

// Truncated toward zero; of a value outside 0..255 only the low byte stays.
inline uint32_t Channel(float value, float factor)
{
    return static_cast<uint32_t>(TruncToInt(value * factor)) & 0xFFu;
}

float Attr(TXmlNode& node, const char* key) { return StringToFloat(node.GetAttribute(key)); }

SSpread Pair(TXmlNode& node, const char* value, const char* spread)
{
    return SSpread(Attr(node, value), Attr(node, spread));
}

// Every VAL child of a curve element: the key (t, value of the attribute).
void LoadKeys(TXmlNode& node, CParticleCurve& curve, const char* valueKey)
{
    TXmlNode* val = nullptr;
    while (node.NextChild(&val))
        if (val->IsName("VAL"))
            curve.AddKey(Attr(*val, "t"), Attr(*val, valueKey));
}

} // namespace

CParticleParams::CParticleParams(CParticleSystem* system_) : r("r"), g("g"), b("b"), system(system_)
{
    if (system) {
        system->AdoptHandle(r);
        system->AdoptHandle(g);
        system->AdoptHandle(b);
    }
}

CParticleParams::~CParticleParams()
{
    if (system) {
        system->DropHandle(r);
        system->DropHandle(g);
        system->DropHandle(b);
    }
}

void CParticleParams::Load(TXmlNode& node)
{
    // The integer part of each number, kept as a float.
    r.Set(static_cast<float>(StringToInt(node.GetAttribute("r"))));
    g.Set(static_cast<float>(StringToInt(node.GetAttribute("g"))));
    b.Set(static_cast<float>(StringToInt(node.GetAttribute("b"))));
    TXmlNode* child = nullptr;
    while (node.NextChild(&child))
        LoadChild(*child);
}

void CParticleParams::LoadChild(TXmlNode& child)
{
    if (child.IsName("LIFETIME")) {
        life = Pair(child, "val", "dif");
    } else if (child.IsName("VEL")) {
        if (child.GetAttribute("x").empty() && child.GetAttribute("y").empty()) {
            speed = Pair(child, "val", "dif");
        } else {
            velocityX = Pair(child, "x", "xd");
            velocityY = Pair(child, "y", "yd");
        }
    } else if (child.IsName("GRAV")) {
        gravity = Attr(child, "val");
    } else if (child.IsName("ANGLE")) {
        angle = Pair(child, "val", "val_dif");
        spin = Pair(child, "spin", "spin_dif");
    } else if (child.IsName("FRIC")) {
        friction = Pair(child, "val", "dif");
    } else if (child.IsName("ACC")) {
        acceleration = Pair(child, "val", "dif");
    } else if (child.IsName("SCALE")) {
        if (!child.GetAttribute("val").empty())
            size.value = Attr(child, "val");
        size.spread = Attr(child, "dif");
        LoadKeys(child, sizeCurve, "val");
    } else if (child.IsName("TANGENT")) {
        wobblePhase = Pair(child, "phase", "phase_d");
        wobbleCycles = Pair(child, "cir_c", "cir_c_d");
        wobbleAmplitude = Pair(child, "ampl", "ampl_d");
        LoadKeys(child, wobble, "val");
    } else if (child.IsName("COLOR")) {
        LoadColor(child);
    }
}

void CParticleParams::LoadColor(TXmlNode& node)
{
    TXmlNode* val = nullptr;
    while (node.NextChild(&val)) {
        if (!val->IsName("VAL"))
            continue;
        const float t = Attr(*val, "t");
        alpha.AddKey(t, Attr(*val, "a"));
        red.AddKey(t, Attr(*val, "r"));
        green.AddKey(t, Attr(*val, "g"));
        blue.AddKey(t, Attr(*val, "b"));
    }
    if (!node.GetAttribute("custom_color").empty()) {
        red.Bind(&r);
        green.Bind(&g);
        blue.Bind(&b);
    }
}

bool CParticleParams::FindColourTimesShared() const
{
    const CParticleCurve* curves[4] = {&alpha, &red, &green, &blue};
    colourShared = true;
    for (int i = 0; i < 4; ++i) {
        sharedVersions[i] = curves[i]->GetVersion();
        colourShared = colourShared && !curves[i]->IsBound() && curves[i]->GetKeys().size() >= 2;
    }
    const auto& times = alpha.GetKeys();
    for (int i = 1; i < 4 && colourShared; ++i) {
        const auto& other = curves[i]->GetKeys();
        colourShared = other.size() == times.size();
        for (size_t k = 0; k < times.size() && colourShared; ++k)
            colourShared = other[k].first == times[k].first;
    }
    if (colourShared)
        GatherColourKeys();
    return colourShared;
}

void CParticleParams::GatherColourKeys() const
{
    const CParticleCurve* lanes[4] = {&blue, &green, &red, &alpha};
    colourKeys.resize(alpha.GetKeys().size());
    for (size_t k = 0; k < colourKeys.size(); ++k) {
        SColourKey& key = colourKeys[k];
        key.t = alpha.GetKeys()[k].first;
        for (int lane = 0; lane < 4; ++lane) {
            key.value[lane] = lanes[lane]->GetKeys()[k].second;
            // The first key has no segment before it.
            key.rise[lane] = k == 0 ? 0 : key.value[lane] - colourKeys[k - 1].value[lane];
        }
    }
}

uint32_t CParticleParams::ColourOfEachCurve(float f, float factor) const
{
    return Channel(alpha.Evaluate(f), factor) << 24 | Channel(red.Evaluate(f), factor) << 16 |
           Channel(green.Evaluate(f), factor) << 8 | Channel(blue.Evaluate(f), factor);
}
