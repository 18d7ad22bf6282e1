#include "platform/gl/TGLDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "engine/util/Log.h"

namespace {

// The shaders are compiled with vertex colours, and without them for runs
// whose vertices are all opaque white (most pictures), which spares the
// software rasteriser the colour's fetch, interpolation and product at every
// vertex, triangle and pixel; and each with the texture rectangle (bounded
// runs) and without it (plain runs). The rasteriser compiles its code for
// every set of states a program is drawn with, at the first draw: the
// programs without colours or without the rectangle are used only from the
// second frame after the first one shown on the screen, so that the start's
// first frame, and the next one drawn while it shows, pay for one program's
// code.
// The vertex shader gets everything per run folded on the CPU: uMatrix takes
// a vertex straight to clip space with the pixel-centre shift and the target's
// flip included, and the clip planes come in the vertices' own space.
// A picture samples only its own texels: aBounds is the texture rectangle its
// draw spans (a sheet item, a padded picture's used part), widened to whole
// texels (a corner within 1/1000 of a texel's edge lies on it); the sampled
// point is held half a texel inside it, so that linear filtering of a scaled
// or turned picture does not mix in the texels beside it, nor wrap round to
// the texture's far side. Nearest sampling reads the same texels as without.
const char* const kVertexShader = R"(
in vec3 aPos;
in vec4 aColor;
in vec2 aUV;
#ifdef WITH_BOUNDS
in vec4 aBounds;
#endif
uniform mat4 uMatrix;
uniform vec4 uPlanes[4];
uniform vec4 uTexTransform;
#ifdef WITH_BOUNDS
uniform sampler2D uSampler;
#endif
#ifdef WITH_COLOR
out vec4 vColor;
#endif
out vec2 vUV;
#ifdef WITH_BOUNDS
flat out vec4 vBounds;
#endif
out float gl_ClipDistance[4];
void main()
{
    vec4 p = vec4(aPos, 1.0);
    for (int i = 0; i < 4; ++i)
        gl_ClipDistance[i] = dot(uPlanes[i], p);
    gl_Position = uMatrix * p;
#ifdef WITH_COLOR
    vColor = aColor;
#endif
    vUV = aUV * uTexTransform.xy + uTexTransform.zw;
#ifdef WITH_BOUNDS
    vec2 size = vec2(textureSize(uSampler, 0));
    vec4 b = (aBounds * uTexTransform.xyxy + uTexTransform.zwzw) * size.xyxy;
    vec2 low = floor(b.xy + 0.001) + 0.5;
    vec2 high = max(ceil(b.zw - 0.001) - 0.5, low);
    vBounds = vec4(low, high) / size.xyxy;
#endif
}
)";

const char* const kFragmentShader = R"(
uniform sampler2D uSampler;
#ifdef WITH_COLOR
in vec4 vColor;
#endif
in vec2 vUV;
#ifdef WITH_BOUNDS
flat in vec4 vBounds;
#endif
out vec4 outColor;
void main()
{
#ifdef WITH_BOUNDS
    vec2 uv = clamp(vUV, vBounds.xy, vBounds.zw);
#else
    vec2 uv = vUV;
#endif
#ifdef WITH_COLOR
    outColor = texture(uSampler, uv) * vColor;
#else
    outColor = texture(uSampler, uv);
#endif
}
)";

// By the program's flags (kColoured, kBounded).
const char* const kHeaders[4] = {"#version 330 core\n", "#version 330 core\n#define WITH_COLOR\n",
                                  "#version 330 core\n#define WITH_BOUNDS\n",
                                  "#version 330 core\n#define WITH_COLOR\n#define WITH_BOUNDS\n"};

const char* const kAttributes[] = {"aPos", "aColor", "aUV", "aBounds"};

// The index pattern of a quad batch covers this many quads (16-bit indices).
constexpr int kMaxBatchQuads = 65536 / 4;
// The stream buffer's size: some frames of a busy scene. It starts at one
// segment (the driver clears every new store, a cost the start need not pay
// for room its first frames do not use) and doubles up to this size whenever
// the ring comes round to a part a frame in flight may still read.
constexpr GLsizeiptr kStreamBytes = GLsizeiptr(4) << 20;
static_assert(kStreamBytes % TGLDevice::kStreamSegmentBytes == 0, "the ring is whole segments");

// True when every vertex is opaque white (a run of such draws skips the colours).
bool AllWhite(const SVertex* v, int count)
{
    uint32_t colors = 0xFFFFFFFFu;
    for (int i = 0; i < count; ++i)
        colors &= v[i].color;
    return colors == 0xFFFFFFFFu;
}

// The least u and v and the most u and v of count vertices.
void TextureBounds(const SVertex* v, int count, float bounds[4])
{
    bounds[0] = bounds[2] = v[0].u;
    bounds[1] = bounds[3] = v[0].v;
    for (int i = 1; i < count; ++i) {
        bounds[0] = std::min(bounds[0], v[i].u);
        bounds[1] = std::min(bounds[1], v[i].v);
        bounds[2] = std::max(bounds[2], v[i].u);
        bounds[3] = std::max(bounds[3], v[i].v);
    }
}

}  // namespace

