// CDynamicObject: playback (frames, loops, reverse, fades, events) and drawing
// (mesh objects, bounds, hit tests, the render buffer).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "animation/CHighlight.h"
#include "engine/assets/TAssetManager.h"
#include "engine/render/TRender.h"
#include "engine/render/TTexture.h"
#include "engine/util/ICallBack.h"
#include "engine/util/Log.h"
#include "scene/dynamic/CDynEffect.h"
#include "scene/dynamic/CDynMaterial.h"
#include "scene/dynamic/CDynMeshObject.h"
#include "scene/dynamic/CDynamicObject.h"

namespace {
// The middle of a rectangle, by integer division, as a point; wide enough for any rectangle.
TVec2 IntegerCentre(const TRect& r)
{
    int64_t l = r.left, t = r.top;
    return TVec2(static_cast<float>(l + (r.right - l) / 2), static_cast<float>(t + (r.bottom - t) / 2));
}

// One update makes at most this many frame steps; the rest of a longer time
// is dropped instead of stalling the frame.
constexpr int kMaxStepsPerUpdate = 10000;
// FinishAnimation gives up after this many half steps.
constexpr int64_t kMaxFinishSteps = 1 << 18;
constexpr float kFlipSeconds = 0.1f;
constexpr int32_t kFlipMaterials = 3;
// Mesh objects at or below this alpha count as transparent for the bounds and centre queries.
constexpr int kBoundsMinAlpha = 10;
constexpr int kBufferWidth = 1024, kBufferHeight = 768;
} // namespace

// ---- playback ----

bool CDynamicObject::PlayAnimation(const std::string& animName)
{
    auto it = animations.find(animName);
    if (it == animations.end()) {
        LogErrorOnce("dynamic object \"%s\": no animation \"%s\"", name.c_str(), animName.c_str());
        return false;
    }
    CDynAnimation& a = it->second;
    currentAnimation = &a;
    frameCounter = 0;
    frameSpan = static_cast<int64_t>(a.end) - a.start;
    for (const auto& mesh : meshObjects)
        mesh->Play(a.start, a.end);
    for (const auto& [id, material] : materials)
        if (material->animated)
            material->Play(a.start, a.end);
    for (const auto& event : events) {
        event->fired = false;
        event->Reset();
    }
    return true;
}

void CDynamicObject::StartAnimation(const std::string& animName, bool hold)
{
    std::string target = animName;
    if (target.empty() && currentAnimation && !currentAnimation->next.empty())
        target = currentAnimation->next;
    if (!target.empty() && !FindAnimation(target)) {
        LogErrorOnce("dynamic object \"%s\": no animation \"%s\"", name.c_str(), target.c_str());
        return;
    }
    if (hold)
        eventsEnabled = false;
    if (currentAnimation)
        currentAnimation->stopLoop = false;
    if (!target.empty()) {
        PlayAnimation(target);
        SetReverse(false);
        if (hold)
            eventsEnabled = true;
        return;
    }
    // No follow-on animation: an ended one starts over (its events stay as
    // they are), one still running is played out.
    if (IsAtEnd())
        frameCounter = reverse ? frameSpan : 0;
    else
        FinishAnimation();
}

void CDynamicObject::FinishAnimation()
{
    eventsEnabled = false;
    float half = StepSeconds() * 0.5f;
    // A looping animation that is not told to stop, or an object without mesh
    // objects, never reaches its end: the loop is bounded by the half steps a
    // finite run needs from where the counter stands (a non-looping animation
    // may have run past its end the other way).
    int64_t distance = std::llabs(frameCounter) + std::llabs(frameSpan) + 2;
    int64_t limit = std::min<int64_t>(2 * distance + 2, kMaxFinishSteps);
    int64_t steps = 0;
    for (; !IsAtEnd() && steps < limit; ++steps)
        Update(half);
    if (steps == limit && !IsAtEnd())
        LogErrorOnce("dynamic object \"%s\": animation \"%s\" does not end; finishing stopped", name.c_str(),
                     currentAnimation ? currentAnimation->name.c_str() : "");
    Update(0);
    eventsEnabled = true;
}

