#include "animation/CCellTree.h"

#include <cmath>
#include <limits>

#include "animation/CAnimator.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TCellSprite.h"
#include "engine/render/TRender.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"

namespace {
// One full turn of the phase, in radians.
constexpr float kTurn = 6.2831853f;
// The sway to the right is this much smaller than the sway to the left.
constexpr float kRightSwayDivisor = 1.5f;
} // namespace

CCellTree::CCellTree(CAnimator* owner_, const std::string& name_) : CCellSpriteModel(owner_, name_), arg("arg")
{
    sprite->SetFilterMode(1);
}

CCellTree::~CCellTree() = default;

void CCellTree::LoadCells(TXmlNode& node)
{
    // Leaves are matched to grid points on the canvas, so the sprite must stand
    // where the handles put it before the grid is laid out.
    CSpriteAnimModel::Update(0);
    CCellSpriteModel::LoadCells(node);
    ampl = static_cast<float>(ReadNumber("model", name, node, "ampl", kSizeRange));
    amplitude = RandomFloat(ampl * 0.5f, ampl);
    node.RestartChildren();
    TXmlNode* child = nullptr;
    while (node.NextChild(&child)) {
        if (child->IsName("LEAF"))
            AddLeaf(*child);
        else if (child->IsName("FRONT") && owner)
            owner->PushModelBack(child->GetAttribute("name"));
    }
    // The last use of the node: it may be the saved copy being released here.
    savedNode.reset();
}

void CCellTree::AddLeaf(TXmlNode& element)
{
    std::string path = element.GetAttribute("name");
    CVectorHandle* position = owner ? SafeCast<CVectorHandle>(owner->GetHandle(path)) : nullptr;
    if (!position) {
        // A leaf model defined after the tree, or a misspelt path: nothing to carry.
        LogError("animator: tree \"%s\": LEAF \"%s\" names no position handle; skipped", GetName().c_str(),
                 path.c_str());
        return;
    }
    auto link = std::make_unique<LeafLink>();
    link->position = position;
    link->angle = SafeCast<CFloatHandle>(owner->GetHandle(element.GetAttribute("angle")));
    link->phase = arg.Get();
    BindLeaf(*link);
    leaves.push_back(std::move(link));
}

void CCellTree::BindLeaf(LeafLink& link)
{
    CVectorHandle* position = link.position.GetRaw();
    TCellSprite* cells = GetCellSprite();
    if (!position || cells->GetGrid().empty())
        return;
    TVec2 v = position->Get();
    // Strictly nearer only, so the first of equally near points (row-major) wins.
    float best = std::numeric_limits<float>::infinity();
    TVec2 bestPos;
    for (int i = 0; i <= cells->GetCellsY(); ++i) {
        for (int j = 0; j <= cells->GetCellsX(); ++j) {
            TVec2 p = cells->GetPoint(i, j)->GetWorldPosition();
            float d = std::sqrt((v.x - p.x) * (v.x - p.x) + (v.y - p.y) * (v.y - p.y));
            if (d < best) {
                best = d;
                bestPos = p;
                link.row = i;
                link.column = j;
            }
        }
    }
    link.offsetX = v.x - bestPos.x;
    link.offsetY = v.y - bestPos.y;
    Place(link);
}

TCellPoint* CCellTree::GetLeafPoint(const LeafLink& link) const
{
    return GetCellSprite()->GetPoint(link.row, link.column);
}

void CCellTree::Place(LeafLink& link)
{
    CVectorHandle* position = link.position.GetRaw();
    TCellPoint* point = GetLeafPoint(link);
    if (!position || !point)
        return;
    TVec2 p = point->GetWorldPosition();
    position->Set(TVec2(p.x + link.offsetX, p.y + link.offsetY));
    if (CFloatHandle* a = link.angle.GetRaw())
        a->Set(link.phase);
}

void CCellTree::Update(float dt)
{
    if (dt <= 0)
        return;
    CSpriteAnimModel::Update(dt);
    if (!GetCellSprite()->GetGrid().empty()) {
        int turns = TruncToInt(arg.Get() / kTurn);
        arg.Set(arg.Get() + swaySpeed * dt);
        if (TruncToInt(arg.Get() / kTurn) > turns)
            amplitude = RandomFloat(0, ampl);
        Sway();
    }
    for (auto& link : leaves) {
        link->phase = arg.Get();
        Place(*link);
    }
}

void CCellTree::Sway()
{
    TCellSprite* cells = GetCellSprite();
    float e = -amplitude * std::sin(arg.Get());
    if (e > 0)
        e /= kRightSwayDivisor;
    // The grid's own row count: never 0, whatever "cells_y" said.
    int rowsBelowTop = cells->GetCellsY();
    float denominator = static_cast<float>(rowsBelowTop * rowsBelowTop);
    for (int i = 0; i <= rowsBelowTop; ++i) {
        float w = static_cast<float>((rowsBelowTop - i) * (rowsBelowTop - i)) / denominator;
        for (int j = 0; j <= cells->GetCellsX(); ++j) {
            TCellPoint* point = cells->GetPoint(i, j);
            point->x = point->restX + w * e;
            point->y = point->restY;
            point->UpdateVertices();
            point->TransformVertices();
        }
    }
}
