/*
 * Checks the numbered event queues of a scene: posting appends to a queue, and processing one
 * hands its events in order to the scene's handler. Queue 0 is saved as OPENERS and queue 1 as
 * CLOSERS, while queue 2 is left out of the save. Two helpers flatten the saved element and a
 * queue in memory into short strings, so that order, parameters and empty values can be compared
 * at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/TXmlNode.h"
#include "quest/CEventManager.h"
#include "quest/CQuest.h"
#include "tests/scene/SceneTestSupport.h"
#include "ui/TQuestEvent.h"

namespace {

// A scene that records the events handed to it; "again" posts one more to queue 2.
class TEventScene : public CQuest {
public:
    // The event posted from here is "late", not "again", so the chain stops after one extra event.
    // Reposting "again" would never end, because the running queue is served until it is empty.
    void OnEvent(const TQuestEvent& event) override
    {
        seen.push_back(event.type + ":" + event.First());
        if (event.type == "again")
            GetEventManager()->Post(TQuestEvent("late").Add("2"), 2);
    }
    std::vector<std::string> seen;
};

}  // namespace

TEST(CEventManager, QueuesRunInOrderAndAHandlerPostingToTheRunningQueueIsServedInTheSameCall)
{
    TEventScene scene;
    CEventManager& events = *scene.GetEventManager();
    events.Post(TQuestEvent("a").Add("0"), 0);
    events.Post(TQuestEvent("again").Add("2"), 2);
    events.Post(TQuestEvent("b").Add("2"), 2);
    events.Post(TQuestEvent("kept").Add("1"), 1);
    // Queue numbers outside the valid range, here 3 and -1, are ignored, and these events never
    // show up below.
    events.Post(TQuestEvent("dropped"), 3);
    events.Post(TQuestEvent("dropped"), -1);
    events.Process(2);
    // "late" was posted while "again" was being handled, so it queues up behind "b".
    EXPECT_EQ(scene.seen, (std::vector<std::string>{"again:2", "b:2", "late:2"}));
    scene.seen.clear();
    events.Process(1);  // queue 1 is only kept
    // Processing a queue that does not exist does nothing.
    events.Process(7);
    EXPECT_TRUE(scene.seen.empty());
    events.Process(0);
    EXPECT_EQ(scene.seen, (std::vector<std::string>{"a:0"}));
    EXPECT_EQ(events.Queue(1).size(), 1u);
    EXPECT_TRUE(events.Queue(0).empty() && events.Queue(2).empty());
}

namespace {

// The element a manager saves, as XML-like text: "OPENERS[a(x,y) b()] CLOSERS[]".
std::string Outline(TXmlNode& element)
{
    std::string out;
    TXmlNode* queue = nullptr;
    // A node remembers how far its children have been read, so each level is rewound before its
    // walk; otherwise an element read before would look empty or cut short.
    element.RestartChildren();
    while (element.NextChild(&queue)) {
        out += (out.empty() ? "" : " ") + queue->GetName() + "[";
        TXmlNode* event = nullptr;
        bool first = true;
        queue->RestartChildren();
        while (queue->NextChild(&event)) {
            out += (first ? "" : " ") + event->GetName() + ":" + event->GetAttribute("type") + "(";
            first = false;
            TXmlNode* param = nullptr;
            bool firstParam = true;
            event->RestartChildren();
            while (event->NextChild(&param)) {
                // An empty value adds nothing between its commas, so w, v, "" and hall become
                // "w,v,,hall".
                out += (firstParam ? "" : ",") + param->GetAttribute("value");
                firstParam = false;
            }
            out += ")";
        }
        out += "]";
    }
    return out;
}

// Writes each parameter with a comma before it: an event without parameters is its bare type, and
// one without a type starts with the comma.
std::string Types(const std::deque<TQuestEvent>& queue)
{
    std::string out;
    for (const TQuestEvent& event : queue) {
        out += (out.empty() ? "" : " ") + event.type;
        for (const std::string& param : event.params)
            out += "," + param;
    }
    return out;
}

}  // namespace

TEST(CEventManager, SavesOpenersAndClosersInPostingOrderAndLoadsThemBehindTheWaitingEvents)
{
    CQuest scene;
    CEventManager& events = *scene.GetEventManager();
    TXmlNode empty("EVENT_MANAGER");
    events.Save(empty);
    // Both queue elements are written even when there is nothing in them.
    EXPECT_EQ(Outline(empty), "OPENERS[] CLOSERS[]");

    // The empty third parameter must keep its position, or "hall" would move up one place.
    events.Post(TQuestEvent("video_event").Add("w").Add("v").Add("").Add("hall"), 0);
    events.Post(TQuestEvent("acquire").Add("key"), 0);
    events.Post(TQuestEvent("prof_talk"), 0);
    events.Post(TQuestEvent("kept").Add("1"), 1);
    events.Post(TQuestEvent("per_frame"), 2);  // not saved
    TXmlNode saved("EVENT_MANAGER");
    events.Save(saved);
    EXPECT_EQ(Outline(saved), "OPENERS[EVENT:video_event(w,v,,hall) EVENT:acquire(key) EVENT:prof_talk()] "
                              "CLOSERS[EVENT:kept(1)]");

    CQuest next;
    CEventManager& loaded = *next.GetEventManager();
    // These two are waiting before the load and must stay in front of the loaded events.
    loaded.Post(TQuestEvent("first"), 0);
    loaded.Post(TQuestEvent("second"), 0);
    loaded.Load(saved);
    EXPECT_EQ(Types(loaded.Queue(0)), "first second video_event,w,v,,hall acquire,key prof_talk");
    EXPECT_EQ(Types(loaded.Queue(1)), "kept,1");
    EXPECT_TRUE(loaded.Queue(2).empty());
}

TEST(CEventManager, LoadSkipsWhatItDoesNotKnowAndAnEventWithoutTypeHasAnEmptyOne)
{
    TXmlNode root("file");
    ParseXml(R"(<EVENT_MANAGER><OTHER><EVENT type="x"/></OTHER>)"
             R"(<OPENERS><EVENT><PARAM value="a"/><NOTE value="n"/><PARAM/></EVENT><JUNK type="j"/></OPENERS>)"
             R"(<CLOSERS/><OPENERS><EVENT type="again"/></OPENERS></EVENT_MANAGER>)",
             root);
    TXmlNode* element = nullptr;
    root.NextChild(&element);
    CQuest scene;
    scene.GetEventManager()->Load(*element);
    // The first event has no type, the parameter "a" and a PARAM without a value, which gives
    // ",a,". NOTE, JUNK and OTHER are skipped, and the second OPENERS block adds "again" to the
    // same queue.
    EXPECT_EQ(Types(scene.GetEventManager()->Queue(0)), ",a, again");
    EXPECT_TRUE(scene.GetEventManager()->Queue(1).empty());
}

TEST(CEventManager, WithoutAHandlerTheEventsWait)
{
    CQuest scene;
    // This manager is separate from the scene's own and has been given no handler, so processing
    // keeps the event instead of losing it.
    CEventManager bare(&scene);
    bare.Post(TQuestEvent("a"), 2);
    bare.Process(2);
    EXPECT_EQ(bare.Queue(2).size(), 1u);
}
