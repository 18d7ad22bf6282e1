#pragma once
#include <map>
#include <memory>
#include <vector>

#include "engine/render/IRenderDevice.h"
#include "engine/util/TMath.h"

// A render device without a GPU: textures live in memory, draws are recorded
// with the states they were made under. Tests build the render context on it
// and read back what the engine asked for; it fails only when told to.
class THeadlessDevice : public IRenderDevice {
public:
    // One recorded draw.
    struct SDraw {
        std::vector<SVertex> vertices;
        int mode = 0;
        TTextureHandle texture = 0;
        TTextureHandle target = 0;
        int blendMode = 0;
        int filter = 0;
        float texTransform[4] = {1, 1, 0, 0};
        TMatrix4 world, projection, view;
        float planes[4][4] = {};
        int clipMask = 0;

        // The triangles drawn, three vertices each, whatever the mode.
        std::vector<SVertex> Triangles() const
        {
            const int count = static_cast<int>(vertices.size());
            std::vector<SVertex> out(static_cast<size_t>(TriangleVertexCount(mode, count)));
            WriteTriangles(vertices.data(), count, mode, out.data());
            return out;
        }
    };
    // Storage whose bytes are left as they come until written.
    template <class T>
    struct TUnfilledAllocator : std::allocator<T> {
        template <class U>
        struct rebind {
            using other = TUnfilledAllocator<U>;
        };
        using std::allocator<T>::allocator;
        template <class U>
        void construct(U* p) noexcept
        {
            ::new (static_cast<void*>(p)) U;
        }
    };
    struct STexture {
        int width = 0, height = 0, kind = 0;
        // Zeros once anything reads them; until then `blank`, and a picture
        // that covers the whole texture is written without clearing it first.
        std::vector<uint8_t, TUnfilledAllocator<uint8_t>> texels;
        bool blank = true;
        bool locked = false;
    };

    bool Present() override;
    bool Reset(int width, int height, bool fullscreen) override;
    void GetScreenSize(int& width, int& height) const override;
    void Clear(uint32_t argb) override;

    TTextureHandle CreateTexture(int width, int height, int kind) override;
    void ReleaseTexture(TTextureHandle texture) override;
    bool GetTextureSize(TTextureHandle texture, int& width, int& height) const override;
    void GetTextureMemory(size_t& texels, size_t& copies) const override;
    uint8_t* LockTexture(TTextureHandle texture, int& pitch, bool write) override;
    void UnlockTexture(TTextureHandle texture) override;
    // Fails as a lock does when told to.
    void WriteTexture(TTextureHandle texture, int x, int y, int width, int height, const uint8_t* rgba) override;

    void SetTexture(TTextureHandle texture) override { current.texture = texture; }
    void SetTextureTransform(float su, float sv, float ou, float ov) override;
    void SetBlendMode(int mode) override { current.blendMode = mode; }
    void SetFilter(int mode) override { current.filter = mode; }
    void SetTransforms(const TMatrix4& world, const TMatrix4& projection, const TMatrix4& view) override;
    void SetClipPlanes(const float planes[4][4], int mask) override;
    void SetRenderTarget(TTextureHandle target) override { current.target = target; }
    TTextureHandle GetRenderTarget() const override { return current.target; }

    void Draw(const SVertex* vertices, int count, int mode) override;
    // Answers the colour of the last clear of the current target.
    bool ReadPixels(int x, int y, int width, int height, uint8_t* bgra) override;

    // What the tests look at.
    std::vector<SDraw> draws;
    std::vector<uint32_t> clears;
    int presents = 0;
    int resets = 0;
    bool lastResetFullscreen = false;
    std::map<TTextureHandle, STexture> textures;
    // Failures on request.
    bool failCreateTexture = false;
    bool failLock = false;
    bool loseOnPresent = false;
    // The state the next draw is recorded with.
    SDraw current;

private:
    TTextureHandle nextHandle = 1;
    int screenWidth = 1280, screenHeight = 768;
};
