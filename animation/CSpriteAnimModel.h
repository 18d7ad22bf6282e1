#pragma once
#include <memory>
#include <string>

#include "animation/CAnimModel.h"
#include "animation/CAnimator.h"
#include "animation/CHighlight.h"
#include "engine/util/TSafePointer.h"

class TSprite;
struct TLayerItem;

// A model that owns one sprite and copies its transform handles into it every
// frame: the layers of dialogs, views and puzzles, icons, buttons and most
// animated pieces. Optionally drawn twice and with an attached glow.
class CSpriteAnimModel : public CSpriteTransformModel {
    QM_CLASS(CSpriteAnimModel, CSpriteTransformModel)
public:
    // Without createSprite the derived class must set `sprite` before use.
    CSpriteAnimModel(CAnimator* owner, const std::string& name, bool createSprite, bool pixelSnap);
    ~CSpriteAnimModel() override;

    void LoadBinary(SBinary& in) override;
    void LoadXml(TXmlNode& node) override;
    void Render() override;
    void Update(float dt) override;
    void CountOutputChangesIn(unsigned* count) override;
    int GetWidth() const override;
    int GetHeight() const override;
    virtual void SetTexture(const TSafePointer<TTexture*>& texture);
    virtual void SetTexture(const std::string& textureName);

    void SetSourceRect(int left, int top, int right, int bottom);
    // Sets the "center" handle and the sprite's pivot together.
    void SetCenter(float x, float y);
    TSafePointer<TTexture*> GetTexture() const;
    void SetFlipX(bool flip);
    bool TestAlpha(const TPoint& point, int minAlpha);
    bool HitTest(const TPoint& point, bool testAlpha);
    // Attaches a glow (not owned; h must not be null) and gives it the sprite's quad.
    void SetHighlight(CHighlight* h);
    CHighlight* GetHighlight() const { return highlight.GetRaw(); }
    // From the transformed quad: mid x of the left edge's ends, y of the top-left.
    void GetScreenTopLeft(TVec2& out) const;
    TSprite* GetSprite() const { return sprite.get(); }

    bool twice = false;

protected:
    // The drawing of Render, without the camera handling of derived kinds.
    void DrawSprite();
    // Copies position, angle, scale and centre into the sprite (transforming
    // it only when they changed), then the opacity when it differs or is forced.
    void CopyHandlesToSprite(float alpha, bool forceAlpha);
    // "trans" as CopyHandlesToSprite reads the handles: through their values
    // kept while the handles' versions stay (no call per handle per frame).
    float Trans();

    TSafePointer<CHighlight*> highlight;
    std::unique_ptr<TSprite> sprite;

private:
    // The transform handles' values as last read, with their versions.
    struct SHandleValues {
        TVec2 pos, center, scale;
        float angle = 0, trans = 0;
        unsigned versions[5] = {};
        bool valid = false;
    };
    const SHandleValues& ReadHandles();
    SHandleValues seen;
};

// Places a sprite model on a layer of a layered picture: the layer's region
// (its sheet unless the name begins with '_'), the layer's centre as "pos" and
// the layer's index.
void ApplyLayer(const TLayerItem& item, CSpriteAnimModel& model);

// A sprite drawn in screen units, whatever the window's camera.
class CSpriteAloner : public CSpriteAnimModel {
    QM_CLASS(CSpriteAloner, CSpriteAnimModel)
public:
    CSpriteAloner(CAnimator* owner, const std::string& name, bool createSprite);
    void Render() override;
};

// A sprite stretched and turned between the points "p1" and "p2".
class CLineSprite : public CSpriteAnimModel {
public:
    CLineSprite(CAnimator* owner, const std::string& name);
    ~CLineSprite() override;
    void LoadXml(TXmlNode& node) override;
    void Update(float dt) override;

    CVectorHandle p1;
    CVectorHandle p2;
};
