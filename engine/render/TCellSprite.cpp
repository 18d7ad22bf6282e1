/*
 * Draws a picture as a grid of cells whose corner points can be moved and coloured one by one,
 * which bends or shades the picture. BuildGrid makes the points and ties each to the triangle
 * vertices that meet there; RebuildQuad then needs a texture to place them and set texture
 * coordinates. Points write local positions and colours to the sprite's vertices, and placed
 * positions to bufferData through the matrix that the last Transform stored. Draw sends the buffer
 * as a triangle list.
 */
#include "engine/render/TCellSprite.h"

#include <algorithm>

#include "engine/render/TRender.h"
#include "engine/render/TTexture.h"
#include "engine/util/Log.h"

namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

// Only the low eight bits of alpha are kept, so a value outside 0 to 255 wraps: 260 is stored as
// 4.
uint32_t WithAlpha(uint32_t argb, int alpha)
{
    return (argb & 0x00FFFFFFu) | (uint32_t(alpha & 0xFF) << 24);
}

int AlphaOf(uint32_t argb)
{
    return int(argb >> 24);
}

}   // namespace

// Colour goes to both copies, but the position only to the local one, because the buffer holds
// placed coordinates. A move therefore needs TransformVertices afterwards, while a colour change
// does not.
void TCellPoint::UpdateVertices()
{
    if (!sprite)
        return;
    SVertex* array = sprite->vertices.data();
    SVertex* buffer = sprite->bufferData;
    for (int i = 0; i < vertexCount; ++i) {
        SVertex& v = array[vertexIndex[i]];
        v.x = x;
        v.y = y;
        v.z = 0;
        v.color = color;
        if (buffer)
            buffer[vertexIndex[i]].color = color;
    }
}

// Reads the local vertices, not the point's x and y, so UpdateVertices must run first.
void TCellPoint::TransformVertices()
{
    if (!sprite || !sprite->bufferData)
        return;
    const SVertex* array = sprite->vertices.data();
    SVertex* buffer = sprite->bufferData;
    for (int i = 0; i < vertexCount; ++i) {
        const SVertex& v = array[vertexIndex[i]];
        TVec4 p = sprite->matrix.Transform(TVec4(v.x, v.y, 0, 1));
        buffer[vertexIndex[i]].x = p.x;
        buffer[vertexIndex[i]].y = p.y;
        buffer[vertexIndex[i]].z = p.z;
    }
}

void TCellPoint::SetPosition(float px, float py)
{
    x = restX = px;
    y = restY = py;
    UpdateVertices();
    TransformVertices();
}

// Offsets count from the rest position and do not add up: at rest x 10, an offset of 3 and then
// one of 5 leave the point at 15.
void TCellPoint::SetOffset(float dx, float dy)
{
    x = restX + dx;
    y = restY + dy;
    UpdateVertices();
    TransformVertices();
}

// Leaves baseColor alone, so the next SetAlpha or SetAlphaOffset replaces this colour with one
// made from the base.
void TCellPoint::SetColor(uint32_t c)
{
    color = c;
    UpdateVertices();
}

void TCellPoint::SetColors(uint32_t c)
{
    color = baseColor = c;
    UpdateVertices();
}

void TCellPoint::SetAlphaOffset(int n)
{
    color = WithAlpha(baseColor, AlphaOf(baseColor) + n);
    UpdateVertices();
}

void TCellPoint::Dim(float factor, bool strong)
{
    // Saved before the colour changes, for RestoreAlpha. A second Dim without a restore between
    // them would save the dimmed value instead.
    savedAlpha = AlphaOf(color);
    // With a factor of 0.5, an alpha of 255 becomes 127 and one of 100 becomes 80, since the base
    // is at least 160; strong gives 48 whatever the alpha was.
    float base = strong ? 96.0f : float(std::max(savedAlpha, 160));
    color = WithAlpha(color, TruncToInt(factor * base));
    UpdateVertices();
    TransformVertices();
}

void TCellPoint::RestoreAlpha()
{
    color = WithAlpha(color, savedAlpha);
    UpdateVertices();
    TransformVertices();
}

TVec2 TCellPoint::GetWorldPosition() const
{
    if (!sprite)
        return {x, y};
    TVec4 p = sprite->matrix.Transform(TVec4(x, y, 0, 1));
    return {p.x, p.y};
}

TCellSprite::TCellSprite() : TSprite(SNoGeometry{}) {}

TCellSprite::~TCellSprite() = default;

