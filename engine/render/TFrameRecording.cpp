/*
 * Keeps a frame's device calls as a flat list of small ops, with their numbers, matrices and
 * vertices in side arrays, so the same calls can be sent again. The recorder at the end passes
 * calls to the real device and, on the way, adds states and draws to the frame or marks it
 * incomplete. SendTo plays the ops back in order, while TCursor folds them into single draws with
 * the states in force. The comparisons rest on that cursor, so they see what is drawn under which
 * states, not how often a state was set.
 */
#include "engine/render/TFrameRecording.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/TTexture.h"

TFrameRecording::TFrameRecording() = default;
TFrameRecording::~TFrameRecording() = default;
TFrameRecording::TFrameRecording(TFrameRecording&&) noexcept = default;
TFrameRecording& TFrameRecording::operator=(TFrameRecording&&) noexcept = default;

void TFrameRecording::Clear()
{
    // The vectors keep their capacity, so a recording filled again seldom needs to allocate.
    ops.clear();
    floats.clear();
    matrices.clear();
    vertices.clear();
    textures.clear();
    draws = 0;
    // A frame counts as usable until something marks it, so a caller that wants an unusable one
    // must call MarkIncomplete after Clear, as BeginRecording does.
    complete = true;
    endState = SEndState();
    endRenderState = TRenderState();
    stackDepth = 0;
}

void TFrameRecording::AddTextureTransform(float su, float sv, float ou, float ov)
{
    // The index is taken before the insert, so it names the first of the four floats. An index
    // stays good when the vector reallocates; a pointer would not.
    ops.push_back({Op::TextureTransform, 0, static_cast<uint32_t>(floats.size()), 0});
    floats.insert(floats.end(), {su, sv, ou, ov});
}

void TFrameRecording::AddTransforms(const TMatrix4& world, const TMatrix4& projection, const TMatrix4& view)
{
    ops.push_back({Op::Transforms, 0, static_cast<uint32_t>(matrices.size()), 0});
    // The order world, projection, view is relied on by SendTo, TCursor and SBounds::Add, which
    // read the three by offset from first.
    matrices.push_back(world);
    matrices.push_back(projection);
    matrices.push_back(view);
}

void TFrameRecording::AddClip(const float planes[4][4], int mask)
{
    ops.push_back({Op::Clip, mask, static_cast<uint32_t>(floats.size()), 0});
    // All sixteen floats are kept whatever the mask, because readers copy or compare a full set.
    for (int i = 0; i < 4; ++i)
        floats.insert(floats.end(), planes[i], planes[i] + 4);
}

void TFrameRecording::AddDraw(const SVertex* v, int count, int mode)
{
    // An empty draw gets no op: its first could equal vertices.size(), and SendTo would then index
    // past the end.
    if (count <= 0)
        return;
    ops.push_back({Op::Draw, mode, static_cast<uint32_t>(vertices.size()), count});
    // The vertices are copied, so the caller may reuse its buffer at once.
    vertices.insert(vertices.end(), v, v + count);
    ++draws;
}

void TFrameRecording::NoteTexture(TTexture* texture)
{
    // Looking at the last entry first spares the search below when the same texture is noted
    // several times in a row.
    if (!textures.empty() && textures.back().GetRaw() == texture)
        return;
    if (std::any_of(textures.begin(), textures.end(), [texture](const auto& t) { return t.GetRaw() == texture; }))
        return;
    textures.emplace_back(texture);
}

void TFrameRecording::SendTo(IRenderDevice& device) const
{
    // Only the device is touched here. endState and endRenderState are for the caller, which must
    // take them over afterwards so its own record matches the device again (see TRender::Replay).
    for (const SOp& op : ops) {
        switch (op.op) {
        case Op::Texture:
            device.SetTexture(static_cast<TTextureHandle>(op.value));
            break;
        case Op::TextureTransform: {
            const float* f = &floats[op.first];
            device.SetTextureTransform(f[0], f[1], f[2], f[3]);
            break;
        }
        case Op::Blend:
            device.SetBlendMode(op.value);
            break;
        case Op::Filter:
            device.SetFilter(op.value);
            break;
        case Op::Transforms:
            device.SetTransforms(matrices[op.first], matrices[op.first + 1], matrices[op.first + 2]);
            break;
        case Op::Clip: {
            float planes[4][4];
            std::copy_n(&floats[op.first], 16, &planes[0][0]);
            device.SetClipPlanes(planes, op.value);
            break;
        }
        case Op::Draw:
            device.Draw(&vertices[op.first], op.count, op.value);
            break;
        }
    }
}

// Walks a frame's calls from draw to draw, keeping the states in force.
class TFrameRecording::TCursor {
public:
    // The draws handed out point into the recording's arrays, so it must outlive them and not be
    // added to or cleared meanwhile.
    explicit TCursor(const TFrameRecording& recording) : frame(recording) {}

