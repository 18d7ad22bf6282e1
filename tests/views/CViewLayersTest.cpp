/*
 * Tests how a CView turns the layer names of its picture into entities, how BindLayerVisual sets
 * up a visual from one layer, and how shadow entities draw and take clicks. Most tests write a
 * small picture folder into a rig, build a view on it through GardenView and look entities up by
 * the id that ends the layer name. Where a test loops over cases with a rig, it makes a new one
 * each time, so one case's assets and entities can't reach the next. The rig is declared before
 * the view because the view uses the rig's quest and must be destroyed first.
 */
#include <gtest/gtest.h>

#include "animation/CInsect.h"
#include "engine/assets/TAssetManager.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/assets/TTextureRef.h"
#include "engine/data/TXmlNode.h"
#include "quest/Menu.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"
#include "tests/support/TestSupport.h"
#include "tests/views/GameRigs.h"
#include "tests/views/ViewTestSupport.h"
#include "views/CShadowEntity.h"
#include "views/CView.h"

namespace {

// A view "garden" over a picture of the given layers, built by the rig's quest.
std::unique_ptr<CView> GardenView(TRoomRig& rig, const std::vector<TTestPicture>& layers,
                                  const std::string& attributes = "")
{
    // The asset must be known to the quest before the view is constructed, since the constructor
    // already makes entities from the picture's layers.
    rig.quest->AddAsset("garden", rig.WritePictureFolder("garden", layers));
    // The attributes are pasted into the tag as raw XML, so a caller passes text such as
    // angle_k="2" with its quotes.
    TElement element(R"(<VIEW name="garden" type="base" )" + attributes + "/>");
    auto view = std::make_unique<CView>(*element, rig.quest.get());
    // The quest gets a bare pointer while the caller owns the view. A test that builds a second
    // view under the name "garden" takes this one off the quest first with ForgetView.
    rig.quest->AddLoadedView(view.get());
    return view;
}

int CountKind(const IView& view, const std::string& kind)
{
    int n = 0;
    for (const auto& entity : view.GetEntities())
        n += entity->GetKind() == kind;
    return n;
}

// Gives null when the id doesn't lead to a CEntity, so callers assert on the result before they
// read from it.
CVisual* VisualOf(CView& view, const std::string& id)
{
    auto* entity = SafeCast<CEntity>(view.FindEntity(id));
    return entity ? entity->GetVisual() : nullptr;
}

} // namespace

TEST(CViewLayers, DustEmissionFollowsTheLayersShareOfTheScreen)
{
    // The expected emission is 500 times the layer's share of a 1280 by 768 screen, as a whole
    // number. A 100 by 100 layer covers 10000 of 983040 pixels, which gives 5.09 and so 5; a 10 by
    // 10 layer gives 0.05 and so 0.
    const struct {
        int width, height;
        float emission;
    } cases[] = {{1280, 768, 500}, {100, 100, 5}, {10, 10, 0}, {640, 768, 250}};
    for (const auto& c : cases) {
        TRoomRig rig;
        rig.WriteAsset("effects/rotater.xml", ReadFileBytes(SourceDir() / "data/assets/effects/rotater.xml"));
        // The layer name carries both the effect and the id: "smoke2" selects effects/smoke2.xml
        // and "haze" names the entity.
        auto view = GardenView(rig, {{"back", 0, 0, 8, 8}, {"_@smoke2_haze", 0, 0, c.width, c.height}});
        CVisual* haze = VisualOf(*view, "haze");
        ASSERT_NE(haze, nullptr) << c.width;
        EXPECT_EQ(view->FindEntity("haze")->GetValue("animator"), "effects/smoke2.xml");
        EXPECT_EQ(haze->GetFloat("test_part.emission"), c.emission) << c.width << "x" << c.height;
        // The source rectangle is the layer's size centred on the origin, so 1280 by 768 runs from
        // (-640, -384) to (640, 384).
        EXPECT_EQ(haze->GetVector("test_part.src.top_left"), TVec2(-c.width * 0.5f, -c.height * 0.5f));
        EXPECT_EQ(haze->GetVector("test_part.src.bot_right"), TVec2(c.width * 0.5f, c.height * 0.5f));
    }
}

