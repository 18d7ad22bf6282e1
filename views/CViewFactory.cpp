// The entity factory of CView: one maker per family of entity tags.
#include <cmath>

#include "engine/assets/TAssetManager.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/script/TMScript.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "scene/entities/CAnimVisual.h"
#include "scene/entities/CBugVisual.h"
#include "scene/entities/CButtonEntity.h"
#include "scene/entities/CComplexAnimEntity.h"
#include "scene/entities/CDropVisual.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CFogVisual.h"
#include "scene/entities/CHogItem.h"
#include "scene/entities/CInsectVisual.h"
#include "scene/entities/CLeafVisual.h"
#include "scene/entities/CLightEntity.h"
#include "scene/entities/CPlantEntity.h"
#include "scene/entities/CStageContainer.h"
#include "scene/entities/CTextEntity.h"
#include "scene/entities/CTutorEntity.h"
#include "scene/entities/CVisual.h"
#include "ui/IQuest.h"
#include "views/CBlocker.h"
#include "views/CShadowEntity.h"
#include "views/CSky.h"
#include "views/CView.h"
#include "views/CWeighterView.h"

// Turns one XML element of a view into a live entity. A table picks a maker by tag; the maker
// builds the entity, adds it to the view's list and returns the visual to be levelled, or null
// when there is none. Makers of plain elements first read a visual from the VISUAL children, bind
// it to a picture layer if it has no texture, then wrap it in an entity, attach its Lua script and
// start its effects. The walks over child elements share a cursor kept in the element, so each one
// restarts it first. The Lua text below stands in for the script of one particular entity.
const char* const kLianScript =
    "\tfunction Apply(id) "
    "if(id=='sekator' and GetValue(myId,'done')~='true')then "
    "LinkToAnim(myId,'sekator'); "
    "SetValue(myId,'done','true'); "
    "SetValue('tutor1','2','hide'); "
    "Animate(myId); "
    "SetValue('statuya','shine','statuya2'); "
    "return 'true'; "
    "end;"
    "return 'false'; "
    "end;"
    "function OnComplete(stage) "
    "\tSetValue(myId,'pick','false'); "
    "\tSetValue(myId,'cursor',''); "
    "\tSetValue(myId,'click_mode',''); "
    "\tSetValue('tutor1','state','5'); "
    "\tSetValue('tutor1','hint',''); "
    "\tSetValue('key_orange','pick','true'); "
    "\tPushFromHand(); "
    "\treturn 'true'; "
    "\tend;"
    "function Pick()"
    "\tQuestTalk('statuya_1'); "
    "\tif(GetValue('tutor1','state')=='3')then "
    "\t\tSetValue('tutor1','state','3_5'); "
    "\t\tSetValue('tutor1','hint',''); "
    "\tend; "
    "\treturn 'false'; "
    "end; ";

namespace {

// The text of the last SCRIPT child; false when there is none.
bool LastScript(TXmlNode& element, std::string& text)
{
    // A later SCRIPT overwrites an earlier one even when it is empty, and an empty one still
    // counts as found. With no SCRIPT child the caller's text is left untouched.
    bool found = false;
    TXmlNode* child = nullptr;
    element.RestartChildren();
    while (element.NextChild(&child))
        if (child->IsName("SCRIPT")) {
            text = child->GetContent();
            found = true;
        }
    return found;
}

} // namespace

