#pragma once
#include <bit>
#include <cmath>
#include <cstdint>

// Two floats; the vector of every position, size and scale on the canvas.
struct TVec2 {
    float x = 0, y = 0;

    TVec2() = default;
    TVec2(float x_, float y_) : x(x_), y(y_) {}

    // (x·x + y·y) raised to the power 0.5, as a square root: the correctly
    // rounded value (the library's powf is off by one in the last place for
    // about one float in 1,600). Inline, as Normalize: particles call both for
    // every particle of every frame.
    float Length() const { return std::sqrt(x * x + y * y); }
    // Divides by the length in place unless the length truncates to 0 (so a
    // vector shorter than one unit stays as it is); returns the result.
    inline TVec2 Normalize();
    // Rotates by a radians in place.
    void Rotate(float a);
    void Zero() { x = y = 0; }

    bool operator!=(const TVec2& o) const { return x != o.x || y != o.y; }
    bool operator==(const TVec2& o) const { return x == o.x && y == o.y; }
    TVec2 operator+(const TVec2& o) const { return {x + o.x, y + o.y}; }
    TVec2 operator-(const TVec2& o) const { return {x - o.x, y - o.y}; }
    TVec2 operator*(float s) const { return {x * s, y * s}; }
    TVec2 operator/(float s) const { return {x / s, y / s}; }
    TVec2& operator+=(const TVec2& o) { x += o.x; y += o.y; return *this; }
    TVec2& operator-=(const TVec2& o) { x -= o.x; y -= o.y; return *this; }
    TVec2& operator*=(float s) { x *= s; y *= s; return *this; }
    TVec2& operator/=(float s) { x /= s; y /= s; return *this; }
};

struct TVec3 {
    float x = 0, y = 0, z = 0;

    TVec3() = default;
    TVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    explicit TVec3(const TVec2& v) : x(v.x), y(v.y), z(0) {}
    void Zero() { x = y = z = 0; }

    TVec3 operator+(const TVec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    TVec3 operator-(const TVec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    TVec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    TVec3 operator/(float s) const { return {x / s, y / s, z / s}; }
};

struct TVec4 {
    float x = 0, y = 0, z = 0, w = 1;

    TVec4() = default;
    TVec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    explicit TVec4(const TVec2& v) : x(v.x), y(v.y), z(0), w(1) {}
    explicit TVec4(const TVec3& v) : x(v.x), y(v.y), z(v.z), w(1) {}
    void Zero() { x = y = z = w = 0; }

    TVec4 operator+(const TVec4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    TVec4 operator-(const TVec4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    TVec4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    TVec4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
};

struct TPoint {
    int x = 0, y = 0;

    TPoint() = default;
    TPoint(int x_, int y_) : x(x_), y(y_) {}
    TPoint operator-(const TPoint& o) const { return {x - o.x, y - o.y}; }
    bool operator==(const TPoint& o) const { return x == o.x && y == o.y; }
};

struct TRect {
    int left = 0, top = 0, right = 0, bottom = 0;

    TRect() = default;
    TRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    void Zero() { left = top = right = bottom = 0; }
    // Sizes held at the int range: a damaged sheet or description can give
    // corners whose difference does not fit.
    int Width() const { return Span(left, right); }
    int Height() const { return Span(top, bottom); }
    bool operator==(const TRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }

private:
    static int Span(int from, int to)
    {
        const int64_t span = int64_t{to} - from;
        return span > INT32_MAX ? INT32_MAX : span < INT32_MIN ? INT32_MIN : static_cast<int>(span);
    }
};

// Four bytes kept in the order given (colours are stored B, G, R, A).
struct TColor {
    uint8_t c[4] = {0, 0, 0, 0};

    TColor() = default;
    TColor(uint8_t a, uint8_t b, uint8_t c2, uint8_t d) : c{a, b, c2, d} {}
};

// Row-major 4 × 4 matrix; points are row vectors multiplied on the left
// (v' = v × M), so the translation lives in row 3.
struct TMatrix4 {
    float m[16];

    TMatrix4() { Identity(); }
    void Identity();
    float& operator()(int r, int c) { return m[4 * r + c]; }
    float operator()(int r, int c) const { return m[4 * r + c]; }

    // out = a × b; out may be a or b.
    static void Multiply(TMatrix4& out, const TMatrix4& a, const TMatrix4& b);
    TMatrix4 operator*(const TMatrix4& b) const;

    void Translate(float tx, float ty);
    void Rotate(float a);
    void Scale(float sx, float sy);
    void Scale(float s) { Scale(s, s); }
    // Writes scale, rotation and translation; every other element keeps its value.
    void SetTransform(float angle, float tx, float ty, float sx, float sy);
    void SetTransform(float s, float angle, float tx, float ty) { SetTransform(angle, tx, ty, s, s); }
    void TranslateScaleRotate(float s, float angle, float tx, float ty);
    void TranslateScaleRotate(float sx, float sy, float angle, float tx, float ty);

    TVec4 Transform(const TVec4& v) const;
    // Transforms the two corners with w = 0 (no translation), truncating toward zero.
    void TransformRect(TRect& rect) const;
};

// Even-odd test of (px, py) against the quadrilateral (xs[i], ys[i]) with
// half-open y ranges per edge.
bool PointInQuad(const float ys[4], const float xs[4], float px, float py);

// lo + (rand mod 10000) steps of (hi - lo) / 10000; hi when hi < lo (no draw).
float RandomFloat(float lo, float hi);
// RandomFloat(0, n) truncated: 0..n-1.
int RandomInt(int n);
float AngleFromCosine(float x);
// The value moved towards the target by step (its size), stopping exactly on
// the target instead of passing it: a glide that comes to rest.
float GlideTowards(float value, float target, float step);

// Truncation toward zero that saturates at the type's limits (NaN gives 0):
// numbers from descriptions and animations can be anything, and an
// out-of-range conversion must not be left to chance.
// Inline: colour channels and alpha bytes of every particle go through it.
inline int TruncToInt(double v)
{
    if (!(v > -2147483648.0))
        return v != v ? 0 : -2147483647 - 1;
    if (v >= 2147483647.0)
        return 2147483647;
    return static_cast<int>(v);
}
int16_t TruncToInt16(double v);
// The low byte of TruncToInt: a colour channel or alpha byte from a float
// (values outside 0..255 wrap as a byte does; NaN gives 0).
uint8_t TruncToByte(double v);
// A fraction held within 0..1; NaN gives 0.
float ClampUnit(float v);
// Equal bit for bit (a NaN equals itself, 0 and -0 differ): inputs kept to
// skip recomputing compare so.
inline bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

constexpr float kPi = 3.14159265358979323846f;

inline TVec2 TVec2::Normalize()
{
    float len = Length();
    // Saturating: an endless or undefined length must not overflow the test.
    if (TruncToInt(len) != 0) {
        x /= len;
        y /= len;
    }
    return *this;
}