TEST(CViewLayers, LampsFlashByTheStarsInTheirIdAndHogsSplitTheirGroup)
{
    TRoomRig rig;
    // The stars stay part of the id, so the first lamp is found as "a*" and not as "a". For the
    // hog layers, "@hog_kitchen_cup" has a group before its id, while "@hog_cup2" has an id alone
    // and falls into the group "default".
    auto view = GardenView(rig, {{"back", 0, 0, 8, 8},
                                 {"@lightlamp_a*", 0, 0, 10, 10},
                                 {"@lightlamp_b**", 20, 0, 10, 10},
                                 {"@lightlamp_c***", 40, 0, 10, 10},
                                 {"@lightlamp_d", 60, 0, 10, 10},
                                 {"@lightsky_e", 80, 0, 10, 10},
                                 {"@hog_kitchen_cup", 100, 0, 10, 10},
                                 {"@hog_cup2", 120, 0, 10, 10}});
    // One, two or three stars choose flash_light, flash_light2 or flash_light3, and a lamp with no
    // star gets the steady light_lamp. The three rows for "cup" check separate attributes of one
    // entity; its defModel keeps the full layer name with the "@".
    const struct {
        const char* id;
        const char* key;
        const char* value;
    } cases[] = {
        {"a*", "animator", "effects/flash_light.xml"},    {"b**", "animator", "effects/flash_light2.xml"},
        {"c***", "animator", "effects/flash_light3.xml"}, {"d", "animator", "effects/light_lamp.xml"},
        {"e", "animator", "effects/light_sky.xml"},       {"cup", "hog", "kitchen"},
        {"cup", "effect", "hide"},                        {"cup", "defModel", "@hog_kitchen_cup"},
        {"cup2", "hog", "default"},
    };
    for (const auto& c : cases) {
        CBaseEntity* entity = view->FindEntity(c.id);
        ASSERT_NE(entity, nullptr) << c.id;
        EXPECT_EQ(entity->GetValue(c.key), c.value) << c.id;
    }
}

TEST(CViewLayers, AnInsectIsMadeByItsUnnumberedLayerAndRestsOnTheNumberedOnes)
{
    TRoomRig rig;
    auto view = GardenView(rig, {{"back", 0, 0, 8, 8},
                                 {"_@butterfly_a", 300, 0, 200, 100},
                                 {"_@butterfly_a1", 300, 200, 20, 20},
                                 {"_@butterfly_a2", 340, 200, 20, 20}});
    // Four layers give one entity: "back" makes none, and the two numbered layers become resting
    // places of the insect instead of insects of their own.
    ASSERT_EQ(view->GetEntities().size(), 1u);
    CBaseEntity* insect = view->FindEntity("a");
    ASSERT_NE(insect, nullptr);
    EXPECT_EQ(insect->GetKind(), "BUTTERFLY");
    EXPECT_FALSE(insect->active);
    auto* butterfly = SafeCast<CInsect>(insect->GetVisual()->GetAnimator()->GetModel("butter"));
    ASSERT_NE(butterfly, nullptr);
    // The layers "a1" and "a2" are the two idle rectangles.
    EXPECT_EQ(butterfly->IdleRectCount(), 2);
}

TEST(CViewLayers, TreesSwayByTheirLargerSideScaledByTheView)
{
    // The tree layer is 200 by 400 in each case, so only the view's angle_k changes the result:
    // 0.00625 without the attribute, 0.0125 for 2 and 0.003125 for 0.5.
    const struct {
        const char* attributes;
        float mult;
    } cases[] = {{"", 0.025f / 4}, {R"(angle_k="2")", 2 * 0.025f / 4}, {R"(angle_k="0.5")", 0.5f * 0.025f / 4}};
    for (const auto& c : cases) {
        TRoomRig rig;
        rig.WriteAsset("effects/rotater.xml", ReadFileBytes(SourceDir() / "data/assets/effects/rotater.xml"));
        auto view = GardenView(rig,
                               {{"back", 0, 0, 8, 8}, {"@tree_oak", 700, 0, 200, 400}, {"_@tree_oak", 790, 380, 20, 20}},
                               c.attributes);
        CVisual* oak = VisualOf(*view, "oak");
        ASSERT_NE(oak, nullptr);
        EXPECT_FLOAT_EQ(oak->GetFloat("angle.mult"), c.mult) << c.attributes;
        // Two layers share the name "tree_oak". The small one marked with "_" gives the position,
        // its centre at 790 + 10 and 380 + 10, while the size below comes from the large one.
        EXPECT_EQ(oak->GetPos(), TPoint(800, 390));
        EXPECT_EQ(oak->GetVector("size"), TVec2(200, 400));
        EXPECT_EQ(view->FindEntity("oak")->GetValue("animation"), "start");
    }
}

