#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/scenerun/TRunScript.h"

class TMixer;
class TSdlMainWindow;
class TSdlPointerHold;
class TContextFrameRenderer;

struct SSceneRunOptions {
    std::string dataDir = "data";  // holds "assets/"; becomes the working folder
    std::string outDir;            // pictures, the log and the run's profile folder
    std::string name = "run";      // the log is <outDir>/<name>.log
    int fps = 50;                  // frames per second of game time
    uint32_t seed = 1;             // the engine's random generator
    bool echo = true;              // log lines also go to standard output
    // Every frame is drawn through OpenGL; false fills the window's pixels
    // only for the pictures the script takes (see TGLDevice::SetScreenFill).
    bool fillEveryFrame = true;
    // The window's device leaves out a frame that shows what the screen shows
    // already, as the game's does (TSdlMainWindow::restingScreen); false
    // draws and presents every frame.
    bool restingScreen = false;
};

// Runs a scene like the game does, with recorded input: an SDL window with its
// OpenGL device, the engine's frame tick on a fixed-step clock (so a run
// repeats exactly), input sent as machine events through the game's own input
// path, pictures of the window, and the event log with each line stamped with
// the game time. Profiles live in the output folder, never the user's.
class TSceneRunner {
public:
    explicit TSceneRunner(const SSceneRunOptions& options);
    ~TSceneRunner();
    TSceneRunner(const TSceneRunner&) = delete;
    TSceneRunner& operator=(const TSceneRunner&) = delete;

    // 0: every expectation met; 1: some expect line failed; 2: the window,
    // the data or the content could not be opened.
    int Run(const TRunScript& script);

private:
    bool Start();
    void Stop();
    bool Open(const SRunStep& step);
    void Step(const SRunStep& step);
    // Delivers the queued machine events (the game's input path), then runs one frame tick.
    void Frame();
    // Installs the mixer (the script's "audio").
    void StartAudio();
    void PumpEvents();
    void Wait(float seconds);
    void PushMouse(uint32_t type, int button, int x, int y);
    // A mouse motion by (dx, dy) screen pixels that leaves the pointer where
    // it is, as a held pointer reports it.
    void PushHeldMotion(int dx, int dy);
    void PushKey(const std::string& name, int line);
    void PushText(const std::string& text);
    void ResizeWindow(int width, int height);
    void Shot(const std::string& file, int line);
    // Fill on or off on the current device (made again after a lost device).
    void SetScreenFill(bool fill);
    void Expect(const SRunStep& step, bool wanted);
    void Record(const std::string& line);
    double Seconds() const { return static_cast<double>(clockMs) / 1000.0; }

    SSceneRunOptions options;
    std::unique_ptr<TSdlMainWindow> window;
    std::unique_ptr<TContextFrameRenderer> renderer;
    std::unique_ptr<TSdlPointerHold> pointerHold;
    std::vector<std::string> events;  // every log line as the game wrote it
    std::vector<std::string> log;     // the same lines, time-stamped
    std::string logPath;
    int64_t frames = 0;
    int32_t clockMs = 0;
    // The game's mixer once the script asks for sound, pulled by Frame on the run's clock.
    std::unique_ptr<TMixer> mixer;
    std::vector<float> mixBuffer;
    int64_t audioFrom = 0;  // the frame the mixer's clock started at
    int mouseX = 640, mouseY = 384;
    // The buttons the scripted mouse holds (SDL's button mask), told with every motion.
    uint32_t buttonsHeld = 0;
    int failures = 0;
    bool started = false;
};