std::unique_ptr<TGLDevice> TGLDevice::Create(SDL_Window* window)
{
    std::unique_ptr<TGLDevice> device(new TGLDevice());
    if (!device->Init(window))
        return nullptr;
    return device;
}

bool TGLDevice::Init(SDL_Window* w)
{
    window = w;
    if (!gl.Load() || !BuildProgram(kColoured | kBounded))
        return false;
    presenter = std::make_unique<TWindowPresenter>(window);

    gl.GenVertexArrays(2, vertexArrays);
    gl.BindVertexArray(vertexArrays[0]);
    gl.GenBuffers(1, &vertexBuffer);
    gl.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    NewStreamStore(kStreamSegmentBytes);
    // A strip of four vertices is the triangles (0, 1, 2) and (1, 2, 3).
    std::vector<uint16_t> indices(6 * kMaxBatchQuads);
    for (int q = 0; q < kMaxBatchQuads; ++q) {
        const uint16_t v = static_cast<uint16_t>(4 * q);
        const uint16_t quad[6] = {v, uint16_t(v + 1), uint16_t(v + 2), uint16_t(v + 1), uint16_t(v + 2), uint16_t(v + 3)};
        std::memcpy(&indices[6 * q], quad, sizeof(quad));
    }
    gl.GenBuffers(1, &quadIndices);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                  indices.data(), GL_STATIC_DRAW);
    // Both layouts read the stream buffer and the quads' index pattern (the
    // element buffer is part of a vertex array's state).
    for (int bounded = 0; bounded < 2; ++bounded) {
        gl.BindVertexArray(vertexArrays[bounded]);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices);
        const GLsizei stride = bounded ? sizeof(SRecordedVertex) : sizeof(SVertex);
        gl.EnableVertexAttribArray(0);
        gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        gl.EnableVertexAttribArray(1);
        // GL_BGRA as the size reads the colour bytes B, G, R, A into r, g, b, a.
        gl.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(12));
        gl.EnableVertexAttribArray(2);
        gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(16));
        if (bounded) {
            gl.EnableVertexAttribArray(3);
            const size_t boundsOffset = sizeof(SVertex);
            gl.VertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(boundsOffset));
        }
    }
    sentLayout = 1;

    gl.GenSamplers(2, samplers);
    for (int i = 0; i < 2; ++i) {
        GLint f = i == 0 ? GL_NEAREST : GL_LINEAR;
        gl.SamplerParameteri(samplers[i], GL_TEXTURE_MIN_FILTER, f);
        gl.SamplerParameteri(samplers[i], GL_TEXTURE_MAG_FILTER, f);
        gl.SamplerParameteri(samplers[i], GL_TEXTURE_WRAP_S, GL_REPEAT);
        gl.SamplerParameteri(samplers[i], GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    gl.ActiveTexture(GL_TEXTURE0);

    // Drawing without a texture shows the vertex colours.
    const uint32_t white = 0xFFFFFFFFu;
    gl.GenTextures(1, &whiteTexture);
    gl.BindTexture(GL_TEXTURE_2D, whiteTexture);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);

    for (int i = 0; i < 4; ++i)
        gl.Enable(GL_CLIP_DISTANCE0 + i);
    gl.Enable(GL_BLEND);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (auto& p : planes)
        p[3] = 1;
    if (window)
        SDL_GL_GetDrawableSize(window, &screenWidth, &screenHeight);
    else
        screenWidth = 1280, screenHeight = 768;
    ApplyTarget();
    return true;
}

TGLDevice::~TGLDevice()
{
    for (GLsync& fence : frameFences)
        if (fence)
            gl.DeleteSync(fence);
    for (auto& [handle, t] : textures) {
        if (t.framebuffer)
            gl.DeleteFramebuffers(1, &t.framebuffer);
        gl.DeleteTextures(1, &t.name);
    }
    if (whiteTexture)
        gl.DeleteTextures(1, &whiteTexture);
    if (samplers[0])
        gl.DeleteSamplers(2, samplers);
    if (vertexBuffer)
        gl.DeleteBuffers(1, &vertexBuffer);
    if (quadIndices)
        gl.DeleteBuffers(1, &quadIndices);
    if (vertexArrays[0])
        gl.DeleteVertexArrays(2, vertexArrays);
    for (SProgram& p : programs)
        if (p.id)
            gl.DeleteProgram(p.id);
}

bool TGLDevice::BuildProgram(int which)
{
    const std::string vs = std::string(kHeaders[which]) + kVertexShader;
    const std::string fs = std::string(kHeaders[which]) + kFragmentShader;
    SProgram& p = programs[which];
    p.tried = true;
    p.id = BuildGLProgram(gl, vs.c_str(), fs.c_str(), kAttributes, 4);
    if (!p.id)
        return false;
    gl.UseProgram(p.id);
    sentProgram = &p;
    p.uMatrix = gl.GetUniformLocation(p.id, "uMatrix");
    p.uPlanes = gl.GetUniformLocation(p.id, "uPlanes");
    p.uTexTransform = gl.GetUniformLocation(p.id, "uTexTransform");
    gl.Uniform1i(gl.GetUniformLocation(p.id, "uSampler"), 0);
    return true;
}

