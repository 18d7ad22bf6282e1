/*
 * Turns the layers of a picture into animator models that move, scale, turn and fade as one.
 * GetLayerBounds measures the layers and yields one offset for each layer that is not a marker.
 * CreateLayerModels then makes sure the four group handles exist, makes or reuses a model per
 * layer, and puts link models between groups and layers. Values flow from group to link model to
 * layer model, so the groups are moved to the front of the list last. Offsets are matched to
 * layers by position alone, so both loops must skip the same layers.
 */
#include "ui/dialogs/CreateLayerModels.h"

#include <algorithm>

#include "animation/CAnimator.h"
#include "animation/CCommonHandles.h"
#include "animation/CSpriteProgress.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/text/CText.h"
#include "engine/util/Log.h"

namespace {

// The group handles every layer follows.
struct SGroups {
    // Borrowed from the animator. A pointer is null when the model of that name is of another
    // kind, and each function that takes the groups tests for that before it uses one.
    CCommonVectorHandle* pos = nullptr;
    CCommonFloatHandle* scale = nullptr;
    CCommonFloatHandle* angle = nullptr;
    CCommonFloatHandle* trans = nullptr;
};

// Must agree with the marker case of LayerKindOf: GetLayerBounds skips layers by this test and
// CreateLayerModels by that one, and a difference would shift the offsets of later layers.
bool IsMarker(const TLayerItem& layer) { return !layer.name.empty() && layer.name[0] == '#'; }

template <class T, class V>
void AddGroupIfMissing(CAnimator& animator, const std::string& name, const V& value)
{
    // A handle that is already there, for instance from the animator file, is kept with its value.
    // FrontGroup may still reset that value later.
    if (animator.GetHandle(name))
        return;
    auto* group = new T(&animator, name);
    group->h.Set(value);
    animator.AddModelBack(group);
}

// The layer's own model: the one the animator already has, else a new one of
// the kind its name asks for.
CAnimModel* LayerModel(CAnimator& animator, const std::string& modelName, ELayerKind kind)
{
    // A model found by name is reused whatever its class, so it need not match kind. That is why
    // PlaceModel casts before it touches anything.
    if (CAnimModel* existing = animator.GetModel(modelName))
        return existing;
    CAnimModel* model = nullptr;
    switch (kind) {
    case ELayerKind::kText: model = new CText(&animator, modelName); break;
    case ELayerKind::kProgress: model = new CSpriteProgress(&animator, modelName, false); break;
    case ELayerKind::kProgressUp: model = new CSpriteProgress(&animator, modelName, true); break;
    default: model = new CSpriteAnimModel(&animator, modelName, true, true); break;
    }
    animator.AddModelBack(model);
    return model;
}

// Picture, place and drawing order of the layer; bars start full.
void PlaceModel(CAnimModel& model, const TLayerItem& layer, ELayerKind kind)
{
    // A text layer gets no picture, yet it still takes the layer index below if its class allows
    // it, so it sorts with the others.
    if (kind != ELayerKind::kText) {
        if (auto* sprite = SafeCast<CSpriteAnimModel>(&model))
            ApplyLayer(layer, *sprite);
        if (auto* bar = SafeCast<CSpriteProgress>(&model)) {
            // The bar is set to full, and the layer applied, before it captures its full
            // rectangle.
            bar->degree.Set(1);
            bar->CaptureFullRect();
        }
    }
    if (auto* placed = SafeCast<CSpriteTransformModel>(&model))
        placed->layerIndex = layer.index;
}

// The three link models of a layer, each put first in the list, and the group
// links that feed them.
void LinkLayer(CAnimator& animator, const std::string& model, const TVec2& offset, const SGroups& groups)
{
    // The group writes h and the result goes to the layer's trans; mult is left as this layer's
    // own factor. With h at 1, the layer stays at its own factor even when no group feeds it.
    auto* trans = new CCommonFloatMultipleModel(&animator, model + "_trans");
    animator.AddModelFront(trans);
    trans->AddLink(model + ".trans");
    trans->mult.Set(1);
    trans->h.Set(1);

    auto* scale = new CCommonFloatMultipleModel(&animator, model + "_scale");
    animator.AddModelFront(scale);
    scale->AddLink(model + ".scale");
    scale->mult.Set(1);

    auto* pos = new CCommonVectorTransformModel(&animator, model + "_pos");
    animator.AddModelFront(pos);
    pos->AddLink(model + ".pos");
    // The shift holds the layer's place relative to the centre of the whole picture, so the
    // group's pos only has to carry that centre.
    pos->shift.Set(offset);

    if (groups.pos)
        groups.pos->AddLink(model + "_pos.h");
    // Scale feeds two targets: the offset, so that layers spread apart from the centre, and the
    // layer's own size. Without the first, the layers would grow in place and overlap.
    if (groups.scale) {
        groups.scale->AddLink(model + "_pos.mult");
        groups.scale->AddLink(model + "_scale.h");
    }
    // Angle also goes to two targets: the offset turns around the group's centre, and the layer
    // turns by the same angle. The second link goes straight to the layer model, as there is no
    // link model for angle.
    if (groups.angle) {
        groups.angle->AddLink(model + "_pos.angle");
        groups.angle->AddLink(model + ".angle");
    }
    if (groups.trans)
        groups.trans->AddLink(model + "_trans.h");
}

// Room in the groups for the links LinkLayer gives that many layers.
void ReserveGroupLinks(const SGroups& groups, size_t layers)
{
    // The counts mirror LinkLayer: one link per layer for pos and trans, two for scale and angle.
    // Three layers need 3, 6, 6 and 3. Change both functions together.
    if (groups.pos)
        groups.pos->ReserveLinks(layers);
    if (groups.scale)
        groups.scale->ReserveLinks(2 * layers);
    if (groups.angle)
        groups.angle->ReserveLinks(2 * layers);
    if (groups.trans)
        groups.trans->ReserveLinks(layers);
}

// Moves a group to the front of the list and gives it its starting value.
template <class T, class V>
void FrontGroup(CAnimator& animator, T* group, const V& value)
{
    if (!group)
        return;
    animator.PushModelFront(group->GetName());
    // This overwrites a value the animator file gave the group: a scale of 2 from the file ends up
    // as 1.
    group->h.Set(value);
}

} // namespace

