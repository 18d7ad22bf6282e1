/*
 * Bends a cell sprite along a chain of rotated segments and tells whether a point lies on an
 * opaque pixel of the bent picture. BuildStrip turns each segment into a left and a right edge,
 * merges the edges where neighbours meet and moves the first two rows of grid points onto them.
 * HitTest walks the same cells, using the kept edges only for their number and the grid for the
 * current positions, so it answers false until a strip has been built. The free functions at the
 * top supply the geometry.
 */
#include "animation/CFlexSprite.h"

#include <cmath>
#include <cstdint>

#include "engine/render/TCellSprite.h"
#include "engine/render/TRender.h"
#include "engine/render/TTexture.h"
#include "engine/util/Log.h"

namespace {
// The z of the cross product (b − a) × (c − a), exact for any int coordinates.
int64_t Cross(const TPoint& a, const TPoint& b, const TPoint& c)
{
    return static_cast<int64_t>(b.x - a.x) * (c.y - a.y) - static_cast<int64_t>(b.y - a.y) * (c.x - a.x);
}

TPoint Truncated(const TVec2& v) { return TPoint(TruncToInt(v.x), TruncToInt(v.y)); }

// Vertex slots of a cell's six vertices for its top-left, top-right,
// bottom-right and bottom-left corners.
constexpr int kTopLeftVertex = 1, kTopRightVertex = 5, kBottomRightVertex = 2, kBottomLeftVertex = 0;
} // namespace

// The point is inside when the three cross products do not differ in sign, so either winding works
// and edges and corners count as inside. For (0,0), (4,0), (0,4) the point (2,0) gives 0, 8, 8 and
// is inside; (3,3) gives 12, -8 and is outside.
bool PointInTriangle(const TPoint& p, const TPoint& a, const TPoint& b, const TPoint& c)
{
    // With all corners in one place every product would be 0 and any point would pass.
    // OpaqueInTriangle also relies on this test before it divides by the area.
    if (Cross(a, b, c) == 0)
        return false;
    int64_t d1 = Cross(a, b, p), d2 = Cross(b, c, p), d3 = Cross(c, a, p);
    bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

// Treats both as endless lines, since t is not limited to 0..1. Parallel or coinciding lines give
// false and leave out unchanged. For (0,0)-(4,4) and (0,4)-(4,0), d is -32 and t is 0.5, which
// gives (2, 2).
bool LineIntersection(const TPoint& a1, const TPoint& a2, const TPoint& b1, const TPoint& b2, float out[2])
{
    double ax = a2.x - a1.x, ay = a2.y - a1.y;
    double bx = b2.x - b1.x, by = b2.y - b1.y;
    double d = ax * by - ay * bx;
    if (d == 0)
        return false;
    double t = ((b1.x - a1.x) * by - (b1.y - a1.y) * bx) / d;
    out[0] = static_cast<float>(TruncToInt(a1.x + t * ax));
    out[1] = static_cast<float>(TruncToInt(a1.y + t * ay));
    return true;
}

// Fills out in four groups of four: plain x, plain y, turned x, turned y. Within a group the
// corners run top-left, bottom-left, top-right, bottom-right, with y growing downwards; BuildStrip
// depends on this order.
void RotatedRect(float out[16], float x, float y, float w, float h, float angle)
{
    float x0 = x - w / 2, x1 = x + w / 2, y0 = y - h / 2, y1 = y + h / 2;
    const float xs[4] = {x0, x0, x1, x1};
    const float ys[4] = {y0, y1, y0, y1};
    float c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < 4; ++i) {
        out[i] = xs[i];
        out[4 + i] = ys[i];
        out[8 + i] = x + (xs[i] - x) * c - (ys[i] - y) * s;
        out[12 + i] = y + (xs[i] - x) * s + (ys[i] - y) * c;
    }
}

CFlexSprite::CFlexSprite(CAnimator* owner_, const std::string& name_) : CCellSpriteModel(owner_, name_) {}

CFlexSprite::~CFlexSprite() = default;

void CFlexSprite::Update(float dt) { CSpriteAnimModel::Update(dt); }