bool CDynamicObject::IsAtEnd() const
{
    if (!currentAnimation)
        return true;
    if (currentAnimation->loop)
        return reverse ? frameCounter < 0 : frameCounter > frameSpan;
    return reverse ? frameCounter <= 0 : frameCounter >= frameSpan;
}

bool CDynamicObject::CheckPlaying()
{
    if (!IsAtEnd())
        return true;
    bool stopped = currentAnimation && currentAnimation->stopLoop;
    if (currentAnimation && currentAnimation->loop && !stopped)
        return true;
    frameTimer = 0;
    if (!stopped)
        Update(0);
    frameTimer = StepSeconds();
    return false;
}

void CDynamicObject::StopLoop()
{
    if (currentAnimation && currentAnimation->loop)
        currentAnimation->stopLoop = true;
}

void CDynamicObject::SetReverse(bool flag)
{
    reverse = flag;
    for (const auto& mesh : meshObjects)
        mesh->reverse = flag;
    for (const auto& [id, material] : materials)
        material->reverse = flag;
    Update(0);
}

void CDynamicObject::SetAnimSpeed(int ms) { frameTime = ms; }

void CDynamicObject::FadeOut(float speed, float target)
{
    fadingOut = true;
    fadingIn = false;
    fadeSpeed = speed;
    fadeTarget = target;
}

void CDynamicObject::FadeIn(float speed, float target)
{
    fadingIn = true;
    fadingOut = false;
    fadeSpeed = speed;
    fadeTarget = target;
}

float CDynamicObject::StepSeconds() const { return static_cast<float>(std::max(frameTime, 1)) / 1000.0f; }

void CDynamicObject::Update(float dt)
{
    if (!std::isfinite(dt))
        dt = 0;
    if (flipMode)
        UpdateFlip(dt);
    UpdateFade(dt);
    TrackTransform();
    if (meshObjects.empty())
        return;
    AdvanceFrames(dt);
    for (const auto& [effectName, effect] : effects)
        effect->Update(dt);
    if (dt != 0 && eventsEnabled)
        FireEvents();
}

void CDynamicObject::UpdateFlip(float dt)
{
    flipTimer += dt;
    if (flipTimer < kFlipSeconds)
        return;
    flipIndex = (flipIndex + 1) % kFlipMaterials;
    flipTimer = 0;
    for (const auto& mesh : meshObjects)
        mesh->materialId = flipIndex;
}

void CDynamicObject::UpdateFade(float dt)
{
    if (fadingOut) {
        float t = trans.Get() - fadeSpeed * dt;
        if (t <= fadeTarget) {
            t = fadeTarget;
            fadingOut = false;
        }
        trans.Set(t);
    }
    if (fadingIn) {
        float t = trans.Get() + fadeSpeed * dt;
        if (t >= fadeTarget) {
            t = fadeTarget;
            fadingIn = false;
        }
        trans.Set(t);
    }
}

// A change of "pos" alone is not looked at: it shows at the next change of
// angle or scale, or the next load.
void CDynamicObject::TrackTransform()
{
    float a = angle.Get(), s = scale.Get();
    TVec2 p = pos.Get();
    for (const auto& mesh : meshObjects) {
        if (a != mesh->angle) {
            mesh->angle = a;
            mesh->RebuildTransform(p);
        }
        if (s != mesh->scale) {
            mesh->scale = s;
            mesh->RebuildTransform(p);
        }
    }
}

void CDynamicObject::AdvanceFrames(float dt)
{
    float step = StepSeconds();
    bool loop = currentAnimation && currentAnimation->loop;
    frameTimer += dt;
    int steps = 0;
    while (frameTimer >= step) {
        if (++steps > kMaxStepsPerUpdate) {
            frameTimer = std::fmod(frameTimer, step);
            break;
        }
        frameTimer -= step;
        frameCounter += reverse ? -1 : 1;
        if (loop && !currentAnimation->stopLoop && IsAtEnd())
            frameCounter = reverse ? frameSpan : 0;
        for (const auto& mesh : meshObjects)
            mesh->Step(loop);
        for (const auto& [id, material] : materials)
            if (material->animated)
                material->Step(loop);
    }
    if (steps > 0)
        return;
    float f = interpolate ? frameTimer / step : 0;
    for (const auto& mesh : meshObjects)
        mesh->Interpolate(f);
    for (const auto& [id, material] : materials)
        if (material->animated)
            material->InBetween(f);
}

