/*
 * Supplies the behaviour scene objects fall back on: a map of string values, script calls, and a
 * save of both. SetValue mirrors two keys into flags, so a value written to the map by another
 * route would leave those flags stale. CallScript clears the quest's probe results, checks that
 * the script text defines the function, and only then lets RunScriptFunction push the arguments,
 * call and log.
 */
#include "scene/entities/CBaseEntity.h"

#include "engine/data/TXmlNode.h"
#include "engine/script/IScript.h"
#include "engine/util/EventLog.h"
#include "ui/IQuest.h"

std::string LastApplyTarget;
bool TransientEntityMode = false;

CBaseEntity::CBaseEntity() : persistent(!TransientEntityMode), effects(std::string()) {}

CBaseEntity::~CBaseEntity()
{
    // Cleared here rather than by the member's own destructor, so that the effects go while weak
    // pointers to the entity still hold.
    effects.Clear();
    registry.ReleaseAll();
}

bool CBaseEntity::OnMouseUp(int, int) { return true; }

bool CBaseEntity::OnHover(int, int, int, int) { return true; }

void CBaseEntity::Draw() {}

void CBaseEntity::SetValue(const std::string& key, const std::string& value)
{
    values[key] = value;
    // Only the exact text counts: "True" or "1" switches the flag off again.
    if (key == "to_hide")
        hiddenByValue = value == "true";
    else if (key == "click_mode")
        clickFull = value == "full";
}

std::string CBaseEntity::GetValue(const std::string& key)
{
    auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

void CBaseEntity::Save(TXmlNode&) {}

CVisual* CBaseEntity::GetVisual() { return nullptr; }

IView* CBaseEntity::GetOwner() { return nullptr; }

int CBaseEntity::FindInScript(const std::string& text) const
{
    if (text.empty())
        return !scriptText || scriptText->empty() ? 1 : -1;
    if (!scriptText)
        return -1;
    size_t at = scriptText->find(text);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

bool CBaseEntity::DefinesFunction(const std::string& name) const
{
    // The spelling must match to the character: a script with "function Apply (" does not define
    // "Apply" here.
    return scriptText && scriptText->find("function " + name + "(") != std::string::npos;
}

bool CBaseEntity::RunScriptFunction(const std::string& name, const std::string& first, const std::string& second)
{
    // Tested before anything is pushed, so no argument is left waiting in the pool without its
    // call.
    if (!script || !script->pool)
        return false;
    // Arguments go by order alone: with first empty and second "key", the function receives "key"
    // as its only argument.
    if (!first.empty())
        script->pool->PushArg(first);
    if (!second.empty())
        script->pool->PushArg(second);
    if (name == "Apply")
        LastApplyTarget = id;
    // The function may delete this entity: what the log line needs is copied first.
    const std::string self = id;
    std::string result = script->pool->Call(name, true);
    // A probe (the quest only asks what a click would do) is marked as such.
    const bool probe = CurrentQuest && CurrentQuest->probeMode;
    LogEvent("hook", "%s %s%s%s%s%s -> %s%s", name.c_str(), self.c_str(), first.empty() ? "" : " ", first.c_str(),
             second.empty() ? "" : " ", second.c_str(), result.empty() ? "(nothing)" : result.c_str(),
             probe ? " (probe)" : "");
    return result == "true";
}

bool CBaseEntity::CallScript(const std::string& name, const std::string& first, const std::string& second)
{
    // Cleared even when the function turns out to be undefined, so results of an earlier call are
    // not taken for this one's.
    if (CurrentQuest) {
        CurrentQuest->probeLocation.clear();
        CurrentQuest->probePopup.clear();
    }
    if (!scriptText || !DefinesFunction(name))
        return false;
    return RunScriptFunction(name, first, second);
}

void CBaseEntity::SaveWithoutVisual(TXmlNode& element)
{
    element.AddAttribute("id", id);
    for (const auto& [key, value] : values)
        element.AddAttribute(key, value);
    if (scriptText)
        if (TXmlNode* s = element.AddChild("SCRIPT"))
            s->AddContent(*scriptText);
}
