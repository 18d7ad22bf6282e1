#include <gtest/gtest.h>

#include "engine/render/TApngReader.h"

namespace {

// An animation of n frames on a w × h canvas; frame i is a solid picture whose
// red byte is i (frames after the first may be a sub-rectangle).
std::vector<uint8_t> MakeAnimation(int n, uint16_t delayMs, uint32_t w = 4, uint32_t h = 4)
{
    std::vector<std::vector<uint8_t>> pixels;
    std::vector<SApngWriteFrame> frames;
    for (int i = 0; i < n; ++i) {
        pixels.emplace_back(size_t(w) * h * 4, uint8_t(0));
        for (size_t p = 0; p < pixels.back().size(); p += 4) {
            pixels.back()[p] = uint8_t(i);
            pixels.back()[p + 3] = 255;
        }
    }
    for (int i = 0; i < n; ++i) {
        SApngWriteFrame f;
        f.rgba = pixels[i].data();
        f.width = w;
        f.height = h;
        f.delayNum = delayMs;
        f.delayDen = 1000;
        frames.push_back(f);
    }
    std::vector<uint8_t> file;
    WriteApng(file, w, h, frames);
    return file;
}

// The frame indices (red bytes) delivered by one Step.
std::vector<int> StepOrder(TApngReader& reader, float dt)
{
    std::vector<int> order;
    reader.Step(dt, [&](const TApngFrame& f) { order.push_back(f.pixels[0]); });
    return order;
}

}   // namespace

TEST(TApngReader, FramesComeInOrderWithFrameZeroOnlyAtStart)
{
    TApngReader reader("walk.apng", MakeAnimation(4, 100));
    ASSERT_TRUE(reader.IsValid());
    std::vector<int> order;
    for (int i = 0; i < 10; ++i)
        order.push_back(reader.NextFrame()->pixels[0]);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 1, 2, 3, 1, 2, 3}));
    reader.Rewind();
    EXPECT_EQ(reader.NextFrame()->pixels[0], 0);
}

TEST(TApngReader, StepAdvancesByFirstFrameDelayAndSeveralInOneLongStep)
{
    TApngReader reader("walk.apng", MakeAnimation(4, 100));
    reader.NextFrame();   // frame 0 is shown at load
    EXPECT_TRUE(StepOrder(reader, 0.05f).empty());
    EXPECT_EQ(StepOrder(reader, 0.05f), (std::vector<int>{1}));
    EXPECT_EQ(StepOrder(reader, 0.35f), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(reader.elapsed, 50);
    EXPECT_EQ(StepOrder(reader, 0.05f), (std::vector<int>{2}));
}

TEST(TApngReader, ZeroPeriodStillEndsAndUsesDefault)
{
    TApngReader reader("fast.apng", MakeAnimation(3, 0));
    reader.NextFrame();
    EXPECT_EQ(reader.delay, 0);
    EXPECT_EQ(StepOrder(reader, kApngDefaultPeriodMs * 3 / 1000.0f).size(), 3u);
}

TEST(TApngReader, HugeStepSkipsWholeCyclesButEndsOnTheSameFrame)
{
    TApngReader reader("walk.apng", MakeAnimation(4, 10));
    reader.NextFrame();
    // 1e5 s at 10 ms is 10^7 steps; the cycle of 3 leaves 10^7 mod 3 = 1 extra.
    std::vector<int> order = StepOrder(reader, 100000.0f);
    ASSERT_FALSE(order.empty());
    EXPECT_LE(order.size(), 6u);
    EXPECT_EQ(order.back(), 1);
    EXPECT_EQ(StepOrder(reader, 0.01f), (std::vector<int>{2}));
}

TEST(TApngReader, SingleFrameNeverStepsNorReadsPastItsCache)
{
    TApngReader reader("still.apng", MakeAnimation(1, 100));
    ASSERT_EQ(reader.GetFrameCount(), 1);
    EXPECT_EQ(reader.NextFrame()->pixels[0], 0);
    EXPECT_TRUE(StepOrder(reader, 10.0f).empty());
    EXPECT_EQ(reader.NextFrame()->pixels[0], 0);
}

TEST(TApngReader, MissingOrBrokenFileGivesNoFrames)
{
    TApngReader missing("/nonexistent/none.apng");
    EXPECT_FALSE(missing.IsValid());
    EXPECT_EQ(missing.NextFrame(), nullptr);
    TApngReader broken("broken.apng", std::vector<uint8_t>{1, 2, 3});
    EXPECT_FALSE(broken.IsValid());
    EXPECT_TRUE(StepOrder(broken, 1.0f).empty());
}

TEST(TApngReader, SubRectangleFrameReplacesOnlyItsRectangle)
{
    // Canvas 4 × 3 of frame 0 (red 10); frame 1 is 2 × 2 at (1, 1) (red 20),
    // and reaches past the right edge of a 2-texel-wide texture.
    std::vector<uint8_t> texels(4 * 3 * 4, 0);
    TApngFrame full;
    full.width = 4; full.height = 3;
    full.pixels.assign(4 * 3 * 4, 10);
    TApngFrame part;
    part.width = 2; part.height = 2; part.x = 1; part.y = 1;
    part.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    CopyFrameToTexels(full, texels.data(), 16, 4, 3);
    CopyFrameToTexels(part, texels.data(), 16, 4, 3);
    auto texel = [&](int x, int y) { return &texels[size_t(y) * 16 + size_t(x) * 4]; };
    EXPECT_EQ(texel(0, 0)[0], 10);
    EXPECT_EQ(texel(3, 2)[0], 10);
    EXPECT_EQ(texel(0, 1)[0], 10);
    // R, G, B, A becomes B, G, R, A.
    EXPECT_EQ(std::vector<uint8_t>(texel(1, 1), texel(1, 1) + 4), (std::vector<uint8_t>{3, 2, 1, 4}));
    EXPECT_EQ(std::vector<uint8_t>(texel(2, 2), texel(2, 2) + 4), (std::vector<uint8_t>{15, 14, 13, 16}));

    std::vector<uint8_t> narrow(2 * 3 * 4, 0);
    CopyFrameToTexels(part, narrow.data(), 8, 2, 3);   // column 2 falls outside
    EXPECT_EQ(narrow[1 * 8 + 4], 3);
    EXPECT_EQ(narrow[2 * 8 + 4], 11);
}