// Only the frame reached at the end of the update counts: an event on a frame
// that a multi-step update passes over does not fire.
void CDynamicObject::FireEvents()
{
    if (!currentAnimation)
        return;
    int64_t frame = GetCurrentFrame();
    for (const auto& event : events)
        if (!event->fired && event->frame == frame)
            event->Fire();
}

// ---- drawing and geometry ----

void CDynamicObject::Render()
{
    for (const auto& mesh : meshObjects) {
        mesh->Render();
        if (controller)
            controller->OnEvent(mesh.get());
    }
    if (CHighlight* h = highlight.GetRaw())
        h->Render();
    for (const auto& [effectName, effect] : effects)
        effect->Render();
}

void CDynamicObject::RenderObject(const std::string& objectName)
{
    for (const auto& mesh : meshObjects)
        if (mesh->name == objectName)
            mesh->Render();
}

void CDynamicObject::RenderToBuffer(TSafePointer<TTexture*>& out, TRect& rect, TVec2& centre,
                                   const std::string& objectName)
{
    TRect r = GetBounds(objectName, false);
    TAssetManager* manager = AssetManager();
    out = manager ? manager->CreateTexture(kBufferWidth, kBufferHeight, kTextureTarget, "buffer")
                  : TSafePointer<TTexture*>();
    if (RenderContext && RenderContext->PushRenderTarget(out)) {
        // The target's own world transform (its pixel alignment) stays behind the move.
        TMatrix4 move;
        move.Translate(-static_cast<float>(r.left), -static_cast<float>(r.top));
        RenderContext->SetTransforms(move * RenderContext->GetTransform(2), RenderContext->GetTransform(0),
                                     RenderContext->GetTransform(1));
        if (objectName.empty())
            Render();
        else
            RenderObject(objectName);
        RenderContext->PopRenderTarget();
    }
    rect = TRect(0, 0, TruncToInt(static_cast<double>(r.right) - r.left),
                 TruncToInt(static_cast<double>(r.bottom) - r.top));
    centre = IntegerCentre(r);
}

TRect CDynamicObject::GetBounds(const std::string& objectName, bool skipTransparent) const
{
    bool any = false;
    float left = 0, top = 0, right = 0, bottom = 0;
    for (const auto& mesh : meshObjects) {
        if (!objectName.empty() && mesh->name != objectName)
            continue;
        if (skipTransparent && mesh->GetFaceCount() > 0 && mesh->FirstAlpha() < kBoundsMinAlpha)
            continue;
        const SVertex* v = nullptr;
        int count = 0;
        TSafePointer<TTexture*> texture;
        mesh->GetGeometry(v, count, texture);
        for (int i = 0; i < count; ++i) {
            if (!any) {
                left = right = v[i].x;
                top = bottom = v[i].y;
                any = true;
                continue;
            }
            left = std::min(left, v[i].x);
            right = std::max(right, v[i].x);
            top = std::min(top, v[i].y);
            bottom = std::max(bottom, v[i].y);
        }
    }
    return any ? TRect(TruncToInt(left), TruncToInt(top), TruncToInt(right), TruncToInt(bottom)) : TRect();
}

void CDynamicObject::GetVisibleCenter(TVec2& out) const
{
    for (const auto& mesh : meshObjects) {
        if (mesh->GetFaceCount() == 0 || mesh->FirstAlpha() <= kBoundsMinAlpha)
            continue;
        out = IntegerCentre(GetBounds(mesh->name, true));
        return;
    }
}

bool CDynamicObject::HitTest(const TPoint& point)
{
    for (const auto& mesh : meshObjects)
        if (mesh->HitTest(point))
            return true;
    return false;
}

void CDynamicObject::AttachHighlight(CHighlight* h)
{
    if (!h || highlight.GetRaw())
        return;
    highlight = h;
    for (const auto& mesh : meshObjects)
        h->AddGeometry(mesh->texture, mesh->GetVertexBuffer(), kTriangleList, mesh->GetFaceCount() * 3);
}

void CDynamicObject::FadeOutSounds()
{
    for (const auto& [effectName, effect] : effects)
        if (CDynEffect_Sound* sound = SafeCast<CDynEffect_Sound>(effect.get()))
            sound->FadeOut();
}
