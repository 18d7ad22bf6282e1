#include "engine/render/TRender.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/render/TFrameRecording.h"
#include "engine/render/TSprite.h"
#include "engine/render/TTexture.h"
#include "engine/util/Time.h"
#include "engine/window/TCanvasMapping.h"
#include "engine/window/TRest.h"
#include "engine/window/TWindow.h"

TRender* RenderContext = nullptr;

TClipQuad::TClipQuad(float left, float top, float right, float bottom)
    : p{{left, top}, {left, bottom}, {right, top}, {right, bottom}}
{
}

void TClipQuad::ClampTo(float left, float top, float right, float bottom)
{
    for (TVec2& c : p) {
        c.x = std::clamp(c.x, left, right);
        c.y = std::clamp(c.y, top, bottom);
    }
}

TVec2 TClipQuad::GetCenter() const { return (p[0] + p[3]) * 0.5f; }

TClipQuad& TClipQuad::operator+=(const TVec2& d)
{
    for (TVec2& c : p)
        c += d;
    return *this;
}

TClipQuad& TClipQuad::operator-=(const TVec2& d)
{
    for (TVec2& c : p)
        c -= d;
    return *this;
}

bool TVertexBuffer::Create(int n)
{
    n = std::max(n, 0);
    if (n <= kInlineVertices) {
        std::fill_n(inlineStore, n, SVertex{});
        storage.clear();
        data = inlineStore;
    } else {
        storage.assign(static_cast<size_t>(n), SVertex{});
        data = storage.data();
    }
    count = n;
    return true;
}

bool TVertexBuffer::CreateUncleared(int n)
{
    n = std::max(n, 0);
    if (n <= kInlineVertices) {
        storage.clear();
        data = inlineStore;
    } else {
        // Growing value-initialises only the added vertices; shrinking keeps the capacity.
        storage.resize(static_cast<size_t>(n));
        data = storage.data();
    }
    count = n;
    return true;
}

void TVertexBuffer::Release()
{
    storage.clear();
    storage.shrink_to_fit();
    data = nullptr;
    count = 0;
}

namespace {
// Bit for bit: the same inputs gave the transforms and planes the device has.
bool SameMatrix(const TMatrix4& a, const TMatrix4& b) { return std::memcmp(a.m, b.m, sizeof(a.m)) == 0; }

bool SameCorners(const TClipQuad& a, const TClipQuad& b)
{
    for (int i = 0; i < 4; ++i)
        if (!SameBits(a.p[i].x, b.p[i].x) || !SameBits(a.p[i].y, b.p[i].y))
            return false;
    return true;
}

// Where the next context's setup count starts: after the last one's, so that a
// window's note of a count from an earlier context never matches a later one
// (a new context is often made at the old one's address).
unsigned& NextSetupCount()
{
    static unsigned next = 0;
    return next;
}
}  // namespace

TRender* TRender::Create()
{
    TRender* r = new TRender();
    r->setupCount = NextSetupCount();
    r->lastFrameMs = GetTimeMs();
    r->previousFrameMs = 0;
    r->modeSwitching = false;
    RenderContext = r;
    WindowRenderer = r;
    NoteScreenChange();
    InstallPictureReaders();
    return r;
}

void TRender::Destroy()
{
    if (WindowRenderer == RenderContext)
        WindowRenderer = nullptr;
    delete RenderContext;
    RenderContext = nullptr;
    NoteScreenChange();
}

TRender::~TRender()
{
    NextSetupCount() = setupCount + 1;
    // Device textures go with the device; the capture texture goes first.
    captureTexture = nullptr;
    ownedCaptureTexture.reset();
}

void TRender::CreateDevice(std::unique_ptr<IRenderDevice> newDevice)
{
    device = std::move(newDevice);
    NoteScreenChange();
    ApplyDefaultStates();
}

