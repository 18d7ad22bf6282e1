#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/IRenderDevice.h"
#include "engine/util/TMath.h"
#include "engine/util/TSafePointer.h"
#include "engine/window/IWindowRenderer.h"

class TFrameRecorder;
class TFrameRecording;
class TTexture;
class TWindow;
extern TWindow* CurrentRenderWindow;

// A clip quadrilateral: corners (left, top), (left, bottom), (right, top),
// (right, bottom), in the coordinates of the world transform.
struct TClipQuad {
    TVec2 p[4];

    TClipQuad() = default;
    TClipQuad(float left, float top, float right, float bottom);
    TClipQuad(const TVec2& a, const TVec2& b, const TVec2& c, const TVec2& d) : p{a, b, c, d} {}

    // Every corner's x clamped into [left, right] and y into [top, bottom].
    void ClampTo(float left, float top, float right, float bottom);
    // The midpoint of the first and last corner.
    TVec2 GetCenter() const;
    TClipQuad& operator+=(const TVec2& d);
    TClipQuad& operator-=(const TVec2& d);
};

// Everything that decides how the next draw lands; saved whole by PushState.
struct TRenderState {
    bool sceneOpen = false;
    bool renderingToTexture = false;
    bool capturing = false;
    int primitiveMode = kTriangleList;
    TMatrix4 projection, view, world;
    TClipQuad clip;
    int filter = 0;     // 0 nearest, 1 linear
    int blendMode = 0;  // 0 normal, 1 additive
};

// One level of drawing into a texture.
struct TRenderTarget {
    TTextureHandle savedTarget = 0;  // the target that was current before
    TTextureHandle surface = 0;      // the texture drawn into
    int kind = kTextureManaged;
};

// The vertex store of a sprite: `data` stays valid until the next Create or
// Release and the owner writes vertices through it; each Draw sends what is
// there now. A plain or folded sprite's few vertices live inside the buffer
// itself, so drawing one touches no further memory.
class TVertexBuffer {
public:
    TVertexBuffer() = default;
    TVertexBuffer(const TVertexBuffer&) = delete;
    TVertexBuffer& operator=(const TVertexBuffer&) = delete;

    bool Create(int count);
    // Create for an owner that writes every vertex before the next draw: the
    // store keeps what it held (a large one is not cleared again each frame).
    bool CreateUncleared(int count);
    // mode kTriangleList, kTriangleStrip or kQuadList; primitiveCount counts
    // triangles (two per quad). Any other mode draws nothing.
    inline void Draw(int firstVertex, int mode, int primitiveCount);
    void Release();

    SVertex* data = nullptr;
    int count = 0;

private:
    static constexpr int kInlineVertices = 6;
    SVertex inlineStore[kInlineVertices];
    std::vector<SVertex> storage;  // larger buffers
};

// The render context (one instance, `RenderContext`): the device, the canvas
// mapping, the drawing state and its stack, render targets and screen capture.
// It serves the window tree as its WindowRenderer.
class TRender : public IWindowRenderer {
public:
    // Makes the context without a device and stores it in RenderContext.
    static TRender* Create();
    // Deletes the context (and its device) and clears RenderContext.
    static void Destroy();
    ~TRender() override;

    // Takes the device made by the platform layer and sets the default states.
    void CreateDevice(std::unique_ptr<IRenderDevice> newDevice);
    // Re-creates the screen: in the other mode when toggle is true, else in the
    // current one (after a lost device or a new display mode).
    void Reset(bool toggle);
    // States set on the device directly bypass the context's record of them:
    // follow such calls with ForgetDeviceStates.
    IRenderDevice* GetDevice() const { return device.get(); }

    // The canvas mapping decided by the main window: a canvas point (x, y) is
    // drawn at screen pixel (left + x·scaleX, top + y·scaleY).
    void SetCanvasMapping(float sx, float sy, const TRect& view, float displayW, float displayH);
    const TRect& GetViewport() const { return viewport; }
    TVec2 GetDisplaySize() const { return displaySize; }
    // The projection that maps the canvas onto the screen.
    TMatrix4 GetCanvasProjection() const;

    // Frame steps: present the last frame (false: device lost), then clear to
    // opaque black for the next (which counts it in frameNumber).
    bool Present();
    void ClearFrame();

