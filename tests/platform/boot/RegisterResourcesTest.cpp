/*
 * Runs the start-up resource registration once on a headless device and checks what it leaves
 * behind: the window stack, the cursor state, cached pictures and text styles. The fixture brings
 * the global services up in its constructor and takes them down in its destructor, so registration
 * finds them ready and the checks read the same globals afterwards.
 */
#include "engine/app/TStartupResources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/app/IGameFlow.h"
#include "engine/assets/TAssetManager.h"
#include "engine/render/TRender.h"
#include "engine/text/TFontManager.h"
#include "engine/text/TTextStyle.h"
#include "engine/window/TCursorManager.h"
#include "engine/window/TWindowManager.h"
#include "platform/headless/THeadlessDevice.h"
#include "quest/CGameFlow.h"
#include "quest/Menu.h"
#include "screens/menus/Logo.h"
#include "tests/support/TestSupport.h"

namespace {
// The engine's services on a headless device, reading the bundled data folder.
class TBootFixture {
public:
    TBootFixture()
    {
        // The folder changes before any manager exists, so relative paths used from here on
        // resolve inside the data folder.
        std::filesystem::current_path(SourceDir() / "data");
        CreateAssetManager();
        TRender::Create();
        RenderContext->CreateDevice(std::make_unique<THeadlessDevice>());
        CreateFontManager();
        FontManager->LoadFonts();
        CreateWindowManager();
        GameFlow = &flow;
    }
    ~TBootFixture()
    {
        // Windows go first, while the game flow, fonts and assets they may use still exist; the
        // flow member itself outlives this whole body.
        DestroyWindowManager();
        GameFlow = nullptr;
        DestroyFontManager();
        DestroyAssetManager();
        TRender::Destroy();
        // These globals outlive the fixture, so a later test in the same process would otherwise
        // inherit this cursor state.
        CursorMode.clear();
        CursorAnimator = nullptr;
        SoftwareCursorVisible = true;
    }

    TSandbox sandbox;
    CGameFlow flow;
};
} // namespace

TEST(RegisterResources, StartLeavesLogoOverMenuAndTheDefaultCursor)
{
    TBootFixture boot;
    RegisterResources();

    // Stops here on a wrong count, since the next lines index both entries.
    ASSERT_EQ(ShownWindows.size(), 2u);
    EXPECT_NE(SafeCast<Menu>(ShownWindows[0]), nullptr);
    EXPECT_NE(SafeCast<Logo>(ShownWindows[1]), nullptr);
    EXPECT_EQ(WindowManager->TopWindow(), ShownWindows[1]);

    EXPECT_EQ(CursorMode, "default");
    EXPECT_FALSE(SoftwareCursorVisible);
    // Counted before the lookups below, because operator[] would insert an absent name and change
    // the size.
    EXPECT_EQ(CursorAnimators.size(), 8u);
    EXPECT_NE(CursorAnimators["away_down"].get(), CursorAnimators["arrow_down"].get());

    // Every preloaded folder is cached; the render target waits under its name.
    for (const char* folder : {"buttons/", "sky/", "view_back/mini_600_510/"})
        EXPECT_NE(AssetManager()->FindLayers(folder), nullptr) << folder;
    EXPECT_TRUE(AssetManager()->textureCache.count("buffer"));

    // The styles as the table gives them (green is R 171, G 192, B 137).
    TTextStyle* mainmenu = FontManager->GetStyle("mainmenu");
    ASSERT_NE(mainmenu, nullptr);
    EXPECT_EQ(mainmenu->fontName, "Radirizo");
    EXPECT_EQ(mainmenu->size, 32);
    // Packed with alpha on top, then R, G, B: 171 is AB, 192 is C0, 137 is 89.
    EXPECT_EQ(mainmenu->color, 0xFFABC089u);
    TTextStyle* propusk = FontManager->GetStyle("propusk");
    ASSERT_NE(propusk, nullptr);
    EXPECT_EQ(propusk->alignY, 2);
    EXPECT_EQ(propusk->alignX, 0);
    EXPECT_EQ(propusk->linePadding, -4);
}
