#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/ApngFormat.h"

// The frames of one animated picture and the clock that steps through them;
// owned by the animated texture that shows it. Every frame is decoded into a
// cache when the reader is made, so a step is only a copy of pixels.
class TApngReader {
public:
    // Reads and decodes the file at path; IsValid tells whether that worked.
    explicit TApngReader(std::string path, bool preload = true);
    // Decodes an animation already in memory (from a packed archive); path
    // only names it in messages.
    TApngReader(std::string path, const std::vector<uint8_t>& bytes);

    bool IsValid() const { return !frames.empty(); }
    const std::string& GetPath() const { return path; }
    uint32_t GetWidth() const { return width; }
    uint32_t GetHeight() const { return height; }
    int GetFrameCount() const { return frameCount; }

    // Starts delivery again at frame 0.
    void Rewind();
    // The next frame of the order 0, 1, …, n − 1, 1, …, n − 1, …: frame 0 only
    // at the start. Null for a reader without frames. The record stays owned by
    // the reader.
    const TApngFrame* NextFrame();
    // Copies the frame at index (when it exists) into out; false otherwise.
    bool ReadFrame(int index, TApngFrame& out) const;

    // Adds dt (seconds, truncated to whole milliseconds) to the clock and calls
    // apply with every frame whose time has come, in order. Steps that would
    // only repeat whole cycles already written are skipped: replacing
    // rectangles is idempotent per cycle, so the picture ends the same.
    template <class Apply>
    void Step(float dt, Apply&& apply)
    {
        int steps = TakeSteps(dt);
        for (int i = 0; i < steps; ++i) {
            if (const TApngFrame* f = NextFrame())
                apply(*f);
        }
    }

    // The step period in milliseconds: the first frame's delay, for every frame.
    int16_t delay = 0;
    int elapsed = 0;

private:
    void Decode(const std::vector<uint8_t>& bytes);
    int TakeSteps(float dt);

    std::string path;
    uint32_t width = 0, height = 0;
    int frameCount = 0;
    int next = 0;
    std::vector<TApngFrame> frames;
};

// Writes a frame into locked texels (B, G, R, A; pitch bytes a row) of a
// texture of texWidth × texHeight at the frame's offset, replacing that
// rectangle; whatever falls outside the texture is left out.
void CopyFrameToTexels(const TApngFrame& frame, uint8_t* texels, int pitch, int texWidth, int texHeight);

// The period used when the first frame's delay is 0 or less, so that the
// clock can never step without end.
constexpr int kApngDefaultPeriodMs = 100;
