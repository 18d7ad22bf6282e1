#pragma once
#include <cstddef>
#include <cstdint>

struct TMatrix4;

// One vertex of every drawn primitive: position, colour (bytes B, G, R, A in
// memory, that is 0xAARRGGBB as a number) and texture coordinates.
struct SVertex {
    float x = 0, y = 0, z = 0;
    uint32_t color = 0xFFFFFFFF;
    float u = 0, v = 0;
};
static_assert(sizeof(SVertex) == 24, "the vertex layout is 24 bytes");

// A texture of the device; 0 is "none" (and, as a render target, the screen).
using TTextureHandle = uint32_t;

// Kinds of device texture: made from a picture or blank, drawn into, or
// rewritten often (video frames).
enum : int { kTextureManaged = 0, kTextureTarget = 1, kTextureDynamic = 2 };

// Primitive modes of Draw. A quad list holds four vertices per quad, each four
// drawn as the two triangles (0, 1, 2) and (1, 2, 3) of a four-vertex strip:
// a batch of sprite-like pictures costs four vertices each, not six.
enum : int { kTriangleList = 0, kTriangleStrip = 1, kQuadList = 2 };

// How many vertices the triangles of a draw of count vertices take, three per
// triangle: a list's whole triangles, a strip's count − 2, a quad list's two
// per whole quad; 0 for an unknown mode.
constexpr int TriangleVertexCount(int mode, int count)
{
    if (count < 3)
        return 0;
    switch (mode) {
    case kTriangleList:
        return count - count % 3;
    case kTriangleStrip:
        return 3 * (count - 2);
    case kQuadList:
        return count / 4 * 6;
    default:
        return 0;
    }
}

// Writes those triangles, three vertices each, to out
// (TriangleVertexCount(mode, count) of them): what a device that draws only
// triangles sends for the draw.
inline void WriteTriangles(const SVertex* v, int count, int mode, SVertex* out)
{
    const int n = TriangleVertexCount(mode, count);
    if (mode == kTriangleList) {
        for (int i = 0; i < n; ++i)
            out[i] = v[i];
    } else if (mode == kTriangleStrip) {
        for (int i = 0; i + 2 < count; ++i, out += 3) {
            out[0] = v[i];
            out[1] = v[i + 1];
            out[2] = v[i + 2];
        }
    } else if (mode == kQuadList) {
        for (int q = 0; q + 4 <= count; q += 4, out += 6) {
            out[0] = v[q];
            out[1] = v[q + 1];
            out[2] = v[q + 2];
            out[3] = v[q + 1];
            out[4] = v[q + 2];
            out[5] = v[q + 3];
        }
    }
}

// The GPU as the render context sees it: the only door from engine code to the
// graphics machine. platform/gl implements it on OpenGL, platform/headless in
// memory for tests. Coordinates follow the engine's conventions: y of the
// screen and of every texture points down, row 0 is the top row, pixel centres
// lie on whole coordinates and texels are stored B, G, R, A.
class IRenderDevice {
public:
    virtual ~IRenderDevice() = default;

    // Shows the frame drawn since the last call; false: the device is lost.
    virtual bool Present() = 0;
    // The screen frame about to be drawn can differ from the frame presented
    // last only inside this rectangle of screen pixels (rows from the top):
    // the device may draw and show that part alone. It holds until Present;
    // a device that cannot draws and shows the whole frame.
    virtual void SetDamage(int /*x*/, int /*y*/, int /*width*/, int /*height*/) {}
    // Re-creates the screen at a new size or mode (a mode switch or a lost
    // device); textures survive. A screen frame begun before is drawn for the
    // screen as it was: it is not shown. False when the device could not be
    // restored.
    virtual bool Reset(int width, int height, bool fullscreen) = 0;
    virtual void GetScreenSize(int& width, int& height) const = 0;
    // Fills the whole current target with one colour (0xAARRGGBB).
    virtual void Clear(uint32_t argb) = 0;

    // A blank texture of width × height texels (all zero); 0 on failure.
    virtual TTextureHandle CreateTexture(int width, int height, int kind) = 0;
    virtual void ReleaseTexture(TTextureHandle texture) = 0;
    // False for an unknown handle.
    virtual bool GetTextureSize(TTextureHandle texture, int& width, int& height) const = 0;
    // The memory behind the device's textures (memory reports): their texels
    // (four bytes each, wherever the device keeps them) and the copies of
    // texels it keeps on the CPU side (made for Lock).
    virtual void GetTextureMemory(size_t& texels, size_t& copies) const = 0;
    // The texels, rows from the top, B, G, R, A each; pitch in bytes. Null when
    // the texture is unknown or cannot be read. Every Lock is paired with Unlock,
    // which sends written texels to the GPU.
    virtual uint8_t* LockTexture(TTextureHandle texture, int& pitch, bool write) = 0;
    virtual void UnlockTexture(TTextureHandle texture) = 0;
    // Writes a picture of width × height pixels, bytes R, G, B, A, rows one
    // after another, with its top-left corner at texel (x, y); what falls
    // outside the texture is left out. The way a decoded picture reaches the
    // GPU: no copy of the texture is made or kept for it.
    virtual void WriteTexture(TTextureHandle texture, int x, int y, int width, int height,
                              const uint8_t* rgba) = 0;

    // States used by the next draws.
    virtual void SetTexture(TTextureHandle texture) = 0;
    // Texture coordinates become (u·su + ou, v·sv + ov).
    virtual void SetTextureTransform(float su, float sv, float ou, float ov) = 0;
    // 0: source alpha over, 1: additive; the alpha channel accumulates as
    // src + dst·(1 − src alpha) in both, so targets keep a usable alpha.
    // 2 (glyphs into a text texture): the colour is written as it comes and
    // only the alpha accumulates, so the texture holds the text's colour
    // unscaled by its coverage, which the texture's own draw then applies
    // once (with mode 0 the edges would be darkened twice).
    virtual void SetBlendMode(int mode) = 0;
    // 0: nearest texel, 1: linear.
    virtual void SetFilter(int mode) = 0;
    // Positions are row vectors: p·world·view·projection.
    virtual void SetTransforms(const TMatrix4& world, const TMatrix4& projection,
                               const TMatrix4& view) = 0;
    // Up to four planes (a, b, c, d) in world space: a point p is kept when
    // a·p.x + b·p.y + c·p.z + d ≥ 0 for every plane whose bit is in mask.
    virtual void SetClipPlanes(const float planes[4][4], int mask) = 0;
    // Draws into the texture from now on; 0 returns to the screen.
    virtual void SetRenderTarget(TTextureHandle target) = 0;
    virtual TTextureHandle GetRenderTarget() const = 0;

    // Draws with the current states; the vertices are copied before returning.
    // The mode is one of the primitive modes above; any other draws nothing.
    virtual void Draw(const SVertex* vertices, int count, int mode) = 0;
    // Reads a rectangle of the current target, rows from the top, B, G, R, A.
    virtual bool ReadPixels(int x, int y, int width, int height, uint8_t* bgra) = 0;
};
