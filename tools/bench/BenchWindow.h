#pragma once
// A canvas-sized window with an OpenGL 3.3 core context, for the benchmarks
// that draw through the GL device: hidden, with vertical sync off, so that a
// frame costs what it draws; or, for a program timed against the game's
// start, opened as the game opens its main window.
#include <SDL.h>

#include <cstdio>

#include "engine/window/TCanvasMapping.h"

struct TBenchWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;

    // A hidden window. False, with SDL's reason on standard error, when there
    // is no window or no context. SDL's video part must be started.
    bool Open(bool withContext = true)
    {
        if (!Make(0, 0, 0, withContext))
            return false;
        if (context)
            SDL_GL_SetSwapInterval(0);
        return true;
    }

    // As the game's first start opens its main window: made hidden at the
    // canvas's size in the middle of the screen, resizable, its context made
    // with vertical sync on, switched to full screen on the desktop, then
    // mapped and raised.
    bool OpenAsGame()
    {
        if (!Make(SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, SDL_WINDOW_RESIZABLE, true))
            return false;
        SDL_GL_SetSwapInterval(1);
        if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            std::fprintf(stderr, "bench: no full screen: %s\n", SDL_GetError());
            return false;
        }
        SDL_ShowWindow(window);
        SDL_RaiseWindow(window);
        return true;
    }

    ~TBenchWindow()
    {
        if (context)
            SDL_GL_DeleteContext(context);
        if (window)
            SDL_DestroyWindow(window);
    }

private:
    bool Make(int x, int y, Uint32 flags, bool withContext)
    {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("bench", x, y, kCanvasWidth, kCanvasHeight,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | flags);
        if (window && withContext)
            context = SDL_GL_CreateContext(window);
        if (!window || (withContext && !context)) {
            std::fprintf(stderr, "bench: no OpenGL window: %s\n", SDL_GetError());
            return false;
        }
        return true;
    }
};
