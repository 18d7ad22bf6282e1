#pragma once
#include <emmintrin.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "animation/CHandle.h"

class CParticleSystem;
class TXmlNode;

// A value and its spread: each draw gives the value, or with a spread a
// random value in [value − spread/2, value + spread/2].
struct SSpread {
    float value = 0;
    float spread = 0;

    SSpread() = default;
    SSpread(float v, float s) : value(v), spread(s) {}
    // Draws from the engine's generator only when the spread is not 0.
    float Draw() const;
};

// A keyframe curve over a particle's life fraction, or the value of a bound
// handle when it has one.
class CParticleCurve {
public:
    // With a bound handle its value; with no key 1; with one key its value;
    // else the line through the two keys around x (the first segment extended
    // below its start), and 0 after the last key. Inline: every particle
    // evaluates six curves per update.
    float Evaluate(float x) const
    {
        if (bound)
            return bound->Get();
        const size_t n = keys.size();
        if (n == 0)
            return 1;
        if (n == 1)
            return keys[0].second;
        const size_t next = Segment(x);
        return next == n ? 0 : Interpolate(next, x);
    }
    // For a curve of two keys or more: the index of the first key after the
    // one at or before x (1 when x lies before the second key), or the number
    // of keys when x lies after the last.
    size_t Segment(float x) const
    {
        size_t next = 1;
        while (keys[next].first < x)
            if (++next == keys.size())
                break;
        return next;
    }
    // The value at x on the line from key next − 1 to key next.
    float Interpolate(size_t next, float x) const
    {
        const auto& [t0, v0] = keys[next - 1];
        const auto& [t1, v1] = keys[next];
        // Two keys at one time make a step, not a division by zero.
        if (t1 == t0)
            return v0;
        return v0 + (v1 - v0) * (x - t0) / (t1 - t0);
    }
    void AddKey(float t, float value)
    {
        keys.emplace_back(t, value);
        ++version;
    }
    // The first and the last key take the value; a curve without keys gets one.
    void SetEnds(float value);
    // The handle must outlive the curve (the parameters own both).
    void Bind(CFloatHandle* handle)
    {
        bound = handle;
        ++version;
    }
    bool IsBound() const { return bound != nullptr; }
    const std::vector<std::pair<float, float>>& GetKeys() const { return keys; }
    // Counts the changes of keys and binding.
    unsigned GetVersion() const { return version; }

private:
    CFloatHandle* bound = nullptr;
    std::vector<std::pair<float, float>> keys;  // (t, value) in the order given
    unsigned version = 0;
};

// What every particle of one emitter is made from: the CREATOR element's value
// pairs and curves. Owned by the emitter; its colour handles "r", "g" and "b"
// are children of the particle system, so animations can tint the particles.
class CParticleParams {
public:
    explicit CParticleParams(CParticleSystem* system);
    ~CParticleParams();
    CParticleParams(const CParticleParams&) = delete;
    CParticleParams& operator=(const CParticleParams&) = delete;

    // Reads a CREATOR element.
    void Load(TXmlNode& node);
    // The colour curves at life fraction f, each times factor and truncated
    // to a byte: 0xAARRGGBB. Inline: every particle asks at every step.
    uint32_t ColourAt(float f, float factor) const
    {
        if (!ColourTimesShared())
            return ColourOfEachCurve(f, factor);
        // The curves' own search and arithmetic (CParticleCurve::Segment and
        // Interpolate), each operation done for the four channels in one go:
        // lane by lane the same results.
        const size_t n = colourKeys.size();
        size_t next = 1;
        while (colourKeys[next].t < f)
            if (++next == n)
                return 0;  // past the last key every curve is 0, and so is every byte
        const SColourKey& k0 = colourKeys[next - 1];
        const SColourKey& k1 = colourKeys[next];
        __m128 value = _mm_load_ps(k0.value);
        if (k1.t != k0.t) {
            const __m128 along = _mm_mul_ps(_mm_load_ps(k1.rise), _mm_set1_ps(f - k0.t));
            value = _mm_add_ps(value, _mm_div_ps(along, _mm_set1_ps(k1.t - k0.t)));
        }
        return PackChannels(_mm_mul_ps(value, _mm_set1_ps(factor)));
    }

    SSpread life;
    SSpread speed;
    SSpread velocityX, velocityY;
    // The acceleration scales a zero vector and the friction is only carried
    // along: neither moves a particle.
    SSpread acceleration;
    SSpread friction;
    SSpread angle{1.0f, 0};    // radians
    SSpread spin;              // radians per second
    SSpread size{1.0f, 0};
    SSpread wobblePhase, wobbleCycles;
    SSpread wobbleAmplitude{1.0f, 0};
    float gravity = 0;
    TVec2 gravityDirection{0, 1};  // down the canvas

    CParticleCurve wobble, sizeCurve, alpha, red, green, blue;
    CFloatHandle r, g, b;

private:
    void LoadChild(TXmlNode& child);
    // The owning system's name, for the lines of the readers.
    std::string SystemName() const;
    void LoadColor(TXmlNode& node);
    // True when no colour curve is bound and all four have the same key
    // times (as COLOR keys have), so that one search and one four-lane
    // interpolation serve all four; the keys are then gathered in colourKeys.
    // Kept for the curves' versions it was found for: inline, every particle
    // asks at every step, and the answer rarely changes.
    bool ColourTimesShared() const
    {
        if (alpha.GetVersion() == sharedVersions[0] && red.GetVersion() == sharedVersions[1] &&
            green.GetVersion() == sharedVersions[2] && blue.GetVersion() == sharedVersions[3])
            return colourShared;
        return FindColourTimesShared();
    }
    bool FindColourTimesShared() const;
    uint32_t ColourOfEachCurve(float f, float factor) const;
    // Four channels truncated toward zero as TruncToInt does, each keeping
    // its low byte, packed lowest lane first. The processor's truncation
    // answers 0x80000000 (low byte 0) for NaN and for every value out of
    // range; TruncToInt saturates 2^31 and above to 0x7FFFFFFF instead, whose
    // low byte is 0xFF.
    static uint32_t PackChannels(__m128 values)
    {
        __m128i bytes = _mm_cvttps_epi32(values);
        const __m128i high = _mm_castps_si128(_mm_cmpge_ps(values, _mm_set1_ps(2147483648.0f)));
        bytes = _mm_and_si128(_mm_or_si128(bytes, high), _mm_set1_epi32(0xFF));
        bytes = _mm_packs_epi32(bytes, bytes);
        bytes = _mm_packus_epi16(bytes, bytes);
        return static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
    }
    void GatherColourKeys() const;

    // One key time of the four colour curves: the values and, from the key
    // before, their rises, in the lane order blue, green, red, alpha (the
    // bytes of 0xAARRGGBB from the lowest up).
    struct SColourKey {
        float t;
        alignas(16) float value[4];
        alignas(16) float rise[4];
    };

    CParticleSystem* system;
    mutable unsigned sharedVersions[4] = {~0u, ~0u, ~0u, ~0u};
    mutable bool colourShared = false;
    mutable std::vector<SColourKey> colourKeys;
};
