#pragma once
#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/IRenderDevice.h"
#include "engine/util/TMath.h"
#include "platform/gl/TGLApi.h"
#include "platform/gl/TWindowPresenter.h"

struct SDL_Window;

// The render device on OpenGL 3.3 core. It reproduces the rasteriser the game
// was made for: pixel centres on whole coordinates, row 0 of every target at
// the top, texels stored B, G, R, A, alpha accumulated separately so render
// targets keep it, and up to four user clip planes.
//
// Draws are recorded, not sent at once: their vertices go into one array with
// the states they were made under, and Flush sends the lot in the order the
// draws were made, with one upload of all vertices. Consecutive draws of one
// kind under unchanged states become one draw call: quads (four-vertex strips
// and quad lists) as four vertices each with a shared index pattern,
// everything else as triangles.
// A picture samples only its own texels: a draw whose sampling could reach
// past the texture rectangle its vertices span is recorded with that
// rectangle at every vertex, and its pixels sample within it. A draw that
// cannot reach past it (nearest texels well inside the rectangle's edges, or
// no texture) goes without: its run keeps the plain vertices, which cost the
// software rasteriser less to fetch and shade.
// Whatever must see the drawing (presenting, clearing, reading, changing a
// texture or the target) flushes first.
class TGLDevice : public IRenderDevice {
public:
    // Needs the window's OpenGL 3.3 core context to be current; null (with a
    // message) when the entry points or the shaders are missing.
    static std::unique_ptr<TGLDevice> Create(SDL_Window* window);
    ~TGLDevice() override;

    // A frame begun before the last Reset is not shown.
    bool Present() override;
    // Where the back buffer holds the frame presented last, the frame is
    // drawn only inside the rectangle (a scissor box) and, where the window
    // system can show part of a frame, only that part is shown.
    void SetDamage(int x, int y, int width, int height) override;
    bool Reset(int width, int height, bool fullscreen) override;
    void GetScreenSize(int& width, int& height) const override;
    void Clear(uint32_t argb) override;

    TTextureHandle CreateTexture(int width, int height, int kind) override;
    void ReleaseTexture(TTextureHandle texture) override;
    bool GetTextureSize(TTextureHandle texture, int& width, int& height) const override;
    void GetTextureMemory(size_t& texels, size_t& copies) const override;
    uint8_t* LockTexture(TTextureHandle texture, int& pitch, bool write) override;
    void UnlockTexture(TTextureHandle texture) override;
    void WriteTexture(TTextureHandle texture, int x, int y, int width, int height, const uint8_t* rgba) override;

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

    // With fill off, everything drawn on the screen (clears included) still
    // goes to OpenGL, but the screen's scissor box is empty: the rasteriser
    // shades none of its pixels. Textures drawn into are filled as always.
    // For frames no one looks at: a recorded run between its snapshots.
    void SetScreenFill(bool fill);
    bool GetScreenFill() const { return screenFill; }

    // Draw calls sent to OpenGL since creation (batches, not sprites).
    int DrawCalls() const { return drawCalls; }
    // Presented frames the driver may hold at most before Present waits.
    static constexpr int kFramesInFlight = 2;
    // The vertex stream is a ring of segments of this size, each marked with
    // the last frame that wrote it.
    static constexpr GLsizeiptr kStreamSegmentBytes = GLsizeiptr(1) << 20;

private:
    struct STexture {
        GLuint name = 0;
        GLuint framebuffer = 0;  // made on first use as a target
        int width = 0, height = 0, kind = 0;
        std::vector<uint8_t> shadow;  // CPU copy behind Lock, made by the first Lock
        bool writeLocked = false;
        // Made without texels and not written yet: it reads as all zero, and
        // OpenGL is given those zeros only if it is drawn or drawn into first.
        // A picture written whole over it never costs them.
        bool blank = true;
    };
    // A shader program and which uniform set it holds.
    struct SProgram {
        GLuint id = 0;
        GLint uMatrix = -1, uPlanes = -1, uTexTransform = -1;
        int uniforms = -1;  // index into uniformSets; -1: stale
        bool tried = false; // built, or failed to build
    };
    // The shader inputs that stay constant over a run of draws.
    struct SUniforms {
        TMatrix4 matrix;  // vertex to clip space
        float planes[4][4];  // clip planes in the vertices' space
        float texTransform[4];
    };
    // What a run holds: quads (four-vertex strips, quad lists) or triangles.
    enum class ERunKind { Quads, Triangles };
    // Recorded draws of one kind under one set of states.
    struct SRun {
        int first = 0, count = 0;  // vertices in the store of its layout
        ERunKind kind = ERunKind::Triangles;
        bool white = true;    // every vertex is opaque white
        bool bounded = false; // its vertices carry the texture rectangle
        GLuint texture = 0;
        int blendMode = 0, filter = 0;
        int uniforms = 0;
    };