void TRender::ApplyDefaultStates()
{
    if (!device)
        return;
    device->SetBlendMode(0);
    deviceBlendMode = sentBlend = 0;
    device->SetFilter(state.filter);
    sentFilter = state.filter;
    device->SetTextureTransform(1, 1, 0, 0);
    const float identity[4] = {1, 1, 0, 0};
    std::memcpy(sentTexTransform, identity, sizeof(identity));
    // The device's texture after a reset is not ours to assume.
    sentTextureKnown = false;
    device->SetTransforms(state.world, state.projection, state.view);
    transformsSent = true;
    clipSent = false;
    SetClip(state.clip);
}

void TRender::Reset(bool toggle)
{
    if (!device)
        return;
    bool newFullscreen = toggle ? !fullscreen : fullscreen;
    // Text renderings look at this while the device is re-created for full screen.
    modeSwitching = newFullscreen;
    fullscreen = newFullscreen;
    // The screen as the display measured it, in either mode: the viewport
    // and the canvas projection come from the same size.
    device->Reset(TruncToInt(displaySize.x), TruncToInt(displaySize.y), fullscreen);
    modeSwitching = false;
    NoteScreenChange();
    ApplyDefaultStates();
}

void TRender::SetCanvasMapping(float sx, float sy, const TRect& view, float displayW, float displayH)
{
    scaleX = sx;
    scaleY = sy;
    viewport = view;
    displaySize = {displayW, displayH};
    ++setupCount;
    NoteScreenChange();
}

bool TRender::ProjectionCacheHolds() const
{
    const SProjectionCache& c = projectionCache;
    // Compared bit for bit: the fields are public and may change at any time.
    return c.valid && SameBits(c.scaleX, scaleX) && SameBits(c.scaleY, scaleY) && c.viewport == viewport &&
           SameBits(c.displaySize.x, displaySize.x) && SameBits(c.displaySize.y, displaySize.y);
}

TMatrix4 TRender::GetCanvasProjection() const
{
    SProjectionCache& c = projectionCache;
    if (ProjectionCacheHolds())
        return c.projection;
    TCanvasMapping mapping;
    mapping.scaleX = scaleX;
    mapping.scaleY = scaleY;
    mapping.viewport = viewport;
    c.projection = CanvasProjection(mapping, displaySize.x, displaySize.y);
    c.scaleX = scaleX;
    c.scaleY = scaleY;
    c.viewport = viewport;
    c.displaySize = displaySize;
    c.valid = true;
    return c.projection;
}

unsigned TRender::GetSetupCount() const
{
    // A mapping field written directly since the projection was made: what
    // windows set from the old one no longer holds.
    if (!ProjectionCacheHolds())
        ++setupCount;
    return setupCount;
}

TMatrix4 TRender::GetWindowProjection() const
{
    return state.renderingToTexture ? state.projection : GetCanvasProjection();
}

bool TRender::WindowHasCamera() const { return CurrentRenderWindow->HasCameraTransform(); }

bool TRender::Present() { return device ? device->Present() : false; }

void TRender::ClearFrame()
{
    ++frameNumber;
    frameStartMs = GetTimeMs();
    if (device)
        device->Clear(0xFF000000u);
}

void TRender::PushState() { stateStack.push_back(state); }

bool TRender::PopState()
{
    if (stateStack.empty())
        return false;
    TRenderState r = stateStack.back();
    stateStack.pop_back();
    SetTransforms(r.world, r.projection, r.view);
    SetClip(r.clip);
    if (r.sceneOpen && !state.sceneOpen)
        BeginScene(r.primitiveMode);
    else if (!r.sceneOpen && state.sceneOpen)
        EndScene();
    state = r;
    return true;
}

void TRender::SetTransforms(const TMatrix4& world, const TMatrix4& projection, const TMatrix4& view)
{
    // The transforms the device has already: nothing changes (windows set
    // theirs again after every child, mostly the same ones).
    if (transformsSent && SameMatrix(state.world, world) && SameMatrix(state.projection, projection) &&
        SameMatrix(state.view, view))
        return;
    ++setupCount;
    state.world = world;
    state.projection = projection;
    state.view = view;
    if (device)
        device->SetTransforms(world, projection, view);
    transformsSent = device != nullptr;
}

