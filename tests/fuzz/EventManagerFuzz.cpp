// Feeds a saved "events" block (the element image the profile keeps) to the
// event manager's reader. Whatever it accepts must save and read back to the
// same queues; a damaged image gives no events, never a read past its end.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <vector>

#include "engine/data/TXmlNode.h"
#include "quest/CEventManager.h"
#include "tests/fuzz/FuzzReach.h"

namespace {
bool Same(const std::deque<TQuestEvent>& a, const std::deque<TQuestEvent>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].type != b[i].type || a[i].params != b[i].params)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    TXmlNode element;
    element.Attach(data, static_cast<uint32_t>(size));
    CEventManager events(nullptr);
    events.Post(TQuestEvent("waiting").Add("0"), 0);
    events.Load(element);
    // The seeds are written as a root "file" around the saved element.
    TXmlNode* child = nullptr;
    element.RestartChildren();
    if (element.IsName("file") && element.NextChild(&child))
        events.Load(*child);
    if (events.Queue(0).empty() || events.Queue(0).front().type != "waiting")
        std::abort();
    FuzzReached(events.Queue(0).size() - 1 + events.Queue(1).size());
    TXmlNode saved("EVENT_MANAGER");
    events.Save(saved);
    const std::vector<uint8_t> image = saved.GetImage();
    TXmlNode again;
    again.Attach(image.data(), static_cast<uint32_t>(image.size()));
    CEventManager reread(nullptr);
    reread.Load(again);
    if (!Same(events.Queue(0), reread.Queue(0)) || !Same(events.Queue(1), reread.Queue(1)))
        std::abort();
    // Only saved queues come back; processing without a handler keeps them.
    reread.Process(0);
    if (!reread.Queue(2).empty() || reread.Queue(0).size() != events.Queue(0).size())
        std::abort();
    return 0;
}