ELayerKind LayerKindOf(const std::string& layerName)
{
    // The order of the tests decides mixed names: "#$a" is a marker, "!$a" is a text, "!!a" a
    // vertical bar and "!a" a horizontal one. A lone "!" is also a horizontal bar, as the size is
    // checked before the second character is read.
    if (!layerName.empty() && layerName[0] == '#')
        return ELayerKind::kMarker;
    if (layerName.size() >= 2 && layerName[1] == '$')
        return ELayerKind::kText;
    if (!layerName.empty() && layerName[0] == '!')
        return layerName.size() >= 2 && layerName[1] == '!' ? ELayerKind::kProgressUp : ELayerKind::kProgress;
    return ELayerKind::kSprite;
}

TRect GetLayerBounds(const std::vector<TLayerItem>& layers, std::vector<TVec2>* offsets)
{
    // Returns before offsets is touched; front() below needs at least one layer.
    if (layers.empty())
        return TRect();
    // A marker as the first layer still gives the starting rectangle.
    TRect r = layers.front().GetRect();
    for (const TLayerItem& layer : layers) {
        if (IsMarker(layer))
            continue;
        r.left = std::min(r.left, layer.left);
        r.top = std::min(r.top, layer.top);
        r.right = std::max(r.right, layer.right);
        r.bottom = std::max(r.bottom, layer.bottom);
    }
    if (offsets) {
        // Halves are cut to whole numbers: a rectangle from 10 to 111 is 101 wide and has cx = 10
        // + 50 = 60. A layer centred at 75 then gets the offset 15.
        const int cx = r.left + r.Width() / 2, cy = r.top + r.Height() / 2;
        for (const TLayerItem& layer : layers) {
            if (IsMarker(layer))
                continue;
            TPoint c = layer.GetCenter();
            // Appended without clearing, so a caller that indexes from 0 must pass an empty
            // vector.
            offsets->emplace_back(static_cast<float>(c.x - cx), static_cast<float>(c.y - cy));
        }
    }
    return r;
}

