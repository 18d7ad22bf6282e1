#include "engine/render/TRestingDevice.h"

#include <algorithm>
#include <utility>

TRestingDevice::TRestingDevice(std::unique_ptr<IRenderDevice> device) : inner(std::move(device)) {}

void TRestingDevice::RecordStates(TFrameRecording& into) const
{
    const SStates& s = states;
    if (s.textureSet)
        into.AddTexture(s.texture);
    if (s.transformSet)
        into.AddTextureTransform(s.textureTransform[0], s.textureTransform[1], s.textureTransform[2],
                                 s.textureTransform[3]);
    if (s.blendSet)
        into.AddBlend(s.blend);
    if (s.filterSet)
        into.AddFilter(s.filter);
    if (s.transformsSet)
        into.AddTransforms(s.world, s.projection, s.view);
    if (s.clipSet)
        into.AddClip(s.clipPlanes, s.clipMask);
}

void TRestingDevice::Release()
{
    if (!open || !held)
        return;
    held = false;
    frameChanges = textureChanges;
    inner->Clear(clearColour);
    frame.SendTo(*inner);
}

void TRestingDevice::TextureChanged()
{
    Release();
    ++textureChanges;
}

bool TRestingDevice::Present()
{
    if (!open) {
        // Drawn straight onto the screen without a frame: what shows is unknown here.
        shownValid = false;
        ++presented;
        return inner->Present();
    }
    open = false;
    if (held) {
        if (shownValid && clearColour == shownClear && textureChanges == shownChanges && frame.SameDrawing(shown)) {
            // The device missed this frame's states; the engine counts them as sent.
            statesOnly.Clear();
            RecordStates(statesOnly);
            statesOnly.SendTo(*inner);
            ++leftOut;
            return true;
        }
        // With the same clear and textures, only where the draws differ can
        // the picture change: the device may draw and show that part alone.
        TRect damage;
        int width = 0, height = 0;
        inner->GetScreenSize(width, height);
        if (shownValid && clearColour == shownClear && textureChanges == shownChanges &&
            frame.DamageAgainst(shown, width, height, damage))
            inner->SetDamage(damage.left, damage.top, damage.Width(), damage.Height());
        frameChanges = textureChanges;
        inner->Clear(clearColour);
        frame.SendTo(*inner);
    }
    std::swap(frame, shown);
    shownClear = clearColour;
    shownChanges = frameChanges;
    ++presented;
    shownValid = inner->Present();
    return shownValid;
}

bool TRestingDevice::Reset(int width, int height, bool fullscreen)
{
    // A frame begun before is drawn for the screen as it was: it is not
    // shown (the device drops what it got of it). The device gets the states
    // it missed while the frame was held.
    if (open && held) {
        statesOnly.Clear();
        RecordStates(statesOnly);
        statesOnly.SendTo(*inner);
    }
    open = held = false;
    shownValid = false;
    return inner->Reset(width, height, fullscreen);
}

void TRestingDevice::Clear(uint32_t argb)
{
    if (target != 0) {
        TextureChanged();
        inner->Clear(argb);
        return;
    }
    // The screen cleared: a frame begins, held back until it is known to differ.
    open = true;
    held = true;
    clearColour = argb;
    frame.Clear();
    RecordStates(frame);
}

TTextureHandle TRestingDevice::CreateTexture(int width, int height, int kind)
{
    TextureChanged();
    return inner->CreateTexture(width, height, kind);
}

void TRestingDevice::ReleaseTexture(TTextureHandle texture)
{
    TextureChanged();
    inner->ReleaseTexture(texture);
}

uint8_t* TRestingDevice::LockTexture(TTextureHandle texture, int& pitch, bool write)
{
    if (write)
        TextureChanged();
    return inner->LockTexture(texture, pitch, write);
}

void TRestingDevice::WriteTexture(TTextureHandle texture, int x, int y, int width, int height, const uint8_t* rgba)
{
    TextureChanged();
    inner->WriteTexture(texture, x, y, width, height, rgba);
}

void TRestingDevice::SetTexture(TTextureHandle texture)
{
    states.texture = texture;
    states.textureSet = true;
    if (Recording())
        frame.AddTexture(texture);
    if (Forwarding())
        inner->SetTexture(texture);
}

void TRestingDevice::SetTextureTransform(float su, float sv, float ou, float ov)
{
    const float t[4] = {su, sv, ou, ov};
    std::copy_n(t, 4, states.textureTransform);
    states.transformSet = true;
    if (Recording())
        frame.AddTextureTransform(su, sv, ou, ov);
    if (Forwarding())
        inner->SetTextureTransform(su, sv, ou, ov);
}

void TRestingDevice::SetBlendMode(int mode)
{
    states.blend = mode;
    states.blendSet = true;
    if (Recording())
        frame.AddBlend(mode);
    if (Forwarding())
        inner->SetBlendMode(mode);
}

void TRestingDevice::SetFilter(int mode)
{
    states.filter = mode;
    states.filterSet = true;
    if (Recording())
        frame.AddFilter(mode);
    if (Forwarding())
        inner->SetFilter(mode);
}

void TRestingDevice::SetTransforms(const TMatrix4& world, const TMatrix4& projection, const TMatrix4& view)
{
    states.world = world;
    states.projection = projection;
    states.view = view;
    states.transformsSet = true;
    if (Recording())
        frame.AddTransforms(world, projection, view);
    if (Forwarding())
        inner->SetTransforms(world, projection, view);
}

void TRestingDevice::SetClipPlanes(const float planes[4][4], int mask)
{
    std::copy_n(&planes[0][0], 16, &states.clipPlanes[0][0]);
    states.clipMask = mask;
    states.clipSet = true;
    if (Recording())
        frame.AddClip(planes, mask);
    if (Forwarding())
        inner->SetClipPlanes(planes, mask);
}

void TRestingDevice::SetRenderTarget(TTextureHandle newTarget)
{
    // Drawing into a texture changes it.
    if (newTarget != 0)
        TextureChanged();
    inner->SetRenderTarget(newTarget);
    const bool backToScreen = target != 0 && newTarget == 0;
    target = newTarget;
    // The states set meanwhile went to the device only: the frame takes them all again.
    if (backToScreen && Recording())
        RecordStates(frame);
}

void TRestingDevice::Draw(const SVertex* vertices, int count, int mode)
{
    if (Recording())
        frame.AddDraw(vertices, count, mode);
    else if (target == 0)
        shownValid = false;
    if (Forwarding())
        inner->Draw(vertices, count, mode);
}

bool TRestingDevice::ReadPixels(int x, int y, int width, int height, uint8_t* bgra)
{
    // What is read is the frame as drawn so far.
    Release();
    return inner->ReadPixels(x, y, width, height, bgra);
}