    bool screenFill = true;

    TGLDevice() = default;
    bool Init(SDL_Window* window);
    // Sends every recorded draw to OpenGL.
    void Flush();
    // How the current states sample, found when they have changed: the
    // texture a run under them draws with, and whether its draws need the
    // texture rectangle.
    void UpdateSampling();
    // Starts a run under the current states (UpdateSampling has seen them).
    void OpenRun(ERunKind kind, bool bounded);
    // The draw of count vertices must be recorded with its texture rectangle.
    bool NeedsBounds(const SVertex* v, int count) const;
    // Draw beyond its common case: a new run, another kind, more room.
    [[gnu::noinline]] void DrawRecorded(const SVertex* v, int count, int mode);
    // Quads (four vertices each) into runs of quads.
    void RecordQuads(const SVertex* v, int quads, bool bounded);
    // A recorded vertex of a bounded run: the engine's, and the texture
    // rectangle its quad or its draw of triangles spans (least u, v; most u,
    // v), which its pixels sample within.
    struct SRecordedVertex {
        SVertex v;
        float bounds[4];
    };
    // Copies n vertices, each with the rectangle given.
    static void RecordWithBounds(SRecordedVertex* out, const SVertex* v, int n, const float bounds[4]);
    // One quad's four vertices with the rectangle they span.
    static void RecordQuad(SRecordedVertex* out, const SVertex* v);
    // Vertices of one layout recorded since the last flush: the first count
    // (the array only grows, so recording writes in place).
    template <class T>
    struct SVertexStore {
        std::vector<T> items;
        size_t count = 0;
        // Room for n more.
        T* Append(int n)
        {
            if (count + n > items.size())
                Grow(n);
            T* out = items.data() + count;
            count += n;
            return out;
        }
        [[gnu::noinline]] void Grow(size_t n) { items.resize(std::max(items.size() * 2, count + n + 1024)); }
    };
    // Copies the recorded vertices into the stream buffer, the plain ones
    // first; each layout's first vertex's index there.
    void StreamVertices(GLint first[2]);
    // True when no frame the GPU may still be drawing reads the bytes
    // from..to of the stream buffer.
    bool StreamRangeIsFree(GLsizeiptr from, GLsizeiptr to) const;
    // A new stream buffer store of that size, all free.
    void NewStreamStore(GLsizeiptr bytes);
    void SendRun(const SRun& run, const GLint base[2]);
    void ApplyTarget();
    // Shows the whole back buffer; the next frame's buffer takes the window's size.
    void ShowWhole();
    // The window system sizes the back buffer only at the first drawing after
    // a whole frame was shown (Mesa's software path): a window resized since
    // keeps a buffer of the old size, and a frame shown from it would cover
    // part of the window and leave the rest as it was. Such a buffer is shown
    // cleared, so that the next frame is drawn at the window's size.
    void FitBackBuffer();
    // The window has the size the back buffer took (true where unknown).
    bool BufferFitsWindow() const;
    SUniforms CurrentUniforms() const;
    // Compiles and links one of the programs; false (with a message) when it fails.
    bool BuildProgram(int which);
    // The program a run is drawn with.
    SProgram& ProgramFor(const SRun& run);
    // The start's frames are shown: the leaner programs, whose code the
    // rasteriser compiles at their first draws, may be used.
    bool StartShown() const { return firstShownFrame && frameNumber > firstShownFrame + 1; }
    void ApplyUniforms(SProgram& p, int set);
    void ApplyBlend(int mode);
    // Binds the texture the last sent run used (after binding another one to fill it).
    void RestoreTextureBinding();
    STexture* Find(TTextureHandle texture);
    // Gives a blank texture its zeros before OpenGL reads or draws into it.
    void FillBlank(STexture& t);
    // A state the next draws use has changed.
    void StatesChanged() { ++stateVersion; }