bool CFlexSprite::BuildStrip(const std::list<StripSegment>& segments)
{
    TCellSprite* cells = GetCellSprite();
    // Refused before the edges are cleared, so an earlier strip stays as it was.
    if (segments.empty() || cells->GetGrid().empty() || cells->GetCellsX() < static_cast<int>(segments.size())) {
        LogError("animator: strip \"%s\": %zu segments do not fit a grid of %d columns", GetName().c_str(),
                 segments.size(), cells->GetGrid().empty() ? 0 : cells->GetCellsX());
        return false;
    }
    // A segment is one grid column wide and the full picture high: 400 pixels in 4 columns give
    // 100 each. With fewer segments than columns, the points further right are not moved.
    float w = static_cast<float>(sprite->GetWidth()) / static_cast<float>(cells->GetCellsX());
    float h = static_cast<float>(sprite->GetHeight());
    edges.clear();
    for (const StripSegment& segment : segments) {
        float r[16];
        // The angle is negated because a segment's angle runs against the sense of RotatedRect.
        RotatedRect(r, segment.x, segment.y, w, h, -segment.angle);
        StripEdge left{r[8], r[12], r[9], r[13]};
        StripEdge right{r[10], r[14], r[11], r[15]};
        if (edges.empty()) {
            edges.push_back(left);
        } else {
            // The last edge is the previous segment's right one; averaging it with this left edge
            // closes the gap or overlap at the joint. Tops at (100, 0) and (104, 6) meet at (102,
            // 3).
            StripEdge& last = edges.back();
            last = StripEdge{(last.topX + left.topX) / 2, (last.topY + left.topY) / 2,
                             (last.bottomX + left.bottomX) / 2, (last.bottomY + left.bottomY) / 2};
        }
        edges.push_back(right);
    }
    // There is one more edge than segments, and the check above keeps that within the grid's
    // columns of points.
    for (size_t k = 0; k < edges.size(); ++k) {
        int column = static_cast<int>(k);
        cells->GetPoint(0, column)->SetPosition(edges[k].topX, edges[k].topY);
        cells->GetPoint(1, column)->SetPosition(edges[k].bottomX, edges[k].bottomY);
    }
    return true;
}

bool CFlexSprite::HitTest(const TPoint& p)
{
    TCellSprite* cells = GetCellSprite();
    // A grid rebuilt smaller since the strip was laid has lost the strip.
    if (edges.size() < 2 || cells->GetGrid().empty() || cells->GetCellsX() + 1 < static_cast<int>(edges.size()))
        return false;
    for (int k = 0; k + 1 < static_cast<int>(edges.size()); ++k) {
        // The cell's two triangles split along its top-left to bottom-right
        // diagonal, as it is drawn.
        const int upper[3][2] = {{0, k}, {0, k + 1}, {1, k + 1}};
        const int lower[3][2] = {{0, k}, {1, k + 1}, {1, k}};
        if (OpaqueInTriangle(p, k, upper) || OpaqueInTriangle(p, k, lower))
            return true;
    }
    return false;
}

bool CFlexSprite::OpaqueInTriangle(const TPoint& p, int k, const int corners[3][2])
{
    TCellSprite* cells = GetCellSprite();
    TPoint q[3];
    for (int n = 0; n < 3; ++n)
        q[n] = Truncated(cells->GetPoint(corners[n][0], corners[n][1])->GetWorldPosition());
    // A triangle squeezed flat is rejected here too, so the area below is never 0.
    if (!PointInTriangle(p, q[0], q[1], q[2]))
        return false;
    TTexture* texture = sprite->GetTexture().Get();
    if (!texture)
        return false;
    // Barycentric weights of p; the texture coordinates are interpolated as
    // the drawn triangle interpolates them.
    double area = static_cast<double>(Cross(q[0], q[1], q[2]));
    // Each weight is the share of the area opposite its corner; the signs cancel, so the winding
    // does not matter. For (0,0), (10,0), (10,10) and p (5,0) the weights are 0.5, 0.5 and 0.
    double w0 = static_cast<double>(Cross(q[1], q[2], p)) / area;
    double w1 = static_cast<double>(Cross(q[2], q[0], p)) / area;
    double w2 = 1 - w0 - w1;
    auto vertexOf = [&](int n) {
        // The strip lies in the first row of cells, so cell k starts at vertex k * 6: the
        // top-right corner of cell 2 is vertex 17.
        bool top = corners[n][0] == 0, left = corners[n][1] == k;
        int slot = top ? (left ? kTopLeftVertex : kTopRightVertex) : (left ? kBottomLeftVertex : kBottomRightVertex);
        return sprite->vertices[static_cast<size_t>(k * 6 + slot)];
    };
    SVertex a = vertexOf(0), b = vertexOf(1), c = vertexOf(2);
    float u = static_cast<float>(w0 * a.u + w1 * b.u + w2 * c.u);
    float v = static_cast<float>(w0 * a.v + w1 * b.v + w2 * c.v);
    return texture->IsOpaqueAt(u, v);
}
