// Reading animator XML: ANIMATOR elements with their MODEL and ANIMATION
// children, the functions with their keys and the events with their items.
#include <string>

#include "animation/CAnimModel.h"
#include "animation/CAnimator.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlSource.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"

namespace {
// A number of an animator element; the line names its function or event
// ("function fade"), the element when it is a key or an item, and the attribute.
float AttrFloat(const std::string& owner, const TXmlNode& node, const char* key, SNumberRange range)
{
    // Keeps a key's "t" apart from an event's own: the first is reported as "POINT t", the second
    // as "t".
    const std::string attribute = node.IsName("FUNC") || node.IsName("EVENT") ? key : node.GetName() + " " + key;
    return static_cast<float>(ReadNumber("animator", owner, attribute, node.GetAttribute(key), range));
}

// The key's tangent weight, a share between the incoming and the outgoing difference: 0.5 unless given.
float KeyWeight(const std::string& owner, const TXmlNode& point)
{
    return point.GetAttribute("k").empty() ? 0.5f : AttrFloat(owner, point, "k", kUnitRange);
}

std::string FunctionName(const CAnimFunction& f) { return "function " + f.GetName(); }
} // namespace

void CAnimFunction::LoadXml(TXmlNode& node)
{
    handlePath = node.GetAttribute("handle");
    // Tested here because an absent "speed_k" means normal speed, 1, and not the number an empty
    // text would be read as.
    const bool given = !node.GetAttribute("speed_k").empty();
    speed.Set(given ? AttrFloat(FunctionName(*this), node, "speed_k", kSpeedRange) : 1.0f);
}

void CAnimFunction1D::LoadXml(TXmlNode& node)
{
    // The base part comes first and takes the handle path and speed; the qualified name keeps this
    // from calling itself.
    CAnimFunction::LoadXml(node);
    std::string shift = node.GetAttribute("timeshift");
    // The "random" attribute is the upper bound of the draw: timeshift="random" with random="2.5"
    // gives a shift between 0 and 2.5, and without it between 0 and 1.
    if (shift == "random") {
        // Drawn once here and used at every start.
        const bool given = !node.GetAttribute("random").empty();
        timeshift = RandomFloat(0, given ? AttrFloat(FunctionName(*this), node, "random", kTimeRange) : 1.0f);
    } else {
        timeshift = AttrFloat(FunctionName(*this), node, "timeshift", kTimeRange);
    }
    // Only the exact text "true" counts, so "1" or "True" leaves the function as it is by default:
    // not linear.
    linear = node.GetAttribute("linear") == "true";
    cycle = node.GetAttribute("cycle") == "true";
    TXmlNode* point = nullptr;
    const std::string owner = FunctionName(*this);
    while (node.NextChild(&point))
        if (point->IsName("POINT"))
            spline.AddKey(AttrFloat(owner, *point, "t", kTimeRange), AttrFloat(owner, *point, "val", kCoordinateRange),
                          KeyWeight(owner, *point));
}

void CAnimFunction2D::LoadXml(TXmlNode& node)
{
    CAnimFunction::LoadXml(node);
    timeshift = AttrFloat(FunctionName(*this), node, "timeshift", kTimeRange);
    // Unlike 1d functions, any non-empty "linear" (even "false") selects linear.
    linear = !node.GetAttribute("linear").empty();
    cycle = node.GetAttribute("cycle") == "true";
    // A repeating 2d function also closes its spline; the 1d loader sets only cycle.
    spline.wrap = cycle;
    TXmlNode* point = nullptr;
    const std::string owner = FunctionName(*this);
    while (node.NextChild(&point))
        if (point->IsName("POINT"))
            spline.AddKey(AttrFloat(owner, *point, "t", kTimeRange),
                          TVec2(AttrFloat(owner, *point, "x", kCoordinateRange),
                                AttrFloat(owner, *point, "y", kCoordinateRange)),
                          KeyWeight(owner, *point));
}

namespace {
void LoadSetValue(CAnimEvent& event, const std::string& owner, TXmlNode& item)
{
    // Three spellings of the target path are accepted and the first non-empty one is used: with
    // both "handler" and "h" given, "h" is ignored.
    std::string path = item.GetAttribute("handler");
    if (path.empty())
        path = item.GetAttribute("handle");
    if (path.empty())
        path = item.GetAttribute("h");
    std::string id = item.GetAttribute("id");
    // A 2d item takes its numbers from "x" and "y" and never looks at "value", so it can't copy
    // from another handle.
    if (item.GetAttribute("type") == "2d") {
        event.AddSetValue2d(path, id, AttrFloat(owner, item, "x", kCoordinateRange),
                            AttrFloat(owner, item, "y", kCoordinateRange));
        return;
    }
    // A number sets that number; any other text (a zero written otherwise
    // included) names the handle whose value is copied when the event fires.
    std::string text = item.GetAttribute("value");
    // "1.5" and "0" set numbers, while "0.00" fails all three tests and is passed on as a handle
    // path.
    if (ParseDouble(text) != 0 || text == "0" || text == "0.0")
        event.AddSetValue(path, AttrFloat(owner, item, "value", kCoordinateRange), id);
    else
        event.AddSetValueFrom(path, text, id);
}
} // namespace