    void PushState();
    bool PopState();
    void SetTransforms(const TMatrix4& world, const TMatrix4& projection, const TMatrix4& view) override;
    // kind: 0 projection, 1 view, 2 world; identity for anything else.
    TMatrix4 GetTransform(int kind) const;
    void SetClip(const TClipQuad& quad);
    // Set for every drawn sprite: the device hears only of a change.
    void SetFilter(int mode)
    {
        state.filter = mode;
        if ((mode == 0 || mode == 1) && mode != sentFilter && device) {
            device->SetFilter(mode);
            sentFilter = mode;
        }
    }
    void SetBlendMode(int mode)
    {
        state.blendMode = mode;
        if (mode == 0 || mode == 1) {
            deviceBlendMode = mode;
            if (mode != sentBlend && device) {
                device->SetBlendMode(mode);
                sentBlend = mode;
            }
        }
    }
    // Glyphs drawn into a text texture: the device's glyph blend while on (a
    // mode no picture reaches); off gives the device back the mode it had.
    void SetGlyphBlend(bool on);
    // The device texture and texture transform of the next draws (TTexture::Bind).
    void SetDeviceTexture(TTextureHandle texture, float su, float sv, float ou, float ov)
    {
        if (!device)
            return;
        if (su != sentTexTransform[0] || sv != sentTexTransform[1] || ou != sentTexTransform[2] ||
            ov != sentTexTransform[3]) {
            device->SetTextureTransform(su, sv, ou, ov);
            sentTexTransform[0] = su, sentTexTransform[1] = sv, sentTexTransform[2] = ou, sentTexTransform[3] = ov;
        }
        if (texture != sentTexture || !sentTextureKnown) {
            device->SetTexture(texture);
            sentTexture = texture;
            sentTextureKnown = true;
        }
    }
    // A device texture is about to be released: the device may drop it as its current one.
    void ForgetDeviceTexture(TTextureHandle texture)
    {
        if (texture == sentTexture)
            sentTextureKnown = false;
    }
    // For a caller that set blend, filter or texture states on the device
    // itself: the context sends its own again before the next draw that needs them.
    void ForgetDeviceStates();
    void BeginScene(int primitiveMode)
    {
        state.primitiveMode = primitiveMode;
        state.sceneOpen = true;
    }
    void EndScene() { state.sceneOpen = false; }
    // Draws over the window being drawn ignoring its camera, clipped to its
    // canvas rectangle; closed with PopState.
    void PushNoCameraState();
    void PopNoCameraState() { PopState(); }
    void SetDepthTest(bool on);
    void DisableClipPlanes();

    // Drawing goes into the texture until the matching PopRenderTarget; false
    // (nothing pushed) for an empty pointer.
    bool PushRenderTarget(const TSafePointer<TTexture*>& texture);
    // The same for a device texture of that kind and size.
    bool PushRenderTargetHandle(TTextureHandle texture, int kind, int width, int height);
    void PopRenderTarget();
    // Starts drawing the screen into the capture texture; EndCapture copies
    // canvas columns 0..1023 into out1 and 256..1279 into out2.
    bool BeginCapture(const TSafePointer<TTexture*>& out1, const TSafePointer<TTexture*>& out2);
    void EndCapture();

    // True while the window being drawn has a camera scale or angle: pictures
    // are then smoothed.
    bool CurrentWindowHasCamera() const { return CurrentRenderWindow && WindowHasCamera(); }

    // The window tree's view of the context.
    bool IsRenderingToTexture() const override { return state.renderingToTexture; }
    TMatrix4 GetWindowProjection() const override;
    void SetClip(const TVec2 corners[4]) override;
    unsigned GetSetupCount() const override;
    // Recording starts with the states the device holds sent again, so that
    // the frame sets everything it draws with; it is not nested (an inner
    // begin records nothing and its end answers false).
    void BeginRecording(TFrameRecording& frame) override;
    bool EndRecording() override;
    bool Replay(TFrameRecording& frame) override;
    // The frame being recorded, or null: textures note their binds in it.
    TFrameRecording* GetRecordingFrame() const { return recordingFrame; }

    // Sends vertices to the device under the current state.
    void DrawVertices(const SVertex* vertices, int count, int mode)
    {
        if (device)
            device->Draw(vertices, count, mode);
    }

