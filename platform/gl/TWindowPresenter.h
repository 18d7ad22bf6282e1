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
    // The window system can show a part of the back buffer.
    bool CanShowPart() const { return copyPart != nullptr; }
    // Shows that rectangle of the back buffer (pixels, rows from the bottom
    // as OpenGL counts them) as it is now, so the frame must be finished
    // there, and leaves the back buffer as it is; false, with nothing done,
    // where the window system cannot.
    bool ShowPart(int x, int y, int width, int height);
    // The window's size as the window system has it at this moment (while a
    // window manager applies a change, not always the size SDL reports);
    // false where it cannot tell.
    bool WindowSize(int& width, int& height) const;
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
