#pragma once
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/IRenderDevice.h"
#include "engine/util/TMath.h"
#include "platform/gl/TGLApi.h"

struct SDL_Window;

// The render device on OpenGL 3.3 core. It reproduces the rasteriser the game
// was made for: pixel centres on whole coordinates, row 0 of every target at
// the top, texels stored B, G, R, A, alpha accumulated separately so render
// targets keep it, and up to four user clip planes. Consecutive draws under
// unchanged states are collected and sent as one draw call.
class TGLDevice : public IRenderDevice {
public:
    // Needs the window's OpenGL 3.3 core context to be current; null (with a
    // message) when the entry points or the shaders are missing.
    static std::unique_ptr<TGLDevice> Create(SDL_Window* window);
    ~TGLDevice() override;

    bool Present() override;
    bool Reset(int width, int height, bool fullscreen) override;
    void GetScreenSize(int& width, int& height) const override;
    void Clear(uint32_t argb) override;

    TTextureHandle CreateTexture(int width, int height, int kind) override;
    void ReleaseTexture(TTextureHandle texture) override;
    bool GetTextureSize(TTextureHandle texture, int& width, int& height) const override;
    uint8_t* LockTexture(TTextureHandle texture, int& pitch, bool write) override;
    void UnlockTexture(TTextureHandle texture) override;

    void SetTexture(TTextureHandle texture) override;
    void SetTextureTransform(float su, float sv, float ou, float ov) override;
    void SetBlendMode(int mode) override;
    void SetFilter(int mode) override;
    void SetTransforms(const TMatrix4& world, const TMatrix4& projection, const TMatrix4& view) override;
    void SetClipPlanes(const float planes[4][4], int mask) override;
    void SetRenderTarget(TTextureHandle target) override;
    TTextureHandle GetRenderTarget() const override { return target; }

    void Draw(const SVertex* vertices, int count, int mode) override;
    bool ReadPixels(int x, int y, int width, int height, uint8_t* bgra) override;

    // Draw calls sent to OpenGL since creation (batches, not sprites).
    int DrawCalls() const { return drawCalls; }
    // Presented frames the driver may hold at most before Present waits.
    static constexpr int kFramesInFlight = 2;

private:
    struct STexture {
        GLuint name = 0;
        GLuint framebuffer = 0;  // made on first use as a target
        int width = 0, height = 0, kind = 0;
        std::vector<uint8_t> shadow;  // CPU copy behind Lock
        bool writeLocked = false;
    };

    TGLDevice() = default;
    bool Init(SDL_Window* window);
    void Flush();
    void ApplyTarget();
    // One shader program and where its uniforms live.
    struct SProgram {
        GLuint id = 0;
        GLint uMatrix = -1, uWorld = -1, uPlanes = -1, uTexTransform = -1, uPixel = -1;
        bool dirty = true;  // its uniforms lag behind the device's states
    };
    void ApplyUniforms(SProgram& p);
    void ApplyBlend();
    STexture* Find(TTextureHandle texture);

    TGLApi gl;
    SDL_Window* window = nullptr;
    int screenWidth = 0, screenHeight = 0;
    SProgram programs[2];  // without and with vertex colours
    SProgram* current = nullptr;
    GLuint vertexArray = 0, vertexBuffer = 0;
    GLuint samplers[2] = {0, 0};
    GLuint whiteTexture = 0;

    std::unordered_map<TTextureHandle, STexture> textures;
    TTextureHandle nextHandle = 1;

    // Current states; a change flushes the collected vertices first.
    TTextureHandle texture = 0;
    TTextureHandle target = 0;
    int blendMode = -1;
    int filter = 0;
    float texTransform[4] = {1, 1, 0, 0};
    TMatrix4 world, combined;
    float planes[4][4] = {};
    float pixel[4] = {0, 0, 1, 0};  // pixel-centre shift and y direction of the target
    bool uniformsDirty = true;

    std::vector<SVertex> batch;
    bool batchWhite = true;  // every collected vertex is opaque white
    int drawCalls = 0;

    // The fences of the last presented frames, oldest at nextFence. A wait
    // gives up after a second: a lost frame is better than a hung game.
    static constexpr GLuint64 kFenceTimeoutNs = 1000000000;
    GLsync frameFences[kFramesInFlight] = {};
    int nextFence = 0;
};
