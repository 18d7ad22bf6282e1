#pragma once
#include <cstdint>
#include <memory>

#include "engine/render/IRenderDevice.h"
#include "engine/render/TFrameRecording.h"

// The device of a game that costs nothing while its screen stands still: it
// stands in front of the real device and holds back each screen frame's states
// and draws (from the Clear that begins it to its Present). A frame that
// draws exactly what the frame on screen drew (the same draws under the same
// states, the same clear) with no texture made, written, released or drawn
// into since that one was drawn is neither drawn nor presented: the window
// keeps its picture. Any other frame goes to the real device whole at its
// Present. A texture change or a read in the middle of a frame sends what the
// frame held so far first, so that the device sees every call in its order.
// A frame sent whole at its Present that differs from the shown one only in
// some draws tells the device where (SetDamage): the rest of the window
// shows what it shows already.
class TRestingDevice : public IRenderDevice {
public:
    explicit TRestingDevice(std::unique_ptr<IRenderDevice> device);

    // The picture on screen is gone or no longer fits (the window was
    // uncovered or its surface changed): the next frame is presented.
    void Invalidate() { shownValid = false; }
    // Frames presented and frames left out since the device was made.
    unsigned Presented() const { return presented; }
    unsigned LeftOut() const { return leftOut; }
    IRenderDevice& Inner() const { return *inner; }

    bool Present() override;
    // The screen set up again: the frame being built is dropped, and the
    // next one is sent and presented whole.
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
    bool ReadPixels(int x, int y, int width, int height, uint8_t* bgra) override;

private:
    // A state call goes into the screen frame being recorded and, unless the
    // frame is held back, on to the device.
    bool Recording() const { return open && target == 0; }
    bool Forwarding() const { return !open || !held || target != 0; }
    // Every state the device was given so far, into the frame: each frame
    // then carries all it draws with.
    void RecordStates(TFrameRecording& into) const;
    // Sends the held part of the frame and forwards the rest of it as it comes.
    void Release();
    // Something changed what a texture holds.
    void TextureChanged();

    std::unique_ptr<IRenderDevice> inner;
    TFrameRecording frame, shown;
    // The states alone, sent to the real device after a frame left out: it
    // missed that frame's states, which the engine takes as set.
    TFrameRecording statesOnly;
    bool open = false;        // a screen frame was begun by Clear and not yet presented
    bool held = false;        // its calls so far are kept here, not sent
    bool shownValid = false;  // `shown` is what the window shows
    uint32_t clearColour = 0, shownClear = 0;
    // Texture changes so far, and their count when the frame being built and
    // the shown frame began to reach the device.
    unsigned textureChanges = 0, frameChanges = 0, shownChanges = 0;
    TTextureHandle target = 0;
    unsigned presented = 0, leftOut = 0;

    // The states as the engine set them (what the device holds after a sent frame).
    struct SStates {
        bool textureSet = false, transformSet = false, blendSet = false, filterSet = false, transformsSet = false,
             clipSet = false;
        TTextureHandle texture = 0;
        float textureTransform[4] = {1, 1, 0, 0};
        int blend = 0, filter = 0, clipMask = 0;
        TMatrix4 world, projection, view;
        float clipPlanes[4][4] = {};
    } states;
};
