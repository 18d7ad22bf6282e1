#pragma once
#include <memory>
#include <string>
#include <vector>

#include "animation/CAnimModel.h"
#include "engine/assets/TTextureRef.h"
#include "engine/render/TRender.h"

// Drifting fog over a rectangle of a scene ("fog" models of animator files and
// the model of the FOG visual): one to a few layers of one fog picture, each a
// rectangle whose border fades out, scrolling its picture in one direction at
// its own speed. Owned by its animator. Keeps the class test of CAnimModel.
class CFog : public CAnimModel {
public:
    // Vertices per layer: five quads of a quad list, ten triangles.
    static constexpr int kLayerVertices = 20;
    // A damaged description cannot ask for thousands of layers.
    static constexpr int kMaxLayers = 64;

    // One scrolling layer. The vertices keep their texture coordinates as
    // built plus the layer's scroll offset, which wraps into [0, 1): the
    // picture repeats, so the shift by whole pictures is invisible and the
    // coordinates stay small however long the fog runs.
    struct SLayer {
        TVertexBuffer vertices;
        float dx = 0, dy = 0;      // texture units per second
        int innerAlpha = 0;
        float offsetU = 0, offsetV = 0;
        std::vector<float> baseU, baseV;
    };

    CFog(CAnimator* owner, const std::string& name);
    ~CFog() override;

    // A "fog" model of an animator description: centre and size from x, y, w, h;
    // missing numbers read as 0.
    void LoadXml(TXmlNode& node) override;
    // A FOG scene element, after SetRect: missing values take the defaults
    // (fog.png, "right", speed 85, 2 layers, borders 0.35, trans 1, white).
    void LoadFog(TXmlNode& node);
    void SetTexture(const std::string& name) { texture.SetTexture(name); }
    // Top-left corner and size.
    void SetRect(int left, int top, int right, int bottom);
    void Render() override;
    void Update(float dt) override;

    const std::vector<std::unique_ptr<SLayer>>& GetLayers() const { return layers; }
    const TTextureRef& GetTexture() const { return texture; }

    float x = 0, y = 0, w = 0, h = 0;
    int16_t layerCount = 0;
    float speed = 0;
    float borderX = 0, borderY = 0;
    float trans = 0;
    uint8_t r = 0, g = 0, b = 0;
    std::string dir;

private:
    // Builds the layers over the rectangle (left, top, right, bottom).
    void BuildLayers(float left, float top, float right, float bottom);
    void BuildLayer(SLayer& layer, float left, float top, float right, float bottom, int alpha);

    std::vector<std::unique_ptr<SLayer>> layers;
    TTextureRef texture;
};
