/*
 * Checks which pictures the insects load, how they are scaled and when the resting picture
 * replaces the flying one. The fixture writes small APNG files into a render sandbox, and the
 * insects find them through its animator. Settings reach an insect either directly, from an XML
 * node passed to LoadSettings, or through the animator's own model loading. Only the directly
 * built dragonfly is given a flight area and a resting place and is then stepped through flight
 * and landing.
 */
#include <gtest/gtest.h>

#include <set>

#include "animation/CInsect.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/ApngFormat.h"
#include "engine/render/TTexture.h"
#include "engine/util/TRandom.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace {
// A render sandbox holding the default insect pictures, each an opaque APNG
// of its own size so that a loaded picture can be told by its size.
struct TInsectPictures {
    TRenderSandbox render;
    CAnimator animator;
    TInsectPictures()
    {
        for (int n = 1; n <= 5; ++n) {
            Write("butt" + std::to_string(n) + ".apng", 48, 128);
            Write("butt" + std::to_string(n) + "_idle.apng", 40, 64);
        }
        Write("strekoza_green.apng", 96, 48);
        Write("strekoza_magenta.apng", 80, 40);
        Write("own.apng", 32, 16);
    }
    // Kept apart from the constructor because ASSERT_TRUE returns from its function on failure,
    // which needs a void function. The frame only points at the pixels, so rgba has to live until
    // WriteApng is done.
    void Write(const std::string& name, uint32_t w, uint32_t h)
    {
        std::vector<uint8_t> rgba(w * h * 4, 0xFF);
        SApngWriteFrame frame;
        frame.rgba = rgba.data();
        frame.width = w;
        frame.height = h;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(WriteApng(bytes, w, h, {frame}));
        render.sandbox.Dir().Write("assets/" + name, std::string(bytes.begin(), bytes.end()));
    }
};

// Builds the settings node from name and value pairs; Flush follows the last attribute, before an
// insect reads the node.
struct TElement {
    TXmlNode node{"ENTITY"};
    TElement(std::initializer_list<std::pair<const char*, const char*>> attributes = {})
    {
        for (const auto& [key, value] : attributes)
            node.AddAttribute(key, value);
        node.Flush();
    }
};

// Returns a placeholder for a null texture, so a failed load shows up as a failed comparison and
// not as a crash.
std::string PictureName(const TSafePointer<TTexture*>& p)
{
    TTexture* t = p.GetRaw();
    return t ? t->GetName() : std::string("(none)");
}

bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
} // namespace

TEST(CInsectPicture, ButterflyWearsOneOfFiveLooksRestingAndFlyingAndIsScaledToAboutSixtyFourUnits)
{
    TInsectPictures fx;
    std::set<std::string> looks;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        // The look and the scale are drawn from the engine's random generator, so a fixed seed
        // makes each round repeatable.
        EngineSrand(seed);
        CInsectButterfly b("butter", &fx.animator);
        TElement e;
        b.LoadSettings(e.node);
        std::string fly = PictureName(b.flyTexture), idle = PictureName(b.idleTexture);
        ASSERT_TRUE(EndsWith(fly, ".apng")) << fly;
        // Cuts the five characters of ".apng": a name ending in butt3.apng must pair with
        // butt3_idle.apng, never with the resting picture of another look.
        std::string stem = fly.substr(0, fly.size() - 5);
        EXPECT_EQ(idle, stem + "_idle.apng");
        EXPECT_EQ(b.GetTexture().GetRaw(), b.flyTexture.GetRaw());
        looks.insert(fly);
        // 0.8 to 1 of 64 units over a 128-pixel picture.
        EXPECT_GE(b.scale.Get(), 0.4f - 1e-6f);
        EXPECT_LE(b.scale.Get(), 0.5f + 1e-6f);
    }
    // Twelve seeds must give at least two looks, which rules out a fixed choice.
    EXPECT_GT(looks.size(), 1u);
    // A given scale stays (divided by the depth); given pictures replace the defaults.
    CInsectButterfly b("butter", &fx.animator);
    TElement e({{"scale", "0.7"}, {"distance", "2"}, {"texture", "own.apng"}, {"texture_idle", "own.apng"}});
    b.LoadSettings(e.node);
    // 0.7 / 2 = 0.35; the fitting to 64 units is not applied to a given scale.
    EXPECT_FLOAT_EQ(b.scale.Get(), 0.35f);
    EXPECT_TRUE(EndsWith(PictureName(b.flyTexture), "/own.apng"));
    // Both attributes name the same file, and both pointers lead to one shared texture.
    EXPECT_EQ(b.idleTexture.GetRaw(), b.flyTexture.GetRaw());
    // A small picture is never enlarged.
    TElement small({{"texture", "own.apng"}});
    // The same insect is loaded again without a scale: it is worked out afresh and does not keep
    // 0.35. Fitting the 32 × 16 picture to about 64 units would need a factor above 1, so it stops
    // at 1.
    b.LoadSettings(small.node);
    EXPECT_FLOAT_EQ(b.scale.Get(), 1);
}