    TGLApi gl;
    SDL_Window* window = nullptr;
    std::unique_ptr<TWindowPresenter> presenter;
    int screenWidth = 0, screenHeight = 0;
    // The back buffer still held the frame presented last after it was
    // shown; something was drawn on the screen since.
    bool backHolds = false, screenTouched = false;
    // The screen was set up again (a new size, mode or place, an expose)
    // after the frame in the back buffer was begun: it is not shown.
    bool staleScreen = false;
    // The window's size when the back buffer took it (the first screen clear
    // after a whole frame was shown); bufferSized false: not taken yet.
    // bufferResized: it was another size before.
    bool bufferSized = false, bufferResized = false;
    int bufferWidth = 0, bufferHeight = 0;
    // The frame being drawn differs from the one presented last only inside
    // this rectangle (GL's rows, from the bottom); drawn only there when
    // damageDrawn.
    bool damaged = false, damageDrawn = false;
    int damage[4] = {};
    // The programs by their two flags: the texture times the vertex colours
    // (else the texture alone, for white runs), and the texture rectangle
    // (for bounded runs).
    static constexpr int kColoured = 1, kBounded = 2;
    SProgram programs[4];
    // Something was drawn on the screen; the first frame presented with it (0: none yet).
    bool screenDrawn = false;
    unsigned firstShownFrame = 0;
    // The vertex arrays of the plain and the bounded layout.
    GLuint vertexArrays[2] = {0, 0};
    GLuint vertexBuffer = 0, quadIndices = 0;
    // Each flush writes its vertices after the last flush's into the vertex
    // buffer, going round to its start when full.
    GLsizeiptr streamBytes = 0, streamUsed = 0;
    std::vector<unsigned> segmentFrames;  // per segment; 0: never written
    GLsizeiptr streamPrevTo = 0;          // where the last upload ended
    GLuint samplers[2] = {0, 0};
    GLuint whiteTexture = 0;

    std::unordered_map<TTextureHandle, STexture> textures;
    TTextureHandle nextHandle = 1;

    // Current states, as the engine set them.
    TTextureHandle texture = 0;
    TTextureHandle target = 0;
    int blendMode = 0;
    int filter = 0;
    float texTransform[4] = {1, 1, 0, 0};
    TMatrix4 world, combined;
    float planes[4][4] = {};
    float pixel[4] = {0, 0, 1, 0};  // pixel-centre shift and y direction of the target
    bool uniformsChanged = true;
    unsigned stateVersion = 0;

    // States OpenGL has now; -1 or null: unknown.
    SProgram* sentProgram = nullptr;
    int sentLayout = -1;  // 1: bounded
    GLuint sentTexture = 0;
    int sentBlend = -1, sentFilter = -1;

    // Draws recorded since the last flush.
    SVertexStore<SVertex> plainVertices;
    SVertexStore<SRecordedVertex> boundedVertices;
    std::vector<SVertex> triangleVertices;  // a draw's triangles before they are recorded
    bool openQuads = false;                 // the last run is one of quads
    // What UpdateSampling found for the states of stateVersion samplingVersion:
    // the texture's name, and how a draw's texture coordinates tell whether
    // it needs the rectangle: never, always, or, mapped to texels by
    // texelScale and texelOffset, when a coordinate lies near a texel's edge.
    unsigned samplingVersion = ~0u;
    GLuint samplingTexture = 0;
    enum class EBounds { Never, Always, NearEdges } bounds = EBounds::Always;
    float texelScale[2] = {1, 1}, texelOffset[2] = {0, 0};
    std::vector<SRun> runs;
    std::vector<SUniforms> uniformSets;
    unsigned runVersion = 0;  // stateVersion when the last run started
    int drawCalls = 0;

    // The fences of the last presented frames, oldest at nextFence. A wait
    // gives up after a second: a lost frame is better than a hung game.
    static constexpr GLuint64 kFenceTimeoutNs = 1000000000;
    GLsync frameFences[kFramesInFlight] = {};
    unsigned fenceFrames[kFramesInFlight] = {};  // the frame each fence ends
    int nextFence = 0;
    // The frame being recorded (counted from 1 by Present) and the last one
    // the GPU is known to have finished.
    unsigned frameNumber = 1;
    unsigned completedFrame = 0;
};
