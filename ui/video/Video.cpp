#include "ui/video/Video.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "engine/assets/AssetPath.h"
#include "engine/assets/TAssetManager.h"
#include "engine/assets/TAssetMap.h"
#include "engine/audio/TSound.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlSource.h"
#include "engine/render/TSprite.h"
#include "engine/render/TTexture.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "ui/video/TVideoPlayer.h"
#include "ui/video/TVideoStream.h"

namespace {
constexpr int kDefaultRate = 24;
// Frame rates outside this range would stall a video or overflow its timing.
constexpr float kMinRate = 1.0f;
constexpr float kMaxRate = 1000.0f;
// Where and how large every video is placed on the canvas.
constexpr float kVideoX = 640.0f, kVideoY = 384.0f, kVideoScale = 1.3f;

// The file of a video name.
std::string VideoFile(const std::string& videoName) { return ResolveAssetPath("assets/" + videoName + ".webm"); }

// Every VIDEO element below the node, in document order: the last one named
// like the video gives its rate.
void ReadFrameRate(TXmlNode& node, const std::string& videoName, int& rate)
{
    TXmlNode* child = nullptr;
    while (node.NextChild(&child)) {
        if (!child->IsName("VIDEO")) {
            ReadFrameRate(*child, videoName, rate);
            continue;
        }
        if (child->GetAttribute("name") != videoName)
            continue;
        // A rate that is no number above 0 leaves the one before; it is truncated.
        rate = static_cast<int>(ReadPositive("video/framerate.xml", videoName, "rate", child->GetAttribute("rate"),
                                             {kMinRate, kMaxRate}, rate));
    }
}
} // namespace

Video::Video(CAnimator* owner_, const std::string& name_) : CSpriteAnimModel(owner_, name_, true, false) {}

Video::~Video()
{
    ReleaseStream();
    sound.reset();
}

bool Video::HasSeveralProcessors() { return threadsAllowed && std::thread::hardware_concurrency() > 1; }

void Video::LoadXml(TXmlNode& node)
{
    pos.Set(TVec2(kVideoX, kVideoY));
    scale.Set(kVideoScale);
    CSpriteAnimModel::LoadXml(node);
    std::string path = node.GetAttribute("path");
    if (!path.empty())
        Open(path);
    // Only an explicit "false" lets an animator-file video decode on a thread.
    threaded = node.GetAttribute("no_thread") == "false" && HasSeveralProcessors();
    Start();
}

void Video::SetVideo(const std::string& name_)
{
    pos.Set(TVec2(kVideoX, kVideoY));
    scale.Set(kVideoScale);
    Open(name_);
    threaded = HasSeveralProcessors();
    ShowFirstFrame();
}

void Video::ShowFirstFrame()
{
    TAssetManager* manager = AssetManager();
    if (stream || GetTexture() || !manager)
        return;
    // Quiet: a file that does not play is reported once, by the stream when the video starts.
    std::unique_ptr<TVideoPlayer> player = CreateVideoPlayer(VideoFile(videoName), kPlayerQuiet);
    if (!player || player->width <= 0 || player->height <= 0) {
        CloseVideoPlayer(player);
        return;
    }
    // A texture of its own: the stream clears the one it makes.
    TSafePointer<TTexture*> picture = manager->CreateTexture(player->width, player->height, kTextureDynamic, "");
    bool decoded = false;
    if (TTexture* texture = picture.Get()) {
        int pitch = 0;
        if (uint8_t* bits = texture->Lock(&pitch, true)) {
            decoded = pitch >= player->width * 4 && DecodeVideoFrame(*player, bits, pitch);
            texture->Unlock();
        }
    }
    CloseVideoPlayer(player);
    if (!decoded)
        return;
    SetTexture(picture);
    LogEvent("video", "first frame %s", videoName.c_str());
}

void Video::Open(const std::string& name_)
{
    rate = kDefaultRate;
    TXmlNode root;
    LoadXmlNode("video/framerate.xml", root);
    ReadFrameRate(root, name_, rate);
    videoName = name_;
    // Animators keep no asset map of their own: the sound shares the asset manager's.
    TAssetManager* manager = AssetManager();
    TAssetMap* map = manager ? manager->sharedMap.get() : nullptr;
    sound.reset(map ? map->GetSound(name_) : nullptr);
    Update(0);
}

