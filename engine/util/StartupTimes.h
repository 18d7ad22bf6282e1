#pragma once
// Where the game's start spends its time, for the start-up report
// (quillmoor --startup-report): each part's own time on the thread that
// started the count, a part inside another counted to the inner one only,
// by the wall clock and in that thread's processor time (which a loaded
// machine does not stretch). Counts nothing until started; a scope then
// costs four clock reads.
enum EStartupPart {
    kStartupWindow,        // the video system, the window and its drawing context
    kStartupShaders,       // the device's shader programs compiled and linked
    kStartupFonts,         // the fonts folder read
    kStartupDescriptions,  // description files read and parsed
    kStartupScripts,       // Lua states made and script texts run
    kStartupPictures,      // pictures read, decoded and made textures
    kStartupFrames,        // frame steps: updates, drawing (Mesa compiles its shader variants here), presents
    kStartupPartCount
};

void StartStartupTimes();
struct SStartupPartTime {
    double wallMs = 0, cpuMs = 0;
};
// The part's own time so far (a running part's up to now).
SStartupPartTime StartupPartTime(EStartupPart part);
// The calling thread's processor time, in ms.
double ThreadCpuMs();
// This process's processor time so far, all its threads, in ms.
double ProcessCpuMs();
// The counting thread's processor time since the count started, in ms.
double StartupThreadCpuMs();
// A word for the report ("window", "shaders", ...).
const char* StartupPartName(EStartupPart part);

// Counts its lifetime to the part, taking it away from the part it interrupts.
class TStartupScope {
public:
    explicit TStartupScope(EStartupPart part);
    ~TStartupScope();
    TStartupScope(const TStartupScope&) = delete;
    TStartupScope& operator=(const TStartupScope&) = delete;

private:
    bool counted = false;
    int outer = -1;
};