TGLDevice::SProgram& TGLDevice::ProgramFor(const SRun& run)
{
    // A plain run is recorded only once the plain coloured program is built.
    const int layout = run.bounded ? kBounded : 0;
    if (!run.white || !StartShown())
        return programs[layout | kColoured];
    // Built for the first white run it may draw; where it cannot be built,
    // the coloured program draws every run.
    SProgram& p = programs[layout];
    if (!p.tried)
        BuildProgram(layout);
    return p.id ? p : programs[layout | kColoured];
}

bool TGLDevice::Present()
{
    Flush();
    if (!firstShownFrame && screenDrawn)
        firstShownFrame = frameNumber;
    if (staleScreen) {
        // Begun for the screen as it was before it was set up again: not shown.
        backHolds = false;
    } else {
        bool part = false;
        // Only from a buffer of the window's size that held the frame shown before.
        if (damaged && screenFill && !bufferResized && BufferFitsWindow() && presenter->CanShowPart()) {
            // The part is copied from the back buffer as it stands: the
            // rasteriser's threads may still be drawing into it.
            gl.Finish();
            part = presenter->ShowPart(damage[0], damage[1], damage[2], damage[3]);
        }
        if (!part)
            ShowWhole();
        backHolds = screenFill && (part || presenter->WholeKeepsBack());
    }
    screenTouched = false;
    damaged = false;
    if (std::exchange(damageDrawn, false))
        ApplyTarget();
    // At most kFramesInFlight frames queued in the driver: a fence marks the
    // end of each, and the frame that many presents back must be done before
    // the next is built. Without it a driver that does not block in the swap
    // (a virtual display) queues frames without bound.
    GLsync& oldest = frameFences[nextFence];
    if (oldest) {
        GLenum waited = gl.ClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, kFenceTimeoutNs);
        if (waited == GL_ALREADY_SIGNALED || waited == GL_CONDITION_SATISFIED)
            completedFrame = std::max(completedFrame, fenceFrames[nextFence]);
        gl.DeleteSync(oldest);
    }
    oldest = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    fenceFrames[nextFence] = frameNumber++;
    nextFence = (nextFence + 1) % kFramesInFlight;
    return true;
}

void TGLDevice::SetDamage(int x, int y, int width, int height)
{
    Flush();
    const int left = std::clamp(x, 0, screenWidth), top = std::clamp(y, 0, screenHeight);
    const int right = std::clamp(x + std::max(width, 0), left, screenWidth);
    const int bottom = std::clamp(y + std::max(height, 0), top, screenHeight);
    damage[0] = left;
    damage[1] = screenHeight - bottom;
    damage[2] = right - left;
    damage[3] = bottom - top;
    damaged = true;
    // Drawn only there while the rest of the back buffer shows the same.
    damageDrawn = backHolds && !screenTouched;
    if (damageDrawn)
        ApplyTarget();
}

bool TGLDevice::Reset(int width, int height, bool)
{
    Flush();
    backHolds = false;
    staleScreen = true;
    // The size the engine measured and maps the canvas for; asking the
    // window here could see a later size than the mapping did.
    if (width > 0 && height > 0) {
        screenWidth = width;
        screenHeight = height;
    }
    FitBackBuffer();
    ApplyTarget();
    return true;
}

void TGLDevice::ShowWhole()
{
    presenter->ShowWhole();
    bufferSized = bufferResized = false;
}

bool TGLDevice::BufferFitsWindow() const
{
    int width = 0, height = 0;
    return !bufferSized || !presenter->WindowSize(width, height) || (width == bufferWidth && height == bufferHeight);
}

void TGLDevice::FitBackBuffer()
{
    if (BufferFitsWindow())
        return;
    // Shown black, the old buffer makes way: the next frame's buffer takes
    // the window's size.
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Disable(GL_SCISSOR_TEST);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    ShowWhole();
}

void TGLDevice::GetScreenSize(int& width, int& height) const
{
    width = screenWidth;
    height = screenHeight;
}

void TGLDevice::Clear(uint32_t argb)
{
    Flush();
    if (target == 0) {
        screenTouched = true;
        staleScreen = false;
        // The window system gives the back buffer the window's size at the
        // first drawing after a whole frame was shown.
        if (!bufferSized) {
            const int oldWidth = bufferWidth, oldHeight = bufferHeight;
            bufferSized = presenter->WindowSize(bufferWidth, bufferHeight);
            // A buffer of a new size holds nothing of the frame shown before.
            bufferResized = bufferSized && (bufferWidth != oldWidth || bufferHeight != oldHeight);
        }
    }
    gl.ClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                  (argb >> 24) / 255.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
}

TGLDevice::STexture* TGLDevice::Find(TTextureHandle handle)
{
    auto it = textures.find(handle);
    return it == textures.end() ? nullptr : &it->second;
}