TRect CreateLayerModels(CAnimator& animator, const TLayeredImage& image, const std::string& prefix)
{
    return CreateLayerModels(animator, image.GetLayers(), prefix);
}

TRect CreateLayerModels(CAnimator& animator, const std::vector<TLayerItem>& layers, const std::string& prefix)
{
    std::vector<TVec2> offsets;
    const TRect bounds = GetLayerBounds(layers, &offsets);
    // The cast drops the fraction just as the integer halves in GetLayerBounds do, so this centre
    // is the point the offsets are measured from. Rounding differently here would move all layers
    // by a pixel when a side is odd.
    const int hw = static_cast<int>(bounds.Width() * 0.5), hh = static_cast<int>(bounds.Height() * 0.5);
    const TVec2 centre(static_cast<float>(bounds.left + hw), static_cast<float>(bounds.top + hh));

    // The groups are made before the size test, so code that looks them up by name finds them even
    // for an empty picture.
    AddGroupIfMissing<CCommonVectorHandle>(animator, prefix + "pos", centre);
    AddGroupIfMissing<CCommonFloatHandle>(animator, prefix + "scale", 1.0f);
    AddGroupIfMissing<CCommonFloatHandle>(animator, prefix + "angle", 0.0f);
    AddGroupIfMissing<CCommonFloatHandle>(animator, prefix + "trans", 1.0f);
    if (bounds.Width() == 0 || bounds.Height() == 0)
        return bounds;

    // A group the animator file made of another kind takes no part.
    SGroups groups;
    groups.pos = SafeCast<CCommonVectorHandle>(animator.GetModel(prefix + "pos"));
    groups.scale = SafeCast<CCommonFloatHandle>(animator.GetModel(prefix + "scale"));
    groups.angle = SafeCast<CCommonFloatHandle>(animator.GetModel(prefix + "angle"));
    groups.trans = SafeCast<CCommonFloatHandle>(animator.GetModel(prefix + "trans"));
    if (!groups.pos)
        LogError("layers: \"%spos\" is not a vector group handle; the layers will not move together", prefix.c_str());

    // Counts only layers that are not markers, to index offsets; it must not advance for a skipped
    // one.
    size_t next = 0;
    // The link models of every layer go in front of the list in one move.
    animator.ReserveModels(4 * layers.size());
    // offsets has one entry per layer that gets links, which makes its size the right count here.
    // The model reserve above counts markers too and is just an upper bound.
    ReserveGroupLinks(groups, offsets.size());
    animator.BeginFrontBatch();
    for (const TLayerItem& layer : layers) {
        const ELayerKind kind = LayerKindOf(layer.name);
        if (kind == ELayerKind::kMarker)
            continue;
        const std::string name = prefix + layer.name;
        if (CAnimModel* model = LayerModel(animator, name, kind))
            PlaceModel(*model, layer, kind);
        LinkLayer(animator, name, offsets[next++], groups);
    }
    animator.EndFrontBatch();

    // Groups first, so that one update carries their values through the link
    // models into the layer models.
    FrontGroup(animator, groups.pos, centre);
    FrontGroup(animator, groups.scale, 1.0f);
    FrontGroup(animator, groups.angle, 0.0f);
    FrontGroup(animator, groups.trans, 1.0f);
    // Relies on the layerIndex values PlaceModel has set, so it comes after the loop.
    animator.SortModelsByLayer();
    // A step of zero time places the layers at once, before the first real frame.
    animator.Update(0);
    return bounds;
}

// Both corners move by the same amount, so the size stays: (0, 0, 10, 20) moved by (5, 3) is (5,
// 3, 15, 23).
TRect AddPointToRect(const TRect& rect, const TPoint& point)
{
    return TRect(rect.left + point.x, rect.top + point.y, rect.right + point.x, rect.bottom + point.y);
}
