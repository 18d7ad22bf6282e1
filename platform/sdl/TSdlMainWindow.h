#pragma once
#include <cstdint>

#include <SDL2/SDL.h>

#include "engine/app/IMainWindow.h"

// The main window over SDL2 with its OpenGL 3.3 core context; the OpenGL
// render device made on that context goes to the render context.
class TSdlMainWindow : public IMainWindow {
public:
    TSdlMainWindow() = default;
    ~TSdlMainWindow() override;
    TSdlMainWindow(const TSdlMainWindow&) = delete;
    TSdlMainWindow& operator=(const TSdlMainWindow&) = delete;

    // Starts SDL's video and event subsystems; false with a message on failure.
    bool Init();
    // Destroys the context and the window and stops SDL.
    void Shutdown();

    SDisplayMode GetDesktopMode() override;
    std::vector<SDisplayMode> GetDisplayModes() override;
    bool Create(const std::string& title, bool fullscreen, const SDisplayMode& mode, bool desktopMode) override;
    void Show() override;
    bool SetFullscreen(bool fullscreen, const SDisplayMode& mode, bool desktopMode) override;
    void GetDrawableSize(int& width, int& height) override;
    void PlacePointer(int x, int y) override;
    bool CloseRequested() override;
    void PostQuit() override;
    void PostClose() override;

    // The event type of the quit message that ends the message loop.
    uint32_t QuitEventType() const { return quitEvent; }
    SDL_Window* GetSdlWindow() const { return window; }
    SDL_GLContext GetGlContext() const { return context; }
    bool IsFullscreen() const;
    // The refresh rate of the window's display in Hz; 0 when unknown.
    int GetRefreshRate() const;
    // Set before Create: the device presents only a frame that differs from
    // the one on screen (TRestingDevice), the game's way; off, every frame is
    // drawn and presented.
    bool restingScreen = false;

private:
    // Windowed: 1280 × 768, centred across, a quarter of the free height from the top.
    void PlaceWindowed();
    bool EnterFullscreen(const SDisplayMode& mode, bool desktopMode);

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    uint32_t quitEvent = 0;
    bool started = false;
};