TEST(CViewLayers, EverySkyLayerMakesASkyAndARebuildMakesNothingAgain)
{
    TRoomRig rig;
    auto view = GardenView(rig, {{"back", 0, 0, 8, 8},
                                 {"_@sky_far", 0, 0, 400, 100},
                                 {"_@sky_near", 0, 100, 400, 100},
                                 {"@draw_lamp", 70, 300, 20, 20}});
    EXPECT_EQ(CountKind(*view, "SKY"), 2);
    // Two skies and the lamp; "back" adds nothing.
    EXPECT_EQ(view->GetEntities().size(), 3u);

    // The saved view carries first_create and its layer entities: they come back once.
    TXmlNode saved("VIEW");
    view->Save(saved);
    EXPECT_EQ(saved.GetAttribute("first_create"), "true");
    // The second view has the same name, so the first is taken off the quest before the second is
    // built. The first stays alive, because its entity count is compared below.
    rig.quest->ForgetView(view.get());
    // The node keeps a reading position among its children, so it is rewound before the
    // constructor reads the saved entities.
    saved.RestartChildren();
    CView again(saved, rig.quest.get());
    EXPECT_EQ(again.GetEntities().size(), view->GetEntities().size());
    EXPECT_EQ(CountKind(again, "SKY"), 2);

    // A description that says they were made makes none.
    TElement made(R"(<VIEW name="garden" type="base" first_create="true"/>)");
    // The picture still has its sky and lamp layers, so the empty result comes from the
    // first_create flag alone.
    CView none(*made, rig.quest.get());
    EXPECT_TRUE(none.GetEntities().empty());
}

TEST(CViewLayers, ALayerNamingAnIdTheViewFindsMakesNothing)
{
    // "cup" stands in the view, "coin" waits on another floor of its lift and
    // two layers name "jar": only "jar" is made, once, by the first of them.
    TRoomRig rig;
    // "floor1" and "floor2" are plain layers for the lift's stages; the four names with "@" are
    // the ones that could make entities.
    rig.quest->AddAsset("garden", rig.WritePictureFolder("garden", {{"back", 0, 0, 8, 8},
                                                                    {"floor1", 0, 100, 50, 50},
                                                                    {"floor2", 0, 100, 50, 50},
                                                                    {"@hog_cup", 0, 0, 10, 10},
                                                                    {"@hog_coin", 20, 0, 10, 10},
                                                                    {"@hog_kitchen_jar", 40, 0, 10, 10},
                                                                    {"@draw_jar", 60, 0, 10, 10}}));
    // The lift stands on stage 1 and "coin" is inside stage 2, so the id has to be found on a
    // stage that isn't the current one.
    TElement element(R"(<VIEW name="garden" type="base"><ENTITY id="cup" defModel="back"/>)"
                     R"(<STAGES id="stages" defModel="floor1" cur_stage="1"><STAGE id="1" back="floor1"/>)"
                     R"(<STAGE id="2" back="floor2"><ENTITY id="coin" defModel="back"/></STAGE></STAGES></VIEW>)");
    CView view(*element, rig.quest.get());
    std::string made;
    // Joining kinds and ids in list order checks three things at once: no duplicates, the
    // described entities first, and the layer-made one after them. "coin" doesn't appear because
    // it belongs to its stage, not to the view's own list.
    for (const auto& entity : view.GetEntities())
        made += entity->GetKind() + ":" + entity->GetId() + " ";
    EXPECT_EQ(made, "ENTITY:cup STAGES:stages HOG:jar ");
    // The group "kitchen" comes from "@hog_kitchen_jar", which proves that the first of the two
    // jar layers won over "@draw_jar".
    EXPECT_EQ(view.FindEntity("jar")->GetValue("hog"), "kitchen");
}