    // Frame timing: the clock of the last frame tick (stamped by Create), and
    // the same copied after the updates of each tick.
    int32_t lastFrameMs = 0;
    int32_t previousFrameMs = 0;
    // Frames begun with ClearFrame so far; 0 before the first.
    unsigned frameNumber = 0;
    // The clock when ClearFrame began the current frame: what a texture drawn
    // in this frame notes as its last use (one clock read a frame, not one a texture).
    int32_t frameStartMs = 0;
    float scaleX = 1, scaleY = 1;
    TRect viewport{0, 0, 1280, 768};
    TVec2 displaySize{1280, 768};
    bool fullscreen = false;
    bool modeSwitching = false;

    TRenderState state;
    std::vector<TRenderState> stateStack;
    std::vector<TRenderTarget> renderTargets;

    bool captureActive = false;
    TSafePointer<TTexture*> captureTexture;
    TSafePointer<TTexture*> captureOutputs[2];

private:
    TRender() = default;
    void ApplyDefaultStates();
    bool WindowHasCamera() const;
    // The device's clip planes for a quad: fills planes, returns the mask of those in use.
    static int ClipPlanes(const TClipQuad& quad, float planes[4][4]);

    std::unique_ptr<IRenderDevice> device;
    // While a frame is recorded the recorder stands in `device` and owns the
    // real device; otherwise it waits here.
    std::unique_ptr<TFrameRecorder> recorder;
    TFrameRecording* recordingFrame = nullptr;
    // Recordings begun inside the one running, not yet ended.
    int nestedRecordings = 0;
    // The screen copy behind captures; owned here rather than by an asset map.
    std::unique_ptr<TTexture> ownedCaptureTexture;

    // Every window sets its projection and clip twice per frame, mostly the
    // same ones: the last results are kept with the inputs they came from.
    struct SProjectionCache {
        float scaleX = 0, scaleY = 0;
        TRect viewport;
        TVec2 displaySize;
        TMatrix4 projection;
        bool valid = false;
    };
    mutable SProjectionCache projectionCache;
    // Counts the settings of transforms, clip and canvas mapping (GetSetupCount).
    mutable unsigned setupCount = 0;
    // The blend mode last sent to the device (SetBlendMode sends 0 and 1 only).
    int deviceBlendMode = 0;
    // What the device was last told, so that repeating a state costs no call:
    // only the context (and textures through it) sets these on the device.
    int sentBlend = 0, sentFilter = 0;
    float sentTexTransform[4] = {1, 1, 0, 0};
    TTextureHandle sentTexture = 0;
    bool sentTextureKnown = false;
    // The device has the transforms and the clip planes of `state`.
    bool transformsSent = false, clipSent = false;
    // The canvas mapping fields are what the kept projection came from.
    bool ProjectionCacheHolds() const;
    // The planes of the last few clip quads: the windows of a frame set
    // their own quads in turn, the same ones frame after frame.
    struct SClipCache {
        TClipQuad quad;
        float planes[4][4] = {};
        int mask = 0;
        bool valid = false;
    };
    static constexpr int kClipCacheSize = 8;
    SClipCache clipCache[kClipCacheSize];
    int nextClipCache = 0;
};

// The render context; null before TRender::Create and after TRender::Destroy.
extern TRender* RenderContext;

// Inline: every sprite draws through it.
inline void TVertexBuffer::Draw(int firstVertex, int mode, int primitiveCount)
{
    TRender* r = RenderContext;
    if (!r || !data)
        return;
    r->BeginScene(mode);
    int n = mode == kTriangleList    ? primitiveCount * 3
            : mode == kTriangleStrip ? primitiveCount + 2
            : mode == kQuadList      ? primitiveCount / 2 * 4
                                     : 0;
    if (n > 0 && primitiveCount > 0 && firstVertex >= 0 && firstVertex + n <= count)
        r->DrawVertices(data + firstVertex, n, mode);
    r->EndScene();
}

// Builds the clip plane through the edge P–Q that keeps C; (0, 0, 0, 1) when
// the edge's line passes through the origin (such an edge never clips).
void MakeClipPlane(const TVec2& p, const TVec2& q, const TVec2& c, float out[4]);
