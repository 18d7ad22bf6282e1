/*
 * Formats each diagnostic into a single line and writes it to standard error and, when a
 * descriptor is set, to a mirror as well. The variants that report once share one set of strings
 * already met, which lasts until the program ends and is guarded by a mutex; the mirror descriptor
 * is atomic, so it may be changed while other threads log.
 */
#include "engine/util/Log.h"

#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

#include "engine/util/StringUtil.h"

namespace {
std::string VFormat(const char* format, va_list args)
{
    char buf[2048];
    int n = std::vsnprintf(buf, sizeof(buf), format, args);
    if (n < 0)
        return std::string(format);
    // vsnprintf returns the length the full text would need, so a 3000-character message is cut to
    // the 2047 characters the buffer really holds.
    return std::string(buf, static_cast<size_t>(n < static_cast<int>(sizeof(buf)) ? n : sizeof(buf) - 1));
}

std::atomic<int>& Mirror()
{
    static std::atomic<int> fd{-1};
    return fd;
}

void WriteLine(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    if (const int fd = Mirror().load(); fd >= 0) {
        // Joining the newline to the text first lets the line go out in one write call.
        const std::string text = line + "\n";
        [[maybe_unused]] const ssize_t written = write(fd, text.data(), text.size());
    }
}

// True the first time the key is met in the run of the program; any thread may ask.
bool FirstTime(const std::string& key)
{
    static std::mutex mutex;
    static std::set<std::string> seen;
    std::lock_guard<std::mutex> guard(mutex);
    return seen.insert(key).second;
}
} // namespace

void SetLogMirror(int fd) { Mirror() = fd; }

void LogError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string line = VFormat(format, args);
    va_end(args);
    WriteLine(line);
}

void LogErrorOnce(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string line = VFormat(format, args);
    va_end(args);
    // The formatted text is the key, so the same format with different arguments is reported
    // again.
    if (FirstTime(line))
        WriteLine(line);
}

void LogErrorOnceFor(const std::string& key, const char* format, ...)
{
    // A key is kept apart from the lines LogErrorOnce has seen: no line starts with a NUL.
    if (!FirstTime(std::string(1, '\0') + key))
        return;
    va_list args;
    va_start(args, format);
    std::string line = VFormat(format, args);
    va_end(args);
    WriteLine(line);
}

void FatalError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string line = VFormat(format, args);
    va_end(args);
    WriteLine(line);
    std::exit(1);
}
