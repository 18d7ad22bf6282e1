/*
 * Plays a recorded script against the game's own code: a window, the engine and, on request, the
 * mixer, all on a clock that moves a fixed step per frame. Run starts the engine, opens the
 * content, works through the steps in order and tears everything down. Input steps push SDL
 * events, which PumpEvents takes off the queue, translates and delivers as the game's messages;
 * time passes only in Frame. Log lines come in through a sink and are kept twice, plain for the
 * expect steps to search and stamped for the log file. A count of failures decides the exit code.
 */
#include "platform/scenerun/TSceneRunner.h"

#include <lodepng.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <SDL2/SDL.h>

#include "engine/app/IFrameRenderer.h"
#include "engine/app/IGameFlow.h"
#include "engine/app/IMainWindow.h"
#include "engine/app/TAppParams.h"
#include "engine/app/TApplication.h"
#include "engine/app/TContextFrameRenderer.h"
#include "engine/app/TDisplay.h"
#include "engine/app/TStartupResources.h"
#include "engine/render/TRender.h"
#include "engine/render/TRestingDevice.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "engine/util/TLock.h"
#include "engine/util/TRandom.h"
#include "engine/util/Time.h"
#include "engine/window/TCanvasMapping.h"
#include "engine/window/TWindowManager.h"
#include "engine/audio/IAudioDevice.h"
#include "platform/audio/TMixer.h"
#include "platform/gl/TGLDevice.h"
#include "platform/scenerun/SceneRunModes.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/TSdlMainWindow.h"
#include "platform/sdl/TSdlPointerHold.h"
#include "scene/SceneModels.h"
#include "ui/UiModels.h"
#include "ui/video/Video.h"

TSceneRunner::TSceneRunner(const SSceneRunOptions& options) : options(options) {}

TSceneRunner::~TSceneRunner()
{
    // Stop clears the flag, so this runs only for a run cut short while the engine was up, by an
    // exception for instance.
    if (started)
        Stop();
}

// ---- start and stop ----

bool TSceneRunner::Start()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(fs::path(options.outDir) / "profile", ec);
    logPath = (fs::path(options.outDir) / (options.name + ".log")).string();
    // The run's profiles stay in its output folder: the player's own are never read or written.
    setenv("XDG_DATA_HOME", (fs::path(options.outDir) / "profile").c_str(), 1);
    // The working folder changes first, so the data check already runs from inside the data
    // folder.
    if (chdir(options.dataDir.c_str()) != 0 || !HasGameData()) {
        LogError("scenerun: %s holds no assets/ folder", options.dataDir.c_str());
        return false;
    }
    // This callback and the log sink below capture this object, so Stop must take both out before
    // the object goes.
    SetTimeSourceForTest([this] { return clockMs; });
    // Films decode in the frame update, on the run's clock, not at the machine's pace.
    Video::threadsAllowed = false;
    SetEventLogSink([this](const std::string& line) { Record(line); });
    window = std::make_unique<TSdlMainWindow>();
    window->restingScreen = options.restingScreen;
    if (!window->Init())
        return false;
    InstallSceneModels();
    InstallUiModels();
    renderer = std::make_unique<TContextFrameRenderer>();
    // The globals only borrow these objects; the runner keeps the ownership and sets the pointers
    // back to null in Stop.
    MainWindow = window.get();
    FrameRenderer = renderer.get();
    GameFlow = nullptr;
    EngineInit();
    // Set as soon as the engine is up: if a later step of Start fails, Run sees the flag and calls
    // Stop to undo the part that was done.
    started = true;
    SetParam("cmd", "");
    SetParam("GameName", "scenerun");
    SetParam("Fullscreen", "0");
    EngineSrand(options.seed);
    Display.fullscreen = false;
    // Chosen before the window is made, since Create takes the chosen fullscreen mode.
    Display.ChooseDisplayMode(window->GetDesktopMode(), window->GetDisplayModes());
    Display.UpdateViewport();
    if (!window->Create(GetParam("GameName"), false, Display.fullscreenMode, false)) {
        LogError("scenerun: the window or its drawing context could not be made");
        return false;
    }
    OnScreenResized();
    // Needs the SDL window, so it can't be made before Create has succeeded.
    pointerHold = std::make_unique<TSdlPointerHold>();
    pointerHold->Attach(window->GetSdlWindow());
    PointerHold = pointerHold.get();
    RegisterResources();
    window->Show();
    return true;
}

