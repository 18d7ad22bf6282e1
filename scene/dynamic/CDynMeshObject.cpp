/*
 * Turns the stored frames of a mesh into placed, coloured triangles, draws them and answers hit
 * tests on them. Build must come first, since it makes the vertex buffer that the rest works on;
 * Step or Interpolate then rewrites positions and texture coordinates, and Render refreshes the
 * texture and alpha. HitTest, RandomPoint and GetGeometry read that same buffer, so they see the
 * mesh as last written, not as the cursor stands.
 */
#include "scene/dynamic/CDynMeshObject.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/render/TRender.h"
#include "engine/render/TTexture.h"
#include "engine/util/TRandom.h"
#include "scene/dynamic/CDynMaterial.h"
#include "scene/dynamic/CDynamicObject.h"

namespace {
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr int kRandomPointTries = 50;

uint32_t WhiteWithAlpha(float alpha)
{
    // Alpha goes in the top byte, and the clamp keeps an out-of-range value from spilling over:
    // 100 gives 0x64FFFFFF, 300 gives 0xFFFFFFFF.
    int a = std::clamp(TruncToInt(alpha), 0, 255);
    return static_cast<uint32_t>(a) << 24 | 0x00FFFFFFu;
}
} // namespace

CDynMeshObject::CDynMeshObject(CDynamicObject* owner_, SDynObjectData&& data)
    : materialId(data.materialId), name(std::move(data.name)), x(data.x), y(data.y), z(data.z), owner(owner_),
      baseFrame(std::move(data.base)), faces(std::move(data.faces)), frames(std::move(data.frames))
{
    // Kept parallel to frames, so that the cursor can turn an animation's frame numbers into
    // positions in the list.
    for (const CDynFrame& f : frames)
        frameNumbers.push_back(f.number);
}

CDynMeshObject::~CDynMeshObject() = default;

void CDynMeshObject::Build()
{
    // The copies come before RebuildTransform, which reads them, and the transform before
    // WriteFrame, which places the vertices with it.
    angle = owner->angle.Get();
    scale = owner->scale.Get();
    transparency = owner->trans.Get();
    RebuildTransform(owner->pos.Get());
    vertexBuffer = std::make_unique<TVertexBuffer>();
    vertexBuffer->Create(static_cast<int>(faces.size() * 3));
    WriteFrame(baseFrame);
    for (int i = 0; i < vertexBuffer->count; ++i)
        vertexBuffer->data[i].color = kOpaqueWhite;
    TakeMaterialTexture();
    cursor.Reset(static_cast<int>(frames.size()));
}

void CDynMeshObject::RebuildTransform(const TVec2& pos)
{
    transform = TMatrix4();
    transform.SetTransform(scale, angle, pos.x, pos.y);
}

TVec2 CDynMeshObject::Place(const CDynVertex& v) const
{
    // Taking the centre off first makes the mesh turn and scale about it. With centre (50, 50),
    // position (200, 100), no rotation and scale 1, vertex (60, 50) lands on (210, 100).
    TVec4 p = transform.Transform(TVec4(v.x - owner->centerX, v.y - owner->centerY, 0, 1));
    return TVec2(p.x, p.y);
}

const SVertex* CDynMeshObject::GetDrawn() const { return vertexBuffer ? vertexBuffer->data : nullptr; }

void CDynMeshObject::WriteFrame(const CDynFrame& frame)
{
    SVertex* out = vertexBuffer ? vertexBuffer->data : nullptr;
    if (!out)
        return;
    // Corners shared by faces are written once per face, so face f starts at vertex f * 3, which
    // HitTest counts on. Each frame needs a vertex for every index the faces use.
    for (const CDynFace& face : faces)
        for (int32_t index : {face.a, face.b, face.c}) {
            const CDynVertex& v = frame.vertices[static_cast<size_t>(index)];
            TVec2 p = Place(v);
            out->x = p.x;
            out->y = p.y;
            out->z = 0;
            out->u = v.u;
            out->v = v.v;
            ++out;
        }
}

void CDynMeshObject::Play(int32_t first, int32_t last) { cursor.Play(frameNumbers, first, last); }