    // The next draw with its states; false at the end.
    bool Next(SDrawn& out)
    {
        // States gather in drawn and are not reset between calls, so a draw inherits what earlier
        // ones were made under. States set after the last draw are read but reported with none.
        for (; next < frame.ops.size(); ++next) {
            const SOp& op = frame.ops[next];
            switch (op.op) {
            case Op::Texture:
                drawn.texture = static_cast<TTextureHandle>(op.value);
                break;
            case Op::TextureTransform:
                drawn.textureTransform = &frame.floats[op.first];
                break;
            case Op::Blend:
                drawn.blend = op.value;
                break;
            case Op::Filter:
                drawn.filter = op.value;
                break;
            case Op::Transforms:
                drawn.transforms = &frame.matrices[op.first];
                break;
            case Op::Clip:
                drawn.clipMask = op.value;
                drawn.clipPlanes = &frame.floats[op.first];
                break;
            case Op::Draw:
                drawn.vertices = &frame.vertices[op.first];
                drawn.count = op.count;
                drawn.mode = op.value;
                // The return skips the loop's own step; without this one the same draw would come
                // back forever.
                ++next;
                out = drawn;
                return true;
            }
        }
        return false;
    }

private:
    const TFrameRecording& frame;
    size_t next = 0;
    SDrawn drawn;
};

void TFrameRecording::ForEachDraw(const std::function<void(const SDrawn&)>& visit) const
{
    TCursor cursor(*this);
    SDrawn drawn;
    while (cursor.Next(drawn))
        visit(drawn);
}

namespace {

bool SameBytes(const void* a, const void* b, size_t bytes)
{
    // The first test also covers a state that neither frame set (both null); set in only one, it
    // differs. Bytes are stricter than float equality: 0 and -0 count as different.
    return a == b || (a && b && std::memcmp(a, b, bytes) == 0);
}

// The same draw under the same states.
bool SameDraw(const TFrameRecording::SDrawn& a, const TFrameRecording::SDrawn& b)
{
    // The counts must be compared first, since a.count also sizes the read of b's vertices at the
    // end.
    return a.count == b.count && a.mode == b.mode && a.texture == b.texture && a.blend == b.blend &&
           a.filter == b.filter && a.clipMask == b.clipMask &&
           SameBytes(a.textureTransform, b.textureTransform, 4 * sizeof(float)) &&
           SameBytes(a.transforms, b.transforms, 3 * sizeof(TMatrix4)) &&
           SameBytes(a.clipPlanes, b.clipPlanes, 16 * sizeof(float)) &&
           SameBytes(a.vertices, b.vertices, sizeof(SVertex) * static_cast<size_t>(a.count));
}

// Screen bounds in pixels, rows from the top, of what draws cover.
struct SBounds {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool any = false, known = true;

    // Takes in a draw's vertices (p · world · view · projection, as the
    // device places them); a vertex behind the eye or off every number
    // makes the bounds unknown.
    void Add(const TFrameRecording::SDrawn& draw, int width, int height)
    {
        if (draw.count < 3)
            return;
        const TMatrix4 identity;
        const TMatrix4* m = draw.transforms;
        // Stored as world, projection, view but multiplied as world, view, projection, hence the
        // indices 0, 2, 1.
        const TMatrix4 full = m ? m[0] * m[2] * m[1] : identity;
        for (int i = 0; i < draw.count && known; ++i) {
            const SVertex& v = draw.vertices[i];
            const TVec4 clip = full.Transform(TVec4(v.x, v.y, v.z, 1));
            // Maps -1..1 to pixels, with y turned over: at 1280 × 768, a quotient of 0.5 gives x =
            // 960 and y = 192.
            const float x = (clip.x / clip.w + 1) * 0.5f * static_cast<float>(width);
            const float y = (1 - clip.y / clip.w) * 0.5f * static_cast<float>(height);
            // Written as !(w > 0) so that a NaN w fails too. The divisions above may already have
            // given infinity or NaN, but those values are dropped here.
            if (!(clip.w > 0) || !std::isfinite(x) || !std::isfinite(y)) {
                known = false;
                break;
            }
            // The first vertex sets the bounds outright; otherwise the initial zeros would stretch
            // them to the top left corner.
            left = any ? std::min(left, x) : x;
            right = any ? std::max(right, x) : x;
            top = any ? std::min(top, y) : y;
            bottom = any ? std::max(bottom, y) : y;
            any = true;
        }
    }
};

}  // namespace

bool TFrameRecording::SameDrawing(const TFrameRecording& other) const
{
    TCursor first(*this), second(other);
    SDrawn a, b;
    for (;;) {
        const bool more = first.Next(a);
        // Both cursors advance on each round, so a frame that ends earlier is noticed here, before
        // a stale draw is compared.
        if (more != second.Next(b))
            return false;
        if (!more)
            return true;
        if (!SameDraw(a, b))
            return false;
    }
}