void TSceneRunner::Stop()
{
    // Cleared first, so that the destructor doesn't stop the same run a second time.
    started = false;
    // The engine goes down while the window, the renderer and the mixer it was given still exist.
    EngineShutdown();
    // The sounds' streams are gone with the engine: the mixer can go.
    if (mixer) {
        SetAudioDevice(nullptr);
        mixer.reset();
    }
    // The global is cleared before the object behind it is destroyed; no one can reach a dead hold
    // through it.
    PointerHold = nullptr;
    pointerHold.reset();
    window->Shutdown();
    MainWindow = nullptr;
    FrameRenderer = nullptr;
    // From here on nothing is recorded, and the list written below no longer changes.
    SetEventLogSink(nullptr);
    SetTimeSourceForTest(nullptr);
    Video::threadsAllowed = true;
    // The file is written in one go at the end, replacing one of the same name; with echo on, the
    // lines also appear as they come.
    if (std::FILE* f = std::fopen(logPath.c_str(), "w")) {
        for (const std::string& line : log)
            std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    } else {
        LogError("scenerun: can't write %s", logPath.c_str());
    }
}

// ---- the log ----

void TSceneRunner::Record(const std::string& line)
{
    // Stamped with game time, not real time, so the same script gives the same stamps. At clock
    // 1500 the line "x" becomes "[   1.500] x".
    std::string stamped = Format("[%8.3f] %s", Seconds(), line.c_str());
    events.push_back(line);
    log.push_back(stamped);
    if (options.echo)
        std::printf("%s\n", stamped.c_str());
}

// Searches every line logged since the run began, not just those since the last step. An
// expect-no-log therefore speaks for the whole run up to here, and an expect-log is met by a line
// from long before.
void TSceneRunner::Expect(const SRunStep& step, bool wanted)
{
    TRunPattern pattern;
    std::string error;
    pattern.Compile(step.rest, error);  // checked when the script was read
    bool found = false;
    for (const std::string& line : events)
        if (pattern.Matches(line)) {
            found = true;
            break;
        }
    if (found == wanted)
        return;
    // A failed expectation is counted and logged, but the script goes on, so one run can report
    // several.
    ++failures;
    std::string what = Format("line %d: %s '%s' not met at %.3f s", step.line,
                              wanted ? "expect-log" : "expect-no-log", step.rest.c_str(), Seconds());
    LogError("scenerun: %s", what.c_str());
    Record("FAILED " + what);
}

// ---- frames and input ----

void TSceneRunner::PumpEvents()
{
    // One list serves the whole loop: it is emptied for each event, which may yield several
    // messages or none.
    std::vector<SAppMessage> messages;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        messages.clear();
        TranslateSdlEvent(e, messages);
        for (const SAppMessage& m : messages) {
            // A hidden or unfocused window must not pause a recorded run or drop its input.
            if (m.kind == EAppMessage::Deactivate || m.kind == EAppMessage::Close)
                continue;
            DeliverAppMessage(m);
        }
    }
}

