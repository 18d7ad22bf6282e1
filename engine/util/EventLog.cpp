#include "engine/util/EventLog.h"

#include <cstdarg>
#include <cstdio>

namespace {
// The one sink; held in a function so that it is built before first use.
EventLogSink& Sink()
{
    static EventLogSink sink;
    return sink;
}
} // namespace

void SetEventLogSink(EventLogSink sink) { Sink() = std::move(sink); }

bool EventLogEnabled() { return static_cast<bool>(Sink()); }

void LogEvent(const char* kind, const char* format, ...)
{
    if (!Sink())
        return;
    char text[2048];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (n < 0)
        text[0] = '\0';
    Sink()(std::string(kind) + " " + text);
}