// Tags without a row are ignored silently, and the search stops at the first matching row.
void CView::CreateEntity(TXmlNode& element)
{
    using Maker = CVisual* (CView::*)(TXmlNode&, const std::string&);
    // Several tags share a maker, which tells them apart again by name. A new row for
    // MakeElementEntity therefore needs its own branch there, or it ends up in the final else as a
    // Gira; one for MakeSceneryEntity needs a row in that maker's own table, or no entity is made.
    static const struct {
        const char* tag;
        Maker make;
    } kMakers[] = {
        {"ANIM", &CView::MakeAnimEntity},        {"SKY", &CView::MakeSkyEntity},
        {"TUTOR", &CView::MakeOwnVisualEntity},  {"STAGES", &CView::MakeOwnVisualEntity},
        {"SHADOW", &CView::MakeShadowEntity},    {"FOG", &CView::MakeSceneryEntity},
        {"LEAFS", &CView::MakeSceneryEntity},    {"BUG", &CView::MakeBugEntity},
        {"DROP", &CView::MakeSceneryEntity},     {"BUTTERFLY", &CView::MakeSceneryEntity},
        {"DRAGONFLY", &CView::MakeSceneryEntity}, {"TEXT", &CView::MakeSceneryEntity},
        {"SCROLLTEXT", &CView::MakeSceneryEntity}, {"ENTITY", &CView::MakeElementEntity},
        {"HOG", &CView::MakeElementEntity},      {"BUTTONMAIN", &CView::MakeElementEntity},
        {"PLANT", &CView::MakeElementEntity},    {"BLOCKER", &CView::MakeElementEntity},
        {"WEIGHER", &CView::MakeElementEntity},  {"ENLIGHT", &CView::MakeElementEntity},
        {"GIR", &CView::MakeElementEntity},      {"CHASHA", &CView::MakeElementEntity},
    };
    for (const auto& maker : kMakers) {
        if (!element.IsName(maker.tag))
            continue;
        // The level is applied after the maker has run, so a "level" attribute wins over the level
        // BindLayerVisual copied from the layer. A null visual means either that no entity was
        // made or that its level is not set from here.
        if (CVisual* visual = (this->*maker.make)(element, element.GetAttribute("id")))
            ApplyLayerLevel(*visual, element);
        return;
    }
}

// Gives null both when the view has no picture and when the picture lacks the layer, and logs
// either case. Callers must stop on null, because they go on to dereference the layer.
const TLayerItem* CView::RequiredLayer(const std::string& layerName, const char* tag)
{
    const TLayerItem* layer = picture ? picture->FindLayer(layerName) : nullptr;
    if (!layer)
        LogError("view %s: no layer %s for a %s entity: none made", GetName().c_str(), layerName.c_str(), tag);
    return layer;
}

CVisual* CView::MakeAnimEntity(TXmlNode& element, const std::string& id)
{
    // A model file the asset manager can provide makes a mesh entity; anything
    // else cross-fades layers of the view's picture.
    std::unique_ptr<CVisual> visual;
    // For this tag the "script" attribute holds the name of a model file; Lua text comes from
    // SCRIPT children instead.
    const std::string model = element.GetAttribute("script");
    uint32_t size = 0;
    if (!model.empty() && AssetManager() && AssetManager()->GetDynData(model, size)) {
        visual = std::make_unique<CMaxVisual>();
        visual->SetLayers(picture);
        visual->AddDynamicModel(element);
    } else {
        visual = std::make_unique<CVisual>();
        visual->SetLayers(picture);
        visual->LoadAnimator(element.GetAttribute("instant") == "true" ? "effects/cross_fade_instant.xml"
                                                                       : "effects/cross_fade.xml");
    }
    // release() empties the unique_ptr, so the pointer to return has to be taken before the entity
    // receives the visual.
    CVisual* shown = visual.get();
    auto* entity = new CComplexAnimEntity(element, this, visual.release());
    entities.emplace_back(entity);
    // Only the last SCRIPT child stays: the ones before it would each build a Lua state to be thrown away.
    const bool builtIn = id == "lian" && GetName() == "statuya";
    // The built-in text applies to "lian" in the view "statuya", and then only if the element has
    // a SCRIPT child; without one GiveScript is not called at all.
    if (std::string text; LastScript(element, text))
        GiveScript(*entity, builtIn ? kLianScript : text);
    return shown;
}

// Null is returned although an entity was made: there is no visual here for CreateEntity to level,
// so a "level" attribute on these tags has no effect through the factory.
CVisual* CView::MakeOwnVisualEntity(TXmlNode& element, const std::string&)
{
    if (element.IsName("TUTOR")) {
        entities.emplace_back(new CTutorEntity(element, this));
        return nullptr;
    }
    // The factory's table sends only TUTOR and STAGES here.
    entities.emplace_back(new CStageContainer(element, this));
    return nullptr;
}

CVisual* CView::MakeSkyEntity(TXmlNode& element, const std::string&)
{
    entities.emplace_back(new CSky(element, this));
    return nullptr;
}

CVisual* CView::MakeShadowEntity(TXmlNode& element, const std::string&)
{
    // Tested before the layer lookup, so a SHADOW outside the menu scene is skipped without an
    // error about a missing layer.
    if (!quest || !quest->IsMenuScene())
        return nullptr;
    const TLayerItem* layer = RequiredLayer(element.GetAttribute("layer"), "SHADOW");
    if (!layer)
        return nullptr;
    // The main-menu dialog is drawn between the layers below and above this one.
    entities.emplace_back(
        new CShadowEntity<IQuest>(element.GetAttribute("id"), &IQuest::DrawMainMenu, quest, layer->index));
    return nullptr;
}

