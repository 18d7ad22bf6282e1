#pragma once
#include <array>
#include <memory>
#include <string>

#include "animation/CAnimModel.h"
#include "engine/util/TMath.h"
#include "engine/util/TSafePointer.h"

class TTexture;
class TVertexBuffer;

// Nine-slice geometry of the speech bubble: four corners keep their pixel size,
// the edges stretch along one axis and the centre both ways.

// A rectangle {x, y, w, h}: in canvas units for quads, in texture units
// {u, v, du, dv} for pieces.
struct SBubbleRect {
    float x = 0, y = 0, w = 0, h = 0;
};

enum EBubblePiece {
    kBubbleTopEdge,
    kBubbleBottomEdge,
    kBubbleLeftEdge,
    kBubbleRightEdge,
    kBubbleTopLeft,
    kBubbleTopRight,
    kBubbleBottomLeft,
    kBubbleBottomRight,
    kBubbleCentre,
    // The tail drawn into the texture: computed for descriptions, never drawn.
    kBubbleTailLeft,
    kBubbleTailRight,
    kBubblePieceCount
};

// The cut lines of the bubble texture in texture units (pixels / texture size):
// horizontally outer left, inner left, inner right, outer right and the tail's
// left; vertically outer top, inner top, inner bottom, outer bottom and the
// tail's top and bottom.
struct SBubbleCuts {
    float leftOut = 0, leftCent = 0, rightCent = 0, rightOut = 0, angleLeft = 0;
    float topOut = 0, topCent = 0, bottomCent = 0, bottomOut = 0, angleTop = 0, angleBottom = 0;
};

struct SBubbleQuad {
    SBubbleRect rect;
    EBubblePiece piece;
};

constexpr int kBubbleQuadCount = 9;

std::array<SBubbleRect, kBubblePieceCount> BubblePieces(const SBubbleCuts& cuts);
// The nine drawn quads in drawing order (corners clockwise from the top left,
// top, bottom, left and right edges, centre) around an inner rectangle of
// `size` centred on `pos`; the borders keep their pixel size on a texture of
// texWidth × texHeight pixels.
std::array<SBubbleQuad, kBubbleQuadCount> BubbleQuads(const SBubbleCuts& cuts, float texWidth,
                                                      float texHeight, TVec2 pos, TVec2 size);

// The speech-bubble panel (model type "talk_bubble"): one texture cut into nine
// pieces, laid around an inner rectangle of "size" centred on "pos" and faded
// by "trans". The geometry is rebuilt only when one of those three changes.
class CTalkBubble : public CAnimModel {
public:
    CTalkBubble();
    CTalkBubble(CAnimator* owner, const std::string& name);
    ~CTalkBubble() override;

    void LoadXml(TXmlNode& node) override;
    void Render() override;
    void Update(float dt) override;
    std::string GetClassName() const { return "CTalkBubble"; }

    // "size" plus the borders' pixel sizes, and that size centred on "pos".
    TVec2 GetOuterSize() const;
    TRect GetOuterRect() const;

    std::array<SBubbleRect, kBubblePieceCount> pieces{};
    TSafePointer<TTexture*> texture;
    TVec2 builtSize, builtPos;
    float builtTrans = 0;
    std::unique_ptr<TVertexBuffer> vertexBuffer;

    CVectorHandle pos;
    CVectorHandle size;
    CFloatHandle dir;
    CFloatHandle angleYPers;
    CFloatHandle trans;

private:
    void AttachHandles();
    void Rebuild();

    SBubbleCuts cuts;
    // The texture's size in pixels when the cuts were read.
    float texWidth = 0, texHeight = 0;
};