TMatrix4 TRender::GetTransform(int kind) const
{
    switch (kind) {
    case 0: return state.projection;
    case 1: return state.view;
    case 2: return state.world;
    default: return TMatrix4();
    }
}

void MakeClipPlane(const TVec2& p, const TVec2& q, const TVec2& c, float out[4])
{
    float dx = q.x - p.x, dy = q.y - p.y;
    float h = dx * q.y - dy * q.x;
    out[0] = out[1] = out[2] = 0;
    out[3] = 1;
    if (h == 0)
        return;
    float a = -dy / h, b = dx / h;
    out[0] = a;
    out[1] = b;
    out[3] = -1;
    if (a * c.x + b * c.y - 1 < 0) {
        out[0] = -a;
        out[1] = -b;
        out[3] = 1;
    }
}



void TRender::SetClip(const TClipQuad& quad)
{
    if (clipSent && SameCorners(state.clip, quad))
        return;
    ++setupCount;
    state.clip = quad;
    SClipCache* c = nullptr;
    for (SClipCache& entry : clipCache)
        if (entry.valid && SameCorners(entry.quad, quad)) {
            c = &entry;
            break;
        }
    if (!c) {
        c = &clipCache[nextClipCache];
        nextClipCache = (nextClipCache + 1) % kClipCacheSize;
        c->quad = quad;
        c->mask = ClipPlanes(quad, c->planes);
        c->valid = true;
    }
    if (device)
        device->SetClipPlanes(c->planes, c->mask);
    clipSent = device != nullptr;
}

int TRender::ClipPlanes(const TClipQuad& quad, float planes[4][4])
{
    std::memset(planes, 0, sizeof(float) * 16);
    int mask = 0;
    const TVec2* p = quad.p;
    if (p[3].x == p[0].x || p[3].y == p[0].y) {
        // No area: one plane that rejects every point.
        planes[0][3] = -1;
        mask = 1;
    } else {
        TVec2 c = quad.GetCenter();
        static const int edges[4][2] = {{0, 1}, {0, 2}, {2, 3}, {1, 3}};
        for (int i = 0; i < 4; ++i) {
            MakeClipPlane(p[edges[i][0]], p[edges[i][1]], c, planes[i]);
            if (planes[i][0] != 0 || planes[i][1] != 0)
                mask |= 1 << i;
        }
    }
    return mask;
}

void TRender::ForgetDeviceStates()
{
    sentBlend = sentFilter = -1;
    // NaN equals nothing, so the next transform is sent whatever it is.
    std::fill_n(sentTexTransform, 4, std::numeric_limits<float>::quiet_NaN());
    sentTextureKnown = false;
    transformsSent = clipSent = false;
}

void TRender::SetGlyphBlend(bool on)
{
    // IRenderDevice::SetBlendMode's mode for glyphs.
    constexpr int kGlyphBlend = 2;
    if (device) {
        sentBlend = on ? kGlyphBlend : deviceBlendMode;
        device->SetBlendMode(sentBlend);
    }
}

void TRender::BeginRecording(TFrameRecording& frame)
{
    frame.Clear();
    if (!device || recordingFrame) {
        // A recording inside another: its frame stays empty and unusable.
        frame.MarkIncomplete();
        if (recordingFrame)
            ++nestedRecordings;
        return;
    }
    if (!recorder)
        recorder = std::make_unique<TFrameRecorder>();
    recorder->frame = &frame;
    recorder->inner = std::move(device);
    device = std::move(recorder);
    recordingFrame = &frame;
    frame.stackDepth = stateStack.size();
    // The frame is sent again onto whatever the device holds then: the states
    // known now go into it first, and the window's transforms and clip are set
    // again (a window sets itself up again when the setup count moved).
    if (sentBlend >= 0)
        device->SetBlendMode(sentBlend);
    if (sentFilter >= 0)
        device->SetFilter(sentFilter);
    if (!std::isnan(sentTexTransform[0]))
        device->SetTextureTransform(sentTexTransform[0], sentTexTransform[1], sentTexTransform[2],
                                    sentTexTransform[3]);
    if (sentTextureKnown)
        device->SetTexture(sentTexture);
    transformsSent = clipSent = false;
    ++setupCount;
}

