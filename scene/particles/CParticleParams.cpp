/*
 * Turns a CREATOR element into the spreads and curves from which particles are made, and works out
 * their colours over life. Load hands each child element to LoadChild, which fills value pairs
 * directly and curves key by key. Colour lookups have two routes: one search over gathered keys
 * when the four curves share their key times, otherwise an evaluation of each curve. Curve
 * versions tell when the gathered keys are out of date, so a change to keys or binding must raise
 * the version.
 */
#include "scene/particles/CParticleParams.h"

#include <cmath>

#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/StringUtil.h"
#include "engine/util/TRandom.h"
#include "scene/particles/CParticleSystem.h"

float SSpread::Draw() const
{
    if (spread == 0)
        return value;
    // The range is centred on the value: 10 with a spread of 4 gives 8 to 12, both ends included.
    return value - spread / 2 + static_cast<float>(EngineRand()) / kRandMax * spread;
}

void CParticleCurve::SetEnds(float value)
{
    // Raised before the early return, so both paths make the gathered colour keys stale.
    ++version;
    if (keys.empty()) {
        keys.emplace_back(0.0f, value);
        return;
    }
    // Inner keys stay: values 1, 5, 1 set to 3 become 3, 5, 3. With a single key, front and back
    // are the same one.
    keys.front().second = value;
    keys.back().second = value;
}