TTextureHandle TGLDevice::CreateTexture(int width, int height, int kind)
{
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        return 0;
    STexture t;
    t.width = width;
    t.height = height;
    t.kind = kind;
    gl.GenTextures(1, &t.name);
    gl.BindTexture(GL_TEXTURE_2D, t.name);
    // Storage only: the texels come with the picture (or FillBlank).
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    RestoreTextureBinding();
    if (gl.GetError() != GL_NO_ERROR) {
        gl.DeleteTextures(1, &t.name);
        LogError("gl: cannot create a texture of %d x %d", width, height);
        return 0;
    }
    TTextureHandle handle = nextHandle++;
    textures[handle] = std::move(t);
    return handle;
}

void TGLDevice::ReleaseTexture(TTextureHandle handle)
{
    STexture* t = Find(handle);
    if (!t)
        return;
    Flush();
    if (target == handle)
        SetRenderTarget(0);
    if (texture == handle)
        SetTexture(0);
    if (t->framebuffer)
        gl.DeleteFramebuffers(1, &t->framebuffer);
    gl.DeleteTextures(1, &t->name);
    // Deleting a bound texture unbinds it; the name is no longer valid, and
    // binding it again (as the next texture upload's restore would) fails
    // with an error that the next check would blame on its own call.
    if (sentTexture == t->name)
        sentTexture = 0;
    textures.erase(handle);
}

bool TGLDevice::GetTextureSize(TTextureHandle handle, int& width, int& height) const
{
    auto it = textures.find(handle);
    if (it == textures.end())
        return false;
    width = it->second.width;
    height = it->second.height;
    return true;
}

void TGLDevice::FillBlank(STexture& t)
{
    if (!t.blank)
        return;
    t.blank = false;
    // Freshly mapped zero pages: nothing is written to make them.
    std::unique_ptr<uint8_t, decltype(&std::free)> zeros(
        static_cast<uint8_t*>(std::calloc(static_cast<size_t>(t.width) * t.height, 4)), &std::free);
    if (!zeros)
        return;
    gl.BindTexture(GL_TEXTURE_2D, t.name);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.width, t.height, GL_BGRA, GL_UNSIGNED_BYTE, zeros.get());
    RestoreTextureBinding();
}

void TGLDevice::GetTextureMemory(size_t& texels, size_t& copies) const
{
    texels = copies = 0;
    for (const auto& [handle, t] : textures) {
        texels += static_cast<size_t>(t.width) * t.height * 4;
        copies += t.shadow.capacity();
    }
}

uint8_t* TGLDevice::LockTexture(TTextureHandle handle, int& pitch, bool write)
{
    STexture* t = Find(handle);
    if (!t)
        return nullptr;
    Flush();
    size_t size = static_cast<size_t>(t->width) * t->height * 4;
    // Textures that are drawn into change on the GPU; the others only through
    // Lock and WriteTexture, which keep the copy true once made. A blank
    // texture's copy is zeros without asking OpenGL.
    if (t->blank) {
        if (t->shadow.size() != size)
            t->shadow.assign(size, 0);
    } else if (t->shadow.size() != size || t->kind == kTextureTarget || t->framebuffer) {
        t->shadow.resize(size);
        gl.BindTexture(GL_TEXTURE_2D, t->name);
        gl.GetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, t->shadow.data());
        RestoreTextureBinding();
    }
    t->writeLocked = write;
    pitch = t->width * 4;
    return t->shadow.data();
}

void TGLDevice::UnlockTexture(TTextureHandle handle)
{
    STexture* t = Find(handle);
    if (!t || !t->writeLocked)
        return;
    // Draws recorded while the texture was locked show its old texels.
    Flush();
    t->writeLocked = false;
    t->blank = false;
    gl.BindTexture(GL_TEXTURE_2D, t->name);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->width, t->height, GL_BGRA, GL_UNSIGNED_BYTE,
                     t->shadow.data());
    RestoreTextureBinding();
}

void TGLDevice::WriteTexture(TTextureHandle handle, int x, int y, int width, int height, const uint8_t* rgba)
{
    STexture* t = Find(handle);
    if (!t || !rgba || width <= 0 || height <= 0)
        return;
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + width, t->width), bottom = std::min(y + height, t->height);
    if (left >= right || top >= bottom)
        return;
    // Draws recorded before show the old texels.
    Flush();
    // Only a picture that covers the whole texture spares it its zeros.
    if (left > 0 || top > 0 || right < t->width || bottom < t->height)
        FillBlank(*t);
    t->blank = false;
    // A copy made by Lock stays true.
    if (t->shadow.size() == static_cast<size_t>(t->width) * t->height * 4)
        for (int row = top; row < bottom; ++row)
            for (int column = left; column < right; ++column) {
                const uint8_t* from = rgba + (static_cast<size_t>(row - y) * width + (column - x)) * 4;
                uint8_t* to = &t->shadow[(static_cast<size_t>(row) * t->width + column) * 4];
                to[0] = from[2], to[1] = from[1], to[2] = from[0], to[3] = from[3];
            }
    // OpenGL takes the bytes as they are (R, G, B, A) and stores the same texels
    // as B, G, R, A bytes would give: no swapped copy is made.
    const bool clipped = left != x || top != y || right - left != width;
    if (clipped) {
        gl.PixelStorei(GL_UNPACK_ROW_LENGTH, width);
        gl.PixelStorei(GL_UNPACK_SKIP_PIXELS, left - x);
        gl.PixelStorei(GL_UNPACK_SKIP_ROWS, top - y);
    }
    gl.BindTexture(GL_TEXTURE_2D, t->name);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, left, top, right - left, bottom - top, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    if (clipped) {
        gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        gl.PixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        gl.PixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    }
    RestoreTextureBinding();
}

