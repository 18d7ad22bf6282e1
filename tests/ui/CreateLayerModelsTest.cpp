/*
 * Checks how the layers of a packed folder become linked animation models. A test writes a small
 * sheet into the sandbox, builds its models into the fixture's animator and reads positions,
 * scales and fades back by model name. The expected numbers follow one scheme: group models hold
 * the union's centre, a common scale and a common fade, and every layer with an area gets link
 * models that combine these with its own offset. After changing a handle the tests update the
 * animator before they read the results.
 */
#include <gtest/gtest.h>

#include "animation/CAnimator.h"
#include "animation/CCommonHandles.h"
#include "animation/CSpriteProgress.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/text/CText.h"
#include "tests/ui/DialogTestEnv.h"
#include "ui/dialogs/CreateLayerModels.h"

namespace {

using Env = TDialogTestEnv;

class CreateLayerModelsTest : public ::testing::Test {
protected:
    // Builds the models of a folder into a fresh animator.
    TRect Build(const std::string& folder, const std::string& prefix = std::string())
    {
        // The folder must have been written before, since the image is dereferenced at once. It is
        // kept in the fixture too, so that a test can compare a model's layerIndex with the layer
        // of the same name.
        image = AssetManager()->GetLayers(folder);
        animator.layeredImage = image;
        return CreateLayerModels(animator, *image, prefix);
    }
    TVec2 Pos(const std::string& model) { return animator.GetVector(model + ".pos"); }

    // Declared first and so destroyed last: the animator and its models go before the asset
    // manager and the render context are taken down.
    Env env;
    CAnimator animator;
    // Not owned here: it comes from the asset manager, and the fixture does not delete it.
    TLayeredImage* image = nullptr;
};

// Three plain layers: the union is (100, 50)-(400, 250), centre (250, 150).
void WritePlainFolder(Env& env)
{
    // "left" and "right" lie inside "back", so the union is the rectangle of "back" alone. "left"
    // has its centre at (130, 70), an offset of (-120, -80) from the union's centre; "right" has
    // (360, 210), an offset of (110, 60).
    env.WriteFolder("panel/", {SolidPicture("back", 300, 200, 0xFF204060u, 100, 50),
                               SolidPicture("left", 40, 20, 0xFFFF0000u, 110, 60),
                               SolidPicture("right", 40, 20, 0xFF00FF00u, 340, 200)});
}

} // namespace

TEST_F(CreateLayerModelsTest, LayerNamesChooseTheModelKind)
{
    env.WriteFolder("kinds/", {SolidPicture("plain", 20, 20, 0xFFFFFFFFu, 0, 0),
                               LayerBox("#mark", 5, 5, 4, 4), LayerBox("_$caption", 0, 30, 60, 20),
                               SolidPicture("!bar", 30, 10, 0xFFFF0000u, 0, 60),
                               SolidPicture("!!tube", 10, 30, 0xFF00FF00u, 40, 60),
                               LayerBox("!$both", 0, 90, 10, 10)});
    Build("kinds/");
    EXPECT_EQ(animator.GetModel("#mark"), nullptr);
    EXPECT_EQ(animator.GetModel("#mark_pos"), nullptr);
    // A "$" in the marks decides for text even after a "!", as "!$both" shows. Without it one "!"
    // gives a horizontal bar and two a vertical one.
    struct Case {
        const char* name;
        TClassId kind;
        bool progress;
        bool vertical;
    } cases[] = {{"plain", CSpriteAnimModel::ClassId(), false, false},
                 {"_$caption", CText::ClassId(), false, false},
                 {"!$both", CText::ClassId(), false, false},
                 {"!bar", CSpriteProgress::ClassId(), true, false},
                 {"!!tube", CSpriteProgress::ClassId(), true, true}};
    for (const Case& c : cases) {
        CAnimModel* model = animator.GetModel(c.name);
        ASSERT_NE(model, nullptr) << c.name;
        EXPECT_TRUE(model->IsKindOf(c.kind)) << c.name;
        // The cast gives null for a model of another class, so one comparison covers both the bars
        // and the models that must not be bars.
        auto* bar = SafeCast<CSpriteProgress>(model);
        EXPECT_EQ(bar != nullptr, c.progress) << c.name;
        if (bar) {
            EXPECT_EQ(bar->vertical, c.vertical) << c.name;
            EXPECT_EQ(bar->degree.Get(), 1.0f) << c.name;   // bars start full
        }
        // Text models too must derive from CSpriteTransformModel, as the result of the cast is
        // used directly.
        EXPECT_EQ(SafeCast<CSpriteTransformModel>(model)->layerIndex, image->FindLayer(c.name)->index) << c.name;
        EXPECT_NE(animator.GetModel(std::string(c.name) + "_pos"), nullptr) << c.name;
    }
    // Text layers are placed by their links only; sprites sit on their layers.
    EXPECT_EQ(LayerKindOf("plain"), ELayerKind::kSprite);
    // A position is the centre of the layer's box: "plain" is 20 × 20 at (0, 0), so (10, 10);
    // "_$caption" is 60 × 20 at (0, 30), so (30, 40).
    EXPECT_EQ(Pos("plain"), TVec2(10, 10));
    EXPECT_EQ(Pos("_$caption"), TVec2(30, 40));
}

