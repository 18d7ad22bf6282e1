#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/assets/TTextureRef.h"
#include "scene/entities/IVisual.h"

class CHighlight;

// The visual every entity kind uses or derives from. It keeps its float,
// vector and texture attributes by name (the handle paths of its animator:
// "entity.pos", "pos.h", "entity.center", "size" ...) and mirrors each into the
// animator's handle of that path, so that a replaced animator gets them all
// back and the saved game can write them.
class CVisual : public IVisual {
    QM_CLASS(CVisual, IVisual)
public:
    CVisual();
    ~CVisual() override;

    TPoint GetPos() override;
    void SetPos(int x, int y) override;
    void LoadAnimator(const std::string& path) override;
    void SetLayers(TLayeredImage* layers) override { picture = layers; }
    bool HitTestSprite(const TPoint& point) override;
    bool HitTestAlpha(const TPoint& point, int minAlpha) override;
    bool HitTestPixel(const TPoint& point) override;
    bool HitTestBox(const TPoint& point) override;
    void Save(TXmlNode& element) override;
    // A new animator holding one sprite model "entity"; attributes are not pushed.
    virtual void ResetAnimator();
    // The glow drawn over the sprite model "entity" (not owned): the sprite
    // holds it weakly, so its owner deletes the glow before the visual. False
    // (nothing attached) without that model or without a glow.
    bool AttachHighlight(CHighlight* glow);
    // Appends a dynamic object "anim" read from the element's script, speed,
    // interpol and trans (an animator is made first when there is none).
    void AddDynamicModel(TXmlNode& element);

    // Attributes. A path without a handle keeps the value in the visual only;
    // a handle of another kind than the attribute is left alone.
    void SetFloat(const std::string& name, float value);
    void SetVector(const std::string& name, float x, float y);
    float GetFloat(const std::string& name) const;
    TVec2 GetVector(const std::string& name) const;
    bool HasAttribute(const std::string& name) const;
    // Replaces the texture attribute name by the region (copied) recorded as
    // refName; a null region removes it. "entity" also sets "size".
    void SetTextureRegion(const TTextureRegion* region, const std::string& refName, const std::string& name);
    void SetTexture(const std::string& name, const TTextureRef& ref);
    void SetTextureByName(const std::string& textureName, const std::string& name);
    bool HasTextures() const { return !textures.empty(); }
    // Null when there is no texture attribute of that name.
    const TTextureRef* GetTextureAttribute(const std::string& name) const;
    // Position minus and plus half the size, each bound truncated toward zero.
    TRect GetBounds() const;
    // Copies the animator's current handle values back into the attribute of
    // that name (every float and vector attribute for an empty name).
    void PullAttributes(const std::string& name);

    // Reads an ANIMATOR element into a new animator and keeps a copy for Save.
    void LoadAnimatorNode(TXmlNode& element);
    // Applies the attributes of that name (all of them for an empty name) to
    // the animator's handles, then updates the visual by 0.001.
    void PushAttributes(const std::string& name);

    TLayeredImage* GetLayers() const { return picture; }
    // The cached position, size and centre (null until set) and the entity texture.
    const TVec2* GetCachedPos() const { return pos; }
    const TVec2* GetCachedSize() const { return size; }
    const TVec2* GetCachedCenter() const { return centre; }
    const TTextureRef* GetEntityTexture() const { return entityTexture; }

protected:
    // A new empty animator over the picture, replacing the old one.
    void NewAnimator();

private:
    void ApplyFloat(const std::string& name, float value);
    void ApplyVector(const std::string& name, const TVec2& value);
    void ApplyTexture(const std::string& name, const TTextureRef* ref);
    // Stores (or, with null, removes) a texture attribute and applies it.
    void StoreTexture(const std::string& name, const TTextureRef* ref);
    // The box of the hit tests; false without a cached position.
    bool GetBox(TRect& box) const;
    // The entity texture's sheet and the texel (u, v) under a point of the
    // box; null when the sheet is not there (a texture not loaded counts as opaque).
    TTexture* TexelUnder(const TPoint& point, const TRect& box, float& u, float& v) const;

    // Node-stable maps: the cached pointers below point into them.
    std::map<std::string, float> floats;
    std::map<std::string, TVec2> vectors;
    std::map<std::string, TTextureRef> textures;
    TVec2* pos = nullptr;
    TVec2* size = nullptr;
    TVec2* centre = nullptr;
    TTextureRef* entityTexture = nullptr;
    // The sprite model "entity" of HitTestSprite.
    CHandleLookup spriteLookup;
    std::unique_ptr<TXmlNode> keptAnimator;
    TLayeredImage* picture = nullptr;  // the owner view's, not owned
};

// Splits "file!animation" at the first '!': path keeps the file, animation
// gets the text after it; without '!' the animation is the whole path.
void SplitAnimatorPath(std::string& path, std::string& animation);

// Shows the picture's region of that layer as the visual's "entity" texture,
// then moves the visual to the layer's integer centre and takes its index as
// its level. Without the region nothing happens (one line on standard error).
void BindVisualToLayer(const std::string& refName, const std::string& layer, TLayeredImage* picture,
                       CVisual* visual);
