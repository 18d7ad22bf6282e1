/*
 * Gives task lines their shared behaviour: placing, drawing, showing and hiding through an
 * animator, and asking a script for a verdict. A derived class sets the animator, size, owner and
 * script text, then calls CreateScript; until then the methods cope with a missing animator or
 * script. Completion runs through Hide, which marks the task inactive.
 */
#include "quest/IVisualTask.h"

#include "animation/CAnimator.h"
#include "animation/CHandle.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/StringUtil.h"
#include "quest/CQuest.h"
#include "quest/CStaticPanel.h"

int TaskNumber(TXmlNode& element, const char* attribute, SNumberRange range)
{
    return ReadWhole("task", element.GetName(), element, attribute, range);
}

IVisualTask::IVisualTask(TXmlNode& element) : description(std::make_unique<TXmlNode>())
{
    description->Assign(element);
}

IVisualTask::~IVisualTask() = default;

void IVisualTask::SetPos(int x, int y)
{
    // Stored even without an animator. The position is the top-left corner while "pos.h" gets the
    // centre: a 125 by 25 task at (180, 35) puts it at (242.5, 47.5).
    position = TPoint(x, y);
    if (!animator)
        return;
    if (auto* pos = SafeCast<CVectorHandle>(animator->GetHandle("pos.h")))
        pos->Set(TVec2(static_cast<float>(x) + width / 2, static_cast<float>(y) + height / 2));
    animator->Update(0);
}

void IVisualTask::Update(float dt)
{
    if (animator)
        animator->Update(dt);
}

void IVisualTask::Draw()
{
    if (animator)
        animator->Render();
}

bool IVisualTask::HitTest(int, int) { return false; }
bool IVisualTask::OnMouseDown(int, int) { return false; }
bool IVisualTask::OnMouseUp(int, int) { return false; }
bool IVisualTask::OnMouseMove(int, int) { return false; }

void IVisualTask::Save(TXmlNode& node)
{
    if (description)
        node.Assign(*description);
}

bool IVisualTask::IsAnimating()
{
    CAnimator::CAnim* current = animator ? animator->GetCurrentAnimation() : nullptr;
    return current && current->IsPlaying();
}

void IVisualTask::Show()
{
    shown = true;
    if (animator)
        animator->SetAnimation("show");
}

void IVisualTask::Hide()
{
    // Set before the "hide" animation plays, so a task can be inactive and still animating. The
    // shown flag stays as it was.
    hidden = true;
    if (animator)
        animator->SetAnimation("hide");
}

IQuest* IVisualTask::ScriptQuest() const
{
    IQuest* quest = ownerArea ? ownerArea->GetQuest() : nullptr;
    return quest ? quest : CurrentQuest;
}

void IVisualTask::CreateScript()
{
    // The script receives a pointer into scriptText, so that string must not change afterwards.
    script = std::make_unique<TMScript<IQuest>>(ScriptQuest(), scriptText.c_str(), 1);
}

std::string IVisualTask::CallOnCheck(const std::string* arg)
{
    // Calling a function the text does not define would be a script error,
    // which ends the game: a task without OnCheck has nothing to judge.
    if (!script || !script->pool || scriptText.find("function OnCheck") == std::string::npos)
        return std::string();
    // The argument has to be queued before the call; a null one adds nothing.
    if (arg)
        script->pool->PushArg(*arg);
    return script->pool->Call("OnCheck", true);
}

void IVisualTask::RunOnCheck()
{
    // A completed task is not judged again, so its "hide" animation does not restart.
    if (hidden)
        return;
    if (CallOnCheck(nullptr) == "true")
        Hide();
}
