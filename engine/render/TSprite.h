#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/IRenderDevice.h"
#include "engine/util/TMath.h"
#include "engine/util/TSafePointer.h"

class TTexture;
class TVertexBuffer;

// Flags of a sprite.
enum : int {
    kSpritePivot = 0x01,       // SetCenter was called
    kSpriteSource = 0x02,      // SetSourceRect was called
    kSpriteFlipX = 0x04,
    kSpriteFlipY = 0x08,
    kSpritePixelSnap = 0x10,   // transformed positions truncated to whole units
};

// The engine's drawable picture: one textured quad with a position, pivot,
// angle, scale, colour and alpha, an optional source rectangle, flips and a hit
// test that can look at the picture's alpha. Owned by sprite, text and
// cell-grid models. Vertices are kept untransformed (relative to the pivot) and
// transformed into the vertex buffer that Draw sends.
class TSprite {
public:
    TSprite();
    virtual void SetAlpha(float a);
    virtual ~TSprite();
    virtual void SetTexture(const TSafePointer<TTexture*>& p);
    // The shared asset map's texture of that name.
    virtual void LoadTexture(const std::string& name);
    virtual void SetSourceRect(int left, int top, int right, int bottom);
    virtual void SetCenter(float centerX, float centerY);
    // Inside the transformed quad; with testAlpha the texel there must be opaque.
    virtual bool HitTest(const TPoint& point, bool testAlpha);
    virtual void Draw();
    virtual void Transform();
    virtual void RebuildQuad();

    TSafePointer<TTexture*> GetTexture() const;
    int GetWidth() const;
    int GetHeight() const;
    void GetSourceRect(int& left, int& top, int& right, int& bottom) const;
    void SetColor(float r, float g, float b, float a);
    void SetFlip(bool fx, bool fy);
    bool TestAlpha(const TPoint& point, int minAlpha);
    void SetBlendMode(int mode) { blendMode = mode; }
    void SetFilterMode(int mode) { filterMode = mode; }
    void EnablePixelSnap() { flags |= kSpritePixelSnap; }
    void ClearFlags(int mask) { flags &= ~mask; }
    bool TestFlags(int mask) const { return (flags & mask) != 0; }
    // Where a change to what the sprite draws is counted (Transform, SetCenter,
    // SetAlpha to another value, SetColor), or null: an owner that skips its
    // update while its inputs stand still learns that someone else changed
    // the sprite. A field written directly shows only once Transform runs.
    void CountChangesIn(unsigned* count) { changeCount = count; }

    TSafePointer<TTexture*> texture;
    std::vector<SVertex> vertices;  // untransformed, relative to the pivot
    SVertex* bufferData = nullptr;  // the vertex buffer's vertices, transformed
    std::unique_ptr<TVertexBuffer> vertexBuffer;
    float x = 0, y = 0;
    float cx = 0, cy = 0;
    float angle = 0;
    float sx = 1, sy = 1;
    float alpha = 1;
    TMatrix4 matrix;
    int flags = 0;
    TColor color{255, 255, 255, 255};  // B, G, R, A
    int srcLeft = 0, srcTop = 0, srcRight = 1, srcBottom = 1;
    int blendMode = 0;
    int filterMode = 0;

protected:
    void CountChange()
    {
        if (changeCount)
            ++*changeCount;
    }

    struct SNoGeometry {};
    // For kinds with other geometry: the defaults, but no vertices and no buffer.
    explicit TSprite(SNoGeometry);
    // The texture's size (its region's when the pointer carries a tag); 0 × 0
    // without a texture.
    void TextureSize(int& w, int& h) const;
    // The vertex moved by `m`, a transform made by TMatrix4::SetTransform,
    // keeping its colour and texture coordinates. Such a matrix only turns,
    // scales and moves in the plane: with z = 0 and w = 1 its other entries
    // add nothing, and z stays 0. Runs for every vertex of every sprite.
    static SVertex TransformVertex(const TMatrix4& m, const SVertex& v)
    {
        return SVertex{v.x * m(0, 0) + v.y * m(1, 0) + m(3, 0), v.x * m(0, 1) + v.y * m(1, 1) + m(3, 1), 0,
                       v.color, v.u, v.v};
    }
    // Transform beyond its common case (a turned sprite, other geometry).
    void TransformAny();
    // `matrix` for angle 0: scale and position on an identity.
    void SetUnturnedMatrix();
    // The first n transformed positions truncated to whole units.
    void SnapToPixels(size_t n);
    // The vertex colour from `color` with `alpha` as its alpha.
    uint32_t VertexColor() const;
    // Blend, filter and texture for the next draw; false when nothing can be drawn.
    bool PrepareDraw();
    void CopyToBuffer();

private:
    unsigned* changeCount = nullptr;
};

// A quad stretched across the 1280-unit canvas with its picture repeated
// (sky layers); scrolled by shifting its texture coordinates.
class TTiledSprite : public TSprite {
public:
    void RebuildQuad() override;
    // Shifts the picture by pixels (taken modulo five picture widths); call after
    // every Transform or RebuildQuad, which restore the unscrolled coordinates.
    void Scroll(float pixels);
};

// The sprite of a hidden-object item. In fold mode it is a six-vertex strip
// whose top edge slides down with a soft fading band as the item disappears.
class THogSprite : public TSprite {
public:
    ~THogSprite() override;
    void Draw() override;

    // Builds the strip from the transformed quad: the top quarter fades in from
    // transparent. The four-vertex operations are not used afterwards.
    void SplitForFold();
    // Slides the top edge toward the bottom by t (0..1); nothing when t > 1.
    void SetFold(float t);
    void UpdateFold();
    // A point of the fading band whose texel alpha is above 10; (BL.x − 1,
    // TL.y − 1) after 50 misses.
    void RandomOpaquePoint(TPoint& out);

    SVertex savedTopLeft, savedTopRight;
    float bandHeight = 0, bandV = 0;
    float foldAmount = 0;
    int foldMode = 0;
};
