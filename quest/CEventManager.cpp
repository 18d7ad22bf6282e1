#include "quest/CEventManager.h"

#include "quest/CQuest.h"

void CEventManager::Post(const TQuestEvent& event, int queue)
{
    if (queue < 0 || queue > 2)
        return;
    queues[queue].push_back(event);
}

void CEventManager::Process(int queue)
{
    if (queue != 0 && queue != 2)
        return;
    std::deque<TQuestEvent>& events = queues[queue];
    // The queue is read again after every event: the handler may post to it.
    while (!events.empty()) {
        TQuestEvent event = events.front();
        events.pop_front();
        owner->OnEvent(event);
    }
}
