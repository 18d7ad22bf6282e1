#include "engine/app/TCrashReport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/app/TAppParams.h"
#include "engine/app/TApplication.h"
#include "engine/app/TStartupResources.h"
#include "engine/data/ProfileFiles.h"
#include "engine/data/TProfileStore.h"
#include "engine/window/TWindowManager.h"

namespace {
constexpr size_t kPathSize = 1024;
const char* const kMessage = "Please send dump.log, dump_call_stack to crash@quillmoor.example.org,and then try to restart";

// Filled by PrepareCrashReport, read by the filter: no allocation once a fault has happened.
struct SCrashFolders {
    char desktop[kPathSize] = "";   // ends in "/"
    char appData[kPathSize] = "";   // no separator at the end
    char marker[kPathSize] = "";    // appData + "/crash.txt"
    char helper[kPathSize] = "";    // the crash helper, "" for none
    char helperArgument[64] = "";
    TCrashDumpWriter dumpWriter = nullptr;
    TCrashMessageBox messageBox = nullptr;
};

// Marker lines.
const char* const kMarkerMessage = "message\n";
const char* const kMarkerRestore = "restore\n";

SCrashFolders& Folders()
{
    static SCrashFolders folders;
    return folders;
}

// A fixed buffer that formats without the C library's locale or heap.
class TSafeText {
public:
    TSafeText& Str(const char* s)
    {
        while (*s && used + 1 < sizeof(text))
            text[used++] = *s++;
        text[used] = '\0';
        return *this;
    }
    TSafeText& Hex(uintptr_t v)
    {
        char digits[2 * sizeof(v) + 1];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[v & 15];
            v >>= 4;
        } while (v);
        return Reversed(digits, n);
    }
    TSafeText& Dec(intptr_t v)
    {
        char digits[24];
        int n = 0;
        uintptr_t u = v < 0 ? 0 - static_cast<uintptr_t>(v) : static_cast<uintptr_t>(v);
        do {
            digits[n++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u);
        if (v < 0)
            digits[n++] = '-';
        return Reversed(digits, n);
    }
    const char* CStr() const { return text; }
    size_t Size() const { return used; }
    void WriteTo(int fd) const
    {
        for (size_t done = 0; done < used;) {
            const ssize_t n = write(fd, text + done, used - done);
            if (n <= 0)
                return;
            done += static_cast<size_t>(n);
        }
    }

private:
    TSafeText& Reversed(const char* digits, int n)
    {
        char s[32];
        for (int i = 0; i < n; ++i)
            s[i] = digits[n - 1 - i];
        s[n] = '\0';
        return Str(s);
    }
    char text[kPathSize + 64] = "";
    size_t used = 0;
};

void WriteParameters(int fd, const SCrashRecord& record, const char* label)
{
    for (int i = 0; i < record.numberParameters && i < 4; ++i)
        TSafeText().Str(label).Dec(i).Str(": ").Hex(static_cast<uintptr_t>(record.parameters[i]))
            .Str(" (dec ").Dec(record.parameters[i]).Str(") \n").WriteTo(fd);
}

// Opens "dump.log" on the desktop, else in the application-data folder; the
// folder tried last becomes the start of the dump's name.
int OpenReport(TSafeText& folder)
{
    const SCrashFolders& f = Folders();
    folder.Str(f.desktop);
    int fd = f.desktop[0] ? open(TSafeText().Str(f.desktop).Str("dump.log").CStr(), O_WRONLY | O_CREAT | O_APPEND, 0644) : -1;
    if (fd >= 0)
        return fd;
    folder = TSafeText();
    folder.Str(f.appData);
    // The profile folder may not have been made yet on a first run.
    mkdir(f.appData, 0755);
    return open(TSafeText().Str(f.appData).Str("/dump.log").CStr(), O_WRONLY | O_CREAT | O_APPEND, 0644);
}

void WriteReport(int fd, const SCrashRecord& record)
{
    TSafeText().Str("\n Type: ").Str("").Str(" \n").WriteTo(fd);
    TSafeText().Str("Adress: ").Hex(record.address).Str(" \n").WriteTo(fd);
    WriteParameters(fd, record, "Param");
    if (record.nested) {
        TSafeText().Str("Adress2: ").Hex(record.nested->address).Str(" \n").WriteTo(fd);
        WriteParameters(fd, *record.nested, "2Param");
    }
    TSafeText().Str("VornStart(): ").Hex(reinterpret_cast<uintptr_t>(&RegisterResources)).Str(" \n").WriteTo(fd);
    void (*eventEntry)(const TInputEvent&) = &HandleInputEvent;
    TSafeText().Str("VornEvent(): ").Hex(reinterpret_cast<uintptr_t>(eventEntry)).Str(" \n").WriteTo(fd);
}

void CopyText(char* to, size_t size, const char* text)
{
    const size_t n = text ? std::strlen(text) : 0;
    if (n >= size) {
        to[0] = '\0';
        return;
    }
    std::memcpy(to, text ? text : "", n + 1);
}

// The marker for the next start (or the helper): the message is due, and
// while a game was being started from the profile, the profile restore. Synced,
// since the restore must survive what comes next.
void WriteMarker(bool restore)
{
    const SCrashFolders& f = Folders();
    mkdir(f.appData, 0755);
    const int fd = open(f.marker, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    TSafeText text;
    text.Str(kMarkerMessage);
    if (restore)
        text.Str(kMarkerRestore);
    text.WriteTo(fd);
    fsync(fd);
    close(fd);
}

// Starts the crash helper in a process of its own (_Fork and execve are
// async-signal-safe); the faulting process does not wait for it.
void StartHelper()
{
    SCrashFolders& f = Folders();
    if (!f.helper[0])
        return;
    if (_Fork() != 0)
        return;
    // The handler's blocked signals would carry over into the new program.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    char* argv[] = {f.helper, f.helperArgument[0] ? f.helperArgument : nullptr, nullptr};
    execve(f.helper, argv, environ);
    _exit(127);
}
} // namespace

void PrepareCrashReport()
{
    SCrashFolders& f = Folders();
    f.desktop[0] = '\0';
    if (const char* home = std::getenv("HOME"); home && *home) {
        const std::string desktop = std::string(home) + "/Desktop/";
        if (desktop.size() < kPathSize)
            std::memcpy(f.desktop, desktop.c_str(), desktop.size() + 1);
    }
    const std::string appData = AppDataFolder();
    CopyText(f.appData, sizeof(f.appData), appData.c_str());
    CopyText(f.marker, sizeof(f.marker), (appData + "/" + kCrashMarkerName).c_str());
}

void SetCrashHelper(const char* path, const char* argument)
{
    CopyText(Folders().helper, sizeof(Folders().helper), path);
    CopyText(Folders().helperArgument, sizeof(Folders().helperArgument), argument);
}

void SetCrashDumpWriter(TCrashDumpWriter writer) { Folders().dumpWriter = writer; }

void SetCrashMessageBox(TCrashMessageBox messageBox) { Folders().messageBox = messageBox; }

int TopLevelExceptionFilter(const SCrashRecord& record, const void* context)
{
    TSafeText folder;
    const int fd = OpenReport(folder);
    // The separator ends the folder on Linux; the file names stay "dump_...".
    TSafeText prefix;
    prefix.Str(folder.CStr());
    if (prefix.Size() == 0 || prefix.CStr()[prefix.Size() - 1] != '/')
        prefix.Str("/");
    prefix.Str("dump_");
    if (fd >= 0) {
        WriteReport(fd, record);
        prefix.WriteTo(fd);
        close(fd);
    }
    WriteMiniDump(prefix.CStr(), record, context);
    // The engine had started: the message is due, and the profiles go back to
    // their last completed saves when a game was being started from them. Both
    // happen outside this handler.
    if (WindowManager) {
        const TProfileStore* store = ProfileStore();
        WriteMarker(store && store->gameStarting.load());
        StartHelper();
    }
    return 1;
}

void WriteMiniDump(const char* prefix, const SCrashRecord& record, const void* context)
{
    TSafeText name;
    for (int n = 0;; ++n) {
        name = TSafeText();
        name.Str(prefix).Str("_call_stack").Dec(n).Str(".dmp");
        const int probe = open(name.CStr(), O_RDONLY);
        if (probe < 0)
            break;
        close(probe);
    }
    const int fd = open(name.CStr(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        TSafeText().Str("CreateFile failed. Error: ").Dec(errno).Str(" \n").WriteTo(STDOUT_FILENO);
        return;
    }
    TSafeText().Str("quillmoor crash dump\nfault address: ").Hex(record.address).Str("\n").WriteTo(fd);
    WriteParameters(fd, record, "parameter ");
    if (Folders().dumpWriter)
        Folders().dumpWriter(fd, context);
    close(fd);
    TSafeText().Str("Minidump created.\n").WriteTo(STDOUT_FILENO);
}

bool FinishCrashRecovery()
{
    const std::string marker = AppDataFolder() + "/" + kCrashMarkerName;
    std::FILE* file = std::fopen(marker.c_str(), "rb");
    if (!file)
        return false;
    char text[64] = "";
    const size_t n = std::fread(text, 1, sizeof(text) - 1, file);
    std::fclose(file);
    text[n] = '\0';
    if (std::strstr(text, kMarkerRestore))
        RestoreProfilesAfterCrash();
    // Gone before the message: a player who restarts while it is shown does
    // not see it again.
    std::remove(marker.c_str());
    if (Folders().messageBox)
        Folders().messageBox("ERROR", kMessage);
    else
        std::fprintf(stderr, "ERROR: %s\n", kMessage);
    return true;
}
