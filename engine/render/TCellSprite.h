#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/TSprite.h"

class TCellSprite;

// One shared corner of a cell sprite's grid: it owns the position and colour
// of the up to six vertices (two in each of up to four cells) that lie on it,
// so a model can move or colour a single point without touching the rest.
struct TCellPoint {
    float x = 0, y = 0;           // current position, sprite-local units
    float restX = 0, restY = 0;   // where RebuildQuad laid it
    uint32_t color = 0xFFFFFFFF;      // ARGB
    uint32_t baseColor = 0xFFFFFFFF;  // the colour to return to
    int userValue = 0;
    // Indices of the vertices on this point (the same in the vertex array and
    // in the vertex buffer).
    int vertexIndex[6] = {0, 0, 0, 0, 0, 0};
    int vertexCount = 0;
    TCellSprite* sprite = nullptr;
    float scale = 1;
    int savedAlpha = 0;
    int ownerWords[2] = {0, 0};

    void UpdateVertices();
    void TransformVertices();
    void SetPosition(float px, float py);
    void SetOffset(float dx, float dy);
    void SetColor(uint32_t c);
    void SetColors(uint32_t c);
    // The base colour with its alpha byte raised by n (wrapping in 8 bits).
    void SetAlphaOffset(int n);
    // Remembers the alpha and sets it to factor × (strong ? 96 : max(alpha, 160)).
    void Dim(float factor, bool strong);
    void RestoreAlpha();
    void SetScale(float s) { scale = s; }
    // The sprite's transform applied to the position (the position itself
    // without a sprite).
    TVec2 GetWorldPosition() const;
    TVec2 GetPosition() const { return {x, y}; }
    uint32_t GetColor() const { return color; }
    void SetUserValue(int v) { userValue = v; }
    int GetUserValue() const { return userValue; }
};

// A sprite split into cellsX × cellsY cells over a grid of shared points that
// cell-grid models bend, wave, dissolve and fade one point at a time. Drawn as
// a triangle list, six vertices a cell in row order.
class TCellSprite : public TSprite {
public:
    // A 1 × 1 grid with no cells until BuildGrid.
    TCellSprite();
    ~TCellSprite() override;

    // Every point's alpha becomes its base alpha × a (a clamped to 0..1); the
    // base colours stay, so fading again starts from them.
    void SetAlpha(float a) override;
    void Draw() override;
    void Transform() override;
    void RebuildQuad() override;

    // Discards the old grid and makes (cellsY + 1) rows of (cellsX + 1) points
    // and cellsX × cellsY × 6 vertices; RebuildQuad lays them out. Each count
    // is held between 1 and kMaxCellsPerSide (a larger one is reported).
    void BuildGrid(int cellsX, int cellsY);
    // Deformation grids have tens of cells a side; this bound keeps a damaged
    // description from asking for billions of vertices.
    static constexpr int kMaxCellsPerSide = 256;
    void GetCellCounts(float& outX, float& outY) const;
    int GetCellsX() const { return cellsX; }
    int GetCellsY() const { return cellsY; }
    // Row i (0 = top), column j; null outside the grid.
    TCellPoint* GetPoint(int row, int column);
    // The rows of points; empty before BuildGrid.
    std::vector<std::vector<TCellPoint>>& GetGrid() { return grid; }

private:
    friend struct TCellPoint;

    std::vector<std::vector<TCellPoint>> grid;
    int cellsX = 1, cellsY = 1;
};