CVisual* CView::MakeSceneryEntity(TXmlNode& element, const std::string& id)
{
    const std::string tag = element.GetName(), defModel = element.GetAttribute("defModel");
    // "defModel" names the layer, and the id serves when it is empty: id "mist" without a defModel
    // looks for the layer "mist".
    const TLayerItem* layer = RequiredLayer(defModel.empty() ? id : defModel, tag.c_str());
    if (!layer)
        return nullptr;
    using SceneryMaker = CEntity* (*)(TXmlNode&, IView*, const TLayerItem&);
    static const struct {
        const char* tag;
        SceneryMaker make;
    } kScenery[] = {
        {"FOG", &MakeFogEntity},         {"DROP", &MakeDropEntity},          {"LEAFS", &MakeLeafEntity},
        {"BUTTERFLY", &MakeInsectEntity}, {"DRAGONFLY", &MakeInsectEntity}, {"TEXT", &MakeTextEntity},
        {"SCROLLTEXT", &MakeScrollTextEntity},
    };
    CEntity* entity = nullptr;
    // The loop does not stop at a match, so each tag must have a single row; a second one would
    // make another entity and lose the pointer to the first.
    for (const auto& row : kScenery)
        if (tag == row.tag)
            entity = row.make(element, this, *layer);
    if (!entity)
        return nullptr;
    entities.emplace_back(entity);
    // Of the scenery tags, just SCROLLTEXT runs a script. The tag is compared first, so the
    // children of the others are not searched.
    if (std::string text; tag == "SCROLLTEXT" && LastScript(element, text))
        GiveScript(*entity, text);
    return entity->GetVisual();
}

CVisual* CView::MakeBugEntity(TXmlNode& element, const std::string& id)
{
    // The layer name is built from the id: the bug "7" needs a layer "_@bug_7".
    const TLayerItem* layer = RequiredLayer("_@bug_" + id, "BUG");
    // The leading :: is required, since inside this class the plain name would find the member
    // function with the same name instead of the free one.
    CEntity* entity = layer ? ::MakeBugEntity(element, this, *layer) : nullptr;
    if (!entity)
        return nullptr;
    entities.emplace_back(entity);
    return entity->GetVisual();
}

// Builds the visual, then the entity that takes it over, then the script, and registers the entity
// before the finishing touches. Each branch passes the visual on with release(), so exactly one
// entity receives it.
CVisual* CView::MakeElementEntity(TXmlNode& element, const std::string& id)
{
    std::unique_ptr<CVisual> visual = ReadEntityVisual(element, id);
    CVisual* shown = visual.get();
    CEntity* entity = nullptr;
    if (element.IsName("ENTITY"))
        entity = new CEntity(element, this, visual.release());
    else if (element.IsName("BLOCKER"))
        entity = new CBlocker(element, this, visual.release());
    else if (element.IsName("HOG"))
        entity = new CHogItem(element, this, visual.release());
    else if (element.IsName("PLANT"))
        entity = new CPlantEntity(element, this, visual.release());
    else if (element.IsName("ENLIGHT"))
        entity = new CLightEntity(element, this, visual.release());
    else if (element.IsName("BUTTONMAIN"))
        entity = new CButtonEntity(element, this, visual.release());
    else if (element.IsName("WEIGHER"))
        entity = new Weigher(element, this, visual.release());
    else if (element.IsName("CHASHA"))
        entity = new Chasha(element, this, visual.release());
    else  // GIR: the factory's table sends no other tag here
        entity = new Gira(element, this, visual.release());
    // Only a plain entity folds away with "hide"; the other kinds keep their own pictures.
    if (entity->GetValue("effect") == "hide" && element.IsName("ENTITY"))
        shown->LoadAnimator("effects/hide.xml");
    std::string text;
    // An element without a SCRIPT child gets its script explicitly cleared, so the entity ends up
    // with neither a text nor a holder.
    if (LastScript(element, text))
        GiveScript(*entity, text);
    else
        entity->SetScript(nullptr, nullptr);
    entities.emplace_back(entity);
    // Comes after the entity has its script and its place in the list, because FinishEntity gives
    // the quest just an id to work with.
    FinishEntity(*entity);
    return shown;
}