void CDynMeshObject::Step(bool loop)
{
    if (frames.empty())
        return;
    int count = static_cast<int>(frames.size());
    // Written before the cursor moves, so the drawn frame is the one being left. When
    // interpolating, the vertices are left to Interpolate, which needs cursor.next as well.
    if (!interpolate)
        WriteFrame(frames[static_cast<size_t>(cursor.current)]);
    cursor.current = cursor.Following(cursor.current, count, !reverse, loop);
    if (interpolate)
        cursor.next = cursor.Following(cursor.current, count, !reverse, loop);
}

void CDynMeshObject::Interpolate(float f)
{
    SVertex* out = vertexBuffer ? vertexBuffer->data : nullptr;
    if (!out || cursor.current < 0 || cursor.current == cursor.next)
        return;
    const CDynFrame& a = frames[static_cast<size_t>(cursor.current)];
    const CDynFrame& b = frames[static_cast<size_t>(cursor.next)];
    for (const CDynFace& face : faces)
        for (int32_t index : {face.a, face.b, face.c}) {
            const CDynVertex& va = a.vertices[static_cast<size_t>(index)];
            const CDynVertex& vb = b.vertices[static_cast<size_t>(index)];
            // Both ends go through the present transform, so a moved object shifts the whole
            // in-between shape.
            TVec2 pa = Place(va), pb = Place(vb);
            out->x = pa.x + (pb.x - pa.x) * f;
            out->y = pa.y + (pb.y - pa.y) * f;
            out->z = 0;
            out->u = va.u + (vb.u - va.u) * f;
            out->v = va.v + (vb.v - va.v) * f;
            ++out;
        }
}

void CDynMeshObject::TakeMaterialTexture()
{
    CDynMaterial* m = owner->FindMaterial(materialId);
    texture = m ? m->texture : TSafePointer<TTexture*>();
}

void CDynMeshObject::ApplyTransparency()
{
    float t = owner->trans.Get();
    CDynMaterial* m = owner->FindMaterial(materialId);
    // An animated material can change its value while the object's transparency stays the same, so
    // its colours are rewritten at each draw; otherwise only a change costs a pass over the
    // buffer.
    bool rewrite = (m && m->animated) || t != lastTransparency;
    if (rewrite && vertexBuffer) {
        // An animated value already runs to 255, so it is only scaled: 0.5 * 200 gives alpha 100.
        // Without one, the object's 0 to 1 is stretched to 255.
        uint32_t colour = WhiteWithAlpha(m && m->animated ? t * static_cast<float>(m->value) : t * 255);
        for (int i = 0; i < vertexBuffer->count; ++i)
            vertexBuffer->data[i].color = colour;
    }
    lastTransparency = t;
}

void CDynMeshObject::Render()
{
    if (!visible)
        return;
    // Texture and colours are brought up to date before the device check, so hit tests and
    // FirstAlpha follow the transparency even when nothing can be drawn.
    TakeMaterialTexture();
    ApplyTransparency();
    if (!RenderContext || !vertexBuffer)
        return;
    RenderContext->SetFilter(1);
    RenderContext->SetBlendMode(0);
    TTexture* t = texture.Get();
    if (!t)
        return;
    t->Bind();
    if (t->TestFlags(kAssetLoaded))
        vertexBuffer->Draw(0, kTriangleList, static_cast<int>(faces.size()));
}

int CDynMeshObject::FirstAlpha() const
{
    const SVertex* d = GetDrawn();
    return d && !faces.empty() ? static_cast<int>(d[0].color >> 24) : 0;
}

void CDynMeshObject::GetGeometry(const SVertex*& vertices, int& count, TSafePointer<TTexture*>& tex) const
{
    vertices = GetDrawn();
    count = vertices ? static_cast<int>(faces.size() * 3) : 0;
    tex = texture;
}