void TGLDevice::RestoreTextureBinding() { gl.BindTexture(GL_TEXTURE_2D, sentTexture ? sentTexture : whiteTexture); }

void TGLDevice::SetTexture(TTextureHandle handle)
{
    if (handle == texture)
        return;
    texture = handle;
    StatesChanged();
}

void TGLDevice::SetTextureTransform(float su, float sv, float ou, float ov)
{
    // Called for every sprite: compared value by value, without a library call.
    if (su == texTransform[0] && sv == texTransform[1] && ou == texTransform[2] && ov == texTransform[3])
        return;
    texTransform[0] = su, texTransform[1] = sv, texTransform[2] = ou, texTransform[3] = ov;
    uniformsChanged = true;
    StatesChanged();
}

void TGLDevice::SetBlendMode(int mode)
{
    if (mode == blendMode)
        return;
    blendMode = mode;
    StatesChanged();
}

void TGLDevice::ApplyBlend(int mode)
{
    GLenum dst = mode == 1 ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA;
    // In a target alpha accumulates as src + dst·(1 − src alpha) in every mode,
    // so the target keeps its coverage. The screen's alpha is never read, and
    // the rasteriser blends faster with one function for all channels.
    if (target && mode == 2)
        gl.BlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else if (target)
        gl.BlendFuncSeparate(GL_SRC_ALPHA, dst, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else
        gl.BlendFunc(GL_SRC_ALPHA, dst);
    sentBlend = mode;
}

void TGLDevice::SetFilter(int mode)
{
    mode = mode == 1 ? 1 : 0;
    if (mode == filter)
        return;
    filter = mode;
    StatesChanged();
}

void TGLDevice::SetTransforms(const TMatrix4& w, const TMatrix4& projection, const TMatrix4& view)
{
    TMatrix4 c = w * view * projection;
    if (std::memcmp(c.m, combined.m, sizeof(c.m)) == 0 && std::memcmp(w.m, world.m, sizeof(w.m)) == 0)
        return;
    combined = c;
    world = w;
    uniformsChanged = true;
    StatesChanged();
}

void TGLDevice::SetClipPlanes(const float newPlanes[4][4], int mask)
{
    float p[4][4];
    for (int i = 0; i < 4; ++i) {
        bool on = (mask >> i) & 1;
        for (int k = 0; k < 4; ++k)
            p[i][k] = on ? newPlanes[i][k] : (k == 3 ? 1.0f : 0.0f);
    }
    if (std::memcmp(p, planes, sizeof(p)) == 0)
        return;
    std::memcpy(planes, p, sizeof(p));
    uniformsChanged = true;
    StatesChanged();
}

void TGLDevice::SetRenderTarget(TTextureHandle handle)
{
    if (handle == target)
        return;
    Flush();
    target = Find(handle) ? handle : 0;
    ApplyTarget();
}

void TGLDevice::SetScreenFill(bool fill)
{
    if (fill == screenFill)
        return;
    Flush();
    screenFill = fill;
    backHolds = false;
    ApplyTarget();
}

void TGLDevice::ApplyTarget()
{
    STexture* t = Find(target);
    // Drawing blends with what the target holds.
    if (t)
        FillBlank(*t);
    if (t && !t->framebuffer) {
        gl.GenFramebuffers(1, &t->framebuffer);
        gl.BindFramebuffer(GL_FRAMEBUFFER, t->framebuffer);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->name, 0);
        if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            LogErrorOnce("gl: a texture cannot be drawn into");
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, t ? t->framebuffer : 0);
    if (t || (screenFill && !damageDrawn)) {
        gl.Disable(GL_SCISSOR_TEST);
    } else {
        gl.Enable(GL_SCISSOR_TEST);
        if (screenFill)
            gl.Scissor(damage[0], damage[1], damage[2], damage[3]);
        else
            gl.Scissor(0, 0, 0, 0);
    }
    // The blend function's form depends on the target.
    sentBlend = -1;
    int w = t ? t->width : screenWidth, h = t ? t->height : screenHeight;
    gl.Viewport(0, 0, w, h);
    // Pixel centres lie on whole coordinates: everything moves by slightly
    // less than half a pixel, so that no edge on a whole coordinate falls
    // exactly on a pixel centre and the result does not depend on the
    // rasteriser's tie rule. Less by 1/32 of a pixel: a full-canvas clip
    // starts at 0.01 (an edge on 0 cannot clip), and the centres of the
    // canvas's first column and row must lie inside it even when the canvas
    // is scaled up.
    const float shift = 1.0f - 2.0f / 32;
    pixel[0] = shift / w;
    pixel[1] = shift / h;
    pixel[2] = t ? -1.0f : 1.0f;
    uniformsChanged = true;
    StatesChanged();
}

