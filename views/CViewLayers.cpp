// Entities that the artists mark in a view's picture by layer names
// ("@hog_cup", "_@fog_mist" ...): made once, at the first construction of the
// view, through the view's own entity factory.
#include <algorithm>
#include <unordered_set>

#include "engine/assets/TLayeredImage.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CStageContainer.h"
#include "scene/entities/CVisual.h"
#include "views/CSky.h"
#include "views/CView.h"

namespace {
struct SLayerMarker {
    const char* marker;
    const char* tag;       // "" for a marker that writes no element
    const char* animator;  // the row's animator file, "" when it has none
};

// In the order they are tested; a layer name may match several.
const SLayerMarker kMarkers[] = {
    {"@hog", "HOG", ""},
    {"@draw", "ENTITY", ""},
    {"_@dust1", "ENTITY", "effects/dust1.xml"},
    {"_@dust2", "ENTITY", "effects/dust2.xml"},
    {"_@dust3", "ENTITY", "effects/dust3.xml"},
    {"_@smoke1", "ENTITY", "effects/smoke1.xml"},
    {"_@smoke2", "ENTITY", "effects/smoke2.xml"},
    {"_@text", "TEXT", ""},
    {"_@bug", "BUG", ""},
    {"@tree", "PLANT", "effects/rotater.xml"},
    {"_@fog", "FOG", ""},
    {"_@sky", "", ""},
    {"_@leafs", "LEAFS", ""},
    {"_@water", "DROP", ""},
    {"_@butterfly", "BUTTERFLY", ""},
    {"_@dragonfly", "DRAGONFLY", ""},
    {"@lightlamp", "ENTITY", ""},
    {"@lightsky", "ENTITY", "effects/light_sky.xml"},
};

bool IsDustMarker(const std::string& marker) { return marker.rfind("_@dust", 0) == 0 || marker.rfind("_@smoke", 0) == 0; }

// "kitchen_cup" -> ("kitchen", "cup"); "cup" -> (fallback, "cup").
void SplitGroup(const std::string& name, const std::string& fallback, std::string& group, std::string& id)
{
    const size_t underscore = name.find('_');
    if (underscore != std::string::npos && underscore > 0) {
        group = name.substr(0, underscore);
        id = name.substr(underscore + 1);
    } else {
        group = fallback;
        id = name;
    }
}

// A lamp's animator by the stars in its id: more stars, a livelier flash.
std::string LampAnimator(const std::string& id)
{
    const auto after = [&id](const char* stars) {
        size_t at = id.find(stars);
        return at != std::string::npos && at > 0;
    };
    if (after("***"))
        return "effects/flash_light3.xml";
    if (after("**"))
        return "effects/flash_light2.xml";
    if (after("*"))
        return "effects/flash_light.xml";
    return "effects/light_lamp.xml";
}

// The ids FindEntity finds in the view: its entities' and those of its floors.
std::unordered_set<std::string> FindableIds(const IView& view)
{
    std::unordered_set<std::string> ids;
    for (const auto& entity : view.GetEntities()) {
        ids.insert(entity->GetId());
        if (const auto* stages = SafeCast<CStageContainer>(entity.get()))
            for (const auto& stage : stages->GetStages())
                for (const TSafePointer<CBaseEntity*>& held : stage->entities)
                    if (held)
                        ids.insert(held->GetId());
    }
    return ids;
}

// Insects are made by their unnumbered layer; "_@butterfly_a1" is a resting spot of "a".
bool IsRestArea(const std::string& layerName)
{
    const char last = layerName.empty() ? '\0' : layerName.back();
    return last >= '1' && last <= '9';
}
} // namespace

