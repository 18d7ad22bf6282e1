/*
 * Fades a cell sprite out from its top-left corner by lowering the alpha of its grid points, one
 * diagonal after another. BuildDiagonals lays the points out, StartFade switches the fade on, and
 * Update starts at most one diagonal per call and dims those already started. The end is kept in
 * fadeDone until TakeFadeDone collects it. A finished layout stays spent, so fading again needs
 * BuildDiagonals before StartFade.
 */
#include "animation/CSpriteFader.h"

#include <algorithm>

#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TCellSprite.h"
#include "engine/render/TRender.h"
#include "engine/util/StringUtil.h"

namespace {
// White with the given alpha byte, as ARGB.
uint32_t WhiteWithAlpha(float alpha) { return static_cast<uint32_t>(TruncToByte(alpha)) << 24 | 0xFFFFFFu; }
} // namespace

// The list is declared before the iterator, so it already exists when its end is taken here.
CSpriteFader::CSpriteFader(CAnimator* owner_, const std::string& name_)
    : CCellSpriteModel(owner_, name_), nextDiagonal(diagonals.end())
{
}

CSpriteFader::~CSpriteFader() = default;

void CSpriteFader::LoadXml(TXmlNode& node)
{
    CSpriteAnimModel::LoadXml(node);
    if (node.GetAttribute("auto_load") == "true") {
        loaded = true;
        LoadCells(node);
    }
    speedFade = static_cast<float>(ReadNumber("model", name, node, "speed_fade", kSpeedRange));
    speedMove = static_cast<float>(ReadNumber("model", name, node, "speed_move", kSpeedRange));
    BuildDiagonals();
}

void CSpriteFader::BuildDiagonals()
{
    fadeDone = false;
    diagonals.clear();
    TCellSprite* cells = GetCellSprite();
    // Without a grid (cells never loaded) there is nothing to fade.
    if (!cells->GetGrid().empty()) {
        int columns = cells->GetCellsX(), rows = cells->GetCellsY();
        // Points run one past the cells both ways: 2 columns and 1 row give d from 0 to 3, and d =
        // 2 holds (row 0, column 2) and (row 1, column 1). No diagonal comes out empty, which the
        // back() calls in Update rely on.
        for (int d = 0; d <= columns + rows; ++d) {
            FadeDiagonal diagonal;
            diagonal.points = std::make_unique<std::list<FadePoint>>();
            for (int j = std::min(d, columns); j >= 0 && d - j <= rows; --j)
                diagonal.points->push_back(FadePoint{d - j, j, 255});
            diagonals.push_back(std::move(diagonal));
        }
    }
    // Clearing the list invalidated the old iterator; with no grid this equals the end.
    nextDiagonal = diagonals.begin();
}

void CSpriteFader::StartFade()
{
    if (diagonals.empty())
        BuildDiagonals();
    fading = true;
}

bool CSpriteFader::TakeFadeDone()
{
    bool done = fadeDone;
    fadeDone = false;
    return done;
}

TCellPoint* CSpriteFader::GetPoint(const FadePoint& p) const { return GetCellSprite()->GetPoint(p.row, p.column); }

void CSpriteFader::Update(float dt)
{
    CSpriteAnimModel::Update(dt);
    if (!fading)
        return;
    if (diagonals.empty()) {
        // Nothing to fade: the fade is over as soon as it starts.
        fadeDone = true;
        fading = false;
        return;
    }
    // Tested before it grows: with speedMove 2 and dt 0.25 it reaches 1 on the second update, and
    // the third starts a diagonal.
    if (moveProgress >= 1 && nextDiagonal != diagonals.end()) {
        nextDiagonal->active = true;
        ++nextDiagonal;
        moveProgress = 0;
    }
    moveProgress += speedMove * dt;
    // The bottom-right corner starts last: once it is out, the whole picture is.
    if (diagonals.back().active && diagonals.back().points->back().alpha <= 0) {
        fadeDone = true;
        fading = false;
    }
    // Runs after the end test, so the last corner reaching 0 is noticed one update later.
    FadeActiveDiagonals(dt);
}

void CSpriteFader::FadeActiveDiagonals(float dt)
{
    for (FadeDiagonal& diagonal : diagonals) {
        if (!diagonal.active)
            continue;
        for (FadePoint& p : *diagonal.points) {
            if (p.alpha <= 0)
                continue;
            // Stopping at exactly 0 makes the last colour written fully transparent; later updates
            // skip the point.
            p.alpha = std::max(p.alpha - speedFade * dt, 0.0f);
            if (TCellPoint* point = GetPoint(p))
                point->SetColors(WhiteWithAlpha(p.alpha));
        }
    }
}
