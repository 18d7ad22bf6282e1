#pragma once
#include <vector>

#include "engine/util/TMath.h"

// Per-component arithmetic of the spline evaluations, in single precision and in
// the order of the formulas, so that a float and a vector spline give the same
// bits per component.
namespace spline_math {
inline float Lerp(float a, float b, float s) { return a + s * (b - a); }
inline TVec2 Lerp(const TVec2& a, const TVec2& b, float s) { return {Lerp(a.x, b.x, s), Lerp(a.y, b.y, s)}; }

inline float Tangent(float prev, float cur, float next, float k)
{
    float d0 = cur - prev;
    float d1 = next - cur;
    return d0 + k * (d1 - d0);
}
inline TVec2 Tangent(const TVec2& p, const TVec2& c, const TVec2& n, float k)
{
    return {Tangent(p.x, c.x, n.x, k), Tangent(p.y, c.y, n.y, k)};
}

inline float Hermite(float p0, float p1, float m0, float m1, float s)
{
    float s2 = s * s;
    float s3 = s2 * s;
    return p0 + m0 * s + (3 * p1 - 3 * p0 - 2 * m0 - m1) * s2 + (2 * p0 - 2 * p1 + m0 + m1) * s3;
}
inline TVec2 Hermite(const TVec2& p0, const TVec2& p1, const TVec2& m0, const TVec2& m1, float s)
{
    return {Hermite(p0.x, p1.x, m0.x, m1.x, s), Hermite(p0.y, p1.y, m0.y, m1.y, s)};
}
} // namespace spline_math

// Keys over time with linear or cubic Hermite evaluation; T is float or TVec2.
// Scene code edits the keys of loaded functions in place before starting them.
template <class T>
class TSplineFunc {
public:
    struct SKey {
        float t;
        T value;
        float k;
    };

    virtual ~TSplineFunc() = default;

    // Inserts behind the keys of equal time; the index, or -1 when appended at the end.
    int AddKey(float t, const T& value, float k = 0.5f)
    {
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i].t > t) {
                keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(i), SKey{t, value, k});
                return static_cast<int>(i);
            }
        }
        keys.push_back(SKey{t, value, k});
        return -1;
    }

    float GetEndTime() const { return keys.empty() ? 0.0f : keys.back().t; }

    // The smallest i >= 1 with x <= key[i].t; past the end 0 with wrap, else -1.
    int FindSegment(float x) const
    {
        for (size_t i = 1; i < keys.size(); ++i)
            if (x <= keys[i].t)
                return static_cast<int>(i);
        return wrap ? 0 : -1;
    }

    // Value difference per segment; the first and the last key are flat.
    T GetTangent(int j) const
    {
        int count = static_cast<int>(keys.size());
        if (j <= 0 || j >= count - 1)
            return T{};
        return spline_math::Tangent(keys[j - 1].value, keys[j].value, keys[j + 1].value, keys[j].k);
    }

    T EvaluateLinear(float x) const
    {
        int i = FindSegment(x);
        // Past the end of a wrapping spline the linear form holds the last key for
        // that one update, as a spline without wrap would.
        if (i <= 0)
            return keys.empty() ? T{} : keys.back().value;
        const SKey& a = keys[i - 1];
        const SKey& b = keys[i];
        if (a.value == b.value || b.t == a.t)
            return b.value;
        float s = (x - a.t) / (b.t - a.t);
        return spline_math::Lerp(a.value, b.value, s);
    }

    T EvaluateSmooth(float x) const
    {
        int i = FindSegment(x);
        if (i < 0 || keys.empty())
            return keys.empty() ? T{} : keys.back().value;
        int ia = i == 0 ? static_cast<int>(keys.size()) - 1 : i - 1;
        const SKey& a = keys[ia];
        const SKey& b = keys[i];
        // Two keys at one time leave no fraction: the later key holds.
        if (a.value == b.value || b.t == a.t)
            return b.value;
        float s = (x - a.t) / (b.t - a.t);
        return spline_math::Hermite(a.value, b.value, GetTangent(ia), GetTangent(i), s);
    }

    std::vector<SKey> keys;
    bool wrap = false;
};
