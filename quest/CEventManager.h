#pragma once
#include <deque>

#include "ui/TQuestEvent.h"

class CQuest;

// The game scene's queues of deferred requests: queue 0 runs when the game is
// back in a view (after loading, a location switch or a video), queue 1 is
// only kept, queue 2 runs at the scene's next frame. Processing hands the
// events one by one, in order, to the owner's OnEvent. Owned by its scene.
class CEventManager {
public:
    explicit CEventManager(CQuest* owner) : owner(owner) {}

    // Appends a copy to queue 0, 1 or 2; any other number drops the event.
    void Post(const TQuestEvent& event, int queue);
    // Hands every event of queue 0 or 2 to the owner's OnEvent; an event the
    // handler posts to the same queue runs in the same call, after those
    // waiting. Other queue numbers are ignored.
    void Process(int queue);

    const std::deque<TQuestEvent>& Queue(int queue) const { return queues[queue < 0 || queue > 2 ? 1 : queue]; }

private:
    CQuest* owner;
    std::deque<TQuestEvent> queues[3];
};