void TGLDevice::ApplyUniforms(SProgram& p, int set)
{
    const SUniforms& u = uniformSets[set];
    // Row-vector matrices read column-major are their transposes, which is
    // what the shader's column-vector products need.
    gl.UniformMatrix4fv(p.uMatrix, 1, GL_FALSE, u.matrix.m);
    gl.Uniform4fv(p.uPlanes, 4, &u.planes[0][0]);
    gl.Uniform4fv(p.uTexTransform, 1, u.texTransform);
    p.uniforms = set;
}

TGLDevice::SUniforms TGLDevice::CurrentUniforms() const
{
    SUniforms u;
    // Pixel centres lie on whole coordinates in the rasteriser the game was
    // made for, half a pixel off OpenGL's, and targets are drawn upside down
    // so that their row 0 is the top row, as in every texture. As a product
    // with the clip-space position (row vector) c: x' = x + px·w and
    // y' = fy·(y − py·w), which folds into the matrix's columns.
    const float px = pixel[0], py = pixel[1], fy = pixel[2];
    u.matrix = combined;
    for (int r = 0; r < 4; ++r) {
        u.matrix(r, 0) = combined(r, 0) + px * combined(r, 3);
        u.matrix(r, 1) = fy * (combined(r, 1) - py * combined(r, 3));
    }
    // A world-space plane P keeps p·W where P·(p·W) >= 0, that is where
    // (W·P)·p >= 0: the plane W·P in the vertices' own space.
    for (int i = 0; i < 4; ++i)
        for (int r = 0; r < 4; ++r)
            u.planes[i][r] = world(r, 0) * planes[i][0] + world(r, 1) * planes[i][1] + world(r, 2) * planes[i][2] +
                             world(r, 3) * planes[i][3];
    std::memcpy(u.texTransform, texTransform, sizeof(texTransform));
    return u;
}

void TGLDevice::UpdateSampling()
{
    samplingVersion = stateVersion;
    STexture* t = Find(texture);
    if (t)
        FillBlank(*t);
    samplingTexture = t ? t->name : whiteTexture;
    // Until the start's frames are shown every run is bounded: they compile
    // one program's code. The white texel is all a draw without a texture
    // can read. Nearest sampling reads the texel a point lies in: a point
    // held inside the rectangle lies in the same texel as one that lies at
    // least a quarter texel inside the edges of the texels the rectangle's
    // edges cut, which no interpolation error of the rasteriser reaches
    // past. Linear sampling, and a texture mapped backwards, need the rectangle.
    if (StartShown() && !programs[kColoured].tried)
        BuildProgram(kColoured);
    if (!StartShown() || !programs[kColoured].id)
        bounds = EBounds::Always;
    else if (!t)
        bounds = EBounds::Never;
    else if (filter != 0 || !(texTransform[0] > 0) || !(texTransform[1] > 0))
        bounds = EBounds::Always;
    else {
        bounds = EBounds::NearEdges;
        texelScale[0] = static_cast<float>(t->width) * texTransform[0];
        texelScale[1] = static_cast<float>(t->height) * texTransform[1];
        texelOffset[0] = static_cast<float>(t->width) * texTransform[2];
        texelOffset[1] = static_cast<float>(t->height) * texTransform[3];
    }
}

namespace {

// True when the texel coordinate t lies a quarter texel or more from the
// nearest texel edge (and is small enough to tell).
bool WellInsideTexel(float t)
{
    if (!(std::fabs(t) < 1048576.0f))
        return false;
    const float f = std::fabs(t - static_cast<float>(static_cast<int>(t)));
    return f >= 0.25f && f <= 0.75f;
}

}  // namespace

bool TGLDevice::NeedsBounds(const SVertex* v, int count) const
{
    if (bounds != EBounds::NearEdges)
        return bounds == EBounds::Always;
    // The rectangle's edges are among the vertices' coordinates.
    for (int i = 0; i < count; ++i)
        if (!WellInsideTexel(v[i].u * texelScale[0] + texelOffset[0]) ||
            !WellInsideTexel(v[i].v * texelScale[1] + texelOffset[1]))
            return true;
    return false;
}

void TGLDevice::OpenRun(ERunKind kind, bool bounded)
{
    if (uniformsChanged || uniformSets.empty()) {
        uniformSets.push_back(CurrentUniforms());
        uniformsChanged = false;
    }
    SRun run;
    run.first = static_cast<int>(bounded ? boundedVertices.count : plainVertices.count);
    run.kind = kind;
    run.bounded = bounded;
    run.texture = samplingTexture;
    run.blendMode = blendMode;
    run.filter = filter;
    run.uniforms = static_cast<int>(uniformSets.size()) - 1;
    runs.push_back(run);
    runVersion = stateVersion;
    openQuads = kind == ERunKind::Quads;
}

void TGLDevice::Draw(const SVertex* v, int count, int mode)
{
    // A quad that joins the open run of quads: the common case, kept short.
    if (mode == kTriangleStrip && count == 4 && runVersion == stateVersion && openQuads) {
        SRun& run = runs.back();
        if (run.count < 4 * kMaxBatchQuads && NeedsBounds(v, 4) == run.bounded) {
            if (run.bounded)
                RecordQuad(boundedVertices.Append(4), v);
            else
                std::memcpy(plainVertices.Append(4), v, 4 * sizeof(SVertex));
            run.white = run.white && (v[0].color & v[1].color & v[2].color & v[3].color) == 0xFFFFFFFFu;
            run.count += 4;
            return;
        }
    }
    DrawRecorded(v, count, mode);
}