// The order matters: VISUAL children first, then a default animator if they brought none, then the
// layer binding for a visual still without textures, and last the animator named by the element
// itself.
std::unique_ptr<CVisual> CView::ReadEntityVisual(TXmlNode& element, const std::string& id)
{
    auto visual = std::make_unique<CVisual>();
    visual->SetLayers(picture);
    // The last VISUAL child counts; one made before it is dropped.
    TXmlNode* child = nullptr;
    element.RestartChildren();
    while (element.NextChild(&child))
        if (child->IsName("VISUAL")) {
            visual = std::make_unique<CVisual>();
            visual->SetLayers(picture);
            ReadVisualElement(*child, *visual);
        }
    // The handle lookup and the vectors set by BindLayerVisual below need an animator in place.
    if (!visual->GetAnimator())
        visual->ResetAnimator();
    // A texture given by an ATTR child is kept. Otherwise the picture layer named by "defModel",
    // or by the id, supplies the look, position and size.
    if (!visual->HasTextures() && visual->GetHandle("entity")) {
        std::string layer = element.GetAttribute("defModel");
        BindLayerVisual(layer.empty() ? id : layer, "", visual.get());
    }
    std::string animatorPath = element.GetAttribute("animator");
    if (!animatorPath.empty())
        visual->LoadAnimator(animatorPath);
    return visual;
}

namespace {
// A number of an ATTR element: the value of any handle of a visual's models.
float AttrNumber(const std::string& view, const TXmlNode& attr, const std::string& model, const char* key)
{
    // The second and third arguments only label the value for messages: model "lamp" and key "x"
    // read as "ATTR lamp x".
    return static_cast<float>(
        ReadNumber("view", view, "ATTR " + model + " " + key, attr.GetAttribute(key), kCoordinateRange));
}
} // namespace

// Children are handled in document order. An ATTR that comes before an ANIMATOR is set on a
// default animator, so the order of the XML can change the result. Other tags, and ATTR types
// other than the three below, are skipped.
void CView::ReadVisualElement(TXmlNode& visualElement, CVisual& visual)
{
    TXmlNode* child = nullptr;
    visualElement.RestartChildren();
    while (visualElement.NextChild(&child)) {
        if (child->IsName("ANIMATOR")) {
            visual.LoadAnimatorNode(*child);
            continue;
        }
        if (!child->IsName("ATTR"))
            continue;
        if (!visual.GetAnimator())
            visual.ResetAnimator();
        std::string attrType = child->GetAttribute("type"), model = child->GetAttribute("model");
        if (attrType == "texture") {
            std::string texture = child->GetAttribute("texture");
            // A name that starts with '!' goes straight to the visual with the mark still in it.
            // Other names are resolved by the quest, and without a quest the texture is left
            // unset.
            if (!texture.empty() && texture[0] == '!')
                visual.SetTextureByName(texture, model);
            else if (quest)
                quest->SetVisualIcon(&visual, texture, model, true);
        } else if (attrType == "vector") {
            visual.SetVector(model, AttrNumber(GetName(), *child, model, "x"),
                             AttrNumber(GetName(), *child, model, "y"));
        } else if (attrType == "float") {
            visual.SetFloat(model, AttrNumber(GetName(), *child, model, "val"));
        }
    }
}

// Puts the entity's id and its view's name in front of the source as the globals myId and myView,
// which scripts use to address themselves. The search covers the whole text, so "myId=" in the
// middle also prevents the prefix. The built-in script above has "myId," and "myId)" but no
// "myId=", so it receives one.
void CView::GiveScript(CEntity& entity, const std::string& source)
{
    std::string text = source;
    // A text saved earlier carries its prefix already.
    if (text.find("myId=") == std::string::npos)
        text = "myId=" + LuaQuoted(entity.GetId()) + ";myView=" + LuaQuoted(GetName()) + ";" + text;
    // The string lives on the heap because the holder is given a pointer into it. Moving the
    // unique_ptr does not move the string, so that pointer stays valid while the entity keeps the
    // text beside the holder.
    auto owned = std::make_unique<std::string>(std::move(text));
    auto holder = std::make_unique<TMScript<IQuest>>(quest, owned->c_str(), 1);
    entity.SetScript(std::move(owned), std::move(holder));
}

