// Reading animator XML: ANIMATOR elements with their MODEL and ANIMATION
// children, the functions with their keys and the events with their items.
#include <string>

#include "animation/CAnimModel.h"
#include "animation/CAnimator.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlSource.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"

namespace {
float AttrFloat(const TXmlNode& node, const char* key) { return StringToFloat(node.GetAttribute(key)); }

// The key's tangent weight: 0.5 unless given.
float KeyWeight(const TXmlNode& point)
{
    std::string k = point.GetAttribute("k");
    return k.empty() ? 0.5f : StringToFloat(k);
}
} // namespace

void CAnimFunction::LoadXml(TXmlNode& node)
{
    handlePath = node.GetAttribute("handle");
    std::string s = node.GetAttribute("speed_k");
    speed.Set(s.empty() ? 1.0f : StringToFloat(s));
}

void CAnimFunction1D::LoadXml(TXmlNode& node)
{
    CAnimFunction::LoadXml(node);
    std::string shift = node.GetAttribute("timeshift");
    if (shift == "random") {
        // Drawn once here and used at every start.
        std::string bound = node.GetAttribute("random");
        timeshift = RandomFloat(0, bound.empty() ? 1.0f : StringToFloat(bound));
    } else {
        timeshift = StringToFloat(shift);
    }
    linear = node.GetAttribute("linear") == "true";
    cycle = node.GetAttribute("cycle") == "true";
    TXmlNode* point = nullptr;
    while (node.NextChild(&point))
        if (point->IsName("POINT"))
            spline.AddKey(AttrFloat(*point, "t"), AttrFloat(*point, "val"), KeyWeight(*point));
}

void CAnimFunction2D::LoadXml(TXmlNode& node)
{
    CAnimFunction::LoadXml(node);
    timeshift = AttrFloat(node, "timeshift");
    // Unlike 1d functions, any non-empty "linear" (even "false") selects linear.
    linear = !node.GetAttribute("linear").empty();
    cycle = node.GetAttribute("cycle") == "true";
    spline.wrap = cycle;
    TXmlNode* point = nullptr;
    while (node.NextChild(&point))
        if (point->IsName("POINT"))
            spline.AddKey(AttrFloat(*point, "t"), TVec2(AttrFloat(*point, "x"), AttrFloat(*point, "y")),
                          KeyWeight(*point));
}

namespace {
void LoadSetValue(CAnimEvent& event, TXmlNode& item)
{
    std::string path = item.GetAttribute("handler");
    if (path.empty())
        path = item.GetAttribute("handle");
    if (path.empty())
        path = item.GetAttribute("h");
    std::string id = item.GetAttribute("id");
    if (item.GetAttribute("type") == "2d") {
        event.AddSetValue2d(path, id, AttrFloat(item, "x"), AttrFloat(item, "y"));
        return;
    }
    // A number sets that number; any other text (a zero written otherwise
    // included) names the handle whose value is copied when the event fires.
    std::string text = item.GetAttribute("value");
    float v = StringToFloat(text);
    if (v != 0 || text == "0" || text == "0.0")
        event.AddSetValue(path, v, id);
    else
        event.AddSetValueFrom(path, text, id);
}
} // namespace

void CAnimEvent::LoadXml(TXmlNode& node)
{
    name = node.GetAttribute("id");
    time = AttrFloat(node, "t");
    cycle = node.GetAttribute("cycle") == "true";
    cycleTime = AttrFloat(node, "cycle_time");
    TXmlNode* item = nullptr;
    while (node.NextChild(&item)) {
        std::string id = item->GetAttribute("id");
        if (item->IsName("SET_VALUE"))
            LoadSetValue(*this, *item);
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
    SortEvents();
}

void CAnimator::LoadXml(TXmlNode& element, bool append)
{
    if (!append)
        Clear();
    LoadXmlFrom(element, 0);
}

void CAnimator::LoadXmlFrom(TXmlNode& element, int first)
{
    TXmlNode* child = nullptr;
    for (int index = 0; element.NextChild(&child); ++index) {
        if (index < first)
            continue;
        if (child->IsName("MODEL")) {
            CHandle* model = CreateModel(child->GetAttribute("type"), child->GetAttribute("id"), *this);
            if (!model)
                continue;
            AddModelBack(model);
            model->LoadXml(*child);
        } else if (child->IsName("ANIMATION")) {
            if (CAnim* anim = AddAnimation(child->GetAttribute("name")))
                anim->LoadXml(*child, *this);
        }
    }
    MoveCommonHandlesToFront();
}

void CAnimator::Load(const std::string& name, bool append)
{
    fileName = name;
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
    std::string x = node.GetAttribute("x"), y = node.GetAttribute("y");
    std::string s = node.GetAttribute("scale"), a = node.GetAttribute("angle"), t = node.GetAttribute("trans");
    if (!x.empty())
        pos.SetX(StringToFloat(x));
    if (!y.empty())
        pos.SetY(StringToFloat(y));
    if (!s.empty())
        scale.Set(StringToFloat(s));
    if (!a.empty())
        angle.Set(StringToFloat(a));
    if (!t.empty())
        trans.Set(StringToFloat(t));
}

void CFloatAnimModel::LoadXml(TXmlNode& node) { Set(StringToFloat(node.GetAttribute("value"))); }

void CVectorAnimModel::LoadXml(TXmlNode& node)
{
    Set(TVec2(StringToFloat(node.GetAttribute("x")), StringToFloat(node.GetAttribute("y"))));
}
