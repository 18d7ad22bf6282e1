/*
 * Makes the program's pointers once, in the constructor, and afterwards only switches between
 * them. Each PNG is read and decoded into a picture, wrapped as an SDL surface that borrows its
 * pixels, and handed to SDL as a cursor or window icon. SDL's video must be running before an
 * object is constructed.
 */
#include "platform/sdl/TSdlCursors.h"

#include <string>

#include "engine/data/SBinary.h"
#include "engine/render/PictureFiles.h"
#include "engine/util/Log.h"

namespace {
// Indexed by ISystemCursor::EShape; the arrow has no picture.
const char* const kPictures[] = {nullptr, "lupa", "hand", "six", "away", "away_down", "app"};

// A surface over the picture's own bytes: keep the picture alive while it is used.
SDL_Surface* LoadSurface(const std::string& name, SPicture& picture)
{
    const std::string path = "assets/cursors/system/" + name + ".png";
    SBinary file;
    if (!file.LoadFromFile(path, false) || !DecodePicture(file.GetData(), file.GetSize(), path, picture)) {
        LogError("cursors: can't load %s", path.c_str());
        return nullptr;
    }
    // Rows follow each other without gaps at four bytes a pixel, so a picture 32 wide has a pitch
    // of 128.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(picture.rgba.get(), picture.width, picture.height, 32,
                                                              picture.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        LogError("cursors: %s: %s", path.c_str(), SDL_GetError());
    return surface;
}
} // namespace

TSdlCursors::TSdlCursors()
{
    cursors[kArrow] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    // The same index picks the name and the slot, so kPictures must keep the order of EShape. A
    // failed load leaves its slot null.
    for (int i = kLupa; i <= kApp; ++i) {
        SPicture picture;
        if (SDL_Surface* surface = LoadSurface(kPictures[i], picture)) {
            cursors[i] = SDL_CreateColorCursor(surface, 0, 0);
            SDL_FreeSurface(surface);
        }
    }
}

TSdlCursors::~TSdlCursors()
{
    for (SDL_Cursor* cursor : cursors)
        if (cursor)
            SDL_FreeCursor(cursor);
}

void TSdlCursors::SetCursor(EShape shape)
{
    // Remembered even when the arrow stands in, so GetCursor answers with the shape that was asked
    // for.
    current = shape;
    SDL_Cursor* cursor = cursors[shape] ? cursors[shape] : cursors[kArrow];
    if (cursor)
        SDL_SetCursor(cursor);
}

void TSdlCursors::ShowCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void TSdlCursors::SetWindowIcon(SDL_Window* window)
{
    SPicture picture;
    if (SDL_Surface* surface = LoadSurface("icon", picture)) {
        SDL_SetWindowIcon(window, surface);
        SDL_FreeSurface(surface);
    }
}