void TGLDevice::DrawRecorded(const SVertex* v, int count, int mode)
{
    if (samplingVersion != stateVersion)
        UpdateSampling();
    if (mode == kQuadList || (mode == kTriangleStrip && count == 4)) {
        RecordQuads(v, count / 4, NeedsBounds(v, count / 4 * 4));
        return;
    }
    const int n = TriangleVertexCount(mode, count);
    if (n == 0)
        return;
    // A run holds one kind and one layout under one set of states; anything
    // else starts a new one, so the draws keep the order they were made in.
    const bool bounded = NeedsBounds(v, count);
    if (runs.empty() || runVersion != stateVersion || runs.back().kind != ERunKind::Triangles ||
        runs.back().bounded != bounded)
        OpenRun(ERunKind::Triangles, bounded);
    SRun& run = runs.back();
    run.white = run.white && AllWhite(v, count);
    if (!bounded) {
        WriteTriangles(v, count, mode, plainVertices.Append(n));
    } else {
        // The draw's triangles sample the rectangle all its vertices span (a
        // cell grid's whole picture, not each cell's part).
        float rectangle[4];
        TextureBounds(v, count, rectangle);
        triangleVertices.resize(static_cast<size_t>(n));
        WriteTriangles(v, count, mode, triangleVertices.data());
        RecordWithBounds(boundedVertices.Append(n), triangleVertices.data(), n, rectangle);
    }
    run.count += n;
}

void TGLDevice::RecordWithBounds(SRecordedVertex* out, const SVertex* v, int n, const float bounds[4])
{
    for (int i = 0; i < n; ++i) {
        out[i].v = v[i];
        std::memcpy(out[i].bounds, bounds, sizeof(out[i].bounds));
    }
}

void TGLDevice::RecordQuad(SRecordedVertex* out, const SVertex* v)
{
    float bounds[4];
    TextureBounds(v, 4, bounds);
    RecordWithBounds(out, v, 4, bounds);
}

void TGLDevice::RecordQuads(const SVertex* v, int quads, bool bounded)
{
    // A run's quads are drawn through the shared index buffer, which holds
    // kMaxBatchQuads of them: more go on in a new run.
    while (quads > 0) {
        if (runs.empty() || runVersion != stateVersion || runs.back().kind != ERunKind::Quads ||
            runs.back().bounded != bounded || runs.back().count >= 4 * kMaxBatchQuads)
            OpenRun(ERunKind::Quads, bounded);
        SRun& run = runs.back();
        const int take = std::min(quads, kMaxBatchQuads - run.count / 4);
        run.white = run.white && AllWhite(v, 4 * take);
        if (bounded) {
            SRecordedVertex* out = boundedVertices.Append(4 * take);
            for (int q = 0; q < take; ++q)
                RecordQuad(out + 4 * q, v + 4 * q);
        } else {
            std::memcpy(plainVertices.Append(4 * take), v, static_cast<size_t>(4 * take) * sizeof(SVertex));
        }
        run.count += 4 * take;
        v += 4 * take;
        quads -= take;
    }
}

bool TGLDevice::StreamRangeIsFree(GLsizeiptr from, GLsizeiptr to) const
{
    const GLsizeiptr seg = kStreamSegmentBytes;
    // The segment the last upload ended in was free when the stream entered
    // it, and going on in it writes only what an earlier lap wrote.
    const GLsizeiptr kept = from == streamPrevTo && from > 0 ? (from - 1) / seg : -1;
    for (GLsizeiptr k = from / seg; k <= (to - 1) / seg; ++k)
        if (k != kept && segmentFrames[static_cast<size_t>(k)] > completedFrame)
            return false;
    return true;
}

void TGLDevice::NewStreamStore(GLsizeiptr bytes)
{
    streamBytes = bytes;
    gl.BufferData(GL_ARRAY_BUFFER, streamBytes, nullptr, GL_STREAM_DRAW);
    segmentFrames.assign(static_cast<size_t>(streamBytes / kStreamSegmentBytes), 0);
    streamUsed = streamPrevTo = 0;
}