void CView::FinishEntity(CEntity& entity)
{
    std::string effect = entity.GetValue("effect");
    // HOG entities are left out of the quest's effect, yet the animation steps below still apply
    // to them.
    if (entity.GetKind() != "HOG" && !effect.empty() && quest)
        quest->SetEffect(entity.GetId(), effect);
    CVisual* visual = entity.GetVisual();
    if (!visual)
        return;
    std::string animation = entity.GetValue("animation");
    if (!animation.empty())
        visual->PlayAnimation(animation);
    // Runs after PlayAnimation, so an animation just started is taken straight to its end. The
    // effect "shine_leaf" does this even without "to_finish".
    if ((entity.GetValue("to_finish") == "true" || effect == "shine_leaf") && visual->GetAnimator())
        visual->GetAnimator()->FastForward();
}

// Gives a visual the texture, level, position and size of a picture layer. A name may carry an
// asset: "hall!door" means the layer "door" of the asset "hall", while plain "door" is sought in
// this view's picture. If the layer is missing, the visual stays unchanged.
void CView::BindLayerVisual(const std::string& layerName, const std::string& modelName, CVisual* visual)
{
    if (!visual)
        return;
    TLayeredImage* image = picture;
    std::string assetName = GetName(), layer = layerName;
    size_t bang = layerName.find('!');
    if (bang != std::string::npos) {
        assetName = layerName.substr(0, bang);
        layer = layerName.substr(bang + 1);
        image = quest ? quest->FindAsset(assetName) : nullptr;
    }
    // The "icon" asset steps in when the named asset is not found or the view has no picture. It
    // does not step in when the image exists but lacks the layer.
    if (!image && quest) {
        image = quest->FindAsset("icon");
        assetName = "icon";
    }
    const TLayerItem* item = image ? image->FindLayer(layer) : nullptr;
    if (!item) {
        LogErrorOnce("view %s: no layer %s to place a visual on", GetName().c_str(), layerName.c_str());
        return;
    }
    // Layers whose name starts with '_' lend their place and level but no texture.
    if (layer.empty() || layer[0] != '_') {
        // The part from '#' on tells apart layers that share a region: "leaf#2" draws the region
        // "leaf" but keeps its full name in the label. A '#' in first place is not a separator.
        size_t hash = layer.find('#');
        std::string region = hash != std::string::npos && hash > 0 ? layer.substr(0, hash) : layer;
        visual->SetTextureRegion(image->FindRegion(region), assetName + "!" + layer,
                                 modelName.empty() ? "entity" : modelName);
    }
    visual->level = item->index;
    // The flag chooses the anchor: the layer's top left corner when set, its centre otherwise.
    TPoint at = item->flag ? TPoint(item->left, item->top) : item->GetCenter();
    // A position already set on the visual wins over the layer's. Otherwise the "pos.h" handle is
    // preferred, then "entity.pos", or for a named model such as "lamp", "lamp.pos".
    if (!visual->HasAttribute("entity.pos")) {
        std::string target = visual->GetHandle("pos.h") ? "pos.h" : modelName.empty() ? "entity.pos" : modelName + ".pos";
        visual->SetVector(target, static_cast<float>(at.x), static_cast<float>(at.y));
    }
    // A layer from left 100 to right 340 gives a width of 240. A named model is just one part of
    // the visual, so it leaves the size alone.
    if (modelName.empty() && !visual->HasAttribute("size"))
        visual->SetVector("size", static_cast<float>(item->right - item->left),
                          static_cast<float>(item->bottom - item->top));
}

// The caller owns the returned visual, as nothing here keeps it. It is never null: when the layer
// is missing, an unbound visual comes back.
CVisual* CView::NewLayerVisual(const std::string& layerName)
{
    auto* visual = new CVisual();
    visual->SetLayers(picture);
    visual->ResetAnimator();
    BindLayerVisual(layerName, "", visual);
    return visual;
}

// With no "level", no picture or no such layer, both level fields keep their values; "sub_level"
// is read only once the layer is found.
bool CView::ApplyLayerLevel(CVisual& visual, TXmlNode& element)
{
    const std::string level = element.GetAttribute("level");
    const TLayerItem* layer = !level.empty() && picture ? picture->FindLayer(level) : nullptr;
    if (!layer)
        return false;
    visual.level = layer->index;
    visual.subLevel = ReadWhole("view", GetName(), element, "sub_level", kCoordinateRange);
    return true;
}
