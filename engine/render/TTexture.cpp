#include "engine/render/TTexture.h"

#include "engine/render/TApngReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/assets/TAssetManager.h"
#include "engine/render/PictureDecodeAhead.h"
#include "engine/render/PictureFiles.h"
#include "engine/render/TFrameRecording.h"
#include "engine/render/TRender.h"
#include "engine/util/Log.h"
#include "engine/util/StartupTimes.h"
#include "engine/util/Time.h"
#include "engine/window/TRest.h"

namespace {

IRenderDevice* Device() { return RenderContext ? RenderContext->GetDevice() : nullptr; }

// Decodes the picture: packed bytes first, the loose file when the archives
// lack it; loose first for pictures listed as overlays (a picture decoded
// ahead was read the same way). The bytes are decoded where they were read into.
bool LoadPicture(const std::string& name, bool looseFirst, SPicture& picture)
{
    bool decoded = false;
    if (TakeDecodedAhead(name, looseFirst, picture, decoded))
        return decoded;
    SPictureBytes bytes;
    if (!ReadPictureBytes(name, looseFirst, bytes)) {
        LogError("render: picture not found: %s", name.c_str());
        return false;
    }
    return DecodePicture(bytes.data, bytes.size, name, picture);
}

}  // namespace

TTexture::TTexture(int w, int h, int textureKind) : width(w), height(h), kind(textureKind)
{
    name = std::to_string(reinterpret_cast<uintptr_t>(this));
    if (CreateDeviceTexture(w, h, textureKind))
        SetFlags(kAssetLoaded);
    else
        SetFlags(kAssetLoadFailed);
}

TTexture::~TTexture() { Unload(); }

bool TTexture::CreateDeviceTexture(int w, int h, int textureKind)
{
    IRenderDevice* device = Device();
    NoteScreenChange();
    handle = device ? device->CreateTexture(w, h, textureKind) : 0;
    return handle != 0;
}

void TTexture::Update(float dt)
{
    const int32_t now = AssetClockMs();
    if (lastUse != 0 && static_cast<uint32_t>(now - lastUse) > 1000u)
        SetFlags(kAssetIdle);
    else
        ClearFlags(kAssetIdle);
    StepAnimation(dt);
}

bool TTexture::Open(const std::string& path)
{
    InstallPictureReaders();
    TAssetManager* manager = AssetManager();
    TVec2 size = manager ? manager->GetImageSize(path) : TVec2();
    if (std::sqrt(size.x * size.x + size.y * size.y) == 0)
        return false;
    width = TruncToInt(size.x);
    height = TruncToInt(size.y);
    name = path;
    return true;
}

void TTexture::Load()
{
    TStartupScope timed(kStartupPictures);
    if (TestFlags(kAssetLoaded | kAssetLoadFailed))
        return;
    if (TestFlags(kAssetAnimated)) {
        // After a device loss the animation starts again from its file.
        if (!LoadAnimated(name))
            SetFlags(kAssetLoadFailed | kAssetUnreferenced);
        return;
    }
    if (usedRect.right != usedRect.left) {
        // A padded picture: the device texture first, the picture copied in.
        if (!CreateDeviceTexture(width, height, kTextureManaged)) {
            SetFlags(kAssetLoadFailed | kAssetUnreferenced);
            return;
        }
        SetFlags(kAssetLoaded);
        SPicture picture;
        // Undecodable: the texture keeps its blank content.
        if (LoadPicture(name, false, picture))
            CopyImageToRect(picture.Data(), usedRect.left, usedRect.top,
                            usedRect.left + picture.width, usedRect.top + picture.height);
        return;
    }
    SPicture picture;
    if (kind != kTextureManaged || !LoadPicture(name, ReadsLooseFirst(name), picture) ||
        !CreateDeviceTexture(picture.width, picture.height, kTextureManaged)) {
        SetFlags(kAssetLoadFailed | kAssetUnreferenced);
        return;
    }
    SetFlags(kAssetLoaded);
    CopyImageToRect(picture.Data(), 0, 0, picture.width, picture.height);
}

void TTexture::Unload()
{
    if (!TestFlags(kAssetLoaded))
        return;
    ClearFlags(kAssetLoaded);
    NoteScreenChange();
    if (IRenderDevice* device = Device(); device && handle) {
        RenderContext->ForgetDeviceTexture(handle);
        device->ReleaseTexture(handle);
    }
    handle = 0;
    animation.reset();
}

const TRect* TTexture::SelectedRegion() const
{
    return ActiveRegionTexture == static_cast<const void*>(this) ? ActiveTextureRegion : nullptr;
}

int TTexture::GetWidth() const
{
    const TRect* r = SelectedRegion();
    return r ? r->Width() : width;
}

int TTexture::GetHeight() const
{
    const TRect* r = SelectedRegion();
    return r ? r->Height() : height;
}

void TTexture::Bind()
{
    if (TestFlags(kAssetLoaded))
        BindLoaded();
}

void TTexture::StampUse()
{
    TRender* render = RenderContext;
    // lastUse only tells a texture unused for a second (Update): the first
    // bind of each frame stamps it with the time the frame began, sparing a
    // clock read per drawn texture. That time is never later than the clock
    // of an asset update that follows. Before the first frame, and without a
    // render context, every bind reads the clock (the asset update's own
    // while one runs, so that Update never sees a stamp later than its time).
    unsigned frame = render ? render->frameNumber : 0;
    if (frame == 0) {
        lastUse = AssetClockMs();
    } else if (frame != stampedFrame) {
        lastUse = render->frameStartMs;
        stampedFrame = frame;
    }
}

