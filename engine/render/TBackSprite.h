#pragma once
#include "engine/render/TSprite.h"

struct TTextureRegion;

// A full-screen background 1280 units wide drawn from two pictures: the left
// part as stored, and the right part, which the sheet keeps turned 90 degrees
// clockwise so that both fit 1024 × 1024 sheets. Eight vertices: the left quad
// (0-3) and the right quad (4-7), each bottom-left, top-left, bottom-right,
// top-right. Its geometry is fixed when it is made.
class TBackSprite : public TSprite {
public:
    // Two 1024 × 768 quads centred on the position (for screen captures).
    TBackSprite();
    // From the regions of the two halves (the right one stored turned). The
    // regions are not owned and must outlive the sprite (they live in a layered image).
    TBackSprite(const TTextureRegion& left, const TTextureRegion& right);
    ~TBackSprite() override;

    void SetAlpha(float a) override;
    // True when the point lies in exactly one of the two quads; the alpha test is not used.
    bool HitTest(const TPoint& point, bool testAlpha) override;
    void Draw() override;
    void Transform() override;
    // The geometry is fixed: nothing to rebuild.
    void RebuildQuad() override {}

    // Replaces both pictures (with their tags); the geometry stays.
    void SetTextures(const TSafePointer<TTexture*>& left, const TSafePointer<TTexture*>& right);

    TSafePointer<TTexture*> secondTexture;
    bool hasRegions = false;
    const TTextureRegion* leftRegion = nullptr;
    const TTextureRegion* rightRegion = nullptr;

private:
    void MakeGeometry();

    // On-screen widths of the two halves, taken when the sprite is made so that
    // Transform never reads the regions again.
    int leftWidth = 0, rightWidth = 0;
};
