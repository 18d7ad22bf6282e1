/*
 * Puts a finished back buffer on the window, through an SDL swap or a GLX copy of one rectangle.
 * The constructor does the probing once, and later calls only test the pointers it left set or
 * null. Without X11 and a current GLX context both the display and the copy function stay null, so
 * partial shows and size queries answer false and only the swap remains.
 */
#include "platform/gl/TWindowPresenter.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>

#include <GL/glx.h>

namespace {

// The extension's name as a whole word of the list.
bool HasExtension(const char* list, const char* name)
{
    const size_t length = std::strlen(name);
    // A hit inside a longer name, such as GLX_foo in GLX_foo_bar, is passed over and the search
    // goes on behind it; a null list finds nothing.
    for (const char* at = list; at && (at = std::strstr(at, name)) != nullptr; at += length)
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

}  // namespace

TWindowPresenter::TWindowPresenter(SDL_Window* w) : window(w)
{
    if (!window)
        return;
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL draws an offscreen window into an EGL pixel buffer, which a swap leaves alone.
    wholeKeepsBack = driver && std::strcmp(driver, "offscreen") == 0;
    SDL_SysWMinfo info;
    // SDL reads this version to learn the struct's layout, so it must be set before the call.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !glXGetCurrentContext())
        return;
    Display* x = info.info.x11.display;
    display = x;
    drawable = info.info.x11.window;
    // glXGetProcAddressARB can return a pointer even for an unsupported function, so the extension
    // list decides.
    if (HasExtension(glXQueryExtensionsString(x, DefaultScreen(x)), "GLX_MESA_copy_sub_buffer"))
        copyPart = glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA"));
}

void TWindowPresenter::ShowWhole()
{
    if (window)
        SDL_GL_SwapWindow(window);
}

bool TWindowPresenter::ShowPart(int x, int y, int width, int height)
{
    if (!copyPart)
        return false;
    // An empty rectangle counts as shown.
    if (width > 0 && height > 0)
        reinterpret_cast<PFNGLXCOPYSUBBUFFERMESAPROC>(copyPart)(static_cast<Display*>(display), drawable, x, y,
                                                                width, height);
    return true;
}

bool TWindowPresenter::WindowSize(int& width, int& height) const
{
    if (!display)
        return false;
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (!XGetGeometry(static_cast<Display*>(display), drawable, &root, &x, &y, &w, &h, &border, &depth))
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}
