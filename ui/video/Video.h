#pragma once
#include <memory>
#include <string>
#include <thread>

#include "animation/CSpriteAnimModel.h"

class TSoundInstance;
class TVideoStream;

// The video model (type "video"): plays "assets/<name>.webm" into its sprite
// through the dynamic texture "video" at the video's frame rate, with the
// sound "<name>" as its sound track. Made by animator files or by the video
// window; its owner deletes it. With several processors (and unless an
// animator file asks otherwise) a thread of its own decodes ahead; the model
// joins that thread before it lets the stream go.
class Video : public CSpriteAnimModel {
    QM_CLASS(Video, CSpriteAnimModel)
public:
    Video(CAnimator* owner, const std::string& name);
    ~Video() override;

    // Animator files: "pos" (640, 384) and "scale" 1.3, then the sprite's
    // attributes; "path" names the video, "no_thread" exactly "false" allows a
    // decoding thread; then the video starts.
    void LoadXml(TXmlNode& node) override;
    void Update(float dt) override;
    // Opens the stream of the named video (and its decoding thread when threaded).
    virtual void Start();
    // Silences the sound at once and asks the stream to stop; the video
    // finishes once the decoding side has closed.
    virtual void Stop();

    // The video window's set-up: placed and opened, threaded when the machine
    // has several processors, not started, its first frame shown.
    void SetVideo(const std::string& videoName);
    // Before the start: decodes the first frame of the file here and shows it,
    // so that a fade into the video fades in its picture, not a blank one;
    // the started stream's first shown frame takes its place. Nothing, and
    // nothing printed, when the file does not play: the stream reports it.
    void ShowFirstFrame();
    // Names the video: its frame rate from "video/framerate.xml" (24 without
    // an entry) and its sound track.
    void Open(const std::string& videoName);
    // True without a stream, or once the stream has closed and the model has
    // shown the frames decoded before the end (none after a stop); then the
    // sound is stopped too.
    bool IsFinished();

    TVideoStream* GetStream() const { return stream.get(); }
    TSoundInstance* GetSound() const { return sound.get(); }
    const std::string& GetVideoName() const { return videoName; }
    int GetRate() const { return rate; }
    bool IsThreaded() const { return threaded; }
    // Frames the model has shown (copied into its texture).
    int GetShownFrames() const { return shownFrames; }
    // Seconds since the last shown frame was due.
    float GetFrameTimer() const { return frameTimer; }

    // Whether a decoding thread may be used: more than one processor, and
    // threads allowed.
    static bool HasSeveralProcessors();
    // False: every video decodes in the frame update. A recorded run (the
    // scene runner) turns threads off: a thread decodes at the machine's pace,
    // so on a loaded machine a film would start and end later on the run's
    // fixed frame clock.
    static inline bool threadsAllowed = true;

private:
    // Gives the stream's texture to the sprite (opening the stream first
    // without a thread); false while there is no texture yet.
    bool BindTexture();
    // Drops the frames due since the last shown one and shows the last.
    void ShowDueFrames(float dt);
    void ShowFrame();
    // The stream has closed: joins the decoding thread and frees the ring.
    void Finish();
    void StopSound();
    // Stops and joins the decoding thread, then deletes the stream.
    void ReleaseStream();

    float frameTimer = 0;
    std::unique_ptr<TSoundInstance> sound;
    std::string videoName;
    int rate = 24;
    bool threaded = false;
    bool bound = false;
    bool soundStarted = false;
    std::unique_ptr<TVideoStream> stream;
    std::thread decoder;
    bool finished = false;
    int shownFrames = 0;
};