TEST_F(CreateLayerModelsTest, GroupHandlesMoveScaleAndFadeEveryLayer)
{
    WritePlainFolder(env);
    EXPECT_EQ(Build("panel/"), TRect(100, 50, 400, 250));
    EXPECT_EQ(animator.GetVector("pos.h"), TVec2(250, 150));
    EXPECT_EQ(Pos("left"), TVec2(130, 70));
    EXPECT_EQ(Pos("right"), TVec2(360, 210));

    auto* pos = SafeCast<CVectorHandle>(animator.GetHandle("pos.h"));
    // The handle starts at the union's centre, not at zero, so the shift is added to its present
    // value. Setting (10, 0) alone would carry the whole group to the top left.
    pos->Set(pos->Get() + TVec2(10, 0));
    animator.Update(0);
    EXPECT_EQ(Pos("back"), TVec2(260, 150));
    EXPECT_EQ(Pos("left"), TVec2(140, 70));
    EXPECT_EQ(Pos("right"), TVec2(370, 210));

    // The group stands at (260, 150) by now. With scale 2 the offset (-120, -80) of "left" becomes
    // (-240, -160), and (110, 60) of "right" becomes (220, 120).
    SafeCast<CFloatHandle>(animator.GetHandle("scale.h"))->Set(2);
    SafeCast<CFloatHandle>(animator.GetHandle("trans.h"))->Set(0.5f);
    animator.Update(0);
    // Offsets from the group position double, and so does every layer's size.
    EXPECT_EQ(Pos("left"), TVec2(260 - 240, 150 - 160));
    EXPECT_EQ(Pos("right"), TVec2(260 + 220, 150 + 120));
    EXPECT_EQ(animator.GetFloat("left.scale"), 2.0f);
    EXPECT_EQ(animator.GetFloat("right.trans"), 0.5f);
    // A layer's own multiplier fades it alone.
    SafeCast<CFloatHandle>(animator.GetHandle("left_trans.mult"))->Set(0);
    // The fades multiply: "left" gets 0.5 × 0 = 0, while "right" keeps the group's 0.5.
    animator.Update(0);
    EXPECT_EQ(animator.GetFloat("left.trans"), 0.0f);
    EXPECT_EQ(animator.GetFloat("right.trans"), 0.5f);
}

