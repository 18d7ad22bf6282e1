#pragma once
#include <cstdint>
#include <string>

// Handle of one stream of the audio device; 0 is "no stream" and every call
// given 0 does nothing.
using TAudioStream = uint32_t;

// Called on the main thread with the user word given to SetEndProc.
using TAudioEndProc = void (*)(void* user);

// The sound card as the engine sees it. The asset manager starts it at
// start-up, pauses it while the application is inactive, resumes it and frees
// it at shutdown; sounds stream through it. The machine layer provides the real
// device; without one (SetAudioDevice never called, or null) the engine runs
// silent and every call is skipped.
//
// Streams: every stream decodes one OGG file from disk as it plays. Volumes are
// linear gains (0..1); every volume change is a slide over a time, which runs
// on the device's own clock whether or not the stream plays. Lengths and
// positions are in "bytes": 16-bit samples of all the file's channels at the
// file's own rate. The stream calls have do-nothing defaults, so that a device
// that only starts and stops (a test double) stays small.
class IAudioDevice {
public:
    virtual ~IAudioDevice() = default;
    // Opens the output at the given rate (stereo); false when no device can be opened.
    virtual bool Start(int frequency) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void Free() = 0;

    // Opens the file as a stopped stream at volume 1; 0 when it can't be opened.
    virtual TAudioStream CreateStream(const std::string& /*path*/) { return 0; }
    // Stops and closes the stream; its queued end notices are dropped.
    virtual void FreeStream(TAudioStream) {}
    // Starts or continues playing; with restart the stream starts from its beginning.
    virtual void PlayStream(TAudioStream, bool /*restart*/) {}
    virtual void StopStream(TAudioStream) {}
    virtual void PauseStream(TAudioStream) {}
    // A looping stream wraps at its end (each wrap still queues an end notice).
    virtual void SetStreamLoop(TAudioStream, bool /*loop*/) {}
    // Slides the volume from where it is to the given value over ms milliseconds
    // (a slide of 1 ms or less that is still running counts as finished).
    virtual void SlideVolume(TAudioStream, float /*volume*/, int /*ms*/) {}
    virtual bool IsSliding(TAudioStream) { return false; }
    virtual float GetVolume(TAudioStream) { return 0.0f; }
    // Length of the stream; -1 when there is no such stream.
    virtual int64_t GetLengthBytes(TAudioStream) { return -1; }
    // Position of the next byte to be heard; -1 when there is no such stream.
    virtual int64_t GetPositionBytes(TAudioStream) { return -1; }
    // Seconds of the stream's format; a negative byte count gives -1.
    virtual double BytesToSeconds(TAudioStream, int64_t /*bytes*/) { return -1.0; }
    virtual int64_t SecondsToBytes(TAudioStream, double /*seconds*/) { return -1; }
    // Installs the procedure run for each end (or wrap) of the stream, or
    // removes it (null), dropping notices already queued for the stream.
    virtual void SetEndProc(TAudioStream, TAudioEndProc /*proc*/, void* /*user*/) {}
    // Runs, in the order they happened, the end notices queued by the mixing
    // thread. Main thread only: the frame tick calls it (DeliverAudioNotices)
    // before anything else, so listeners never run beside the main thread.
    // Answers how many ran.
    virtual size_t DeliverNotices() { return 0; }
};

// The device in use, or null. Not owned.
IAudioDevice* AudioDevice();
void SetAudioDevice(IAudioDevice* device);

// The start of every frame tick: end-of-stream notices of the device in use
// reach their listeners here, on the main thread.
void DeliverAudioNotices();
