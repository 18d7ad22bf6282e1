#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "animation/CSpriteProgress.h"
#include "engine/render/TRestingDevice.h"
#include "engine/render/TSprite.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace {
// A 200 × 40 bar picture "bar" and an animator to load progress models into.
struct TProgressFixture {
    TRenderSandbox render;
    CAnimator animator;
    int loads = 0;
    TProgressFixture() { render.WritePng("bar.png", 200, 40, [](int, int) { return 0x00FF00FFu; }); }
    CSpriteProgress* Load(const std::string& attributes)
    {
        std::string file = "p" + std::to_string(++loads) + ".xml";
        render.sandbox.Dir().Write("assets/" + file, "<ANIMATOR><MODEL type=\"sprite_progress\" id=\"p\" " +
                                                         attributes + "/></ANIMATOR>");
        animator.Load(file, false);
        return SafeCast<CSpriteProgress>(animator.GetModel("p"));
    }
};

TRect Source(const TSprite& s)
{
    TRect r;
    s.GetSourceRect(r.left, r.top, r.right, r.bottom);
    return r;
}
} // namespace

TEST(CSpriteProgress, FillDirectionFollowsVertAndDegreeUncoversInPlace)
{
    TProgressFixture fx;
    struct SCase {
        const char* attributes;
        TVec2 position;
        TRect source;
    } cases[] = {
        // Horizontal: the left 50 pixels, centred where they lie in the whole bar.
        {R"(texture="bar" x="640" y="384" vert="true" degree="0.25")", {565, 384}, {0, 0, 50, 40}},
        {R"(texture="bar" x="640" y="384" vert="true" degree="1")", {640, 384}, {0, 0, 200, 40}},
        {R"(texture="bar" x="640" y="384" vert="true" degree="0")", {540, 384}, {0, 0, 0, 40}},
        // No "vert": fills from the bottom.
        {R"(texture="bar" x="640" y="384" degree="0.25")", {640, 399}, {0, 30, 200, 40}},
    };
    for (const SCase& c : cases) {
        CSpriteProgress* bar = fx.Load(c.attributes);
        ASSERT_NE(bar, nullptr) << c.attributes;
        EXPECT_TRUE(bar->IsKindOf(CSpriteAnimModel::ClassId()));
        EXPECT_EQ(bar->fullRect, TRect(0, 0, 200, 40)) << c.attributes;
        const TSprite& s = *bar->GetSprite();
        EXPECT_FLOAT_EQ(s.x, c.position.x) << c.attributes;
        EXPECT_FLOAT_EQ(s.y, c.position.y) << c.attributes;
        EXPECT_EQ(Source(s), c.source) << c.attributes;
        EXPECT_EQ(s.filterMode, 1);
    }
}

TEST(CSpriteProgress, DegreeChangesTakeEffectOnUpdate)
{
    TProgressFixture fx;
    CSpriteProgress* bar = fx.Load(R"(texture="bar" x="100" y="100" vert="true" degree="1")");
    ASSERT_NE(bar, nullptr);
    bar->degree.Set(0.5f);
    bar->Update(0.1f);
    EXPECT_EQ(Source(*bar->GetSprite()), TRect(0, 0, 100, 40));
    EXPECT_FLOAT_EQ(bar->GetSprite()->x, 50);
    // A second update at the same degree leaves it in place.
    bar->Update(0.1f);
    EXPECT_FLOAT_EQ(bar->GetSprite()->x, 50);
}

TEST(CSpriteProgress, BarMovedAndFilledInOneUpdateShowsTheWholePicture)
{
    // A full bar lies exactly where the plain sprite would: its picture must
    // still grow from the empty one even though the position then agrees.
    TProgressFixture fx;
    CSpriteProgress* bar = fx.Load(R"(texture="bar" x="100" y="100" vert="true" degree="0")");
    ASSERT_NE(bar, nullptr);
    bar->pos.Set(TVec2(300, 200));
    bar->degree.Set(1);
    bar->Update(0.1f);
    EXPECT_EQ(Source(*bar->GetSprite()), TRect(0, 0, 200, 40));
    EXPECT_FLOAT_EQ(bar->GetSprite()->x, 300);
}

