#pragma once
#include <memory>
#include <string>

#include "animation/CAnimModel.h"
#include "engine/text/TTextStyle.h"
#include "engine/util/TSafePointer.h"

class SBinary;
class TSprite;
class TTexture;
class TXmlNode;

// The model that shows a text: a UTF-8 text with its own style copy, rendered
// into a texture of its own and drawn with its own sprite centred on "pos".
// "<b>" or "<i>" anywhere in a text make the whole model bold or italic for
// good. Owned by its animator (or by the caller of the text builders).
class CText : public CSpriteTransformModel {
    QM_CLASS(CText, CSpriteTransformModel)
public:
    CText(CAnimator* owner, const std::string& name);
    ~CText() override;

    void LoadBinary(SBinary& in) override;
    void LoadXml(TXmlNode& node) override;
    void Render() override;
    void Update(float dt) override;
    // Rendered, not counting frames, and its sprite where the handles put it.
    bool IsAtRest() const override;
    int GetWidth() const override;
    int GetHeight() const override;

    // Stores the text and renders it; always true.
    bool SetText(const std::string& newText);
    // Renders the text with the model's style (the stored text is unchanged);
    // always true. Does nothing while the display mode is being switched.
    bool Layout(const std::string& layoutText);
    // Copies a style in without rendering; callers follow with SetText.
    void SetStyle(const TTextStyle& newStyle) { style = newStyle; }
    // Line height plus padding, or 1 before the first rendering.
    int GetLineStep() const;

    // The two vertical edges of the rendered text's quad: the x of each edge
    // (relative to the text's position) and its texture u. All 0 before the
    // first rendering.
    struct SQuadEdges {
        float left = 0, right = 0;
        float uLeft = 0, uRight = 0;
    };
    SQuadEdges GetQuadEdges() const;
    // Moves the quad's right edge (both right vertices, position and texture
    // u) to x and u, so that the text shows only up to there; the quad is
    // transformed again at once. Rendering into a texture of another size
    // makes the whole quad again.
    void SetQuadRightEdge(float x, float u);

    std::unique_ptr<TSprite> sprite;
    TSafePointer<TTexture*> texture;
    std::string text;
    float fpsTimer = 0;
    TTextStyle style;
    int fpsFrames = 0;
    // The measured size of the rendered text, and the style's box size.
    CVectorHandle real;
    CVectorHandle gab;

protected:
    // The sprite takes the handles' position (whole units), angle, scale and alpha.
    void SyncSprite(bool force);
    // What SyncSprite would find: the sprite's place, and its alpha, as the handles say.
    bool SpritePlaced() const;
    bool SpriteFaded() const;
};
