#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/IRenderDevice.h"
#include "engine/render/TRender.h"
#include "engine/util/TMath.h"
#include "engine/util/TSafePointer.h"

class TTexture;

// One frame of a window tree's drawing as the device received it (states and
// draws, in order), with the textures it bound, to be sent to the device again
// as it was while the tree rests. The render context fills it between
// BeginRecording and EndRecording and sends it in Replay.
class TFrameRecording {
public:
    // The device calls kept: every state a draw of the frame depends on is set
    // inside the frame itself (BeginRecording sends them first).
    enum class Op : uint8_t { Texture, TextureTransform, Blend, Filter, Transforms, Clip, Draw };
    struct SOp {
        Op op;
        int32_t value;   // texture, mode, clip mask, primitive mode
        uint32_t first;  // into floats, matrices or vertices
        int32_t count;   // vertices of a draw
    };

    TFrameRecording();
    ~TFrameRecording();
    TFrameRecording(const TFrameRecording&) = delete;
    TFrameRecording& operator=(const TFrameRecording&) = delete;
    TFrameRecording(TFrameRecording&&) noexcept;
    TFrameRecording& operator=(TFrameRecording&&) noexcept;

    void Clear();
    // Kept as usable: nothing but states and draws went to the device.
    bool IsComplete() const { return complete; }
    size_t DrawCount() const { return draws; }
    // Sends the calls to the device.
    void SendTo(IRenderDevice& device) const;
    // One draw of the frame with the states in force when it was made (null
    // or -1 for a state the frame never set).
    struct SDrawn {
        const SVertex* vertices = nullptr;
        int count = 0, mode = 0;
        int64_t texture = -1;
        const float* textureTransform = nullptr;  // su, sv, ou, ov
        int blend = -1, filter = -1;
        const TMatrix4* transforms = nullptr;     // world, projection, view
        int clipMask = -1;
        const float* clipPlanes = nullptr;        // four planes of four
    };
    void ForEachDraw(const std::function<void(const SDrawn&)>& visit) const;
    // The same draws, in the same order, each made under the same states
    // (however those were set): the two frames show the same.
    bool SameDrawing(const TFrameRecording& other) const;
    // Where on a screen of width × height pixels this frame can show
    // something else than other (both begun with the same clear, their
    // textures unchanged): the bounds of the draws of each frame between the
    // draws both begin with and those both end with, two pixels wider on each
    // side, rows from the top. Every pixel outside them is made by the same
    // draws in both. False when that is the whole screen or cannot be told.
    bool DamageAgainst(const TFrameRecording& other, int width, int height, TRect& out) const;

    // Filled by the recording device.
    void AddTexture(TTextureHandle texture) { ops.push_back({Op::Texture, static_cast<int32_t>(texture), 0, 0}); }
    void AddTextureTransform(float su, float sv, float ou, float ov);
    void AddBlend(int mode) { ops.push_back({Op::Blend, mode, 0, 0}); }
    void AddFilter(int mode) { ops.push_back({Op::Filter, mode, 0, 0}); }
    void AddTransforms(const TMatrix4& world, const TMatrix4& projection, const TMatrix4& view);
    void AddClip(const float planes[4][4], int mask);
    void AddDraw(const SVertex* vertices, int count, int mode);
    // Something else reached the device (a texture made, written or drawn
    // into, a clear): the frame cannot be sent again on its own.
    void MarkIncomplete() { complete = false; }

    // A texture the frame bound (once each): it counts as used at each replay,
    // and the replay stops being valid when it is gone.
    void NoteTexture(TTexture* texture);
    const std::vector<TSafePointer<TTexture*>>& GetTextures() const { return textures; }

    // The render context's own record of the device at the frame's end.
    struct SEndState {
        int sentBlend = 0, sentFilter = 0, deviceBlendMode = 0;
        float sentTexTransform[4] = {1, 1, 0, 0};
        TTextureHandle sentTexture = 0;
        bool sentTextureKnown = false, transformsSent = false, clipSent = false;
    };
    SEndState endState;
    TRenderState endRenderState;
    // The render context's state stack when the frame began.
    size_t stackDepth = 0;

private:
    class TCursor;

    std::vector<SOp> ops;
    std::vector<float> floats;
    std::vector<TMatrix4> matrices;
    std::vector<SVertex> vertices;
    std::vector<TSafePointer<TTexture*>> textures;
    size_t draws = 0;
    bool complete = true;
};

// The device seen by the render context while a frame is recorded: every call
// goes on to the real device, and states and draws are kept in the frame too.
class TFrameRecorder : public IRenderDevice {
public:
    bool Present() override;
    bool Reset(int width, int height, bool fullscreen) override;
    void GetScreenSize(int& width, int& height) const override { inner->GetScreenSize(width, height); }
    void Clear(uint32_t argb) override;
    TTextureHandle CreateTexture(int width, int height, int kind) override;
    void ReleaseTexture(TTextureHandle texture) override;
    bool GetTextureSize(TTextureHandle texture, int& width, int& height) const override
    {
        return inner->GetTextureSize(texture, width, height);
    }
    void GetTextureMemory(size_t& texels, size_t& copies) const override { inner->GetTextureMemory(texels, copies); }
    uint8_t* LockTexture(TTextureHandle texture, int& pitch, bool write) override;
    void UnlockTexture(TTextureHandle texture) override { inner->UnlockTexture(texture); }
    void WriteTexture(TTextureHandle texture, int x, int y, int width, int height, const uint8_t* rgba) override;
    void SetTexture(TTextureHandle texture) override;
    void SetTextureTransform(float su, float sv, float ou, float ov) override;
    void SetBlendMode(int mode) override;
    void SetFilter(int mode) override;
    void SetTransforms(const TMatrix4& world, const TMatrix4& projection, const TMatrix4& view) override;
    void SetClipPlanes(const float planes[4][4], int mask) override;
    void SetRenderTarget(TTextureHandle target) override;
    TTextureHandle GetRenderTarget() const override { return inner->GetRenderTarget(); }
    void Draw(const SVertex* vertices, int count, int mode) override;
    bool ReadPixels(int x, int y, int width, int height, uint8_t* bgra) override
    {
        return inner->ReadPixels(x, y, width, height, bgra);
    }

    // The real device, owned while recording; the frame being filled.
    std::unique_ptr<IRenderDevice> inner;
    TFrameRecording* frame = nullptr;
};
