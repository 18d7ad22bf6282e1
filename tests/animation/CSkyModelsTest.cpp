#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "animation/CFlashLightModel.h"
#include "animation/CSkyModels.h"
#include "animation/ModelFactory.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "engine/render/TSprite.h"
#include "engine/render/TTexture.h"
#include "engine/util/TRandom.h"

namespace {
// A picture of a known size that needs no device: sprites only ask its size.
struct TFakePicture {
    TTexture texture;
    explicit TFakePicture(int w, int h = 50)
    {
        texture.width = w;
        texture.height = h;
    }
    TSafePointer<TTexture*> Pointer() { return TSafePointer<TTexture*>(&texture); }
};

// An element MODEL with the given attribute pairs.
void FillNode(TXmlNode& node, std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    for (auto& [key, value] : attributes)
        node.AddAttribute(key, value);
    node.Flush();
}

// The random start the models take while loading, drawn from a seed.
float RandomStart(uint32_t seed)
{
    EngineSrand(seed);
    return RandomFloat(0, 100);
}

// A sky model of type T on a picture w pixels wide, loaded from the
// attributes with the generator seeded first.
template <class T>
std::unique_ptr<T> LoadSky(CAnimator& animator, TFakePicture& picture, uint32_t seed,
                           std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    auto model = std::make_unique<T>(&animator, "sky");
    model->SetTexture(picture.Pointer());
    TXmlNode node("MODEL");
    FillNode(node, attributes);
    EngineSrand(seed);
    model->LoadXml(node);
    return model;
}
} // namespace

TEST(CSkyModels, FactoryMakesTheThreeKindsOnTheirChains)
{
    CAnimator animator;
    struct Case {
        const char* type;
        TClassId id;
        int filterMode;
    } cases[] = {
        {"sky_cloud", CSkyCloudModel::ClassId(), 1},
        {"sky_layer", CSkyLayerModel::ClassId(), 1},
        {"flash_light", CFlashLightModel::ClassId(), 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CHandle> made(MakeSkyModel(c.type, "m", animator));
        ASSERT_TRUE(made) << c.type;
        for (TClassId id : {c.id, CSpriteAnimModel::ClassId(), CSpriteTransformModel::ClassId(),
                            CAnimModel::ClassId(), CHandle::ClassId()})
            EXPECT_TRUE(made->IsKindOf(id)) << c.type;
        for (const Case& other : cases)
            EXPECT_EQ(made->IsKindOf(other.id), &other == &c) << c.type << " as " << other.type;
        auto* model = static_cast<CSpriteAnimModel*>(made.get());
        EXPECT_EQ(model->GetSprite()->filterMode, c.filterMode) << c.type;
        EXPECT_EQ(model->GetOwner(), &animator);
        EXPECT_EQ(made->FindByPath("ltrans") != nullptr, c.id == CFlashLightModel::ClassId()) << c.type;
    }
    std::unique_ptr<CHandle> layer(MakeSkyModel("sky_layer", "m", animator));
    EXPECT_NE(dynamic_cast<TTiledSprite*>(static_cast<CSkyLayerModel*>(layer.get())->GetSprite()), nullptr);
    EXPECT_EQ(MakeSkyModel("sprite", "m", animator), nullptr);
    // The factory routes the names here.
    std::unique_ptr<CHandle> routed(CAnimator::CreateModel("flash_light", "m", animator));
    EXPECT_TRUE(routed && routed->IsKindOf(CFlashLightModel::ClassId()));
}

TEST(CSkyCloudModel, DriftsAndWrapsAtThePictureWidthBeyondTheSky)
{
    struct Case {
        const char* speed;
        const char* skyWidth;
        const char* scale;
        float from, dt, to;
    } cases[] = {
        {"2", "", "", 100, 1, 120},           // 20 units per second to the right
        {"2", "", "", 1460, 0.5f, 1470},      // short of 1280 + 200
        {"2", "", "", 1470, 0.5f, -200},      // reaches 1480: back in from the left
        {"2", "", "", 1470, 5, -200},         // one wrap, the distance beyond dropped
        {"2", "", "2", 1470, 0.5f, -200},     // the picture's own width, not its scaled one
        {"-2", "", "", 100, 1, 80},           // to the left
        {"-2", "", "", -190, 0.5f, 1480},     // reaches -200: back in from the right
        {"-2", "800", "", -195, 1, 1000},     // across a narrower sky
        {"2", "800", "", 990, 0.5f, -200},
    };
    TFakePicture picture(200);
    CAnimator animator;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("speed ") + c.speed + " from " + std::to_string(c.from));
        auto cloud = LoadSky<CSkyCloudModel>(animator, picture, 1,
                                              {{"speed", c.speed}, {"sky_w", c.skyWidth}, {"scale", c.scale}});
        EXPECT_EQ(cloud->pictureWidth, 200);
        cloud->cloudX = c.from;
        cloud->Update(c.dt);
        EXPECT_FLOAT_EQ(cloud->cloudX, c.to);
        EXPECT_FLOAT_EQ(cloud->pos.Get().x, c.to);
        EXPECT_FLOAT_EQ(cloud->GetSprite()->x, c.to);
    }
}