// Replaces all points, so pointers from an earlier GetPoint must not be used afterwards.
void TCellSprite::BuildGrid(int newCellsX, int newCellsY)
{
    if (newCellsX > kMaxCellsPerSide || newCellsY > kMaxCellsPerSide)
        LogError("cell sprite: a grid of %d x %d cells is held to %d a side", newCellsX, newCellsY,
                 kMaxCellsPerSide);
    cellsX = std::clamp(newCellsX, 1, kMaxCellsPerSide);
    cellsY = std::clamp(newCellsY, 1, kMaxCellsPerSide);
    // Two triangles per cell with no shared vertices: a grid of 2 x 1 cells has 12 vertices but
    // only 6 points.
    int count = cellsX * cellsY * 6;
    vertices.assign(count, SVertex());
    vertexBuffer = std::make_unique<TVertexBuffer>();
    vertexBuffer->Create(count);
    bufferData = vertexBuffer->data;
    grid.assign(cellsY + 1, std::vector<TCellPoint>(cellsX + 1));
    for (auto& row : grid)
        for (TCellPoint& p : row)
            p.sprite = this;
    // An inner point collects six vertices, two each from the cells above left and below right of
    // it and one each from the other two.
    auto add = [](TCellPoint& p, int vertex) { p.vertexIndex[p.vertexCount++] = vertex; };
    // Per cell: bottom-left, top-left, bottom-right, bottom-right, top-left, top-right.
    for (int i = 0, k = 0; i < cellsY; ++i) {
        for (int j = 0; j < cellsX; ++j, ++k) {
            add(grid[i + 1][j], k * 6);
            add(grid[i][j], k * 6 + 1);
            add(grid[i + 1][j + 1], k * 6 + 2);
            add(grid[i + 1][j + 1], k * 6 + 3);
            add(grid[i][j], k * 6 + 4);
            add(grid[i][j + 1], k * 6 + 5);
        }
    }
}

void TCellSprite::GetCellCounts(float& outX, float& outY) const
{
    outX = float(cellsX);
    outY = float(cellsY);
}

// Points outnumber cells by one each way, so with two rows of cells, rows 0 to 2 are valid.
TCellPoint* TCellSprite::GetPoint(int row, int column)
{
    if (row < 0 || row >= int(grid.size()) || column < 0 || column >= int(grid[row].size()))
        return nullptr;
    return &grid[row][column];
}

// Puts every point back to its rest place and to opaque white, dropping earlier offsets and
// colours.
void TCellSprite::RebuildQuad()
{
    if (grid.empty() || !texture.GetRaw())
        return;
    TRect src;
    GetSourceRect(src.left, src.top, src.right, src.bottom);
    int tw = 0, th = 0;
    TextureSize(tw, th);
    if (tw <= 0 || th <= 0)
        return;
    float texW = float(tw), texH = float(th);
    int width = src.Width(), height = src.Height();
    int x0 = -(width / 2), y0 = -(height / 2);
    float stepX = float(width) / float(cellsX), stepY = float(height) / float(cellsY);
    for (int i = 0; i <= cellsY; ++i) {
        for (int j = 0; j <= cellsX; ++j) {
            TCellPoint& p = grid[i][j];
            // Each edge is cut to a whole pixel from the full product, so rounding does not build
            // up: width 102 in 4 cells gives -51, -26, 0, 25 and 51.
            p.SetPosition(float(x0 + TruncToInt(float(j) * stepX)), float(y0 + TruncToInt(float(i) * stepY)));
            p.color = p.baseColor = kOpaqueWhite;
            p.UpdateVertices();
        }
    }
    SVertex* array = vertices.data();
    for (int i = 0, k = 0; i < cellsY; ++i) {
        for (int j = 0; j < cellsX; ++j, ++k) {
            // The same truncation as for the points keeps each cell's texels matched to its
            // corners.
            float uA = float(src.left + TruncToInt(float(j) * stepX)) / texW;
            float uB = float(src.left + TruncToInt(float(j + 1) * stepX)) / texW;
            float vA = float(src.top + TruncToInt(float(i) * stepY)) / texH;
            float vB = float(src.top + TruncToInt(float(i + 1) * stepY)) / texH;
            const float uv[6][2] = {{uA, vB}, {uA, vA}, {uB, vB}, {uB, vB}, {uA, vA}, {uB, vA}};
            for (int n = 0; n < 6; ++n) {
                SVertex& v = array[k * 6 + n];
                v.color = kOpaqueWhite;
                v.u = uv[n][0];
                v.v = uv[n][1];
                if (bufferData) {
                    bufferData[k * 6 + n].u = v.u;
                    bufferData[k * 6 + n].v = v.v;
                    bufferData[k * 6 + n].color = v.color;
                }
            }
        }
    }
}

void TCellSprite::Transform()
{
    CountChange();
    if (vertices.empty() || !bufferData)
        return;
    const SVertex* array = vertices.data();
    // Kept in the sprite because points moved later, and GetWorldPosition, use it without another
    // Transform.
    matrix = TMatrix4();
    matrix.SetTransform(angle, x, y, sx, sy);
    for (int i = 0; i < vertexBuffer->count; ++i)
        bufferData[i] = TransformVertex(matrix, array[i]);
}

void TCellSprite::SetAlpha(float a)
{
    a = ClampUnit(a);
    if (a != alpha)
        CountChange();
    for (auto& row : grid) {
        for (TCellPoint& p : row) {
            // Scales the base alpha, not the current one, so repeated calls do not compound: a
            // base of 200 gives 100 at 0.5 and 200 again at 1.
            p.color = WithAlpha(p.baseColor, TruncToInt(float(AlphaOf(p.baseColor)) * a));
            p.UpdateVertices();
        }
    }
    alpha = a;
}

void TCellSprite::Draw()
{
    if (grid.empty() || !PrepareDraw())
        return;
    vertexBuffer->Draw(0, kTriangleList, cellsX * cellsY * 2);
}
