#include <gtest/gtest.h>

#include "engine/app/TMemoryReport.h"
#include "engine/assets/TAssetManager.h"
#include "engine/assets/TAssetMap.h"
#include "engine/render/TTexture.h"
#include "tests/engine/render/RenderTestSupport.h"

// The pictures held are the loaded textures of every asset map but the blank
// one, at the size the device holds them (a padded picture's power-of-two
// size); blank textures are counted apart; a texture let go leaves the report
// once its map has deleted it.
TEST(TMemoryReport, CountsThePicturesHeldByTheMapsAndTheBlankTexturesApart)
{
    TRenderSandbox env;
    env.WritePng("square.png", 4, 2, [](int, int) { return 0xFF0000FFu; });
    env.WritePng("odd.png", 300, 200, [](int, int) { return 0xFF0000FFu; });
    TSafePointer<TTexture*> square = env.manager->sharedMap->GetTexture("square");
    auto scene = std::make_unique<TAssetMap>();
    TSafePointer<TTexture*> odd = scene->GetTexture("odd");
    TSafePointer<TTexture*> target = env.manager->CreateTexture(64, 32, kTextureTarget, "");
    ASSERT_TRUE(square && odd && target);

    SMemoryReport report = TakeMemoryReport();
    ASSERT_EQ(report.pictures.size(), 2u);
    EXPECT_EQ(report.pictureBytes, (4 * 2 + 512 * 256) * 4u);
    EXPECT_EQ(report.blanks, 1);
    EXPECT_EQ(report.blankBytes, 64 * 32 * 4u);
    EXPECT_EQ(report.deviceTexels, report.pictureBytes + report.blankBytes);
    // The heap figure is the allocator's own (none under the sanitizers' allocator).
    EXPECT_EQ(report.HeapLimit(), report.pictureBytes + report.pictureBytes / 4 + (32u << 20));
    EXPECT_NE(FormatMemoryReport(report, "here").find("pictures held: 2"), std::string::npos);

    odd = nullptr;
    scene->Update(0);
    report = TakeMemoryReport();
    ASSERT_EQ(report.pictures.size(), 1u);
    EXPECT_EQ(report.pictures[0].name, "assets/square.png");
    EXPECT_EQ(report.pictureBytes, 4 * 2 * 4u);
}
