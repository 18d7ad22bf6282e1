/*
 * Keeps textures as byte arrays and logs draws and clears, so that what was asked of the device
 * can be inspected afterwards. The state setters change only current; Draw stores a copy of it
 * with the vertices, so later state changes leave recorded draws alone. Nothing is rasterised:
 * texels change through Clear, a lock or WriteTexture. A new texture's bytes are unset until
 * FillBlank zeroes them or a full overwrite makes that needless, which the blank flag tracks.
 */
#include "platform/headless/THeadlessDevice.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {
// The texels of a texture that was never written: zeros.
void FillBlank(THeadlessDevice::STexture& t)
{
    if (t.blank)
        std::fill(t.texels.begin(), t.texels.end(), uint8_t(0));
    t.blank = false;
}
} // namespace

bool THeadlessDevice::Present()
{
    ++presents;
    return !loseOnPresent;
}

bool THeadlessDevice::Reset(int width, int height, bool fullscreen)
{
    ++resets;
    screenWidth = width;
    screenHeight = height;
    lastResetFullscreen = fullscreen;
    return true;
}

void THeadlessDevice::GetScreenSize(int& width, int& height) const
{
    width = screenWidth;
    height = screenHeight;
}

void THeadlessDevice::Clear(uint32_t argb)
{
    clears.push_back(argb);
    // Handles start at 1, so with target 0 the clear is logged and no texels change.
    auto it = textures.find(current.target);
    if (it == textures.end())
        return;
    it->second.blank = false;
    // The word is copied as it stands: on a little-endian machine 0xFF112233 becomes the bytes 33
    // 22 11 FF, which is B, G, R, A.
    for (size_t i = 0; i + 3 < it->second.texels.size(); i += 4)
        std::memcpy(&it->second.texels[i], &argb, 4);
}

TTextureHandle THeadlessDevice::CreateTexture(int width, int height, int kind)
{
    if (failCreateTexture || width <= 0 || height <= 0)
        return 0;
    STexture t;
    t.width = width;
    t.height = height;
    t.kind = kind;
    // The allocator's construct leaves the bytes unset, so this resize does no clearing; blank
    // stays true to record that.
    t.texels.resize(static_cast<size_t>(width) * height * 4);
    textures[nextHandle] = std::move(t);
    return nextHandle++;
}

void THeadlessDevice::ReleaseTexture(TTextureHandle texture) { textures.erase(texture); }

bool THeadlessDevice::GetTextureSize(TTextureHandle texture, int& width, int& height) const
{
    auto it = textures.find(texture);
    if (it == textures.end())
        return false;
    width = it->second.width;
    height = it->second.height;
    return true;
}

void THeadlessDevice::GetTextureMemory(size_t& texels, size_t& copies) const
{
    texels = copies = 0;
    for (const auto& [handle, t] : textures)
        texels += t.texels.capacity();
}

uint8_t* THeadlessDevice::LockTexture(TTextureHandle texture, int& pitch, bool)
{
    auto it = textures.find(texture);
    if (failLock || it == textures.end())
        return nullptr;
    // The caller may read, or write only some texels, so the zeros must be in place before the
    // pointer goes out, even for a write lock.
    FillBlank(it->second);
    it->second.locked = true;
    pitch = it->second.width * 4;
    return it->second.texels.data();
}

void THeadlessDevice::UnlockTexture(TTextureHandle texture)
{
    auto it = textures.find(texture);
    if (it != textures.end())
        it->second.locked = false;
}

void THeadlessDevice::WriteTexture(TTextureHandle texture, int x, int y, int width, int height, const uint8_t* rgba)
{
    auto it = textures.find(texture);
    if (failLock || it == textures.end() || !rgba)
        return;
    STexture& t = it->second;
    // Clipped to the texture once, so that each row is one straight loop the
    // compiler turns into vector code: red and blue trade places in each
    // little-endian word.
    const int firstRow = std::max(0, -y), endRow = std::min(height, t.height - y);
    const int firstColumn = std::max(0, -x), endColumn = std::min(width, t.width - x);
    // Only a write that leaves some texels untouched needs the zeros first. With x = -2 and width
    // 10 on a texture 8 wide, columns 2 to 9 are used, which is all 8, so the width asks for no
    // fill.
    if (x > 0 || y > 0 || endRow - firstRow < t.height || endColumn - firstColumn < t.width)
        FillBlank(t);
    t.blank = false;
    for (int row = firstRow; row < endRow; ++row) {
        const uint8_t* s = rgba + (static_cast<size_t>(row) * width + firstColumn) * 4;
        uint8_t* d = &t.texels[(static_cast<size_t>(y + row) * t.width + x + firstColumn) * 4];
        for (int column = 0; column < endColumn - firstColumn; ++column) {
            uint32_t p;
            std::memcpy(&p, s + static_cast<size_t>(column) * 4, 4);
            // Alpha and green stay, the outer two trade: 0x44332211 becomes 0x44112233.
            p = (p & 0xFF00FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16;
            std::memcpy(d + static_cast<size_t>(column) * 4, &p, 4);
        }
    }
}

void THeadlessDevice::SetTextureTransform(float su, float sv, float ou, float ov)
{
    current.texTransform[0] = su;
    current.texTransform[1] = sv;
    current.texTransform[2] = ou;
    current.texTransform[3] = ov;
}

void THeadlessDevice::SetTransforms(const TMatrix4& world, const TMatrix4& projection, const TMatrix4& view)
{
    current.world = world;
    current.projection = projection;
    current.view = view;
}

void THeadlessDevice::SetClipPlanes(const float planes[4][4], int mask)
{
    // The size comes from the member because the parameter is really a pointer, whose sizeof would
    // not cover the four planes.
    std::memcpy(current.planes, planes, sizeof(current.planes));
    current.clipMask = mask;
}

void THeadlessDevice::Draw(const SVertex* vertices, int count, int mode)
{
    SDraw d = current;
    d.vertices.assign(vertices, vertices + count);
    d.mode = mode;
    draws.push_back(std::move(d));
}

bool THeadlessDevice::ReadPixels(int, int, int width, int height, uint8_t* bgra)
{
    // One colour answers for the whole rectangle: the newest logged clear, or zero before any.
    uint32_t c = clears.empty() ? 0 : clears.back();
    for (int i = 0; i < width * height; ++i)
        std::memcpy(bgra + 4 * i, &c, 4);
    return true;
}