TEST(CSkyCloudModel, StartsAtARandomPointOfItsWay)
{
    TFakePicture picture(200);
    CAnimator animator;
    float t = RandomStart(1000);
    auto slow = LoadSky<CSkyCloudModel>(animator, picture, 1000, {{"speed", "0.5"}, {"x", "100"}, {"y", "30"}});
    EXPECT_FLOAT_EQ(slow->pos.Get().x, 100 + 0.5f * t * 10);
    EXPECT_EQ(slow->pos.Get().y, 30);
    EXPECT_EQ(slow->skyWidth, 1280);

    // A start carried past the bound begins at the far side (seed 1000 draws more than 4 s).
    ASSERT_GT(t, 4);
    auto fast = LoadSky<CSkyCloudModel>(animator, picture, 1000, {{"speed", "2"}, {"x", "1400"}});
    EXPECT_EQ(fast->pos.Get().x, -200);

    // The backdrop's own placement: the way goes on from where "pos" stands.
    float t2 = RandomStart(2000);
    slow->pos.SetX(300);
    EngineSrand(2000);
    slow->StartAtRandomPhase();
    EXPECT_FLOAT_EQ(slow->pos.Get().x, 300 + 0.5f * t2 * 10);
}

TEST(CSkyCloudModel, StillCloudPinsPosUnlessItHasNoPicture)
{
    CAnimator animator;
    TFakePicture picture(200);
    auto still = LoadSky<CSkyCloudModel>(animator, picture, 1, {{"x", "400"}});
    still->pos.SetX(10);  // as an animation would
    still->Update(0.1f);
    EXPECT_EQ(still->pos.Get().x, 400);

    TFakePicture none(0, 0);
    auto blank = LoadSky<CSkyCloudModel>(animator, none, 1, {{"x", "400"}, {"speed", "3"}});
    EXPECT_EQ(blank->pictureWidth, 0);
    blank->pos.SetX(10);
    blank->Update(1);
    EXPECT_EQ(blank->pos.Get().x, 10);
}

TEST(CSkyLayerModel, OffsetPast6400StartsOverAndScrollsTheTexture)
{
    CAnimator animator;
    TFakePicture picture(200);
    float t = RandomStart(1000);
    auto layer = LoadSky<CSkyLayerModel>(animator, picture, 1000, {{"speed", "1"}});
    EXPECT_FLOAT_EQ(layer->offset, t * 10);

    struct Case {
        float from, dt, to;
    } cases[] = {
        {6390, 0.1f, 6400},  // exactly 6400 stays
        {6400, 0.1f, 0},     // past it: back to 0
        {6399, 10, 0},       // far past it: still 0
    };
    layer->speed = 10;
    for (const Case& c : cases) {
        layer->offset = c.from;
        layer->Update(c.dt);
        EXPECT_FLOAT_EQ(layer->offset, c.to) << c.from;
    }
    // Leftwards the offset falls without a bound.
    layer->speed = -10;
    layer->offset = -7000;
    layer->Update(1);
    EXPECT_FLOAT_EQ(layer->offset, -7100);

    // The picture scrolls by the offset even after a move restored the quad's
    // coordinates: offset 100 on a 200-pixel picture shifts u by a half.
    layer->speed = 0;
    layer->offset = 100;
    layer->pos.Set(TVec2(640, 100));
    layer->Update(0);
    TSprite* sprite = layer->GetSprite();
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(sprite->bufferData[i].u, sprite->vertices[i].u - 0.5f) << i;
}
