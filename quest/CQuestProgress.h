#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct TQuestEvent;
class TXmlNode;

// The saved form of the quest's events: an element "EVENT" with the attribute
// "type" and one child "PARAM" (attribute "value") per parameter, in order.
void WriteQuestEvent(TXmlNode& element, const TQuestEvent& event);
// Takes "type" and the "value" of every child "PARAM", in order; other children are ignored.
TQuestEvent ReadQuestEvent(TXmlNode& element);

// "OPENERS" then "CLOSERS" (queues 0 and 1), one "EVENT" per event in queue order.
void WriteEventQueues(TXmlNode& element, const std::deque<TQuestEvent>& openers,
                      const std::deque<TQuestEvent>& closers);
// The events of "OPENERS" and "CLOSERS" appended to the two queues, behind the
// events already waiting; other children are ignored.
void ReadEventQueues(TXmlNode& element, std::deque<TQuestEvent>& openers, std::deque<TQuestEvent>& closers);

// The "diary" block (DIARY): the "name" of every child "PAGE", in order,
// appended to pages. False, with nothing appended, when the block is not an
// element image (a damaged or truncated block, the one-byte mark).
bool ReadDiaryBlock(const uint8_t* data, uint32_t size, std::vector<std::string>& pages);
