#pragma once
#include <list>
#include <string>
#include <vector>

#include "animation/CCellSpriteModel.h"

// One edge across a flexible strip: its top and bottom ends.
struct StripEdge {
    float topX = 0, topY = 0;
    float bottomX = 0, bottomY = 0;
};

// One length of a strip: its centre and its turn in radians.
struct StripSegment {
    float x = 0, y = 0;
    float angle = 0;
};

// A cell sprite laid along a chain of turned segments, a flexible strip
// (factory type "flex_sprite"), with a hit test on the strip's picture. The
// strip uses the first two rows of the grid, one column of cells per segment.
// Owned by its animator.
class CFlexSprite : public CCellSpriteModel {
    QM_CLASS(CFlexSprite, CCellSpriteModel)
public:
    CFlexSprite(CAnimator* owner, const std::string& name);
    ~CFlexSprite() override;

    // Follows the transform handles like the other cell-grid models; the
    // strip's points stay where BuildStrip laid them.
    void Update(float dt) override;

    // Lays the picture along the segments (in the sprite's own units): each
    // segment is a (width / cellsX) × height rectangle, and neighbouring
    // rectangles share the average of their touching sides. False (nothing
    // changed) for no segments or a grid with fewer than one column per segment.
    bool BuildStrip(const std::list<StripSegment>& segments);
    // Whether a canvas point lies on an opaque texel of the strip's picture.
    bool HitTest(const TPoint& point);
    using CSpriteAnimModel::HitTest;

    std::vector<StripEdge> edges;

private:
    // The texel under p in cell k, p inside its triangle (a, b, c) of grid
    // points given as (row, column).
    bool OpaqueInTriangle(const TPoint& p, int k, const int corners[3][2]);
};

// Whether p lies inside triangle abc or on its border; never inside one of no area.
bool PointInTriangle(const TPoint& p, const TPoint& a, const TPoint& b, const TPoint& c);
// The crossing of the line through a1 and a2 with the line through b1 and b2,
// truncated to whole units, in out; false (out untouched) when the lines are
// parallel or a pair of points coincides.
bool LineIntersection(const TPoint& a1, const TPoint& a2, const TPoint& b1, const TPoint& b2, float out[2]);
// The corners of the w × h rectangle centred on (x, y): out[0..3] the x and
// out[4..7] the y of top-left, bottom-left, top-right, bottom-right; out[8..11]
// and out[12..15] the same corners turned by angle radians about (x, y).
void RotatedRect(float out[16], float x, float y, float w, float h, float angle);
