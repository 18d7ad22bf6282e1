/*
 * Lays two extra point grids, bubble and blur, over a cleaner's picture and keeps their alpha in
 * step with the cleaning. BuildCells cuts the layers from the owner's layered picture, and later
 * point changes reach them through SyncLayers, except that FadeCell fades the bubble of a clean
 * point itself. Update moves the layers with the model and Render draws them on top. A null grid
 * or texture means the layer was not built, so syncing and drawing test for it.
 */
#include "animation/CLayeredCleaner.h"

#include <algorithm>

#include "animation/CAnimator.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/assets/TTextureRef.h"
#include "engine/render/TRender.h"
#include "engine/render/TTexture.h"

CLayeredCleaner::CLayeredCleaner(CAnimator* owner_, const std::string& name_) : CCleaner(owner_, name_) {}

CLayeredCleaner::~CLayeredCleaner() = default;

void CLayeredCleaner::BuildLayer(const std::string& region, TSafePointer<TTexture*>& texture, int rect[4],
                                 TCellSprite& layer, std::vector<std::vector<TCellPoint>>*& grid)
{
    TTextureRegion* found = owner->layeredImage->FindRegion(region);
    if (!found)
        return;
    texture = found->texture;
    rect[0] = found->left, rect[1] = found->top, rect[2] = found->right, rect[3] = found->bottom;
    // The layer is divided into the same cellsX by cellsY cells as the main grid, so one row and
    // col pair names matching points in both.
    layer.BuildGrid(cellsX, cellsY);
    layer.SetTexture(texture);
    layer.SetSourceRect(rect[0], rect[1], rect[2], rect[3]);
    grid = &layer.GetGrid();
}

void CLayeredCleaner::BuildCells()
{
    CCellSpriteModel::BuildCells();
    if (owner && owner->layeredImage) {
        BuildLayer(id + "_bubble", bubbleTexture, bubbleRect, bubbleSprite, bubbleGrid);
        BuildLayer(id + "_blur", blurTexture, blurRect, blurSprite, blurGrid);
    }
    Update(0);
    for (int row = 0; row <= cellsY; ++row)
        for (int col = 0; col <= cellsX; ++col)
            SyncLayers(row, col, false);
}

void CLayeredCleaner::SyncLayers(int row, int col, bool force)
{
    TCellPoint* p = Point(row, col);
    if (!p)
        return;
    // Groups as (cell marked or model marked) ? 1 : 0, so an unmarked point gives v = 0. For a
    // marked point with alpha 55, v is 255 - 55 = 200 when up is set and 55 when it is not.
    int m = CellMarked(*p) != 0 || marked ? 1 : 0;
    int a = AlphaOf(*p);
    int v = m * (up ? 255 - a : a);
    if (TCellPoint* blur = blurGrid ? blurSprite.GetPoint(row, col) : nullptr; blur && (force || v < AlphaOf(*blur)))
        blur->SetColors(White(v));
    if (TCellPoint* bubble = bubbleGrid ? bubbleSprite.GetPoint(row, col) : nullptr) {
        if (force)
            bubble->SetColors(White(255));
        else if (v < AlphaOf(*bubble))
            bubble->SetColors(White(v));
    }
}

void CLayeredCleaner::Mark(int row, int col)
{
    CCleaner::Mark(row, col);
    // Force is needed here because a new mark may have to raise the layers' alpha, which an
    // ordinary sync refuses to do.
    SyncLayers(row, col, true);
}

void CLayeredCleaner::SetPointColour(int row, int col, uint32_t colour)
{
    if (TCellPoint* p = Point(row, col))
        p->SetColor(colour);
    SyncLayers(row, col, false);
}

void CLayeredCleaner::OnCellFinished(int row, int col)
{
    TCellPoint* bubble = bubbleGrid ? bubbleSprite.GetPoint(row, col) : nullptr;
    if (bubble && AlphaOf(*bubble) != 0)
        SyncLayers(row, col, false);
}

void CLayeredCleaner::FadeCell(int row, int col)
{
    float e = FadeElapsed();
    TCellPoint* p = Point(row, col);
    if (!p)
        return;
    if (AlphaOf(*p) != CleanAlpha()) {
        SetPointColour(row, col, White(FadedAlpha(AlphaOf(*p), e)));
        return;
    }
    // A clean point fades its bubble instead.
    TCellPoint* bubble = bubbleGrid ? bubbleSprite.GetPoint(row, col) : nullptr;
    // The bubble loses half of e, stopped at 0 and truncated: alpha 200 with e = 5 gives 197.5,
    // stored as 197.
    if (bubble && AlphaOf(*bubble) != 0)
        bubble->SetColors(White(TruncToInt(std::max(static_cast<float>(AlphaOf(*bubble)) - e * 0.5f, 0.0f))));
}

void CLayeredCleaner::FollowPos(TCellSprite& layer)
{
    TVec2 p = pos.Get();
    if (layer.x == p.x && layer.y == p.y)
        return;
    layer.x = p.x;
    layer.y = p.y;
    layer.Transform();
}

void CLayeredCleaner::Update(float dt)
{
    CCleaner::Update(dt);
    // Only the position is followed; scale and angle stay the layers' own.
    FollowPos(blurSprite);
    FollowPos(bubbleSprite);
}

void CLayeredCleaner::Render()
{
    DrawSprite();
    // Read once, so that DimForGlow and RestoreAfterGlow run as a pair within one call.
    float s = shine.Get();
    if (s != 0)
        DimForGlow(s);
    else if (!blurTexture.GetRaw() && !bubbleTexture.GetRaw())
        return;
    sprite->SetBlendMode(1);
    if (s != 0)
        DrawCells();
    sprite->SetBlendMode(0);
    if (blurTexture.GetRaw())
        blurSprite.Draw();
    if (bubbleTexture.GetRaw())
        bubbleSprite.Draw();
    if (s != 0)
        RestoreAfterGlow();
}
