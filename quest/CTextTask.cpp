/*
 * Turns a task element into a label with a list of missing target ids, and ticks them off as items
 * arrive. The constructor reads the state, builds the optional script and shows the first label.
 * After that Collect drives everything: it finds the item among the missing targets, lets the
 * script judge it, then either updates the label or hides the task. The count shown is total minus
 * found, so both must be set before the label is built.
 */
#include "quest/CTextTask.h"

#include <algorithm>

#include "animation/CAnimator.h"
#include "engine/data/TStringTable.h"
#include "engine/data/TXmlNode.h"
#include "engine/text/CText.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "quest/CStaticPanel.h"

namespace {
constexpr float kWidth = 125, kHeight = 25;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Null without an animator or when "text" is not a CText, so callers test the result before use.
CText* TextModel(CAnimator* animator) { return animator ? SafeCast<CText>(animator->GetModel("text")) : nullptr; }
} // namespace

CTextTask::CTextTask(TXmlNode& text, CStaticPanel* owner) : IVisualTask(text)
{
    ownerArea = owner;
    kindTag = "TEXT";
    animator = std::make_unique<CAnimator>();
    animator->Load("effects/text_task.xml", false);
    label = text.GetAttribute("label");
    found = TaskNumber(text, "cur", kCountRange);
    // The size must be known before SetPos, which centres the animation with it.
    width = kWidth;
    height = kHeight;
    storedPos = TPoint(TaskNumber(text, "x", kCoordinateRange), TaskNumber(text, "y", kCoordinateRange));
    // The point (0, 0) means no stored place; the owner's present slot count then picks one.
    const bool automatic = storedPos.x == 0 && storedPos.y == 0;
    const TPoint at = automatic ? AutoPos(owner ? static_cast<int>(owner->GetSlots().size()) : 0) : storedPos;
    SetPos(at.x, at.y);
    name = text.GetAttribute("id");
    // The last SCRIPT child counts: the script is built once, from it, after the walk.
    bool scripted = false;
    TXmlNode* child = nullptr;
    text.RestartChildren();
    while (text.NextChild(&child)) {
        if (child->IsName("SCRIPT")) {
            scriptText = child->GetContent();
            scripted = true;
        } else if (child->IsName("TARGET")) {
            targets.push_back(child->GetAttribute("id"));
        }
    }
    if (scripted)
        CreateScript();
    // Taken before the "entity" id joins the list, so total counts the TARGET children only.
    total = static_cast<int>(targets.size());
    if (!text.GetAttribute("entity").empty())
        targets.push_back(text.GetAttribute("entity"));
    // Kept as the data has it: such a task waits for ever (see Collect).
    if (targets.empty())
        LogError("hog task: TEXT task \"%s\" has no targets: it never completes", name.c_str());
    colourName = text.GetAttribute("color");
    if (colourName.empty()) {
        if (CText* model = TextModel(animator.get()))
            model->style.color = kWhite;
    } else {
        SetColor(colourName);
    }
    ShowLabel(true);
}

// Each column's offset drops by 75, three rows of 25, so every column starts at y 35: n = 3 gives
// 75 - 40 and n = 6 gives 150 - 115.
TPoint CTextTask::AutoPos(int n)
{
    if (n <= 2)
        return TPoint(180, 25 * n + 35);
    if (n <= 5)
        return TPoint(340, 25 * n - 40);
    if (n <= 8)
        return TPoint(500, 25 * n - 115);
    return TPoint(660, 25 * n - 190);
}

std::string CTextTask::LabelText(bool rawFallback) const
{
    // Wide: a saved "cur" can be anything.
    const std::string missing = std::to_string(static_cast<long long>(total) - found);
    // A text made for the exact count wins: with total 3 and found 1 the key ends in "_2".
    // Otherwise the plain label's text gets "(2)" appended.
    std::string text = GetString(label + "_" + missing);
    if (text.empty()) {
        text = GetString(label);
        if (total > 1)
            text += "(" + missing + ")";
    }
    if (text.empty() && rawFallback)
        text = label;
    return text;
}

void CTextTask::ShowLabel(bool rawFallback)
{
    if (CText* model = TextModel(animator.get()))
        model->SetText(LabelText(rawFallback));
}

std::string CTextTask::GetLabelText() const
{
    CText* model = TextModel(animator.get());
    return model ? model->text : std::string();
}

uint32_t CTextTask::GetTextColor() const
{
    CText* model = TextModel(animator.get());
    return model ? model->style.color : 0;
}

void CTextTask::SetColor(const std::string& colour)
{
    uint32_t argb = 0;
    if (colour == "red")
        argb = 0xFFFF9632u;
    else if (colour == "blue")
        argb = 0xFF3296FFu;
    else if (colour == "green")
        argb = 0xFF96FF32u;
    else
        return;
    if (CText* model = TextModel(animator.get())) {
        model->style.color = argb;
        model->SetText(model->text);
    }
}

bool CTextTask::Matches(const std::string& itemName)
{
    // Compares the bare id, without removing "collect_" as Collect does; a target already
    // collected no longer matches.
    return std::find(targets.begin(), targets.end(), itemName) != targets.end();
}

std::string CTextTask::Collect(const std::string& item)
{
    if (item.find("collect") == std::string::npos)
        return std::string();
    // "collect_key" is looked up as "key".
    std::string id = item;
    ReplaceAll(id, "collect_", "");
    auto target = std::find(targets.begin(), targets.end(), id);
    if (target == targets.end())
        return std::string();
    const std::string verdict = CallOnCheck(&id);
    // Without OnCheck the verdict is empty, just as a script's own empty answer would be, so the
    // text is searched to tell the two apart.
    if (scriptText.find("function OnCheck") == std::string::npos || verdict == "true") {
        // Stops at the largest int, since one more step would overflow.
        if (found < 2147483647)
            ++found;
        // Removes one entry only: an id listed twice has to be collected twice.
        targets.erase(target);
        LogEvent("event", "hog task %s %d/%d", name.c_str(), found, total);
    } else {
        // A refused target stays in the list and can be offered again.
        SetColor(verdict);
        LogEvent("event", "hog task %s refuses %s: %s", name.c_str(), id.c_str(), verdict.c_str());
    }
    // An accepted target also answers "false" while others are missing: with total 3, the second
    // gives "false" and the third "true".
    if (found < total) {
        ShowLabel(false);
        return "false";
    }
    Hide();
    return "true";
}

void CTextTask::Save(TXmlNode& node)
{
    node.AddAttribute("id", name);
    node.AddAttribute("label", label);
    node.AddAttribute("color", colourName);
    // The actual position is written, so an automatic place comes back as a fixed one.
    node.AddAttribute("x", IntToString(position.x));
    node.AddAttribute("y", IntToString(position.y));
    for (const std::string& target : targets)
        node.AddChild("TARGET")->AddAttribute("id", target);
}

// Nothing to do: the constructor has already read the element.
void CTextTask::Load(TXmlNode&) {}
