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

float CParticleCurve::Evaluate(float x) const
{
    if (bound)
        return bound->Get();
    if (keys.empty())
        return 1;
    if (keys.size() == 1)
        return keys[0].second;
    size_t next = 1;
    while (keys[next].first < x)
        if (++next == keys.size())
            return 0;
    const auto& [t0, v0] = keys[next - 1];
    const auto& [t1, v1] = keys[next];
    // Two keys at one time make a step, not a division by zero.
    if (t1 == t0)
        return v0;
    return v0 + (v1 - v0) * (x - t0) / (t1 - t0);
}

namespace {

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
