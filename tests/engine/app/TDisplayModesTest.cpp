/*
 * Checks how ChooseFullscreenMode picks a fullscreen mode from the desktop's shape and a mode
 * list, and how DesktopFitsCanvas tests a desktop against 1280 x 768. Each case passes in its own
 * values, so the tests share nothing but the constant mode list.
 */
#include <gtest/gtest.h>

#include "engine/app/TDisplayModes.h"

namespace {
const std::vector<SDisplayMode> kModes = {
    {800, 600, 32}, {1024, 768, 32}, {1280, 720, 32}, {1280, 768, 32}, {1360, 768, 32},
    {1366, 768, 16}, {1600, 900, 32}, {1920, 1080, 32},
};
} // namespace

TEST(TDisplayModes, BlackBarsKeepTheDesktopMode)
{
    SDisplayMode desktop{1920, 1080, 32};
    EXPECT_EQ(ChooseFullscreenMode(desktop, kModes, true), desktop);
}

TEST(TDisplayModes, AspectOfTheDesktopPicksThe768LineMode)
{
    // 4:3 wants 1024 wide; 16:9 and 16:10 want the mode nearest 1280 × 768.
    EXPECT_EQ(ChooseFullscreenMode({1600, 1200, 32}, kModes, false), (SDisplayMode{1024, 768, 32}));
    EXPECT_EQ(ChooseFullscreenMode({1920, 1080, 32}, kModes, false), (SDisplayMode{1280, 768, 32}));
    EXPECT_EQ(ChooseFullscreenMode({1680, 1050, 32}, kModes, false), (SDisplayMode{1280, 768, 32}));
    // A 16-bit mode never counts, however well it fits.
    std::vector<SDisplayMode> deep = {{1360, 768, 32}, {1280, 768, 16}};
    EXPECT_EQ(ChooseFullscreenMode({1920, 1080, 32}, deep, false), (SDisplayMode{1360, 768, 32}));
}

TEST(TDisplayModes, WithoutA768LineModeTheTallestShorterOneWins)
{
    // 720 x 1280 and 1920 x 1080 are both taller than 768 lines, so 720 wins over 600 and 480,
    // wherever it stands in the list.
    std::vector<SDisplayMode> modes = {{640, 480, 32}, {1280, 720, 32}, {800, 600, 32}, {720, 1280, 32}, {1920, 1080, 32}};
    EXPECT_EQ(ChooseFullscreenMode({1920, 1080, 32}, modes, false), (SDisplayMode{1280, 720, 32}));
    std::vector<SDisplayMode> none = {{1920, 1080, 32}, {600, 800, 32}};
    // With no mode of 768 lines or fewer the result has height 1.
    EXPECT_EQ(ChooseFullscreenMode({1920, 1080, 32}, none, false).height, 1);
}

TEST(TDisplayModes, DesktopFitsCanvasOnlyWhenItHoldsTheWholeCanvas)
{
    EXPECT_TRUE(DesktopFitsCanvas({1280, 768, 32}));
    // One column short fails, however many lines there are to spare.
    EXPECT_FALSE(DesktopFitsCanvas({1279, 1024, 32}));
    EXPECT_FALSE(DesktopFitsCanvas({1366, 767, 32}));
}