void TSceneRunner::Frame()
{
    PumpEvents();
    ++frames;
    // Worked out from the frame count rather than added up, so rounding never builds up. At 60
    // frames per second the first three frames stand at 16, 33 and 50 ms.
    clockMs = static_cast<int32_t>(frames * 1000 / options.fps);
    // The sound of the frame's time is mixed first: the frame tick then
    // delivers the end notices it queued, as on the player's machine.
    if (mixer) {
        // The sound owed up to now, less what is already mixed. Counting from the start carries
        // fractions over: at a rate of 22050 and 60 frames per second the first frame mixes 367
        // and the second 735 - 367 = 368.
        const int64_t due = (frames - audioFrom) * mixer->OutputRate() / options.fps - mixer->MixedFrames();
        if (due > 0) {
            // Two floats for each sound frame, one per channel.
            mixBuffer.resize(static_cast<size_t>(due) * 2);
            mixer->Mix(mixBuffer.data(), static_cast<int>(due));
        }
    }
    // Set again before each tick, because the device may have been replaced since the last one.
    SetScreenFill(options.fillEveryFrame);
    RunFrameStep();
}

void TSceneRunner::SetScreenFill(bool fill)
{
    IRenderDevice* device = RenderContext ? RenderContext->GetDevice() : nullptr;
    // The resting device wraps the real one, and the fill switch belongs to the inner device. With
    // no context, or a device of another kind, the casts give null and nothing happens.
    if (auto* resting = dynamic_cast<TRestingDevice*>(device))
        device = &resting->Inner();
    if (auto* gl = dynamic_cast<TGLDevice*>(device))
        gl->SetScreenFill(fill);
}

void TSceneRunner::StartAudio()
{
    // A second audio step changes nothing; the first mixer keeps running.
    if (mixer)
        return;
    mixer = std::make_unique<TMixer>();
    mixer->Start(mixer->OutputRate());
    // Sound is owed from this frame on. Without it, starting at frame 500 would make the next
    // Frame mix all the time before as well.
    audioFrom = frames;
    SetAudioDevice(mixer.get());
    LogEvent("note", "audio: the mixer on the run's clock");
}

void TSceneRunner::Wait(float seconds)
{
    // Rounded to the nearest whole frame: 0.25 s at 50 frames per second is 12.5, which gives 13
    // frames. A wait shorter than half a frame runs none.
    const int64_t count = static_cast<int64_t>(seconds * static_cast<float>(options.fps) + 0.5f);
    for (int64_t i = 0; i < count; ++i)
        Frame();
}

// Takes canvas coordinates and turns them into window coordinates, because the events go in where
// SDL's own would and are mapped back later. A motion ignores the button argument.
void TSceneRunner::PushMouse(uint32_t type, int button, int x, int y)
{
    SDL_Event e{};
    e.type = type;
    const Uint32 id = SDL_GetWindowID(window->GetSdlWindow());
    const TPoint screen = CanvasToScreen(Display.GetMapping(), x, y);
    const int px = screen.x, py = screen.y;
    if (type == SDL_MOUSEMOTION) {
        e.motion.windowID = id;
        e.motion.x = px;
        e.motion.y = py;
        e.motion.state = buttonsHeld;
    } else {
        // The mask is kept up to date here so that later motions report a drag for as long as the
        // script holds the button.
        if (type == SDL_MOUSEBUTTONDOWN)
            buttonsHeld |= SDL_BUTTON(button);
        else
            buttonsHeld &= ~SDL_BUTTON(button);
        e.button.windowID = id;
        e.button.button = static_cast<Uint8>(button);
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = px;
        e.button.y = py;
    }
    SDL_PushEvent(&e);
    // Remembered in canvas units; a later step without a point of its own acts here.
    mouseX = x;
    mouseY = y;
}

// The remembered position stays as it was, so repeated steps each start from the same point and
// only the distance counts.
void TSceneRunner::PushHeldMotion(int dx, int dy)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(window->GetSdlWindow());
    // Where the motion would take a free pointer; a held one reports the distance.
    const TPoint screen = CanvasToScreen(Display.GetMapping(), mouseX, mouseY);
    e.motion.x = screen.x + dx;
    e.motion.y = screen.y + dy;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    e.motion.state = buttonsHeld;
    SDL_PushEvent(&e);
}

