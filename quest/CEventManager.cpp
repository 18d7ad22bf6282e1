/*
 * Holds events in three first-in, first-out queues and turns two of them into XML and back. Post
 * appends at the back and Process takes from the front, so events reach the owner's handler in
 * posting order. Save and Load share one name table, which keeps written and read element names in
 * step.
 */
#include "quest/CEventManager.h"

#include "engine/data/TXmlNode.h"
#include "quest/CQuest.h"

namespace {
// The index is the queue number: swapping the names would load existing saves into the wrong
// queue. Queue 2 has no name and is not written.
const char* const kQueueNames[] = {"OPENERS", "CLOSERS"};

void SaveQueue(TXmlNode& element, const char* name, const std::deque<TQuestEvent>& events)
{
    TXmlNode* queue = element.AddChild(name);
    if (!queue)
        return;
    for (const TQuestEvent& event : events) {
        TXmlNode* saved = queue->AddChild("EVENT");
        if (!saved)
            continue;
        saved->AddAttribute("type", event.type);
        for (const std::string& param : event.params)
            if (TXmlNode* p = saved->AddChild("PARAM"))
                p->AddAttribute("value", param);
        saved->Flush();
    }
    queue->Flush();
}

void LoadQueue(TXmlNode& queue, std::deque<TQuestEvent>& events)
{
    TXmlNode* saved = nullptr;
    queue.RestartChildren();
    while (queue.NextChild(&saved)) {
        if (!saved->IsName("EVENT"))
            continue;
        TQuestEvent event(saved->GetAttribute("type"));
        TXmlNode* param = nullptr;
        saved->RestartChildren();
        while (saved->NextChild(&param))
            if (param->IsName("PARAM"))
                event.Add(param->GetAttribute("value"));
        events.push_back(std::move(event));
    }
}
} // namespace

void CEventManager::Post(const TQuestEvent& event, int queue)
{
    if (queue < 0 || queue > 2)
        return;
    queues[queue].push_back(event);
}

void CEventManager::Process(int queue)
{
    if ((queue != 0 && queue != 2) || !handler || !owner)
        return;
    std::deque<TQuestEvent>& events = queues[queue];
    // The queue is read again after every event: the handler may post to it.
    while (!events.empty()) {
        // Copied because pop_front destroys the stored event, and popped before the call so that a
        // handler calling Process again does not run the same event twice.
        TQuestEvent event = events.front();
        events.pop_front();
        (owner->*handler)(event);
    }
}

void CEventManager::Save(TXmlNode& element) const
{
    for (int queue = 0; queue < 2; ++queue)
        SaveQueue(element, kQueueNames[queue], queues[queue]);
    element.Flush();
}

void CEventManager::Load(TXmlNode& element)
{
    TXmlNode* child = nullptr;
    element.RestartChildren();
    while (element.NextChild(&child))
        for (int queue = 0; queue < 2; ++queue)
            if (child->IsName(kQueueNames[queue]))
                LoadQueue(*child, queues[queue]);
}
