#pragma once

struct SDL_Window;

// Shows what is drawn in a window's back buffer: the whole of it by a swap,
// or only a rectangle where the window system can copy part of the back
// buffer to the window (GLX with MESA_copy_sub_buffer, which leaves the back
// buffer as it is). A software rasteriser sends every pixel it shows through
// the window system, so a frame that changed in a few pixels costs those
// few; a swap costs the whole window.
class TWindowPresenter {
public:
    // Needs the window's OpenGL context to be current.
    explicit TWindowPresenter(SDL_Window* window);

    // Shows the whole back buffer.
    void ShowWhole();
    // Shows that rectangle of the back buffer (pixels, rows from the bottom
    // as OpenGL counts them) and leaves the back buffer as it is; false, with
    // nothing done, where the window system cannot.
    bool ShowPart(int x, int y, int width, int height);
    // After ShowWhole the back buffer still holds the frame shown: a swap
    // leaves an offscreen window's buffer (an EGL pixel buffer) as it is.
    bool WholeKeepsBack() const { return wholeKeepsBack; }

private:
    SDL_Window* window = nullptr;
    void* display = nullptr;
    unsigned long drawable = 0;
    void (*copyPart)() = nullptr;  // glXCopySubBufferMESA
    bool wholeKeepsBack = false;
};