// The name is one SDL knows, such as "Return" or "Space". An unknown one counts as a failure and
// sends nothing, and the script goes on.
void TSceneRunner::PushKey(const std::string& name, int line)
{
    const SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
    if (key == SDLK_UNKNOWN) {
        ++failures;
        LogError("scenerun: line %d: no key is named '%s'", line, name.c_str());
        return;
    }
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(window->GetSdlWindow());
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        SDL_PushEvent(&e);
    }
}

void TSceneRunner::PushText(const std::string& text)
{
    // One event carries at most 31 bytes; characters are never split.
    size_t at = 0;
    while (at < text.size()) {
        size_t n = std::min<size_t>(text.size() - at, sizeof(SDL_TextInputEvent::text) - 1);
        // Steps back while the first byte left out is a UTF-8 continuation byte. With 30 plain
        // letters and then a two-byte character, 31 bytes would cut it in half; n drops to 30 and
        // the character opens the next event.
        while (at + n < text.size() && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80)
            --n;
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = SDL_GetWindowID(window->GetSdlWindow());
        std::memcpy(e.text.text, text.data() + at, n);
        SDL_PushEvent(&e);
        at += n;
    }
}

void TSceneRunner::ResizeWindow(int width, int height)
{
    SDL_SetWindowSize(window->GetSdlWindow(), width, height);
    // The display server takes the new size at its own pace; then the canvas
    // is laid out anew, as on the window's own notice of its new size.
    int w = 0, h = 0;
    // Waits in real time, at most 200 times 5 ms or about a second; the game clock stands still
    // meanwhile.
    for (int i = 0; i < 200; ++i) {
        SDL_PumpEvents();
        window->GetDrawableSize(w, h);
        if (w == width && h == height)
            break;
        SDL_Delay(5);
    }
    // A size that was not reached is logged but not counted as a failure; the layout below follows
    // whatever size the window has.
    if (w != width || h != height)
        LogError("scenerun: the window is %d x %d, not %d x %d", w, h, width, height);
    OnScreenResized();
}

// Draws and reads back the current state without a frame tick, so a picture leaves the clock and
// the frame count alone.
void TSceneRunner::Shot(const std::string& file, int line)
{
    IRenderDevice* device = RenderContext ? RenderContext->GetDevice() : nullptr;
    if (!device)
        return;
    int w = 0, h = 0;
    device->GetScreenSize(w, h);
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    {
        // The scene as it stands now, drawn again without advancing it.
        TLockGuard guard(GlobalLock());
        // Filling may be off for normal frames, which would leave no fresh pixels to read; it is
        // turned on for this one drawing.
        SetScreenFill(true);
        FrameRenderer->ClearFrame();
        WindowManager->Render();
        const bool read = device->ReadPixels(0, 0, w, h, pixels.data());
        // Put back before the result is checked, so the early return below restores it too.
        SetScreenFill(options.fillEveryFrame);
        if (!read) {
            ++failures;
            LogError("scenerun: line %d: the window could not be read", line);
            return;
        }
    }
    for (size_t i = 0; i < pixels.size(); i += 4) {
        std::swap(pixels[i], pixels[i + 2]);  // B, G, R, A -> R, G, B, A
        // Alpha is forced to opaque, whatever the drawing left in that channel.
        pixels[i + 3] = 255;
    }
    const std::string path = (std::filesystem::path(options.outDir) / file).string();
    if (lodepng::encode(path, pixels, static_cast<unsigned>(w), static_cast<unsigned>(h)) != 0) {
        ++failures;
        LogError("scenerun: line %d: can't write %s", line, path.c_str());
    }
}

// ---- the script ----

