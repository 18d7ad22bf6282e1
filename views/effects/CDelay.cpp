#include "views/effects/CDelay.h"

#include "engine/util/EventLog.h"
#include "ui/IQuest.h"
#include "views/CView.h"

CDelay::CDelay(IQuest* scene, const std::string& script, float seconds) : text(script), delay(seconds)
{
    if (scene) {
        quest = scene;
        view = scene->GetCurrentView();
    }
}

void CDelay::Update(float dt)
{
    elapsed += dt;
    if (delay <= elapsed) {
        ranOut = true;
        OnFinish();
        SetDone();
    }
}

void CDelay::OnFinish()
{
    if (IsDone())
        return;
    // Done first: the end action runs once, however often the owner asks.
    SetDone();
    // Without a view (none was current, or it has died since) the quest's main view now.
    IView* target = view.GetRaw();
    if (!target && CurrentQuest)
        target = CurrentQuest->GetCurrentView();
    IQuest* scene = target && target->GetQuest() ? target->GetQuest() : static_cast<IQuest*>(quest.GetRaw());
    if (!scene)
        scene = CurrentQuest;
    if (!scene)
        return;
    // A text cut short with no view to wait for is run at once rather than lost.
    if (ranOut || !target) {
        LogEvent("effect", "CDelay runs its text");
        scene->RunScriptText(text);
        return;
    }
    LogEvent("effect", "CDelay leaves its text for %s", target->GetName().c_str());
    scene->PushMessage(target->GetName(), text);
}
