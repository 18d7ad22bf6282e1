/*
 * Provides 2D vector and 4x4 matrix transforms, a point-in-quad test, random ranges and saturating
 * conversions. Points are row vectors multiplied from the left, and Translate, Rotate and Scale
 * multiply the matrix on its right, so each new step acts after those already in the matrix. The
 * order of calls therefore changes the result.
 */
#include "engine/util/TMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/util/TRandom.h"

void TVec2::Rotate(float a)
{
    // The negated angle and the signs below cancel out: (1, 0) turned by a quarter circle becomes
    // (0, 1).
    float c = std::cos(-a), s = std::sin(-a);
    float nx = x * c + y * s;
    float ny = -x * s + y * c;
    x = nx;
    y = ny;
}

void TMatrix4::Identity()
{
    std::memset(m, 0, sizeof(m));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void TMatrix4::Multiply(TMatrix4& out, const TMatrix4& a, const TMatrix4& b)
{
    // The product is gathered in a local array, so out may be the same matrix as a or b.
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.m[4 * i + k] * b.m[4 * k + j];
            r[4 * i + j] = sum;
        }
    std::memcpy(out.m, r, sizeof(r));
}

TMatrix4 TMatrix4::operator*(const TMatrix4& b) const
{
    TMatrix4 out;
    Multiply(out, *this, b);
    return out;
}

// Translate, Rotate and Scale multiply by a matrix that differs from the
// identity in a few elements only: the products are written out, each row
// giving the same sums as the full multiplication.
void TMatrix4::Translate(float tx, float ty)
{
    for (int i = 0; i < 4; ++i) {
        float* row = m + 4 * i;
        row[0] += row[3] * tx;
        row[1] += row[3] * ty;
    }
}

void TMatrix4::Rotate(float a)
{
    const float c = std::cos(a), s = std::sin(a);
    for (int i = 0; i < 4; ++i) {
        float* row = m + 4 * i;
        // Both old values are saved first, since the second sum still needs the x that the first
        // assignment overwrites.
        const float x = row[0], y = row[1];
        row[0] = x * c + y * -s;
        row[1] = x * s + y * c;
    }
}

void TMatrix4::Scale(float sx, float sy)
{
    for (int i = 0; i < 4; ++i) {
        m[4 * i] *= sx;
        m[4 * i + 1] *= sy;
    }
}

// Scales, then rotates, then moves by an unscaled tx, ty. Elements not assigned here keep their
// old values, so the matrix needs suitable ones beforehand.
void TMatrix4::SetTransform(float angle, float tx, float ty, float sx, float sy)
{
    float c = std::cos(angle), s = std::sin(angle);
    (*this)(0, 0) = sx * c;
    (*this)(0, 1) = sx * s;
    (*this)(1, 0) = -sy * s;
    (*this)(1, 1) = sy * c;
    (*this)(2, 2) = 1.0f;
    (*this)(3, 0) = tx;
    (*this)(3, 1) = ty;
}

void TMatrix4::TranslateScaleRotate(float s, float angle, float tx, float ty)
{
    TranslateScaleRotate(s, s, angle, tx, ty);
}

void TMatrix4::TranslateScaleRotate(float sx, float sy, float angle, float tx, float ty)
{
    // Translating first means the offset is itself scaled and rotated: starting from the identity,
    // tx 10 and scale 2 at angle 0 leave an offset of 20.
    Translate(tx, ty);
    Scale(sx, sy);
    Rotate(angle);
}

TVec4 TMatrix4::Transform(const TVec4& v) const
{
    TVec4 out;
    float* o = &out.x;
    for (int i = 0; i < 4; ++i)
        o[i] = v.x * (*this)(0, i) + v.y * (*this)(1, i) + v.z * (*this)(2, i) + v.w * (*this)(3, i);
    return out;
}

void TMatrix4::TransformRect(TRect& rect) const
{
    // With w at 0 the matrix's fourth row drops out, so the rectangle is scaled and rotated but
    // not moved.
    TVec4 a = Transform(TVec4(static_cast<float>(rect.left), static_cast<float>(rect.top), 0, 0));
    TVec4 b = Transform(TVec4(static_cast<float>(rect.right), static_cast<float>(rect.bottom), 0, 0));
    rect.left = TruncToInt(a.x);
    rect.top = TruncToInt(a.y);
    rect.right = TruncToInt(b.x);
    rect.bottom = TruncToInt(b.y);
}

// Casts a ray to the left and flips the answer at each edge crossed. In a square from 0 to 10, a
// point at x 5 crosses one side and is inside; at x 15 it crosses two and is outside. Note that ys
// comes before xs.
bool PointInQuad(const float ys[4], const float xs[4], float px, float py)
{
    static const int edges[4][2] = {{0, 3}, {1, 0}, {2, 1}, {3, 2}};
    bool inside = false;
    for (const auto& e : edges) {
        float xa = xs[e[0]], ya = ys[e[0]], xb = xs[e[1]], yb = ys[e[1]];
        // Each range includes its lower end only, so a corner shared by two edges is not counted
        // twice, and a horizontal edge never matches, which keeps the division below from dividing
        // by zero.
        bool inRange = (ya <= py && py < yb) || (yb <= py && py < ya);
        if (!inRange)
            continue;
        float cross = xa + (py - ya) * (xb - xa) / (yb - ya);
        if (cross < px)
            inside = !inside;
    }
    return inside;
}

float RandomFloat(float lo, float hi)
{
    if (hi < lo)
        return hi;
    double step = (static_cast<double>(hi) - lo) / 10000.0;
    // The range is cut into 10000 steps and the largest remainder is 9999, so 0 to 5 yields at
    // most 4.9995 before rounding.
    return static_cast<float>(lo + (EngineRand() % 10000) * step);
}

float GlideTowards(float value, float target, float step)
{
    // The min stops overshoot: 9 going to 10 in steps of 3 lands on 10.
    if (target > value)
        return std::min(value + step, target);
    if (target < value)
        return std::max(value - step, target);
    return value;
}

// Truncation keeps the result below a small positive n, so 5 gives at most 4; a negative n comes
// back unchanged.
int RandomInt(int n) { return static_cast<int>(RandomFloat(0.0f, static_cast<float>(n))); }

float AngleFromCosine(float x) { return std::acos(x); }

// Keeps the low eight bits instead of clamping: 300 becomes 44 and -1 becomes 255.
uint8_t TruncToByte(double v) { return static_cast<uint8_t>(TruncToInt(v) & 0xFF); }

// The negated comparison also sends NaN to 0.
float ClampUnit(float v) { return !(v > 0) ? 0.0f : v > 1 ? 1.0f : v; }

int16_t TruncToInt16(double v)
{
    // Written as a negation so that NaN enters this branch too, where v != v picks it out and
    // gives 0.
    if (!(v > -32768.0))
        return v != v ? 0 : -32768;
    if (v >= 32767.0)
        return 32767;
    return static_cast<int16_t>(v);
}