bool TRender::EndRecording()
{
    TFrameRecording* frame = recordingFrame;
    if (!frame)
        return false;
    if (nestedRecordings > 0) {
        --nestedRecordings;
        return false;
    }
    recordingFrame = nullptr;
    recorder.reset(static_cast<TFrameRecorder*>(device.release()));
    device = std::move(recorder->inner);
    recorder->frame = nullptr;
    TFrameRecording::SEndState& end = frame->endState;
    end.sentBlend = sentBlend;
    end.sentFilter = sentFilter;
    end.deviceBlendMode = deviceBlendMode;
    std::copy_n(sentTexTransform, 4, end.sentTexTransform);
    end.sentTexture = sentTexture;
    end.sentTextureKnown = sentTextureKnown;
    end.transformsSent = transformsSent;
    end.clipSent = clipSent;
    frame->endRenderState = state;
    if (stateStack.size() != frame->stackDepth || !renderTargets.empty() || state.renderingToTexture)
        frame->MarkIncomplete();
    return frame->IsComplete();
}

bool TRender::Replay(TFrameRecording& frame)
{
    if (!device || recordingFrame || !frame.IsComplete() || state.renderingToTexture || !renderTargets.empty() ||
        stateStack.size() != frame.stackDepth)
        return false;
    for (const TSafePointer<TTexture*>& texture : frame.GetTextures())
        if (!texture.GetRaw() || !texture.GetRaw()->GetHandle())
            return false;
    for (const TSafePointer<TTexture*>& texture : frame.GetTextures())
        texture.GetRaw()->StampUse();
    frame.SendTo(*device);
    const TFrameRecording::SEndState& end = frame.endState;
    sentBlend = end.sentBlend;
    sentFilter = end.sentFilter;
    deviceBlendMode = end.deviceBlendMode;
    std::copy_n(end.sentTexTransform, 4, sentTexTransform);
    sentTexture = end.sentTexture;
    sentTextureKnown = end.sentTextureKnown;
    transformsSent = end.transformsSent;
    clipSent = end.clipSent;
    state = frame.endRenderState;
    // Windows drawn after this one set themselves up again.
    ++setupCount;
    return true;
}

void TRender::SetClip(const TVec2 corners[4])
{
    SetClip(TClipQuad(corners[0], corners[1], corners[2], corners[3]));
}

void TRender::PushNoCameraState()
{
    PushState();
    SetTransforms(state.world, state.projection, TMatrix4());
    TRect r = CurrentRenderWindow ? CurrentRenderWindow->GetAbsRect() : TRect(0, 0, 1280, 768);
    // On the window's pictures, which the world transform moves as well.
    const float a = TWindow::kPixelAlign;
    SetClip(TClipQuad(static_cast<float>(r.left) - a, static_cast<float>(r.top) - a, static_cast<float>(r.right) - a,
                      static_cast<float>(r.bottom) - a));
}

// Depth is never used by the game; the device has no depth buffer to switch.
void TRender::SetDepthTest(bool) {}

void TRender::DisableClipPlanes()
{
    // The device no longer clips as the state says: the next window sets its clip again.
    ++setupCount;
    clipSent = false;
    float planes[4][4] = {};
    if (device)
        device->SetClipPlanes(planes, 0);
}

