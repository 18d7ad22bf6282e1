/*
 * Draws listed vertex buffers a second time, their alpha scaled by a level that moves over time
 * between minLevel and maxLevel. SetLit and SetPulse only choose the direction; Update moves the
 * level, and Render uses it while visible is set. Render writes the scaled alpha into the owners'
 * own vertices and puts the old one back after each draw.
 */
#include "animation/CHighlight.h"

#include <algorithm>

#include "engine/render/TRender.h"
#include "engine/render/TTexture.h"

namespace {
// The alpha byte of an ARGB vertex colour.
uint8_t AlphaOf(uint32_t color) { return static_cast<uint8_t>(color >> 24); }
uint32_t WithAlphaByte(uint32_t color, int alpha)
{
    // alpha must already lie in 0 to 255: 300 would lose its top bit and become 44.
    return (color & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) << 24);
}
void SetAlphas(SVertex* v, int count, int alpha)
{
    for (int i = 0; i < count; ++i)
        v[i].color = WithAlphaByte(v[i].color, alpha);
}
} // namespace

THighlightItem::THighlightItem(const TSafePointer<TTexture*>& texture_, TVertexBuffer* vertexBuffer_, int drawMode_,
                               int vertexCount_)
    : texture(texture_), vertexBuffer(vertexBuffer_), vertexCount(vertexCount_), drawMode(drawMode_)
{
}

CHighlight::CHighlight(float maxLevel_, float fadeInTime_, float fadeOutTime_)
    : fadeInTime(fadeInTime_), fadeOutTime(fadeOutTime_), maxLevel(maxLevel_)
{
}

CHighlight::~CHighlight() { registry.ReleaseAll(); }

void CHighlight::AddGeometry(const TSafePointer<TTexture*>& texture, TVertexBuffer* vertexBuffer, int drawMode,
                             int vertexCount)
{
    items.push_back(std::make_unique<THighlightItem>(texture, vertexBuffer, drawMode, vertexCount));
}

void CHighlight::RemoveGeometry(const TVertexBuffer* vertexBuffer)
{
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&](const std::unique_ptr<THighlightItem>& item) {
                                   return item->vertexBuffer == vertexBuffer;
                               }),
                items.end());
}

void CHighlight::SetLit(bool on)
{
    // pulse is left as it is: while it is on, switching off only turns the level downwards and the
    // swing goes on.
    if (on) {
        fadingIn = true;
        fadingOut = false;
        visible = true;
    } else {
        fadingOut = true;
        fadingIn = false;
    }
}

void CHighlight::SetPulse(bool on)
{
    if (on) {
        visible = true;
        pulse = true;
        fadingIn = true;
        fadingOut = false;
    } else {
        // Hands the level over to UpdateOnce, which fades from where the pulse stood and then
        // hides the glow.
        pulse = false;
        fadingOut = true;
        fadingIn = false;
    }
}

void CHighlight::Update(float dt)
{
    if (pulse)
        UpdatePulse(dt);
    else
        UpdateOnce(dt);
}

void CHighlight::UpdatePulse(float dt)
{
    if (fadingOut) {
        // The divisor grows with the level, so the fall starts slowly and quickens: at speed 1,
        // going from 1 to 0 takes about 1.5 × fadeOutTime.
        glowLevel -= dt * speed / (fadeOutTime * (1 + glowLevel));
        if (glowLevel < minLevel) {
            glowLevel = minLevel;
            fadingOut = false;
            fadingIn = true;
        }
    }
    // Reaching the bottom turns round at once: the rise starts in the same update.
    if (fadingIn) {
        // Slow near 0 and quicker near 1. The level has to stay below 2, where the divisor reaches
        // zero.
        glowLevel += dt * speed / (fadeInTime * (2 - glowLevel));
        if (glowLevel > maxLevel) {
            // The falling branch has already been passed, so the descent begins with the next
            // update.
            glowLevel = maxLevel;
            fadingIn = false;
            fadingOut = true;
        }
    }
}

void CHighlight::UpdateOnce(float dt)
{
    if (fadingOut) {
        // Unlike the pulse, a single fade ignores speed.
        glowLevel -= dt / (fadeOutTime * (1 + glowLevel));
        if (glowLevel <= minLevel) {
            glowLevel = minLevel;
            visible = false;
            fadingOut = false;
        }
    }
    if (fadingIn) {
        glowLevel += dt / (fadeInTime * (2 - glowLevel));
        if (glowLevel >= maxLevel) {
            // visible stays set, so the glow holds at this level until it is switched off.
            glowLevel = maxLevel;
            fadingIn = false;
        }
    }
}

void CHighlight::Render()
{
    if (!visible || !RenderContext)
        return;
    for (auto& item : items) {
        TVertexBuffer* buffer = item->vertexBuffer;
        // Limited to the buffer's own count, because the alphas are written into its vertices
        // below.
        int count = buffer ? std::min(item->vertexCount, buffer->count) : 0;
        // Nothing to draw, or a texture that is gone: skipped as a sprite without one.
        if (count <= 0 || !buffer->data || !item->texture.IsValid())
            continue;
        SVertex* v = buffer->data;
        // The first vertex's alpha stands for the whole piece: with 255 and a level of 0.5, every
        // vertex is drawn with 127.
        uint8_t a0 = AlphaOf(v[0].color);
        float a = a0 / 255.0f;
        // Levels outside 0..1 (bounds set by an owner) are clamped into the byte.
        SetAlphas(v, count, std::clamp(TruncToInt(a * glowLevel * 255), 0, 255));
        RenderContext->SetBlendMode(1);
        item->texture->Bind();
        // The last argument counts triangles: 6 vertices make 2 in a list, 4 make 2 in a strip.
        buffer->Draw(0, item->drawMode, item->drawMode == 0 ? count / 3 : count - 2);
        RenderContext->SetBlendMode(0);
        // Every vertex gets the first one's alpha back (a × 255 gives a0 again).
        SetAlphas(v, count, a0);
    }
}
