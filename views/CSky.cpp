/*
 * Shows a sky picture and its models inside one layer rectangle of a view. Both constructors
 * settle the rectangle and end in Build, which fills the animator once; Update and Draw then work
 * on that animator alone. Without a rectangle Build loads nothing and the level is 0.
 */
#include "views/CSky.h"

#include <algorithm>

#include "animation/CCellSpriteModel.h"
#include "animation/CSkyModels.h"
#include "engine/assets/TAssetManager.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "engine/util/Log.h"
#include "scene/IView.h"

namespace {
constexpr const char* kSkyFolder = "sky/";

TLayerItem* ViewLayer(IView* view, const std::string& name)
{
    TLayeredImage* picture = view ? view->GetPicture() : nullptr;
    return picture ? picture->FindLayer(name) : nullptr;
}
} // namespace

CSky::CSky(TXmlNode& element, IView* view) : area(ViewLayer(view, element.GetAttribute("area")))
{
    if (!area)
        LogError("sky: the view has no layer \"%s\" for its area; nothing drawn",
                 element.GetAttribute("area").c_str());
    Build();
}

// A null layer is accepted without a message here, unlike in the constructor above.
CSky::CSky(TLayerItem* layer, IView*) : area(layer) { Build(); }

CSky::~CSky() = default;

void CSky::Build()
{
    kind = "SKY";
    // Keeps CView::Save from probing the sky when it looks for something pickable.
    values["pick"] = "false";
    if (!area)
        return;
    // Save writes this value as an attribute, from which the element constructor finds the layer
    // again.
    values["area"] = area->name;
    TAssetManager* assets = AssetManager();
    TLayeredImage* layers = assets ? assets->GetLayers(kSkyFolder) : nullptr;
    animator.layeredImage = layers;
    animator.Load(std::string(kSkyFolder) + "sky.xml", false);
    TTextureRegion* left = layers ? layers->FindRegion("sky") : nullptr;
    TTextureRegion* right = layers ? layers->FindRegion("sky+") : nullptr;
    // On this way out the models keep their positions from sky.xml, unmoved, and scale stays 1.
    if (!left || !right) {
        LogError("sky: the folder %s has no pictures \"sky\" and \"sky+\"; only its models are drawn", kSkyFolder);
        return;
    }
    // The area never grows taller than the sky picture is wide (the view's layer itself is cut).
    const int width = left->right - left->left;
    if (width < area->bottom - area->top)
        area->bottom = area->top + width;
    // With "sky" 1000 wide, an area 600 high gives 0.6; one 1200 high was cut to 1000 above and
    // gives 1.
    scale = width > 0 ? std::min(1.0f, static_cast<float>(area->bottom - area->top) / static_cast<float>(width)) : 1;
    auto* back = new CBackSpriteAnimModel(&animator, "sky", *left, *right);
    // The halves are whole numbers: an area from 0 to 801 has its centre at 400.
    back->pos.Set(TVec2(static_cast<float>(area->left + (area->right - area->left) / 2),
                        static_cast<float>(area->top + (area->bottom - area->top) / 2)));
    back->scale.SetVector(TVec2(1, scale));
    // The description's models keep their x relative to the area and are squeezed in y.
    for (int i = 0; i < animator.GetModelCount(); ++i) {
        auto* sprite = SafeCast<CSpriteAnimModel>(animator.GetModelAt(i));
        if (!sprite)
            continue;
        const TVec2 p = sprite->pos.Get();
        // With scale 0.6 and an area at (100, 50), a model at (200, 300) moves to (300, 230).
        sprite->pos.Set(TVec2(p.x + static_cast<float>(area->left), static_cast<float>(area->top) + p.y * scale));
        if (auto* cloud = SafeCast<CSkyCloudModel>(sprite))
            cloud->StartAtRandomPhase();
    }
    // Added after the loop, since its position is already in view coordinates and must not be
    // shifted again.
    animator.AddModelFront(back);
}

void CSky::Update(float dt)
{
    animator.UpdateModels(dt);
    animator.UpdateAnimations(dt);
}

void CSky::Draw()
{
    if (!RenderContext) {
        animator.Render();
        return;
    }
    RenderContext->PushState();
    animator.Render();
    RenderContext->PopState();
}

int CSky::GetLevel() { return area ? area->index : 0; }

void CSky::Save(TXmlNode& element)
{
    element.AddAttribute("id", id);
    for (const auto& [key, value] : values)
        element.AddAttribute(key, value);
    element.Flush();
}
