/*
 * Holds two sprite models that replace the plain sprite with a special one: a background made of
 * two quads, whose texture edges can be pulled in, and a grid of cells. The cell model reads its
 * cell counts either at once or later from a saved copy of its description, and every route ends
 * in Rebuild. That builds the grid, marks each grid point by whether the texture is opaque at a
 * sample for it, and then refreshes the sprite's quad and transform.
 */
#include "animation/CCellSpriteModel.h"

#include <algorithm>

#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TBackSprite.h"
#include "engine/render/TCellSprite.h"
#include "engine/render/TRender.h"
#include "engine/render/TTexture.h"
#include "engine/util/StringUtil.h"

namespace {
// A cell count as descriptions give it: 2 when empty.
// Held to what the cell sprite builds, so that the model walks the grid it has.
int CellCount(const std::string& model, const char* attribute, const std::string& text)
{
    return text.empty() ? 2 : ReadWhole("model", model, attribute, text, {1, TCellSprite::kMaxCellsPerSide});
}

// The right-edge vertices (bottom-right, top-right) of the left quad and of
// the right quad of a background sprite.
constexpr int kLeftQuadEdge[] = {2, 3};
// Each quad has four vertices, so the right quad's edge is the left one's indices plus 4.
constexpr int kBothQuadEdges[] = {2, 3, 6, 7};
// Half a texel of a 1024-wide picture.
constexpr float kSeamNudge = 1.0f / 2048.0f;

// Pulls the u of the given vertices in by kSeamNudge, in both vertex arrays.
template <size_t N>
void PullIn(TSprite& sprite, const int (&indices)[N])
{
    // The shift is relative, so each further call pulls the edge in again. Indices past the end of
    // either array are skipped.
    for (int i : indices) {
        if (static_cast<size_t>(i) < sprite.vertices.size())
            sprite.vertices[static_cast<size_t>(i)].u -= kSeamNudge;
        if (sprite.bufferData && sprite.vertexBuffer && i < sprite.vertexBuffer->count)
            sprite.bufferData[i].u -= kSeamNudge;
    }
}
} // namespace

CBackSpriteAnimModel::CBackSpriteAnimModel(CAnimator* owner_, const std::string& name_)
    : CSpriteAnimModel(owner_, name_, false, false)
{
    // SetTextures casts the sprite to TBackSprite without a check, so both constructors must put
    // one here.
    sprite = std::make_unique<TBackSprite>();
    pos.Set(TVec2(640, 384));
}

CBackSpriteAnimModel::CBackSpriteAnimModel(CAnimator* owner_, const std::string& name_, const TTextureRegion& left,
                                           const TTextureRegion& right)
    : CSpriteAnimModel(owner_, name_, false, false)
{
    sprite = std::make_unique<TBackSprite>(left, right);
    pos.Set(TVec2(640, 384));
}

void CBackSpriteAnimModel::SetTextures(const TSafePointer<TTexture*>& left, const TSafePointer<TTexture*>& right)
{
    static_cast<TBackSprite*>(sprite.get())->SetTextures(left, right);
    Update(0);
}

void CBackSpriteAnimModel::NudgeSeam() { PullIn(*sprite, kLeftQuadEdge); }

void CBackSpriteAnimModel::NudgeBothEdges() { PullIn(*sprite, kBothQuadEdges); }

CCellSpriteModel::CCellSpriteModel(CAnimator* owner_, const std::string& name_)
    : CSpriteAnimModel(owner_, name_, false, false)
{
    sprite = std::make_unique<TCellSprite>();
}

CCellSpriteModel::~CCellSpriteModel() = default;

// The cast is unchecked and relies on the constructor's TCellSprite still being in place.
TCellSprite* CCellSpriteModel::GetCellSprite() const { return static_cast<TCellSprite*>(sprite.get()); }

void CCellSpriteModel::LoadXml(TXmlNode& node)
{
    CSpriteAnimModel::LoadXml(node);
    if (node.GetAttribute("auto_load") == "true") {
        loaded = true;
        LoadCells(node);
    } else {
        // Without auto_load the cells wait for LoadDeferred. The node is copied so that the later
        // load does not depend on the caller's node.
        savedNode = std::make_unique<TXmlNode>();
        savedNode->Assign(node);
    }
}

void CCellSpriteModel::LoadCells(TXmlNode& node)
{
    cellsX = CellCount(name, "cells_x", node.GetAttribute("cells_x"));
    cellsY = CellCount(name, "cells_y", node.GetAttribute("cells_y"));
    Rebuild();
}

void CCellSpriteModel::LoadFromValues(std::map<std::string, std::string>& values)
{
    auto it = values.find("id");
    if (it != values.end())
        id = it->second;
    // operator[] adds a missing key to the caller's map as an empty text, which CellCount reads as
    // 2 cells.
    cellsX = CellCount(name, "cells_x", values["cells_x"]);
    cellsY = CellCount(name, "cells_y", values["cells_y"]);
    Rebuild();
}

void CCellSpriteModel::LoadDeferred()
{
    if (!savedNode)
        return;
    LoadCells(*savedNode);
    // Dropping the copy makes any further call do nothing.
    savedNode.reset();
}

void CCellSpriteModel::Rebuild()
{
    BuildCells();
    sprite->RebuildQuad();
    sprite->Transform();
}

void CCellSpriteModel::BuildCells()
{
    TCellSprite* cells = GetCellSprite();
    cells->BuildGrid(cellsX, cellsY);
    // This points into the grid held by the sprite, so it is taken again after each build.
    rows = &cells->GetGrid();
    TRect r(0, 0, sprite->GetWidth(), sprite->GetHeight());
    // A sprite that shows only part of its texture is sampled inside that part, otherwise from 0,
    // 0 over its own size.
    if (sprite->TestFlags(kSpriteSource))
        sprite->GetSourceRect(r.left, r.top, r.right, r.bottom);
    // Samples at (cells + 1)ths of the rectangle, while the points lie at cellths.
    int stepX = cellsX + 1 > 0 ? r.Width() / (cellsX + 1) : 0;
    // For a height of 120 and 2 cells the step is 40, so the three rows are sampled at 0, 40 and
    // 80. The division drops any remainder.
    int stepY = cellsY + 1 > 0 ? r.Height() / (cellsY + 1) : 0;
    TTexture* texture = sprite->GetTexture().Get();
    // Both loops include the last index because n cells have n + 1 points along a side.
    for (int i = 0; i <= cellsY; ++i) {
        for (int j = 0; j <= cellsX; ++j) {
            TCellPoint* point = cells->GetPoint(i, j);
            if (!point)
                continue;
            // Without a texture every point counts as not opaque.
            bool opaque = texture && texture->IsOpaqueAt(static_cast<float>(r.left + j * stepX),
                                                         static_cast<float>(r.top + i * stepY));
            // The two values differ only in their top byte.
            point->SetUserValue(static_cast<int>(opaque ? 0xFFFFFFFFu : 0x00FFFFFFu));
        }
    }
}