void CView::CreateLayerEntities()
{
    if (GetValue("first_create") == "true")
        return;
    SetValue("first_create", "true");
    if (!picture)
        return;
    // Entities made below may not add layers, but copying keeps the walk safe whatever they do.
    const std::vector<TLayerItem> layers = picture->GetLayers();
    // Kept as entities are made: one look at the list, not one per layer.
    std::unordered_set<std::string> ids = FindableIds(*this);
    for (const TLayerItem& layer : layers) {
        std::string name = layer.name;
        for (const SLayerMarker& row : kMarkers) {
            const std::string marker = row.marker;
            if (name.rfind(marker, 0) != 0)
                continue;
            if (marker == "_@sky") {
                if (TLayerItem* area = picture->FindLayer(layer.name)) {
                    auto* sky = new CSky(area, this);
                    ids.insert(sky->GetId());
                    AddEntity(sky);
                }
                continue;
            }
            ReplaceAll(name, marker + "_", "");
            MakeLayerEntity(row.tag, marker, row.animator, name, layer, ids);
        }
    }
}

void CView::MakeLayerEntity(const std::string& tag, const std::string& marker, const std::string& animatorFile,
                            const std::string& name, const TLayerItem& layer, std::unordered_set<std::string>& ids)
{
    if ((tag == "BUTTERFLY" || tag == "DRAGONFLY") && IsRestArea(layer.name))
        return;
    std::string id = name, group;
    if (tag == "HOG" || tag == "TEXT")
        SplitGroup(name, "default", group, id);
    if (ids.count(id))
        return;
    // The order of the attributes does not matter: each becomes a value of the entity.
    TXmlNode element(tag);
    element.AddAttribute("id", id);
    if (tag == "HOG") {
        element.AddAttribute("hog", group);
        element.AddAttribute("effect", "hide");
    } else {
        element.AddAttribute("pick", "false");
    }
    if (tag == "TEXT")
        element.AddAttribute("style", group);
    const std::string animator = marker == "@lightlamp" ? LampAnimator(id) : animatorFile;
    if (!animator.empty())
        element.AddAttribute("animator", animator);
    // A bug finds its layer by its id.
    if (tag != "BUG")
        element.AddAttribute("defModel", layer.name);
    element.Flush();
    const size_t before = entities.size();
    CreateEntity(element);
    // No entity had this id before: the one just appended is the first of it.
    CBaseEntity* made = nullptr;
    if (entities.size() == before + 1 && entities.back()->GetId() == id) {
        made = entities.back().get();
        ids.insert(id);
    } else if (entities.size() != before) {
        made = FindEntity(id);
        ids = FindableIds(*this);
    }
    auto* entity = SafeCast<CEntity>(made);
    CVisual* visual = entity ? entity->GetVisual() : nullptr;
    if (!visual)
        return;
    const int width = layer.right - layer.left, height = layer.bottom - layer.top;
    if (IsDustMarker(marker)) {
        visual->SetFloat("test_part.emission", static_cast<float>(height * width * 500 / 983040));
        visual->SetVector("test_part.src.top_left", -width * 0.5f, -height * 0.5f);
        visual->SetVector("test_part.src.bot_right", width * 0.5f, height * 0.5f);
    } else if (tag == "PLANT") {
        SwayPlant(*entity, layer);
    }
}

void CView::SwayPlant(CEntity& plant, const TLayerItem& tree)
{
    CVisual* visual = plant.GetVisual();
    if (const TLayerItem* pivotLayer = picture->FindLayer("_" + tree.name)) {
        const TPoint pivot = pivotLayer->GetCenter();
        const int width = tree.right - tree.left, height = tree.bottom - tree.top;
        plant.SetCenter(static_cast<float>(pivot.x - tree.left), static_cast<float>(pivot.y - tree.top));
        visual->SetPos(pivot.x, pivot.y);
        visual->SetVector("size", static_cast<float>(width), static_cast<float>(height));
        // A tree 250 units tall sways by 0.01; the view may scale all its trees.
        float mult = 0.025f / (static_cast<float>(std::max(width, height)) / 100.0f);
        if (!GetValue("angle_k").empty())
            mult *= static_cast<float>(ReadNumber("view", GetName(), "angle_k", GetValue("angle_k"), kCoordinateRange));
        visual->SetFloat("angle.mult", mult);
    }
    // What the script function SetAnimation does for a plain entity.
    plant.SetValue("animation", "start");
    visual->PlayAnimation("start");
}