void TGLDevice::StreamVertices(GLint first[2])
{
    const GLsizeiptr seg = kStreamSegmentBytes;
    // Each layout's part is whole multiples of both vertex sizes, so that
    // every upload starts where a vertex of either size can.
    constexpr GLsizeiptr unit = 5 * sizeof(SVertex);
    static_assert(unit % sizeof(SRecordedVertex) == 0, "both layouts' vertices fit the unit");
    const GLsizeiptr plainBytes = (static_cast<GLsizeiptr>(plainVertices.count * sizeof(SVertex)) + unit - 1) / unit * unit;
    const GLsizeiptr boundedBytes = static_cast<GLsizeiptr>(boundedVertices.count * sizeof(SRecordedVertex));
    const GLsizeiptr bytes = plainBytes + (boundedBytes + unit - 1) / unit * unit;
    if (bytes > streamBytes) {
        // More than the whole ring: a larger store, whose segments are all free.
        NewStreamStore((bytes + seg - 1) / seg * seg);
    } else if (streamUsed + bytes > streamBytes) {
        streamUsed = 0;
    }
    if (!StreamRangeIsFree(streamUsed, streamUsed + bytes)) {
        // A frame the GPU may still be drawing reads this part of the ring (a
        // ring still small, a huge frame, or none presented lately): a fresh
        // store, larger while under its size, while the driver keeps the old
        // one for what still reads it.
        NewStreamStore(streamBytes < kStreamBytes ? std::min(2 * streamBytes, kStreamBytes) : streamBytes);
    }
    for (GLsizeiptr k = streamUsed / seg; k <= (streamUsed + bytes - 1) / seg; ++k)
        segmentFrames[static_cast<size_t>(k)] = frameNumber;
    // Written in place without waiting for the driver: no frame that may
    // still be drawn reads these bytes, and going round makes no fresh store
    // (which a driver may clear) per lap.
    auto* to = static_cast<uint8_t*>(gl.MapBufferRange(
        GL_ARRAY_BUFFER, streamUsed, bytes, GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT));
    // (A store with nothing recorded may have no array yet.)
    if (to && plainVertices.count)
        std::memcpy(to, plainVertices.items.data(), plainVertices.count * sizeof(SVertex));
    if (to && boundedVertices.count)
        std::memcpy(to + plainBytes, boundedVertices.items.data(), static_cast<size_t>(boundedBytes));
    // Without a mapping, or when the driver lost what was written through it
    // (Unmap answers false), the bytes go by copy.
    if (!to || gl.UnmapBuffer(GL_ARRAY_BUFFER) != GL_TRUE) {
        gl.BufferSubData(GL_ARRAY_BUFFER, streamUsed, static_cast<GLsizeiptr>(plainVertices.count * sizeof(SVertex)),
                         plainVertices.items.data());
        gl.BufferSubData(GL_ARRAY_BUFFER, streamUsed + plainBytes, boundedBytes, boundedVertices.items.data());
    }
    first[0] = static_cast<GLint>(streamUsed / static_cast<GLsizeiptr>(sizeof(SVertex)));
    first[1] = static_cast<GLint>((streamUsed + plainBytes) / static_cast<GLsizeiptr>(sizeof(SRecordedVertex)));
    streamUsed += bytes;
    streamPrevTo = streamUsed;
}

void TGLDevice::SendRun(const SRun& run, const GLint base[2])
{
    SProgram& p = ProgramFor(run);
    if (sentProgram != &p) {
        gl.UseProgram(p.id);
        sentProgram = &p;
    }
    if (p.uniforms != run.uniforms)
        ApplyUniforms(p, run.uniforms);
    if (sentLayout != static_cast<int>(run.bounded)) {
        sentLayout = run.bounded;
        gl.BindVertexArray(vertexArrays[sentLayout]);
    }
    if (sentTexture != run.texture) {
        gl.BindTexture(GL_TEXTURE_2D, run.texture);
        sentTexture = run.texture;
    }
    if (sentBlend != run.blendMode)
        ApplyBlend(run.blendMode);
    if (sentFilter != run.filter) {
        gl.BindSampler(0, samplers[run.filter]);
        sentFilter = run.filter;
    }
    const GLint first = base[sentLayout] + run.first;
    if (run.kind == ERunKind::Quads)
        gl.DrawRangeElementsBaseVertex(GL_TRIANGLES, 0, static_cast<GLuint>(run.count - 1), run.count / 4 * 6,
                                       GL_UNSIGNED_SHORT, nullptr, first);
    else
        gl.DrawArrays(GL_TRIANGLES, first, run.count);
    ++drawCalls;
    screenDrawn = screenDrawn || !target;
    screenTouched = screenTouched || !target;
}

void TGLDevice::Flush()
{
    if (!runs.empty() && plainVertices.count + boundedVertices.count > 0) {
        GLint base[2];
        StreamVertices(base);
        for (const SRun& run : runs)
            SendRun(run, base);
    }
    plainVertices.count = boundedVertices.count = 0;
    runs.clear();
    openQuads = false;
    // Uniform sets are numbered per flush: the programs' copies go stale.
    uniformSets.clear();
    uniformsChanged = true;
    for (SProgram& p : programs)
        p.uniforms = -1;
    StatesChanged();
}

bool TGLDevice::ReadPixels(int x, int y, int width, int height, uint8_t* bgra)
{
    if (width <= 0 || height <= 0)
        return false;
    Flush();
    if (target) {
        gl.ReadPixels(x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
        return gl.GetError() == GL_NO_ERROR;
    }
    // The screen's rows run bottom-up in OpenGL.
    gl.ReadPixels(x, screenHeight - y - height, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
    size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> tmp(row);
    for (int i = 0; i < height / 2; ++i) {
        uint8_t* a = bgra + i * row;
        uint8_t* b = bgra + (height - 1 - i) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return gl.GetError() == GL_NO_ERROR;
}
