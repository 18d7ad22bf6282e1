#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <vorbis/vorbisfile.h>

// One OGG Vorbis file decoded as it is heard: a packet at a time into a small
// buffer, then converted to stereo float frames at the output rate (linear
// interpolation when the file's rate differs). Owned by its mixer stream.
class TOggSource {
public:
    TOggSource() = default;
    ~TOggSource();
    TOggSource(const TOggSource&) = delete;
    TOggSource& operator=(const TOggSource&) = delete;

    // False (and nothing kept open) when the file is missing or not Vorbis.
    bool Open(const std::string& path, int outputRate);
    // Back to the first frame.
    void Rewind();

    // Writes up to count stereo frames into out. With loop the file wraps at
    // its end and the output offset of each wrap is appended to wraps; without
    // it fewer frames than asked mean that the file has ended.
    int Render(float* out, int count, bool loop, std::vector<int>& wraps);

    int Channels() const { return channels; }
    long Rate() const { return rate; }
    int64_t TotalFrames() const { return totalFrames; }
    // Source frames already handed out since the last wrap or rewind.
    int64_t PlayedFrames() const { return played; }

private:
    // Decodes more frames after the unread ones; false when the file has ended
    // (and, with loop, could not be rewound).
    bool Fill(bool loop);
    void Compact();

    OggVorbis_File file{};
    bool open = false;
    int channels = 0;
    long rate = 0;
    int64_t totalFrames = 0;
    double step = 1.0;       // source frames per output frame
    std::vector<float> buf;  // stereo source frames
    size_t count = 0;        // valid frames in buf
    double phase = 0.0;      // read position in buf
    bool ended = false;      // the decoder has nothing more (without loop)
    std::vector<size_t> wrapAt;  // buffer positions where a wrap begins
    int64_t played = 0;
};
