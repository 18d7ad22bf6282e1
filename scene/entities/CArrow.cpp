/*
 * Builds a clickable arrow from an XML element and turns its destination into a small Lua
 * function. The constructor copies the element, gathers attributes into values and AREA children
 * into rectangles; a click inside a rectangle calls Pick, which opens the destination view. Save
 * writes the copied element back, so later changes to the values are not saved.
 */
#include "scene/entities/CArrow.h"

#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/script/TMScript.h"
#include "engine/util/StringUtil.h"
#include "scene/IView.h"
#include "ui/IQuest.h"

namespace {
bool InArea(const TRect& r, int x, int y) { return r.left <= x && x < r.right && r.top <= y && y < r.bottom; }

void CopyAttributes(TXmlNode& from, std::map<std::string, std::string>& values, bool skipId)
{
    std::string key, value;
    // The read position lives in the node: it is rewound before the walk, and again afterwards for
    // the next reader.
    from.ResetAttributes();
    while (from.NextAttribute(key, value))
        if (!skipId || key != "id")
            values[key] = value;
    from.ResetAttributes();
}

// Writes the attributes and the children of from into to, recursively.
void CopyElement(TXmlNode& from, TXmlNode& to)
{
    std::string key, value;
    from.ResetAttributes();
    while (from.NextAttribute(key, value))
        to.AddAttribute(key, value);
    from.RestartChildren();
    TXmlNode* child = nullptr;
    while (from.NextChild(&child))
        if (TXmlNode* copy = to.AddChild(child->GetName()))
            CopyElement(*child, *copy);
    to.Flush();
}
} // namespace

CArrow::CArrow(TXmlNode& element, IView* owner_) : owner(owner_), source(std::make_unique<TXmlNode>())
{
    source->Assign(element);
    id = element.GetAttribute("id");
    kind = "ARROW";
    TXmlNode* child = nullptr;
    element.RestartChildren();
    // FLAGS are copied first and the element's own attributes second, so on a shared key the
    // element's value wins.
    while (element.NextChild(&child))
        if (child->IsName("FLAGS"))
            CopyAttributes(*child, values, false);
    CopyAttributes(element, values, true);
    // The first walk left the child position at the end, so the search for AREA starts over.
    element.RestartChildren();
    while (element.NextChild(&child))
        if (child->IsName("AREA"))
            areas.emplace_back(ReadWhole("arrow", id, *child, "left", kCoordinateRange),
                               ReadWhole("arrow", id, *child, "top", kCoordinateRange),
                               ReadWhole("arrow", id, *child, "right", kCoordinateRange),
                               ReadWhole("arrow", id, *child, "bottom", kCoordinateRange));
    // The destination is quoted as a Lua string: a view name cannot run code of its own.
    auto text = std::make_unique<std::string>("function Pick() OpenView(" + LuaQuoted(GetValue("dest")) +
                                              ",'');return 'false';end;");
    IQuest* quest = owner ? owner->GetQuest() : nullptr;
    script = std::make_unique<TMScript<IQuest>>(quest, text->c_str(), 1);
    // The script was given a pointer into this string, so the arrow keeps it; moving the
    // unique_ptr leaves the characters where they are.
    scriptText = std::move(text);
}

CArrow::~CArrow()
{
    // The script reads its text: it goes first.
    script.reset();
}

bool CArrow::OnClick(int x, int y)
{
    // With an item in the hand the click is refused even inside an area.
    if (owner && owner->GetHandItem())
        return false;
    for (const TRect& r : areas)
        if (InArea(r, x, y)) {
            // Returning after the first match keeps overlapping areas from calling Pick twice.
            CallScript("Pick", "", "");
            return true;
        }
    return false;
}

bool CArrow::OnHover(int, int, int x, int y)
{
    for (const TRect& r : areas)
        if (!InArea(r, x, y))
            return false;
    return true;
}

void CArrow::Save(TXmlNode& element) { CopyElement(*source, element); }
