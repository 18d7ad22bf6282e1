#pragma once
// A hidden canvas-sized window with an OpenGL 3.3 core context, as the game
// opens its main window, for the benchmarks that draw through the GL device.
// Vertical sync is off: a frame costs what it draws.
#include <SDL.h>

#include <cstdio>

struct TBenchWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;

    // False, with SDL's reason on standard error, when there is no window or
    // no context. SDL's video part must be started.
    bool Open(bool withContext = true)
    {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("bench", 0, 0, 1280, 768, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window && withContext)
            context = SDL_GL_CreateContext(window);
        if (!window || (withContext && !context)) {
            std::fprintf(stderr, "bench: no OpenGL window: %s\n", SDL_GetError());
            return false;
        }
        if (context)
            SDL_GL_SetSwapInterval(0);
        return true;
    }
    ~TBenchWindow()
    {
        if (context)
            SDL_GL_DeleteContext(context);
        if (window)
            SDL_DestroyWindow(window);
    }
};
