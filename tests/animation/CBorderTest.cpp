#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "animation/CBorder.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "engine/render/TSprite.h"
#include "engine/render/TTexture.h"

namespace {
void LoadBorder(CBorder& border, const std::map<std::string, std::string>& attrs)
{
    TXmlNode node("MODEL");
    for (const auto& [key, value] : attrs)
        node.AddAttribute(key, value);
    node.Flush();
    border.LoadXml(node);
}

// The positions of one run, in order along it.
std::vector<TVec2> Positions(const std::map<TSprite*, TVec2>& run)
{
    std::vector<TVec2> out;
    for (const auto& [sprite, at] : run)
        out.push_back(at);
    std::sort(out.begin(), out.end(), [](TVec2 a, TVec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    return out;
}

const std::map<std::string, std::string> kFrame{
    {"w", "100"}, {"h", "70"}, {"border_w", "10"}, {"border_h", "10"}, {"left", "0"}, {"top", "0"},
    {"right", "40"}, {"bottom", "40"}, {"border_left", "10"}, {"border_right", "40"}, {"border_top", "10"},
    {"border_bottom", "30"}, {"x", "500"}, {"y", "300"}};
} // namespace

TEST(CBorder, EdgeRunsTileFromTheFirstCorner)
{
    CBorder border(nullptr, "frame");
    EXPECT_TRUE(border.IsKindOf(CSpriteTransformModel::ClassId()));
    LoadBorder(border, kFrame);
    EXPECT_EQ(border.frameWidth, 100);
    // Tiles 30 wide: rem 90, 60, 30; the last one reaches over the right corner.
    EXPECT_EQ(Positions(border.topEdge), (std::vector<TVec2>{{-25, -30}, {5, -30}, {35, -30}}));
    EXPECT_EQ(Positions(border.bottomEdge), (std::vector<TVec2>{{-25, 30}, {5, 30}, {35, 30}}));
    // Tiles 20 high down 60: rem 60, 40, 20.
    EXPECT_EQ(Positions(border.leftEdge), (std::vector<TVec2>{{-45, -15}, {-45, 5}, {-45, 25}}));
    EXPECT_EQ(Positions(border.rightEdge), (std::vector<TVec2>{{45, -15}, {45, 5}, {45, 25}}));
    EXPECT_EQ(Positions(border.corners), (std::vector<TVec2>{{-45, -30}, {-45, 30}, {45, -30}, {45, 30}}));
    // A vertical tile is a strip of the corner column, not of the bottom row.
    TSprite* tile = border.leftEdge.begin()->first;
    int l, t, r, b;
    tile->GetSourceRect(l, t, r, b);
    EXPECT_EQ((std::vector<int>{l, t, r, b}), (std::vector<int>{0, 10, 10, 30}));
    // The right corners are given from their far side; the sprite keeps the pixels.
    for (const auto& [sprite, at] : border.corners)
        if (at.x > 0) {
            sprite->GetSourceRect(l, t, r, b);
            EXPECT_EQ(l, 30);
            EXPECT_EQ(r, 40);
        }
}

TEST(CBorder, PiecesFollowTheFrameAndAreRemadeOnReload)
{
    CBorder border(nullptr, "frame");
    LoadBorder(border, kFrame);
    border.Update(0);
    TSprite* corner = nullptr;
    for (const auto& [sprite, at] : border.corners)
        if (at.x < 0 && at.y < 0)
            corner = sprite;
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->x, 455);
    EXPECT_EQ(corner->y, 270);
    border.scale.Set(2);
    border.pos.Set(TVec2(0, 0));
    border.Update(0);
    EXPECT_EQ(corner->x, -90);
    EXPECT_EQ(corner->sx, 2);

    // Too short for a tile, or a tile of no length: no run, and no endless loop.
    auto small = kFrame;
    small["w"] = "10";
    small["border_top"] = "30";
    LoadBorder(border, small);
    EXPECT_TRUE(border.topEdge.empty());
    EXPECT_TRUE(border.bottomEdge.empty());
    EXPECT_TRUE(border.leftEdge.empty());
    EXPECT_EQ(border.corners.size(), 4u);
    border.Render();
}

TEST(CBorder, HugeFrameStopsEachRunAtItsTileBound)
{
    CBorder border(nullptr, "b");
    auto frame = kFrame;
    frame["w"] = "1e12";
    testing::internal::CaptureStderr();
    LoadBorder(border, frame);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(border.topEdge.size(), 2048u);
    EXPECT_EQ(border.bottomEdge.size(), 2048u);
    EXPECT_NE(err.find("cut to 2048"), std::string::npos) << err;
}
