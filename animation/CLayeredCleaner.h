#pragma once
#include <string>
#include <vector>

#include "animation/CCleaner.h"
#include "engine/render/TCellSprite.h"
#include "engine/util/TSafePointer.h"

class TTexture;

// A cleaner with two overlay grids cut from the owner animator's layered
// picture: a bubble layer (region id + "_bubble") and a blur layer (id +
// "_blur") that follow the marks and the cleaning point by point. A layer
// whose region is missing is simply left out.
class CLayeredCleaner : public CCleaner {
public:
    CLayeredCleaner(CAnimator* owner, const std::string& name);
    ~CLayeredCleaner() override;

    void Render() override;
    void Update(float dt) override;
    void BuildCells() override;
    void FadeCell(int row, int col) override;
    void Mark(int row, int col) override;
    void SetPointColour(int row, int col, uint32_t colour) override;
    void OnCellFinished(int row, int col) override;

    // Brings the two layer points of a grid point in line with it: without
    // force they can only lose alpha; with force (a new mark) the blur point
    // shows how dirty the point is and the bubble point is full.
    void SyncLayers(int row, int col, bool force);

    TSafePointer<TTexture*> bubbleTexture;
    TSafePointer<TTexture*> blurTexture;
    int bubbleRect[4] = {0, 0, 0, 0};   // left, top, right, bottom in the texture
    int blurRect[4] = {0, 0, 0, 0};
    TCellSprite bubbleSprite;
    TCellSprite blurSprite;
    // The layer sprites' rows; null until the layer is built.
    std::vector<std::vector<TCellPoint>>* bubbleGrid = nullptr;
    std::vector<std::vector<TCellPoint>>* blurGrid = nullptr;

private:
    // Lays a layer grid over the region of that name, when the picture has it.
    void BuildLayer(const std::string& region, TSafePointer<TTexture*>& texture, int rect[4], TCellSprite& layer,
                    std::vector<std::vector<TCellPoint>>*& grid);
    void FollowPos(TCellSprite& layer);
};