bool TFrameRecording::DamageAgainst(const TFrameRecording& other, int width, int height, TRect& out) const
{
    if (width <= 0 || height <= 0)
        return false;
    std::vector<SDrawn> a, b;
    a.reserve(draws);
    b.reserve(other.draws);
    ForEachDraw([&a](const SDrawn& d) { a.push_back(d); });
    other.ForEachDraw([&b](const SDrawn& d) { b.push_back(d); });
    size_t begin = 0, end = 0;
    // Example: draws A B C D against A X C D give begin = 1 and end = 2, leaving B and X to be
    // measured.
    const size_t shorter = std::min(a.size(), b.size());
    while (begin < shorter && SameDraw(a[begin], b[begin]))
        ++begin;
    // The limit keeps the tail from overlapping the head. For A A against A A A, begin is 2 and
    // end stays 0, so the third A is still measured.
    while (end < shorter - begin && SameDraw(a[a.size() - 1 - end], b[b.size() - 1 - end]))
        ++end;
    SBounds bounds;
    // Both frames count: what the other one drew and this one no longer draws changes pixels as
    // well. Clip planes are ignored, so the area may be larger than needed, not smaller.
    for (const std::vector<SDrawn>* frame : {&a, &b})
        for (size_t i = begin; i + end < frame->size() && bounds.known; ++i)
            bounds.Add((*frame)[i], width, height);
    if (!bounds.known)
        return false;
    // Two pixels beyond: the half-pixel shift of pixel centres, filtering and rounding.
    constexpr float kMargin = 2;
    const auto clamp = [](float v, int most) {
        // Clamped while still a float, because converting a float beyond int's range is undefined.
        return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(most)));
    };
    // Edges round outwards: left 10.4 becomes 8 and right 99.2 becomes 102.
    out = bounds.any ? TRect(clamp(std::floor(bounds.left - kMargin), width),
                             clamp(std::floor(bounds.top - kMargin), height),
                             clamp(std::ceil(bounds.right + kMargin), width),
                             clamp(std::ceil(bounds.bottom + kMargin), height))
                     : TRect();
    // One smaller side is enough, so a full-width strip still counts as partial. When this is
    // false, out has been written all the same.
    return out.Width() < width || out.Height() < height;
}

// ---- the recording device ----

bool TFrameRecorder::Present()
{
    // Like the other methods here, this uses frame and inner unchecked; BeginRecording sets both
    // before the recorder becomes the device.
    frame->MarkIncomplete();
    return inner->Present();
}

bool TFrameRecorder::Reset(int width, int height, bool fullscreen)
{
    frame->MarkIncomplete();
    return inner->Reset(width, height, fullscreen);
}

void TFrameRecorder::Clear(uint32_t argb)
{
    frame->MarkIncomplete();
    inner->Clear(argb);
}

TTextureHandle TFrameRecorder::CreateTexture(int width, int height, int kind)
{
    frame->MarkIncomplete();
    return inner->CreateTexture(width, height, kind);
}

void TFrameRecorder::ReleaseTexture(TTextureHandle texture)
{
    frame->MarkIncomplete();
    inner->ReleaseTexture(texture);
}

uint8_t* TFrameRecorder::LockTexture(TTextureHandle texture, int& pitch, bool write)
{
    // Reading leaves the texture as it was, so only a lock for writing spoils the frame.
    if (write)
        frame->MarkIncomplete();
    return inner->LockTexture(texture, pitch, write);
}

void TFrameRecorder::WriteTexture(TTextureHandle texture, int x, int y, int width, int height, const uint8_t* rgba)
{
    frame->MarkIncomplete();
    inner->WriteTexture(texture, x, y, width, height, rgba);
}

void TFrameRecorder::SetTexture(TTextureHandle texture)
{
    // Only the handle is kept here; the texture object that Replay checks and stamps comes in
    // separately through NoteTexture.
    frame->AddTexture(texture);
    inner->SetTexture(texture);
}

void TFrameRecorder::SetTextureTransform(float su, float sv, float ou, float ov)
{
    frame->AddTextureTransform(su, sv, ou, ov);
    inner->SetTextureTransform(su, sv, ou, ov);
}

void TFrameRecorder::SetBlendMode(int mode)
{
    frame->AddBlend(mode);
    inner->SetBlendMode(mode);
}

void TFrameRecorder::SetFilter(int mode)
{
    frame->AddFilter(mode);
    inner->SetFilter(mode);
}

void TFrameRecorder::SetTransforms(const TMatrix4& world, const TMatrix4& projection, const TMatrix4& view)
{
    frame->AddTransforms(world, projection, view);
    inner->SetTransforms(world, projection, view);
}

void TFrameRecorder::SetClipPlanes(const float planes[4][4], int mask)
{
    frame->AddClip(planes, mask);
    inner->SetClipPlanes(planes, mask);
}

void TFrameRecorder::SetRenderTarget(TTextureHandle target)
{
    // Later draws are still recorded, but the ops hold no target change, so a replay would put
    // them on the wrong surface.
    frame->MarkIncomplete();
    inner->SetRenderTarget(target);
}

void TFrameRecorder::Draw(const SVertex* vertices, int count, int mode)
{
    frame->AddDraw(vertices, count, mode);
    // Forwarded even when AddDraw kept nothing, so the device gets the same calls as without a
    // recorder.
    inner->Draw(vertices, count, mode);
}