void CAnimEvent::LoadXml(TXmlNode& node)
{
    name = node.GetAttribute("id");
    // Built after name is set, since each number message of this event and its items uses it.
    const std::string owner = "event " + name;
    time = AttrFloat(owner, node, "t", kTimeRange);
    cycle = node.GetAttribute("cycle") == "true";
    cycleTime = AttrFloat(owner, node, "cycle_time", kTimeRange);
    TXmlNode* item = nullptr;
    while (node.NextChild(&item)) {
        std::string id = item->GetAttribute("id");
        if (item->IsName("SET_VALUE"))
            LoadSetValue(*this, owner, *item);
        else if (item->IsName("SET_ANIMATION"))
            AddSetAnimation(item->GetAttribute("anim"), !item->GetAttribute("no_set").empty(), id);
        else if (item->IsName("UNHANDLE"))
            AddUnhandle(item->GetAttribute("handler"))->name = id;
        else if (item->IsName("DEACTIVATE_ANIM"))
            AddDeactivate()->name = id;
        else if (item->IsName("PUSH_MODEL"))
            AddPushModel(item->GetAttribute("model"), item->GetAttribute("front") == "true", id);
    }
}

void CAnimator::CAnim::LoadXml(TXmlNode& node, CAnimator& animator)
{
    name = node.GetAttribute("name");
    activeFunctionName = node.GetAttribute("active_func");
    noSetCurrent = !node.GetAttribute("no_set_curr").empty();
    TXmlNode* child = nullptr;
    while (node.NextChild(&child)) {
        if (child->IsName("FUNC")) {
            std::string type = child->GetAttribute("type");
            CAnimFunction* f = CreateFunction(type, child->GetAttribute("name"), animator);
            if (!f) {
                LogError("animator: function \"%s\" of animation \"%s\" has unknown type \"%s\"; skipped",
                         child->GetAttribute("name").c_str(), name.c_str(), type.c_str());
                // The loop can go on because the XML tree still shows where the next child begins;
                // the binary reader has to stop at an unknown type.
                continue;
            }
            f->LoadXml(*child);
            functions.emplace_back(f);
        } else if (child->IsName("EVENT")) {
            auto event = std::make_unique<CAnimEvent>();
            event->LoadXml(*child);
            events.push_back(std::move(event));
        }
    }
    // Done once all children are read, so the order of EVENT elements in the file needn't follow
    // their times.
    SortEvents();
}

void CAnimator::LoadXml(TXmlNode& element, bool append)
{
    if (!append)
        Clear();
    LoadXmlFrom(element, 0);
}

// first counts child elements of every kind, not just models and animations: with first = 2 the
// children 0 and 1 are skipped, whatever they are.
void CAnimator::LoadXmlFrom(TXmlNode& element, int first)
{
    TXmlNode* child = nullptr;
    for (int index = 0; element.NextChild(&child); ++index) {
        if (index < first)
            continue;
        if (child->IsName("MODEL")) {
            CHandle* model = CreateModel(child->GetAttribute("type"), child->GetAttribute("id"), *this);
            // A model that couldn't be created is left out and the remaining children still load.
            if (!model)
                continue;
            AddModelBack(model);
            model->LoadXml(*child);
        } else if (child->IsName("ANIMATION")) {
            // AddAnimation gives null for a name that is already taken, so the first definition
            // stays and the later element isn't read.
            if (CAnim* anim = AddAnimation(child->GetAttribute("name")))
                anim->LoadXml(*child, *this);
        }
    }
    // Runs after the last child, when all models of this element have been added.
    MoveCommonHandlesToFront();
}

void CAnimator::Load(const std::string& name, bool append)
{
    fileName = name;
    // The type is the three characters after the first dot, so folders and base names must not
    // hold a dot: "hero.xml" gives "xml", but "hero.v2.xml" gives "v2." and is refused. Without a
    // dot the first three characters of the name are used.
    size_t dot = name.find('.');
    std::string ext = dot == std::string::npos ? name.substr(0, 3) : name.substr(dot + 1, 3);
    if (ext == "xml") {
        TXmlNode root;
        LoadXmlNode(name, root);
        TXmlNode* child = nullptr;
        while (root.NextChild(&child))
            if (child->IsName("ANIMATOR"))
                LoadXml(*child, append);
        // Clear (without append) forgets the file name; keep the one just loaded.
        fileName = name;
    } else if (ext == "ban") {
        SBinary file;
        // If the file can't be opened, the models and animations are left as they were, though
        // fileName already holds the new name.
        if (!file.LoadFromFile(NativeFilePath("assets/" + name), true)) {
            LogError("animator: can't open %s", ("assets/" + name).c_str());
            return;
        }
        LoadBinary(file);
    } else {
        LogError("animator: unknown animator file type: %s", name.c_str());
    }
}

void CSpriteTransformModel::LoadXml(TXmlNode& node)
{
    // Each when given: an absent attribute leaves the handle as it is.
    auto number = [&](const char* key, SNumberRange range) {
        return static_cast<float>(ReadNumber("model", name, node, key, range));
    };
    // x and y are tested separately, so an element with only "x" moves the sprite sideways and
    // keeps its y.
    if (!node.GetAttribute("x").empty())
        pos.SetX(number("x", kCoordinateRange));
    if (!node.GetAttribute("y").empty())
        pos.SetY(number("y", kCoordinateRange));
    if (!node.GetAttribute("scale").empty())
        scale.Set(number("scale", kSizeRange));
    if (!node.GetAttribute("angle").empty())
        angle.Set(number("angle", kCoordinateRange));
    if (!node.GetAttribute("trans").empty())
        trans.Set(number("trans", kUnitRange));
}

void CFloatAnimModel::LoadXml(TXmlNode& node)
{
    // Unlike the sprite model, this sets the handle even when "value" is absent, with whatever
    // ReadNumber gives for it.
    Set(static_cast<float>(ReadNumber("model", name, node, "value", kCoordinateRange)));
}

void CVectorAnimModel::LoadXml(TXmlNode& node)
{
    // Both components are replaced together; giving only "x" doesn't keep the old y.
    Set(TVec2(static_cast<float>(ReadNumber("model", name, node, "x", kCoordinateRange)),
              static_cast<float>(ReadNumber("model", name, node, "y", kCoordinateRange))));
}