TEST(CViewLayers, BindLayerVisualPlacesAndDressesAVisualByTheLayerName)
{
    TRoomRig rig;
    rig.quest->AddAsset("icons", rig.WritePictureFolder("icons", {{"key", 10, 20, 30, 40}}));
    auto view = GardenView(rig, {{"back", 0, 0, 8, 8}, {"door", 100, 100, 50, 80}, {"door#2", 200, 100, 60, 40},
                                 {"_spot", 300, 300, 41, 21}});
    // The position is the layer's centre in whole pixels: "key" gives 10 + 15 and 20 + 20, and
    // "_spot" gives 300 + 20.5 and 300 + 10.5, cut to (320, 310). The level matches the layer's
    // index in its own picture, so "door#2" is 2 and "_spot" is 3.
    const struct {
        const char* layer;
        const char* refName;  // "" : no picture given
        TPoint pos;
        TVec2 size;
        int level;
    } cases[] = {
        {"icons!key", "icons!key", {25, 40}, {30, 40}, 0},
        // Placed on its own layer, with the picture (and so the size) of the region "door".
        {"door#2", "garden!door#2", {230, 120}, {50, 80}, 2},
        {"_spot", "", {320, 310}, {41, 21}, 3},
    };
    for (const auto& c : cases) {
        CVisual visual;
        // The visual gets the view's picture and a fresh animator before the layer is bound to it.
        visual.SetLayers(view->GetPicture());
        visual.ResetAnimator();
        view->BindLayerVisual(c.layer, "", &visual);
        const TTextureRef* texture = visual.GetTextureAttribute("entity");
        // An empty refName marks a layer whose name starts with "_": it places and sizes the
        // visual but gives it no texture.
        if (*c.refName) {
            ASSERT_NE(texture, nullptr) << c.layer;
            EXPECT_EQ(texture->GetName(), c.refName);
        } else {
            EXPECT_FALSE(visual.HasTextures()) << c.layer;
        }
        EXPECT_EQ(visual.GetPos(), c.pos) << c.layer;
        EXPECT_EQ(visual.GetVector("size"), c.size) << c.layer;
        EXPECT_EQ(visual.level, c.level) << c.layer;
    }
    // "door#2" shows the region "door".
    CVisual door;
    door.SetLayers(view->GetPicture());
    door.ResetAnimator();
    view->BindLayerVisual("door#2", "", &door);
    ASSERT_NE(door.GetTextureAttribute("entity"), nullptr);
    // The texture's name still says "door#2", so the rectangles are compared to show which region
    // is really drawn.
    EXPECT_EQ(door.GetTextureAttribute("entity")->GetRect(), view->GetPicture()->FindRegion("door")->GetRect());

    // An unknown layer leaves the visual as it was.
    CVisual untouched;
    untouched.ResetAnimator();
    untouched.SetPos(7, 8);
    view->BindLayerVisual("nowhere", "", &untouched);
    // Both the position set beforehand and the absence of a size must survive the call.
    EXPECT_EQ(untouched.GetPos(), TPoint(7, 8));
    EXPECT_FALSE(untouched.HasAttribute("size"));
}

namespace {
// An owner whose draw call counts.
struct TShadowOwner {
    void DrawSomething() { ++draws; }
    int draws = 0;
};
} // namespace

TEST(CShadowEntity, DrawsThroughItsOwnerAtItsLayerAndTakesEveryClick)
{
    // Declared before the shadow, which holds a pointer to it, so the owner outlives it.
    TShadowOwner owner;
    CShadowEntity<TShadowOwner> shadow("s", &TShadowOwner::DrawSomething, &owner, 4);
    shadow.Draw();
    shadow.Update(1);
    // One draw after both calls shows that Draw reaches the owner and Update does not.
    EXPECT_EQ(owner.draws, 1);
    // The point lies far outside any screen, so the shadow accepts a click without testing its
    // position.
    EXPECT_TRUE(shadow.OnClick(-5000, 9000));
    EXPECT_EQ(shadow.GetLevel(), 4);
    EXPECT_EQ(shadow.GetSubLevel(), 1);
    EXPECT_EQ(shadow.GetKind(), "SHADOW");
    EXPECT_EQ(shadow.GetVisual(), nullptr);
}

TEST(CShadowEntity, TheMenuShadowStopsClicksForTheLayersBelowIt)
{
    // "piece" (level 3) lies over "lower" (level 1) at (160, 110).
    const std::string lower = R"(<ENTITY id="lower" defModel="lower">)"
                              R"(<SCRIPT><![CDATA[function Pick() return 'true' end]]></SCRIPT></ENTITY>)";
    // The run without a shadow is the control: it proves that the click does reach "lower" when
    // nothing covers it.
    for (const bool shadowed : {false, true}) {
        TRoomRig rig;
        Menu menu;
        menu.AddAsset("room", rig.room);
        TElement element(R"(<VIEW name="room" type="base">)" + lower +
                         (shadowed ? R"(<SHADOW id="dialog" layer="piece"/>)" : "") + "</VIEW>");
        CView view(*element, &menu);
        // Makes sure the shadow exists only in the second run, so that a missing log line there is
        // its doing.
        EXPECT_EQ(view.FindEntity("dialog") != nullptr, shadowed);
        view.OnMouseDown(160, 110);
        // The log has no Pick line for "lower" exactly when the shadow is present.
        EXPECT_EQ(LinesOf(rig.log, "hook Pick lower").empty(), shadowed);
    }
}
