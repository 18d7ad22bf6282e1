#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quest/CEventManager.h"
#include "quest/CQuest.h"
#include "ui/TQuestEvent.h"

namespace {

// A scene that records the events handed to it; "again" posts one more to queue 2.
class TEventScene : public CQuest {
public:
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
    events.Post(TQuestEvent("dropped"), 3);
    events.Post(TQuestEvent("dropped"), -1);
    events.Process(2);
    EXPECT_EQ(scene.seen, (std::vector<std::string>{"again:2", "b:2", "late:2"}));
    scene.seen.clear();
    events.Process(1);  // queue 1 is only kept
    events.Process(7);
    EXPECT_TRUE(scene.seen.empty());
    events.Process(0);
    EXPECT_EQ(scene.seen, (std::vector<std::string>{"a:0"}));
    EXPECT_EQ(events.Queue(1).size(), 1u);
    EXPECT_TRUE(events.Queue(0).empty() && events.Queue(2).empty());
}