TEST(CInsectPicture, DragonflyIsGreenUnlessMagentaAndRestsOnlyWithAGivenRestingPicture)
{
    TInsectPictures fx;
    struct Case {
        const char* type;
        const char* texture;
        const char* expected;
    } cases[] = {{"", "", "strekoza_green.apng"},
                 {"magenta", "", "strekoza_magenta.apng"},
                 {"blue", "", "strekoza_green.apng"},
                 {"magenta", "own.apng", "own.apng"}};
    // An unknown type such as blue falls back to green, and a given texture wins over the type.
    // The slash in the comparison makes the whole file name match, not just its ending.
    for (const Case& c : cases) {
        CInsectDragonfly d("dragon", &fx.animator);
        TElement e({{"type", c.type}, {"texture", c.texture}});
        d.LoadSettings(e.node);
        EXPECT_TRUE(EndsWith(PictureName(d.flyTexture), std::string("/") + c.expected)) << c.type << c.texture;
        EXPECT_EQ(d.GetTexture().GetRaw(), d.flyTexture.GetRaw());
        EXPECT_EQ(d.idleTexture.GetRaw(), nullptr);
    }
}

TEST(CInsectPicture, LandingShowsTheRestingPictureAndTakeOffTheFlyingOne)
{
    TInsectPictures fx;
    EngineSrand(4);
    CInsectDragonfly d("dragon", &fx.animator);
    TElement e({{"texture_idle", "own.apng"}, {"chance_idle", "1"}});
    d.LoadSettings(e.node);
    ASSERT_NE(d.idleTexture.GetRaw(), nullptr);
    d.AddIdleRect(400, 400, 410, 410);
    d.SetFlightArea(100, 100, 1000, 600);
    d.leaveTimer = 1000;
    int landings = 0;
    // At most 1200 steps of 1/60, that is 20 seconds, ending early at the second landing. The
    // state is noted before each update, so a change is caught in the very step that makes it. A
    // second landing also proves that the insect left its first rest.
    for (int step = 0; step < 20 * 60 && landings < 2; ++step) {
        int before = d.state;
        d.Update(1.0f / 60);
        if (before == CInsect::FlyToIdle && d.state == CInsect::Stay) {
            ++landings;
            EXPECT_EQ(d.GetTexture().GetRaw(), d.idleTexture.GetRaw());
            // The resting picture is 32 wide and the green flying one 96, so the sprite's size has
            // to change with the texture.
            EXPECT_EQ(d.GetWidth(), 32);
        }
        if (before == CInsect::Stay && d.state == CInsect::Fly) {
            EXPECT_EQ(d.GetTexture().GetRaw(), d.flyTexture.GetRaw());
        }
    }
    EXPECT_EQ(landings, 2);
    size_t draws = fx.render.device->draws.size();
    d.twice = true;
    d.Render();
    EXPECT_EQ(fx.render.device->draws.size(), draws + 2);
}

TEST(CInsectPicture, FactoryInsectLoadsItsPicturesButNeverFlies)
{
    TInsectPictures fx;
    fx.render.sandbox.Dir().Write(
        "assets/bugs.xml", R"(<ANIMATOR><MODEL type="insect_strekoza" id="bug" texture="strekoza_green.apng"
            texture_idle="butt1_idle.apng" flip="true" distance="2" scale="1" x="300" y="200"/></ANIMATOR>)");
    fx.animator.Load("bugs.xml", false);
    CInsect* bug = SafeCast<CInsect>(fx.animator.GetModel("bug"));
    ASSERT_NE(bug, nullptr);
    EXPECT_TRUE(EndsWith(PictureName(bug->flyTexture), "/strekoza_green.apng"));
    EXPECT_TRUE(EndsWith(PictureName(bug->idleTexture), "/butt1_idle.apng"));
    EXPECT_TRUE(bug->flip);
    EXPECT_FLOAT_EQ(bug->scale.Get(), 0.5f);
    // A minute of updates passes, yet the insect stays Inactive at the x and y of its XML. Its
    // scale is again the given one over the distance, 1 / 2.
    for (int step = 0; step < 120; ++step)
        fx.animator.Update(0.5f);
    EXPECT_EQ(bug->state, CInsect::Inactive);
    EXPECT_EQ(bug->pos.Get(), TVec2(300, 200));
}