bool TSceneRunner::Open(const SRunStep& step)
{
    // The first word names the mode and the rest are its arguments, so the step must hold at least
    // one word.
    const std::string& modeName = step.words[0];
    const SSceneRunMode* mode = FindSceneRunMode(modeName);
    if (!mode) {
        LogError("scenerun: line %d: no mode '%s'", step.line, modeName.c_str());
        return false;
    }
    std::vector<std::string> args(step.words.begin() + 1, step.words.end());
    if (!mode->open(args))
        return false;
    // The content is updated and drawn once before any input.
    Frame();
    return true;
}

// Steps that are not player input are dealt with in the first switch and return. The rest are
// logged, pushed as events and delivered at once, so the next step already sees what the delivery
// itself logged; effects that need a tick show only after a wait.
void TSceneRunner::Step(const SRunStep& step)
{
    switch (step.kind) {
    case SRunStep::Open: return;  // done before the first step
    case SRunStep::Wait: Wait(step.seconds); return;
    case SRunStep::Note: LogEvent("note", "%s", step.rest.c_str()); return;
    case SRunStep::Audio: StartAudio(); return;
    case SRunStep::ExpectLog: Expect(step, true); return;
    case SRunStep::ExpectNoLog: Expect(step, false); return;
    case SRunStep::Shot:
        LogEvent("shot", "%s", step.words[0].c_str());
        Shot(step.words[0], step.line);
        return;
    default: break;
    }
    LogEvent("input", "%s%s%s", step.command.c_str(), step.rest.empty() ? "" : " ", step.rest.c_str());
    // A click without a point lands where the mouse was last left.
    const int x = step.hasPoint ? step.x : mouseX, y = step.hasPoint ? step.y : mouseY;
    switch (step.kind) {
    case SRunStep::Move: PushMouse(SDL_MOUSEMOTION, 0, x, y); break;
    case SRunStep::HeldMove: PushHeldMotion(step.x, step.y); break;
    case SRunStep::Click:
    case SRunStep::RightClick: {
        const int button = step.kind == SRunStep::Click ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
        // The pointer moves there first, so the target hears a move before the press, as with a
        // real mouse.
        PushMouse(SDL_MOUSEMOTION, 0, x, y);
        PushMouse(SDL_MOUSEBUTTONDOWN, button, x, y);
        PushMouse(SDL_MOUSEBUTTONUP, button, x, y);
        break;
    }
    case SRunStep::Down: PushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y); break;
    case SRunStep::Up: PushMouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x, y); break;
    case SRunStep::Key:
        // The hook gets the key first; if it returns true the key is used up and no event is
        // pushed.
        if (!SceneRunKeyHook || !SceneRunKeyHook(step.words[0]))
            PushKey(step.words[0], step.line);
        break;
    case SRunStep::Text: PushText(step.rest); break;
    case SRunStep::Window: ResizeWindow(step.x, step.y); break;
    default: break;
    }
    // Input reaches the game between frames, as the message loop delivers it.
    PumpEvents();
}

int TSceneRunner::Run(const TRunScript& script)
{
    const SRunStep* open = script.GetOpen();
    if (!open) {
        LogError("scenerun: the script has no open line");
        return 2;
    }
    // Start can fail before or after the engine is up, and only the second case needs Stop.
    if (!Start() || !Open(*open)) {
        if (started)
            Stop();
        return 2;
    }
    for (const SRunStep& step : script.Steps())
        Step(step);
    // Read before Stop, while the engine and its device still exist.
    if (auto* resting = RenderContext ? dynamic_cast<TRestingDevice*>(RenderContext->GetDevice()) : nullptr)
        std::printf("resting screen: %u frames presented, %u left out\n", resting->Presented(), resting->LeftOut());
    // Writes the log file, so the summary below can name it; the counters it prints outlive the
    // engine.
    Stop();
    std::printf("scenerun: %s: %lld frames, %.3f s, %d unmet expectation%s; log %s\n", options.name.c_str(),
                static_cast<long long>(frames), Seconds(), failures, failures == 1 ? "" : "s", logPath.c_str());
    return failures == 0 ? 0 : 1;
}