TEST_F(CreateLayerModelsTest, GroupsComeFirstThenLinksThenLayersInLayerOrder)
{
    WritePlainFolder(env);
    Build("panel/");
    std::vector<std::string> order;
    for (int i = 0; i < animator.GetModelCount(); ++i)
        order.push_back(animator.GetModelAt(i)->GetName());
    // The links stand in reverse layer order, each layer with position, scale and fade, while the
    // sprites keep the order of the layers. There is no angle link for a single layer.
    EXPECT_EQ(order, (std::vector<std::string>{"trans", "angle", "scale", "pos", "right_pos", "right_scale",
                                               "right_trans", "left_pos", "left_scale", "left_trans", "back_pos",
                                               "back_scale", "back_trans", "back", "left", "right"}));
}

TEST_F(CreateLayerModelsTest, ZeroSizedLayersGiveTheGroupsOnly)
{
    env.WriteFolder("flat/", {LayerBox("line", 10, 10, 50, 0), LayerBox("dot", 20, 10, 0, 0)});
    TRect bounds = Build("flat/");
    EXPECT_EQ(bounds.Height(), 0);
    // The four are the groups: a layer without width or height gets neither links nor a model of
    // its own.
    EXPECT_EQ(animator.GetModelCount(), 4);
    for (const char* group : {"pos", "scale", "angle", "trans"})
        EXPECT_NE(animator.GetModel(group), nullptr) << group;
}

TEST_F(CreateLayerModelsTest, FirstMarkerLayerStartsTheBounds)
{
    env.WriteFolder("marked/", {LayerBox("#origin", 0, 0, 10, 10), SolidPicture("item", 20, 20, 0xFFFFFFFFu, 100, 100),
                                LayerBox("#far", 900, 900, 10, 10)});
    std::vector<TVec2> offsets;
    // Calls the bounds function directly, without building models. "#origin" and "item" join to
    // (0, 0)-(120, 120) with the centre (60, 60); "item" has its centre at (110, 110), hence the
    // offset (50, 50). Markers add no offset, so the list has one entry.
    image = AssetManager()->GetLayers("marked/");
    // The first layer counts although it is a marker; later markers do not.
    EXPECT_EQ(GetLayerBounds(image->GetLayers(), &offsets), TRect(0, 0, 120, 120));
    ASSERT_EQ(offsets.size(), 1u);
    EXPECT_EQ(offsets[0], TVec2(50, 50));
    // An empty list gives an empty rectangle, and the offsets may be left out with a null pointer.
    EXPECT_EQ(GetLayerBounds({}, nullptr), TRect());
}

TEST_F(CreateLayerModelsTest, ModelOfTheAnimatorFileIsReusedOnItsLayer)
{
    WritePlainFolder(env);
    // The model must be in the animator before Build, which finds it by the layer's name and
    // places it instead of making another.
    auto* own = new CSpriteAnimModel(&animator, "left", true, false);
    animator.AddModelBack(own);
    Build("panel/");
    EXPECT_EQ(animator.GetModel("left"), own);
    EXPECT_EQ(Pos("left"), TVec2(130, 70));
    // A lookup by name returns a single model and would not reveal a second "left", so the models
    // are counted.
    int lefts = 0;
    for (int i = 0; i < animator.GetModelCount(); ++i)
        lefts += animator.GetModelAt(i)->GetName() == "left";
    EXPECT_EQ(lefts, 1);
}

TEST_F(CreateLayerModelsTest, PrefixNamesEveryModelMade)
{
    WritePlainFolder(env);
    Build("panel/", "a_");
    for (const char* name : {"a_pos", "a_scale", "a_angle", "a_trans", "a_back", "a_left_pos", "a_right_trans"})
        EXPECT_NE(animator.GetModel(name), nullptr) << name;
    // The prefix goes before groups, links and layer models alike, so no group is left under its
    // bare name.
    EXPECT_EQ(animator.GetModel("pos"), nullptr);
    EXPECT_EQ(Pos("a_left"), TVec2(130, 70));
    // The point is added to both corners: (1 + 10, 2 + 20) and (3 + 10, 4 + 20).
    EXPECT_EQ(AddPointToRect(TRect(1, 2, 3, 4), TPoint(10, 20)), TRect(11, 22, 13, 24));
}
