#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animation/CSpriteAnimModel.h"

class TCellSprite;
struct TTextureRegion;
struct TCellPoint;

// A 1280-unit background of two pictures (the right half stored turned).
class CBackSpriteAnimModel : public CSpriteAnimModel {
    QM_CLASS(CBackSpriteAnimModel, CSpriteAnimModel)
public:
    // Two 1024 × 768 quads centred on (640, 384), for screen captures.
    CBackSpriteAnimModel(CAnimator* owner, const std::string& name);
    // From the two halves' regions of a sprite sheet (they must outlive the model).
    CBackSpriteAnimModel(CAnimator* owner, const std::string& name, const TTextureRegion& left,
                         const TTextureRegion& right);
    void SetTextures(const TSafePointer<TTexture*>& left, const TSafePointer<TTexture*>& right);
    // Pulls the u of the left quad's right edge in by 1/2048, in both vertex arrays.
    void NudgeSeam();
    // The same for the right edges of both quads (the left quad's and the right one's).
    void NudgeBothEdges();
};

// A sprite split into a grid of movable cells; the base of the cell-grid
// models. Its grid points carry an opacity mask of the picture in their user value.
class CCellSpriteModel : public CSpriteAnimModel {
    QM_CLASS(CCellSpriteModel, CSpriteAnimModel)
public:
    CCellSpriteModel(CAnimator* owner, const std::string& name);
    ~CCellSpriteModel() override;

    void LoadXml(TXmlNode& node) override;
    virtual void BuildCells();
    virtual void Rebuild();
    // Loads the cells from the element kept by LoadXml; nothing when none is kept.
    virtual void LoadDeferred();
    virtual void LoadFromValues(std::map<std::string, std::string>& values);
    virtual void LoadCells(TXmlNode& node);

    TCellSprite* GetCellSprite() const;

    std::unique_ptr<TXmlNode> savedNode;
    std::string id;
    int cellsX = 2;
    int cellsY = 2;
    std::vector<std::vector<TCellPoint>>* rows = nullptr;
    bool loaded = false;
};
