/*
 * Checks that LogEvent hands an installed sink one line, its first argument and the formatted text
 * joined by a space, and drops events while none is installed.
 */
#include "engine/util/EventLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(EventLog, LinesReachTheSinkOnlyWhileOneIsInstalled)
{
    std::vector<std::string> lines;
    LogEvent("sound", "lost %d", 1);
    EXPECT_FALSE(EventLogEnabled());
    SetEventLogSink([&](const std::string& line) { lines.push_back(line); });
    EXPECT_TRUE(EventLogEnabled());
    LogEvent("hook", "Pick %s -> %s", "cup", "true");
    SetEventLogSink({});
    LogEvent("sound", "lost %d", 2);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "hook Pick cup -> true");
}
