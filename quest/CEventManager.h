#pragma once
#include <deque>

#include "ui/TQuestEvent.h"

class CQuest;
class TXmlNode;

// The game scene's queues of deferred requests: queue 0 runs when the game is
// back in a view (after loading, a location switch or a video), queue 1 is
// only kept and saved, queue 2 runs at the scene's next frame. Processing
// hands the events one by one, in order, to the owner's handler. Owned by its
// scene; queues 0 and 1 are part of the saved progress ("EVENT_MANAGER").
class CEventManager {
public:
    // A member of the owner taking an event; a virtual member is called
    // through the owner's virtual table, so a derived scene answers with its own.
    using THandler = void (CQuest::*)(const TQuestEvent&);

    // Empty queues and no handler: the owner sets it after construction.
    explicit CEventManager(CQuest* owner) : owner(owner) {}

    void SetHandler(THandler eventHandler) { handler = eventHandler; }

    // Appends a copy to queue 0, 1 or 2; any other number drops the event.
    void Post(const TQuestEvent& event, int queue);
    // Hands every event of queue 0 or 2 to the handler; an event the handler
    // posts to the same queue runs in the same call, after those waiting.
    // Other queue numbers are ignored. Without a handler the events wait.
    void Process(int queue);

    // Writes "OPENERS" (queue 0) and "CLOSERS" (queue 1) into the element;
    // each holds one "EVENT" (attribute "type", one "PARAM" with "value" per
    // parameter) per event in queue order.
    void Save(TXmlNode& element) const;
    // Appends the saved events behind those already waiting; elements it
    // does not know are ignored, an "EVENT" without "type" has an empty type.
    void Load(TXmlNode& element);

    const std::deque<TQuestEvent>& Queue(int queue) const { return queues[queue < 0 || queue > 2 ? 1 : queue]; }

private:
    CQuest* owner;
    THandler handler = nullptr;
    std::deque<TQuestEvent> queues[3];
};