namespace {
// Even-odd crossing test of a point against one drawn triangle.
bool TriangleHolds(const SVertex* t, float px, float py)
{
    bool inside = false;
    for (int i = 0, j = 2; i < 3; j = i++) {
        float xi = t[i].x, yi = t[i].y, xj = t[j].x, yj = t[j].y;
        // The half-open ranges count a corner shared by two edges once and skip level edges, which
        // also keeps yj - yi from being zero. For (0,0), (10,0), (0,10) and point (2,2), only the
        // left edge is crossed at x below 2, so the point is inside.
        if (((yi <= py && py < yj) || (yj <= py && py < yi)) && xi + (xj - xi) * (py - yi) / (yj - yi) < px)
            inside = !inside;
    }
    return inside;
}

// The texture coordinates at a point of a triangle (barycentric weights),
// kept inside the corners' range against rounding; false for a flat triangle
// or one too far out for the weights to be numbers.
bool MapToTexture(const SVertex* t, float px, float py, float& u, float& v)
{
    // Twice the signed area, the divisor of the weights. For (0,0), (10,0), (0,10) it is 100, and
    // point (2,2) gets the weights 0.6, 0.2 and 0.2.
    float d = (t[1].y - t[2].y) * (t[0].x - t[2].x) + (t[2].x - t[1].x) * (t[0].y - t[2].y);
    if (d == 0 || !std::isfinite(d))
        return false;
    float l0 = ((t[1].y - t[2].y) * (px - t[2].x) + (t[2].x - t[1].x) * (py - t[2].y)) / d;
    float l1 = ((t[2].y - t[0].y) * (px - t[2].x) + (t[0].x - t[2].x) * (py - t[2].y)) / d;
    float l2 = 1 - l0 - l1;
    u = std::clamp(l0 * t[0].u + l1 * t[1].u + l2 * t[2].u, std::min({t[0].u, t[1].u, t[2].u}),
                   std::max({t[0].u, t[1].u, t[2].u}));
    v = std::clamp(l0 * t[0].v + l1 * t[1].v + l2 * t[2].v, std::min({t[0].v, t[1].v, t[2].v}),
                   std::max({t[0].v, t[1].v, t[2].v}));
    // A tiny divisor can still overflow the weights, so the result is tested too.
    return std::isfinite(u) && std::isfinite(v);
}
} // namespace

bool CDynMeshObject::HitTest(const TPoint& point)
{
    const SVertex* d = GetDrawn();
    float px = static_cast<float>(point.x), py = static_cast<float>(point.y);
    for (size_t f = 0; d && f < faces.size(); ++f) {
        const SVertex* t = d + f * 3;
        if (!TriangleHolds(t, px, py))
            continue;
        float u = 0, v = 0;
        TTexture* tex = texture.Get();
        // The first triangle holding the point decides alone: a missing texture, a flat triangle
        // or a clear texel is a miss, and later faces are not tried.
        if (!tex || !MapToTexture(t, px, py, u, v))
            return false;
        return tex->IsOpaqueAt(u, v) && (t[0].color >> 24) != 0;
    }
    return false;
}

TVec2 CDynMeshObject::RandomPoint()
{
    const SVertex* d = GetDrawn();
    int count = d ? static_cast<int>(faces.size() * 3) : 0;
    // Also the answer before Build, so callers have to treat (-1, -1) as no point.
    if (count == 0)
        return TVec2(-1, -1);
    float left = d[0].x, right = d[0].x, top = d[0].y, bottom = d[0].y;
    for (int i = 1; i < count; ++i) {
        left = std::min(left, d[i].x);
        right = std::max(right, d[i].x);
        top = std::min(top, d[i].y);
        bottom = std::max(bottom, d[i].y);
    }
    // Points are drawn from the bounding box until one hits, as the box also covers gaps and clear
    // texels. The limit ends the search on a mesh that is nearly or wholly transparent, or has no
    // texture.
    for (int i = 0; i < kRandomPointTries; ++i) {
        float px = static_cast<float>(EngineRand()) / kRandMax * (right - left) + left;
        float py = static_cast<float>(EngineRand()) / kRandMax * (bottom - top) + top;
        // The test uses whole pixels, but the point returned keeps its fraction.
        if (HitTest(TPoint(TruncToInt(px), TruncToInt(py))))
            return TVec2(px, py);
    }
    return TVec2(-1, -1);
}
