#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animation/CAnimModel.h"
#include "engine/util/TMath.h"

class TSprite;

// A frame of a given outer size cut out of one texture: four corner pieces and
// runs of edge tiles along the four sides, each a sprite placed relative to
// the frame's centre. The model owns the pieces, moves them with its transform
// handles and draws the edges first, the corners over them. Created by
// (owner animator, name); the owner animator owns it.
class CBorder : public CSpriteTransformModel {
public:
    CBorder(CAnimator* owner, const std::string& name);
    ~CBorder() override;

    void LoadXml(TXmlNode& node) override;
    void Render() override;
    void Update(float dt) override;
    // The frame's own size.
    int GetWidth() const override { return static_cast<int>(frameWidth); }
    int GetHeight() const override { return static_cast<int>(frameHeight); }

    float frameWidth = 0;
    float frameHeight = 0;
    // Each piece with its position relative to the frame's centre (not owned here).
    std::map<TSprite*, TVec2> corners;
    std::map<TSprite*, TVec2> leftEdge;
    std::map<TSprite*, TVec2> topEdge;
    std::map<TSprite*, TVec2> rightEdge;
    std::map<TSprite*, TVec2> bottomEdge;
    std::string textureName;

private:
    struct SPiece {
        std::unique_ptr<TSprite> sprite;
        TVec2 offset;
        bool corner = false;
    };
    // A new piece showing that texture rectangle, entered in `into`.
    void AddPiece(std::map<TSprite*, TVec2>& into, int x0, int y0, int x1, int y1, TVec2 at, bool corner);
    // Tiles along one side from `first`, `step` apart, while length remains;
    // none (and one message) for a tile of no length.
    void AddRun(std::map<TSprite*, TVec2>& into, const int rect[4], TVec2 first, TVec2 step, int length, int tile);
    void ClearPieces();
    void PlacePieces();

    // Owned pieces in the order they were made: corners, then the edge runs.
    std::vector<SPiece> pieces;
    // The transform the pieces were last placed with.
    TVec2 placedPos{1e30f, 1e30f};
    TVec2 placedScale;
    float placedAngle = 0;
    float placedTrans = -1;
};
