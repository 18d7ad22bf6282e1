#include "quest/Professor.h"

#include "engine/util/EventLog.h"
#include "engine/window/TCursorManager.h"
#include "quest/CEventManager.h"
#include "quest/CQuest.h"
#include "ui/TQuestEvent.h"
#include "views/CView.h"

Professor::Professor(CQuest* owner) : scene(owner)
{
    SetName("professor");
    SetRect(TRect(0, 0, 1280, 768));
}

void Professor::Show(const std::string& first, const std::string& newItem, const std::string& newItemText)
{
    done = false;
    phrases.push_back(first);
    item = newItem;
    itemText = newItemText;
    phrase.clear();
    phraseLeft = 0;
    LogEvent("guide", "show%s%s", item.empty() ? "" : " with ", item.c_str());
}

void Professor::AddPhrase(const std::string& next) { phrases.push_back(next); }

void Professor::FlushEvents()
{
    if (done || item.empty() || !scene || !scene->GetEventManager())
        return;
    TQuestEvent event("show_acquire");
    event.params = {item, itemText};
    scene->GetEventManager()->Post(event, 0);
    item.clear();
}

void Professor::Update(float dt)
{
    if (done)
        return;
    phraseLeft -= dt;
    if (phraseLeft > 0)
        return;
    if (phrases.empty()) {
        Leave();
        return;
    }
    phrase = phrases.front();
    phrases.pop_front();
    phraseLeft = kPhraseSeconds;
    LogEvent("guide", "says %s", phrase.c_str());
}

void Professor::Leave()
{
    done = true;
    phrase.clear();
    phrases.clear();
    LogEvent("guide", "leaves");
    if (!scene)
        return;
    if (CView* view = scene->GetCurrentView())
        view->CallScript("OnProfTalk", "", "");
    if (!item.empty()) {
        const std::string given = item;
        item.clear();
        scene->AcquireItem(given, itemText);
    }
}

bool Professor::OnMouseDown(int, int)
{
    if (!phrase.empty())
        phraseLeft = 0;
    return true;
}

bool Professor::OnMouseMove(int, int)
{
    if (CursorManager && CursorManager->GetCursorMode() != "default")
        CursorManager->SetCursorMode("default");
    return true;
}