namespace {

// Truncated toward zero; of a value outside 0..255 only the low byte stays.
inline uint32_t Channel(float value, float factor)
{
    // The mask wraps instead of clamping: 300 becomes 44, and −1 becomes 255.
    return static_cast<uint32_t>(TruncToInt(value * factor)) & 0xFFu;
}

// A number of the CREATOR element or one of its children; the line names the
// system and the element's tag.
float Attr(const std::string& system, const TXmlNode& node, const char* key, SNumberRange range)
{
    return static_cast<float>(
        ReadNumber("particles", system, node.GetName() + " " + key, node.GetAttribute(key), range));
}

SSpread Pair(const std::string& system, TXmlNode& node, const char* value, const char* spread, SNumberRange range)
{
    return SSpread(Attr(system, node, value, range), Attr(system, node, spread, range));
}

// Every VAL child of a curve element: the key (t, value of the attribute), t a share of the life.
void LoadKeys(const std::string& system, TXmlNode& node, CParticleCurve& curve, const char* valueKey,
              SNumberRange range)
{
    // Keys are appended in document order without sorting, and the curve's search walks forward,
    // so the VAL elements must come with rising t. A second element of the same kind extends the
    // curve.
    TXmlNode* val = nullptr;
    while (node.NextChild(&val))
        if (val->IsName("VAL"))
            curve.AddKey(Attr(system, *val, "t", kUnitRange), Attr(system, *val, valueKey, range));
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

// Goes through the raw system pointer, so the system must still be alive here; the handles leave
// it before they are destroyed as members.
CParticleParams::~CParticleParams()
{
    if (system) {
        system->DropHandle(r);
        system->DropHandle(g);
        system->DropHandle(b);
    }
}

// The three handles take part in the colours only once LoadColor has bound them to the curves.
void CParticleParams::Load(TXmlNode& node)
{
    // The integer part of each number, kept as a float. Colour values are on the
    // 0..255 scale; of one outside it a particle keeps the low byte.
    for (CFloatHandle* channel : {&r, &g, &b})
        channel->Set(std::trunc(Attr(SystemName(), node, channel->GetName().c_str(), kCoordinateRange)));
    TXmlNode* child = nullptr;
    while (node.NextChild(&child))
        LoadChild(*child);
}

void CParticleParams::LoadChild(TXmlNode& child)
{
    const std::string owner = SystemName();
    if (child.IsName("LIFETIME")) {
        life = Pair(owner, child, "val", "dif", kTimeRange);
    } else if (child.IsName("VEL")) {
        // Either attribute selects the per-axis form, which leaves speed untouched; the plain form
        // leaves both axis velocities untouched.
        if (child.GetAttribute("x").empty() && child.GetAttribute("y").empty()) {
            speed = Pair(owner, child, "val", "dif", kSpeedRange);
        } else {
            velocityX = Pair(owner, child, "x", "xd", kSpeedRange);
            velocityY = Pair(owner, child, "y", "yd", kSpeedRange);
        }
    } else if (child.IsName("GRAV")) {
        gravity = Attr(owner, child, "val", kSpeedRange);
    } else if (child.IsName("ANGLE")) {
        angle = Pair(owner, child, "val", "val_dif", kCoordinateRange);
        spin = Pair(owner, child, "spin", "spin_dif", kSpeedRange);
    } else if (child.IsName("FRIC")) {
        friction = Pair(owner, child, "val", "dif", kSpeedRange);
    } else if (child.IsName("ACC")) {
        acceleration = Pair(owner, child, "val", "dif", kSpeedRange);
    } else if (child.IsName("SCALE")) {
        // Without "val" the size keeps its earlier value, 1 by default, while the spread is read
        // regardless.
        if (!child.GetAttribute("val").empty())
            size.value = Attr(owner, child, "val", kSizeRange);
        size.spread = Attr(owner, child, "dif", kSizeRange);
        LoadKeys(owner, child, sizeCurve, "val", kSizeRange);
    } else if (child.IsName("TANGENT")) {
        wobblePhase = Pair(owner, child, "phase", "phase_d", kCoordinateRange);
        wobbleCycles = Pair(owner, child, "cir_c", "cir_c_d", kCoordinateRange);
        wobbleAmplitude = Pair(owner, child, "ampl", "ampl_d", kCoordinateRange);
        LoadKeys(owner, child, wobble, "val", kCoordinateRange);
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
        // Colour values are on the 0..255 scale; of one outside it a particle keeps the low byte.
        const std::string owner = SystemName();
        // One t goes to all four curves, which is what lets them share a single search later.
        const float t = Attr(owner, *val, "t", kUnitRange);
        alpha.AddKey(t, Attr(owner, *val, "a", kCoordinateRange));
        red.AddKey(t, Attr(owner, *val, "r", kCoordinateRange));
        green.AddKey(t, Attr(owner, *val, "g", kCoordinateRange));
        blue.AddKey(t, Attr(owner, *val, "b", kCoordinateRange));
    }
    // Any non-empty text switches this on, even "false". The bound curves then ignore their keys
    // and follow the handles, while alpha still follows its own.
    if (!node.GetAttribute("custom_color").empty()) {
        red.Bind(&r);
        green.Bind(&g);
        blue.Bind(&b);
    }
}

std::string CParticleParams::SystemName() const { return system ? system->GetName() : std::string(); }

// Versions are noted before the outcome is known, so a "no" is remembered as well and not worked
// out again at every step. Two keys are the minimum because curves with none or one give a
// constant, which the shared interpolation does not handle.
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
        // Times must be exactly equal, since alpha's alone are kept for all four.
        for (size_t k = 0; k < times.size() && colourShared; ++k)
            colourShared = other[k].first == times[k].first;
    }
    if (colourShared)
        GatherColourKeys();
    return colourShared;
}

// Rises are stored ahead so that a lookup needs no subtraction of values. With alpha 0 at t = 0
// and 255 at t = 0.5 the second rise is 255; at f = 0.25 that gives 0 + 255 × 0.25 / 0.5 = 127.5,
// and with factor 1 the byte 127.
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

// The route for bound curves, differing key times or fewer than two keys. Alpha 255, red 128,
// green 0 and blue 64 with factor 1 pack to 0xFF800040.
uint32_t CParticleParams::ColourOfEachCurve(float f, float factor) const
{
    return Channel(alpha.Evaluate(f), factor) << 24 | Channel(red.Evaluate(f), factor) << 16 |
           Channel(green.Evaluate(f), factor) << 8 | Channel(blue.Evaluate(f), factor);
}