void TTexture::BindLoaded()
{
    StampUse();
    TRender* render = RenderContext;
    if (!render)
        return;
    if (TFrameRecording* recording = render->GetRecordingFrame()) {
        // A picture that moves on by itself cannot be shown again as it was.
        if (animation)
            recording->MarkIncomplete();
        recording->NoteTexture(this);
    }
    if (render->CurrentWindowHasCamera() && !TestFlags(kAssetKeepFilter))
        render->SetFilter(1);
    if (!handle)
        return;
    if (const TRect* r = SelectedRegion()) {
        float w = static_cast<float>(static_cast<unsigned>(width));
        float h = static_cast<float>(static_cast<unsigned>(height));
        render->SetDeviceTexture(handle, (r->right - r->left) / w, (r->bottom - r->top) / h, r->left / w,
                                 r->top / h);
    } else {
        render->SetDeviceTexture(handle, 1, 1, 0, 0);
    }
}

uint8_t* TTexture::Lock(int* pitch, bool write)
{
    if (!TestFlags(kAssetLoaded))
        return nullptr;
    SetFlags(kAssetLocked);
    if (write)
        NoteScreenChange();
    IRenderDevice* device = Device();
    int p = 0;
    uint8_t* bits = device ? device->LockTexture(handle, p, write) : nullptr;
    if (pitch)
        *pitch = bits ? p : 0;
    return bits;
}

void TTexture::Unlock()
{
    if (!TestFlags(kAssetLoaded))
        return;
    if (IRenderDevice* device = Device())
        device->UnlockTexture(handle);
    ClearFlags(kAssetLocked);
}

void TTexture::CopyImageToRect(const uint8_t* rgba, int left, int top, int right, int bottom)
{
    // The device takes the R, G, B, A rows as they are and clips them.
    NoteScreenChange();
    if (IRenderDevice* device = Device(); device && TestFlags(kAssetLoaded))
        device->WriteTexture(handle, left, top, right - left, bottom - top, rgba);
}

// Reads one texel into lastPixel; false when the texture cannot be locked.
bool TTexture::ReadTexel(float x, float y)
{
    float px = x, py = y;
    if (x >= 0 && x <= 1 && y >= 0 && y <= 1) {
        px = x * GetWidth();
        py = y * GetHeight();
    }
    // Wide and saturating: a point far off the picture (or an undefined one)
    // clamps to the edge instead of overflowing.
    long long ix = TruncToInt(px), iy = TruncToInt(py);
    if (const TRect* r = SelectedRegion()) {
        ix += r->left;
        iy += r->top;
    }
    int tw = 0, th = 0;
    Device()->GetTextureSize(handle, tw, th);
    ix = std::clamp<long long>(ix, 0, std::max(tw - 1, 0));
    iy = std::clamp<long long>(iy, 0, std::max(th - 1, 0));
    int pitch = 0;
    const uint8_t* bits = Lock(&pitch, false);
    if (!bits)
        return false;
    std::memcpy(&lastPixel, bits + static_cast<size_t>(iy) * pitch + static_cast<size_t>(ix) * 4, 4);
    Unlock();
    return true;
}

bool TTexture::IsOpaqueAt(float x, float y)
{
    if (!TestFlags(kAssetLoaded) || !Device())
        return true;
    return ReadTexel(x, y) && (lastPixel >> 24) != 0;
}

int TTexture::GetAlphaAt(float x, float y)
{
    if (!TestFlags(kAssetLoaded) || !Device())
        return 1;
    return ReadTexel(x, y) ? static_cast<int>(lastPixel >> 24) : 0;
}

void TTexture::GetPixelAt(float x, float y, uint32_t& out)
{
    if (TestFlags(kAssetLoaded) && Device() && ReadTexel(x, y))
        out = lastPixel;
}

namespace {

// The next power of two above n, or n itself when it is one.
int PaddedSide(int n)
{
    int p = static_cast<int>(std::pow(2.0f, static_cast<int>(std::log(static_cast<float>(n)) /
                                                            std::log(2.0f)) + 1));
    return p / n >= 2 ? n : p;
}

}  // namespace

std::unique_ptr<TTexture> PadToPowerOfTwo(const TTexture& picture)
{
    std::string pictureName = picture.GetName();
    SPicture decoded;
    if (picture.width <= 0 || picture.height <= 0 || !LoadPicture(pictureName, false, decoded))
        return nullptr;
    auto padded = std::make_unique<TTexture>();
    padded->width = PaddedSide(picture.width);
    padded->height = PaddedSide(picture.height);
    padded->usedRect = TRect(0, 0, picture.width, picture.height);
    padded->name = pictureName;
    if (!padded->CreateDeviceTexture(padded->width, padded->height, kTextureManaged))
        return nullptr;
    padded->SetFlags(kAssetLoaded);
    padded->CopyImageToRect(decoded.Data(), 0, 0, decoded.width, decoded.height);
    return padded;
}

void InstallPictureReaders()
{
    if (TAssetManager* manager = AssetManager()) {
        manager->pngSizeReader = ReadPngSize;
        manager->jpegSizeReader = ReadJpegSize;
    }
}
