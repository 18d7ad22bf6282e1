/*
 * Builds skies from SKY elements and from a picture layer, and checks how the sky folder's picture
 * and models are fitted into the area. The fixture writes both picture folders, Load puts a view
 * around the given XML, and FirstSky and PosOf fetch what the tests measure. The numbers rest on
 * one rule: the area's height, at most the sky's width of 100, divided by that width is the scale
 * for heights, while x positions stay as they are.
 */
#include <gtest/gtest.h>

#include "animation/CAnimModel.h"
#include "animation/CCellSpriteModel.h"
#include "animation/CSkyModels.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/TXmlNode.h"
#include "tests/engine/data/XmlDump.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/views/GameRigs.h"
#include "views/CSky.h"

namespace {
// The folder "sky/": a sky picture 100 wide (halves "sky" and "sky+") and a
// description with a star at (30, 40) and a drifting cloud. The view "room"
// gets the layers "tall" (400 × 300 at (0, 0)) and "short" (400 × 50 at (0, 400)).
class CSkyTest : public ::testing::Test {
protected:
    CSkyTest()
    {
        rig.WritePictureFolder("sky", {{"sky", 0, 0, 100, 60}, {"sky+", 100, 0, 100, 60}});
        rig.WriteAsset("sky/sky.xml", R"(<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="sprite" id="star" x="30" y="40"/>
  <MODEL type="sky_cloud" id="cloud" x="10" y="20" speed="1"/>
</ANIMATOR>
)");
        // Each layer is given as x, y, width and height. The pointer is kept because the sky
        // changes the area layer itself, which the tests read back.
        picture = rig.WritePictureFolder("hall", {{"back", 0, 0, 64, 48}, {"tall", 0, 0, 400, 300},
                                                  {"short", 0, 400, 400, 50}, {"_@sky_top", 0, 600, 400, 40}});
        rig.quest->AddAsset("hall", picture);
    }
    CView* Load(const std::string& children)
    {
        TXmlNode root("file");
        ParseXml(R"(<VIEW name="hall" type="base">)" + children + "</VIEW>", root);
        TXmlNode* element = nullptr;
        root.NextChild(&element);
        auto* view = new CView(*element, rig.quest.get());
        // The new view is handed to the quest, both as a loaded view and as a child; no test
        // deletes it.
        rig.quest->AddLoadedView(view);
        rig.quest->AddChild(view);
        return view;
    }
    // Returns the first sky in entity order, or null when the view has none, so callers check the
    // result before using it.
    static CSky* FirstSky(CView& view)
    {
        for (const auto& entity : view.GetEntities())
            if (auto* sky = SafeCast<CSky>(entity.get()))
                return sky;
        return nullptr;
    }
    static TVec2 PosOf(CSky& sky, const char* model)
    {
        // The model must exist and have a position of this type; the result of the cast is used
        // directly.
        return SafeCast<CSpriteTransformModel>(sky.GetAnimator().GetModel(model))->pos.Get();
    }

    TRoomRig rig;
    TLayeredImage* picture = nullptr;
};
} // namespace

TEST_F(CSkyTest, TallAreaIsCutToTheSkysWidthAtScaleOne)
{
    CView* view = Load(R"(<SKY area="tall"/>)");
    CSky* sky = FirstSky(*view);
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->GetKind(), "SKY");
    EXPECT_EQ(sky->GetValue("pick"), "false");
    EXPECT_EQ(sky->GetValue("area"), "tall");
    EXPECT_EQ(sky->GetLevel(), 1);
    // The view's own layer is cut.
    EXPECT_EQ(picture->FindLayer("tall")->bottom, 100);
    // The area was 300 high and is cut to the sky's width of 100, so the scale is 100 / 100.
    EXPECT_FLOAT_EQ(sky->GetScale(), 1);
    auto* back = SafeCast<CBackSpriteAnimModel>(sky->GetAnimator().GetModelAt(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetName(), "sky");
    // The middle of the cut area, 400 x 100 at (0, 0).
    EXPECT_EQ(back->pos.Get(), TVec2(200, 50));
    EXPECT_EQ(back->scale.GetVector(), TVec2(1, 1));
    EXPECT_EQ(PosOf(*sky, "star"), TVec2(30, 40));
}

TEST_F(CSkyTest, ShortAreaSqueezesTheHeightsAndShiftsTheModels)
{
    CView* view = Load(R"(<SKY area="short"/>)");
    CSky* sky = FirstSky(*view);
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(picture->FindLayer("short")->bottom, 450);
    // A height of 50 is below the limit of 100, so the layer keeps its bottom at 450 and the scale
    // is 50 / 100.
    EXPECT_FLOAT_EQ(sky->GetScale(), 0.5f);
    auto* back = SafeCast<CBackSpriteAnimModel>(sky->GetAnimator().GetModelAt(0));
    ASSERT_NE(back, nullptr);
    // The middle of the area: 400 / 2 across and 400 + 50 / 2 down.
    EXPECT_EQ(back->pos.Get(), TVec2(200, 425));
    EXPECT_EQ(back->scale.GetVector(), TVec2(1, 0.5f));
    // Heights are scaled and then moved by the area's top: 400 + 40 * 0.5 = 420 for the star and
    // 400 + 20 * 0.5 = 410 for the cloud. The star's x stays 30.
    EXPECT_EQ(PosOf(*sky, "star"), TVec2(30, 420));
    EXPECT_FLOAT_EQ(PosOf(*sky, "cloud").y, 410);
    sky->Update(0.1f);
    sky->Draw();
}

TEST_F(CSkyTest, SkyNeverTakesAClickAndSavesItsValues)
{
    CView* view = Load(R"(<SKY area="short"/>)");
    CSky* sky = FirstSky(*view);
    ASSERT_NE(sky, nullptr);
    // The point is the middle of the sky, so the click is refused although it hits.
    EXPECT_FALSE(sky->OnClick(200, 425));
    TXmlNode saved("SKY");
    sky->Save(saved);
    // "pick" is saved too, although the element that made the sky named only the area.
    EXPECT_EQ(DumpXmlTree(saved), "SKY(id=,area=short,pick=false,)[]");
}

TEST_F(CSkyTest, SkyLayerOfThePictureMakesASkyAndAMissingAreaMakesAnEmptyOne)
{
    CView* view = Load("");
    view->CreateLayerEntities();
    CSky* sky = FirstSky(*view);
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->GetValue("area"), "_@sky_top");
    // The layer "_@sky_top" is 40 high, so 40 / 100.
    EXPECT_FLOAT_EQ(sky->GetScale(), 0.4f);
    // Capturing has to begin before Load, since the message that names the missing area is written
    // while the view is built.
    testing::internal::CaptureStderr();
    CView* other = Load(R"(<SKY area="nowhere"/>)");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("nowhere"), std::string::npos);
    CSky* empty = FirstSky(*other);
    ASSERT_NE(empty, nullptr);
    // Without an area no model is made, and Update and Draw must cope with the empty animator.
    EXPECT_EQ(empty->GetAnimator().GetModelCount(), 0);
    empty->Update(0.1f);
    empty->Draw();
}