bool TRender::PushRenderTarget(const TSafePointer<TTexture*>& texture)
{
    TTexture* t = texture.GetRaw();
    if (!t)
        return false;
    // The tagged region's size when the pointer carries one.
    texture.Get();
    return PushRenderTargetHandle(t->GetHandle(), t->kind, t->GetWidth(), t->GetHeight());
}

bool TRender::PushRenderTargetHandle(TTextureHandle texture, int kind, int w, int h)
{
    // A texture drawn into shows something else wherever it is drawn.
    NoteScreenChange();
    PushState();
    state.renderingToTexture = true;
    TRenderTarget target;
    target.kind = kind;
    target.surface = texture;

    float ox = 0, oy = 0;
    float dw = displaySize.x, dh = displaySize.y;
    float vw = static_cast<float>(viewport.Width()), vh = static_cast<float>(viewport.Height());
    if (state.capturing && (vw > dw || vh > dh)) {
        ox = -(vw - dw) / 2;
        oy = -(vh - dh) / 2;
    }
    float fw = static_cast<float>(w), fh = static_cast<float>(h);
    TMatrix4 projection;
    projection(0, 0) = 2 / fw;
    projection(1, 1) = -2 / fh;
    projection(2, 2) = -1;
    projection(3, 0) = 2 * ox / fw - 1;
    projection(3, 1) = 2 * oy / fh + 1;
    TMatrix4 world;
    world(3, 0) = -0.5f;
    world(3, 1) = -0.5f;
    SetTransforms(world, projection, TMatrix4());
    // The screen's size, or the target's where it is larger: a text wider
    // than the canvas renders into a texture 2048 wide.
    SetClip(TClipQuad(0, 0, std::max(dw, fw), std::max(dh, fh)));

    target.savedTarget = device ? device->GetRenderTarget() : 0;
    renderTargets.push_back(target);
    if (device)
        device->SetRenderTarget(texture);
    state.primitiveMode = kTriangleStrip;
    state.sceneOpen = true;
    if (device)
        device->Clear(0);
    return true;
}

void TRender::PopRenderTarget()
{
    if (renderTargets.empty())
        return;
    TRenderTarget target = renderTargets.back();
    state.sceneOpen = false;
    if (device)
        device->SetRenderTarget(target.savedTarget);
    renderTargets.pop_back();
    PopState();
}

bool TRender::BeginCapture(const TSafePointer<TTexture*>& out1, const TSafePointer<TTexture*>& out2)
{
    captureActive = true;
    if (!out1.GetRaw() || !out2.GetRaw())
        return false;
    if (!captureTexture.GetRaw()) {
        ownedCaptureTexture = std::make_unique<TTexture>(TruncToInt(displaySize.x), TruncToInt(displaySize.y),
                                                         kTextureTarget);
        captureTexture = ownedCaptureTexture.get();
    }
    state.capturing = true;
    if (!PushRenderTarget(captureTexture))
        return false;
    captureOutputs[0] = out1;
    captureOutputs[1] = out2;
    return true;
}

void TRender::EndCapture()
{
    PopRenderTarget();
    state.capturing = false;
    if (!captureActive)
        return;
    captureActive = false;
    float ox = 0, oy = 0;
    float vw = static_cast<float>(viewport.Width()), vh = static_cast<float>(viewport.Height());
    if (vw < displaySize.x || vh < displaySize.y) {
        ox = (vw - displaySize.x) / 2;
        oy = (vh - displaySize.y) / 2;
    }
    TSprite sprite;
    sprite.SetTexture(captureTexture);
    // Output 1 holds canvas columns 0..1023, output 2 columns 256..1279.
    const float centres[2] = {640, 384};
    for (int i = 0; i < 2; ++i) {
        sprite.x = centres[i] - ox;
        sprite.y = 384 - oy;
        sprite.Transform();
        if (PushRenderTarget(captureOutputs[i])) {
            sprite.Draw();
            PopRenderTarget();
        }
    }
}
