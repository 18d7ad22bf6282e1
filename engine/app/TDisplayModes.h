#pragma once
#include <vector>

// A display mode as the machine lists it.
struct SDisplayMode {
    int width = 0, height = 0;
    int bitsPerPixel = 32;

    bool operator==(const SDisplayMode& o) const
    {
        return width == o.width && height == o.height && bitsPerPixel == o.bitsPerPixel;
    }
};

// The full-screen mode for a desktop. With black bars it is the desktop mode
// itself. Otherwise the 32-bit mode of 768 lines whose aspect is nearest 1024 ×
// 768 (a desktop narrower than 3:2) or 1280 × 768; failing that, the tallest
// 32-bit landscape mode below 768 lines. Ties go to the later mode of the list.
// When nothing qualifies the answer is 1 × 1, which callers must treat as none.
SDisplayMode ChooseFullscreenMode(const SDisplayMode& desktop, const std::vector<SDisplayMode>& modes, bool blackBars);

// The desktop holds the whole canvas (at least 1280 × 768): black bars and a
// windowed game are possible only then.
bool DesktopFitsCanvas(const SDisplayMode& desktop);