void Video::Start()
{
    ReleaseStream();
    finished = false;
    bound = false;
    soundStarted = false;
    frameTimer = 0;
    stream = std::make_unique<TVideoStream>(VideoFile(videoName));
    LogEvent("video", "start %s", videoName.c_str());
    if (threaded) {
        try {
            decoder = std::thread(&TVideoStream::DecodeThread, stream.get());
        } catch (const std::system_error& e) {
            LogError("video: no decoding thread (%s); %s decodes in the frame update", e.what(),
                     videoName.c_str());
            threaded = false;
        }
    }
    Update(0);
}

void Video::Stop()
{
    StopSound();
    if (stream)
        stream->RequestStop();
}

bool Video::IsFinished()
{
    if (!stream)
        return true;
    if (!finished || !stream->IsClosed())
        return false;
    StopSound();
    return true;
}

void Video::StopSound()
{
    if (sound && (sound->IsPlaying() || sound->IsPaused()))
        sound->Stop();
}

void Video::ReleaseStream()
{
    // The thread holds the stream until it has closed it.
    if (decoder.joinable()) {
        if (stream)
            stream->RequestStop();
        decoder.join();
    }
    stream.reset();
}

void Video::Update(float dt)
{
    CSpriteAnimModel::Update(dt);
    if (!stream || finished)
        return;
    if (!bound && !BindTexture()) {
        // A stream that closed before it had a picture (a file that does not
        // play) ends the video here.
        if (stream->IsClosed())
            Finish();
        return;
    }
    // No restart once a stop was asked: the stop silences the video at once.
    if (stream->IsReady() && !stream->IsStopRequested() && sound && !sound->IsPlaying()) {
        sound->Play();
        if (!soundStarted)
            LogEvent("sound", "%s", videoName.c_str());
        soundStarted = true;
    }
    if (!threaded)
        stream->Pump();
    ShowDueFrames(dt);
    // After the file's end the frames decoded before it play out first.
    if (stream->IsClosed() && (stream->IsStopRequested() || !stream->HasWaitingFrame()))
        Finish();
}

void Video::Finish()
{
    finished = true;
    // The decoding side is done with the ring: join its thread, then free it.
    if (decoder.joinable())
        decoder.join();
    stream->ReleaseFrames();
    LogEvent("video", "finished %s", videoName.c_str());
}

bool Video::BindTexture()
{
    if (!threaded)
        stream->Open();
    TSafePointer<TTexture*> texture = stream->GetTexture();
    // A first frame shown before the start stays until the stream shows one:
    // the stream's new texture is blank until then.
    if (texture && !GetTexture())
        SetTexture(texture);
    if (!threaded && texture && !stream->IsReady())
        stream->StartInline();
    if (!texture) {
        // Without a thread nobody else would see the stop.
        if (!threaded && stream->IsStopRequested())
            stream->Close();
        return false;
    }
    bound = true;
    return true;
}

void Video::ShowDueFrames(float dt)
{
    frameTimer += dt;
    const float period = 1.0f / static_cast<float>(rate);
    const float due = std::floor(frameTimer / period);
    if (due < 1.0f)
        return;
    frameTimer -= period * due;
    // Dropping more than the ring holds changes nothing.
    const int drops = static_cast<int>(std::min(due - 1.0f, static_cast<float>(stream->GetFrameCount())));
    for (int i = 0; i < drops; ++i)
        stream->TakeFrame(nullptr, 0, 0);
    ShowFrame();
}

void Video::ShowFrame()
{
    // The stream's texture, made again when it was lost.
    TSafePointer<TTexture*> texture = stream->GetTexture();
    TTexture* t = texture.Get();
    if (!t) {
        stream->TakeFrame(nullptr, 0, 0);
        return;
    }
    int pitch = 0;
    uint8_t* bits = t->Lock(&pitch, true);
    const bool shown = stream->TakeFrame(bits, pitch, t->height) && bits;
    t->Unlock();
    if (!shown)
        return;
    ++shownFrames;
    // In place of a lost texture, or of the first frame shown before the start.
    if (GetTexture().GetRaw() != t)
        SetTexture(texture);
}