TEST(CSpriteProgress, WithoutPictureItDrawsAsAPlainSprite)
{
    TProgressFixture fx;
    CSpriteProgress* bar = fx.Load(R"(texture="missing" x="100" y="100" degree="0.5")");
    ASSERT_NE(bar, nullptr);
    bar->Update(0.1f);
    EXPECT_FLOAT_EQ(bar->GetSprite()->x, 100);
    EXPECT_FLOAT_EQ(bar->GetSprite()->y, 100);
    EXPECT_FALSE(bar->GetSprite()->TestFlags(kSpriteSource));
}

// An update that has nothing new to show leaves the bar as it is, and a bar
// changed behind its back (moved, faded, flipped) is put back by the next.
TEST(CSpriteProgress, BarChangedDirectlyIsPutBackByTheNextUpdate)
{
    TProgressFixture fx;
    CSpriteProgress* bar = fx.Load(R"(texture="bar" x="100" y="100" vert="true" degree="0.5")");
    ASSERT_NE(bar, nullptr);
    TSprite& sp = *bar->GetSprite();
    const TRect source = Source(sp);
    const float x = sp.x, u = sp.bufferData[0].u;
    const std::function<void()> changes[] = {
        [&] { sp.x = 0; },
        [&] { sp.SetAlpha(0.5f); },
        [&] { sp.SetFlip(true, false); },
        [&] { sp.SetSourceRect(0, 0, 10, 10); },
    };
    for (const auto& change : changes) {
        change();
        bar->Update(0.1f);
        EXPECT_FLOAT_EQ(sp.x, x);
        EXPECT_EQ(Source(sp), source);
        EXPECT_EQ(sp.alpha, 1.0f);
        EXPECT_EQ(sp.bufferData[0].u, u);
    }
    bar->degree.Set(1);
    bar->Update(0.1f);
    EXPECT_EQ(Source(sp), TRect(0, 0, 200, 40));
}

// A slow fill, as the skip flask's over two minutes, changes its picture one
// pixel row (or column) at a time: between those steps each frame draws what
// the one on screen shows, so the game's device presents only the steps.
TEST(CSpriteProgress, ASlowFillIsPresentedOnlyWhenItsDrawnLevelChanges)
{
    for (const char* direction : {"", R"(vert="true")"}) {
        SCOPED_TRACE(direction);
        TProgressFixture fx;
        auto headless = std::make_unique<THeadlessDevice>();
        THeadlessDevice* screen = headless.get();
        RenderContext->CreateDevice(std::make_unique<TRestingDevice>(std::move(headless)));
        fx.render.device = screen;
        CSpriteProgress* bar = fx.Load(std::string(R"(texture="bar" x="640" y="384" degree="0" )") + direction);
        ASSERT_NE(bar, nullptr);
        // Ten frames a pixel of the 40 rows or 200 columns, then a rest at full.
        const int steps = *direction ? 2000 : 400;
        int levels = 0;
        TRect last(-1, -1, -1, -1);
        for (int i = 0; i <= steps + 10; ++i) {
            bar->degree.Set(static_cast<float>(std::min(i, steps)) / static_cast<float>(steps));
            bar->Update(1.0f / 60);
            if (!(Source(*bar->GetSprite()) == last)) {
                last = Source(*bar->GetSprite());
                ++levels;
            }
            RenderContext->ClearFrame();
            bar->Render();
            RenderContext->Present();
        }
        EXPECT_EQ(levels, *direction ? 201 : 41);
        EXPECT_EQ(screen->presents, levels);
        EXPECT_EQ(screen->draws.size(), static_cast<size_t>(levels));
    }
}
