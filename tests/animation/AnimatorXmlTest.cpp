/*
 * Checks how ANIMATOR markup turns into models, animations, functions and events, which class the
 * model factory makes for a type name or binary code, and what the tracer prints for a fixture.
 * The loading tests write a description into a sandbox's assets directory, load it and then read
 * the resulting objects' fields directly. The factory test skips the markup and calls the
 * animator's static creators. Much of what is expected concerns lenient or unusual input, such as
 * missing attributes, unknown types, repeated names and NaN, so a parser change can fail here
 * while ordinary descriptions still load.
 */
#include <gtest/gtest.h>

#include "AnimTestModels.h"
#include "animation/AnimatorTrace.h"
#include "animation/CCellSpriteModel.h"
#include "animation/CHogSpriteModel.h"
#include "animation/CSpriteAnimModel.h"
#include "animation/ModelFactory.h"
#include "engine/render/TSprite.h"
#include "engine/text/CText.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/TRandom.h"
#include "tests/support/TestSupport.h"

namespace {
// Loads one ANIMATOR element with the given content from a sandboxed file.
void LoadAnimator(CAnimator& animator, const TSandbox& box, const std::string& content, bool append = false)
{
    // Files go under "assets/" but are loaded by their name relative to it. Each call overwrites
    // the same t.xml, so the content has to be loaded before the next call.
    box.Dir().Write("assets/t.xml", "<ANIMATOR>" + content + "</ANIMATOR>");
    animator.Load("t.xml", append);
}

// Lists names in model order, so a comparison checks both the set of models and their positions.
std::vector<std::string> ModelNames(const CAnimator& animator)
{
    std::vector<std::string> names;
    for (int i = 0; i < animator.GetModelCount(); ++i)
        names.push_back(animator.GetModelAt(i)->GetName());
    return names;
}
} // namespace

TEST(AnimatorXml, SetValueTextIsANumberOrASourcePath)
{
    TSandbox box;
    CAnimator animator;
    // The attributes handler, handle and h are three spellings of the same target and end up in
    // handlePath. The items below differ otherwise only in their value text.
    LoadAnimator(animator, box, R"(
        <MODEL type="float" id="src" value="7"/>
        <ANIMATION name="a"><EVENT t="0">
          <SET_VALUE handler="v1" value="0.5"/>
          <SET_VALUE handle="v2" value="0"/>
          <SET_VALUE h="v3" value="src"/>
          <SET_VALUE handler="v4"/>
          <SET_VALUE handler="v5" value="0.00"/>
          <SET_VALUE handler="v6" value="0.0"/>
        </EVENT></ANIMATION>)");
    CAnimEvent* e = animator.GetAnimation("a")->events[0].get();
    ASSERT_EQ(e->items.size(), 6u);
    // A zero result is ambiguous, because a path such as "src" also parses to 0. The texts "0" and
    // "0.0" are accepted as the number, while "0.00" is taken for a source path. A missing value
    // gives 0 with no source.
    struct Expect {
        const char* path;
        float value;
        const char* source;
    } expect[] = {{"v1", 0.5f, ""}, {"v2", 0, ""},    {"v3", 0, "src"},
                  {"v4", 0, ""},    {"v5", 0, "0.00"}, {"v6", 0, ""}};
    for (size_t i = 0; i < 6; ++i) {
        auto* item = SafeCast<CAnimEvent::CSetValue>(e->items[i].get());
        // Stops here if the item is of another kind, since the checks below dereference it.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->handlePath, expect[i].path);
        EXPECT_EQ(item->value, expect[i].value) << i;
        EXPECT_EQ(item->sourcePath, expect[i].source) << i;
    }
}

TEST(AnimatorXml, LinearFalseIsSmoothIn1dAndLinearIn2d)
{
    TSandbox box;
    CAnimator animator;
    // The flag texts are matched by case: "true" switches cycling on, "TRUE" does not. The
    // function of type "3d" is dropped without disturbing the others, which leaves three.
    LoadAnimator(animator, box, R"(
        <ANIMATION name="a">
          <FUNC type="1d" name="f" handle="x" linear="false" cycle="true"/>
          <FUNC type="1d" name="g" handle="x" linear="true" cycle="TRUE"/>
          <FUNC type="2d" name="v" handle="p" linear="false" cycle="true" timeshift="random"/>
          <FUNC type="3d" name="bad"/>
        </ANIMATION>)");
    CAnimator::CAnim* a = animator.GetAnimation("a");
    ASSERT_EQ(a->functions.size(), 3u);
    // These casts are unchecked and rely on the functions keeping their order in the markup: 1d,
    // 1d, 2d.
    auto* f = static_cast<CAnimFunction1D*>(a->functions[0].get());
    auto* g = static_cast<CAnimFunction1D*>(a->functions[1].get());
    auto* v = static_cast<CAnimFunction2D*>(a->functions[2].get());
    EXPECT_FALSE(f->linear);
    EXPECT_TRUE(f->cycle);
    EXPECT_TRUE(g->linear);
    EXPECT_FALSE(g->cycle);
    EXPECT_TRUE(v->linear);
    // For a 2d function cycling also reaches the spline as its wrap flag.
    EXPECT_TRUE(v->spline.wrap);
    // timeshift="random" needs the random attribute for its range; without it the shift is 0.
    EXPECT_EQ(v->timeshift, 0);
    EXPECT_EQ(f->Speed().Get(), 1);
}

TEST(AnimatorXml, FunctionAttributesAndKeys)
{
    TSandbox box;
    CAnimator animator;
    // Seeding has to come before loading, because the random timeshift is drawn while the function
    // is read.
    EngineSrand(1);
    LoadAnimator(animator, box, R"(
        <ANIMATION name="a" active_func="f" no_set_curr="false">
          <FUNC type="1d" name="f" handle="m.angle" speed_k="2" timeshift="random" random="4">
            <POINT t="1" val="3"/><POINT t="0" val="1" k="0"/><POINT t="1" val="4"/>
          </FUNC>
        </ANIMATION>)");
    CAnimator::CAnim* a = animator.GetAnimation("a");
    auto* f = static_cast<CAnimFunction1D*>(a->functions[0].get());
    EXPECT_EQ(a->activeFunctionName, "f");
    // The attribute text is "false", yet the flag is set, so that text does not turn it off.
    EXPECT_TRUE(a->noSetCurrent);
    EXPECT_EQ(f->GetHandlePath(), "m.angle");
    EXPECT_EQ(f->Speed().Get(), 2);
    // The first draw of the seeded generator is 41: 41 steps of 4/10000.
    EXPECT_FLOAT_EQ(f->timeshift, 41 * 0.0004f);
    // Keys are ordered by time, and the two at t=1 are both kept in markup order: 1 at t=0, then
    // 3, then 4. An explicit k="0" is respected, while a key without k gets 0.5.
    ASSERT_EQ(f->spline.keys.size(), 3u);
    EXPECT_EQ(f->spline.keys[0].k, 0);
    EXPECT_EQ(f->spline.keys[1].value, 3);
    EXPECT_EQ(f->spline.keys[2].value, 4);
    EXPECT_EQ(f->spline.keys[2].k, 0.5f);
}

TEST(AnimatorXml, FirstAnimationOfANameWinsAndEventsSortStably)
{
    TSandbox box;
    CAnimator animator;
    LoadAnimator(animator, box, R"(
        <ANIMATION name="a">
          <EVENT id="late" t="2"/><EVENT id="A" t="1"/><EVENT id="B" t="1"/><EVENT id="early" t="0.5"/>
        </ANIMATION>
        <ANIMATION name="a"><EVENT id="second" t="0"/></ANIMATION>
        <ANIMATION name="b"/>)");
    // The repeated "a" is neither merged nor substituted, so "second" must not appear. Sorting by
    // time gives 0.5, 1, 1, 2, with A still ahead of B at the tie, and loading goes on to "b"
    // after the duplicate.
    CAnimator::CAnim* a = animator.GetAnimation("a");
    std::vector<std::string> ids;
    for (auto& e : a->events)
        ids.push_back(e->name);
    EXPECT_EQ(ids, (std::vector<std::string>{"early", "A", "B", "late"}));
    EXPECT_NE(animator.GetAnimation("b"), nullptr);
}

TEST(AnimatorXml, WithoutAppendOnlyTheLastAnimatorRemains)
{
    TSandbox box;
    box.Dir().Write("assets/two.xml", R"(<ANIMATOR><MODEL type="float" id="one"/></ANIMATOR>
        <ANIMATOR><MODEL type="float" id="two"/><MODEL type="Float" id="skipped"/>
        <MODEL type="input_text" id="skipped2"/></ANIMATOR>)");
    CAnimator animator;
    // Without append each ANIMATOR element replaces the one before, so "one" is gone although it
    // came from the same file. "Float" and "input_text" create no model and do not stop the load.
    animator.Load("two.xml", false);
    EXPECT_EQ(ModelNames(animator), std::vector<std::string>{"two"});
    EXPECT_EQ(animator.GetFileName(), "two.xml");
    animator.Load("two.xml", true);
    // Appending keeps the earlier "two" and adds both elements of the file, so one name may occur
    // twice.
    EXPECT_EQ(ModelNames(animator), (std::vector<std::string>{"two", "one", "two"}));
    // A load that brings nothing in does not clear the animator, even without append: the three
    // models stay.
    animator.Load("two.txt", false);
    EXPECT_EQ(animator.GetModelCount(), 3);
}

TEST(AnimatorXml, ValueModelsReadTheirAttributes)
{
    TSandbox box;
    CAnimator animator;
    LoadAnimator(animator, box, R"(<MODEL type="float" id="f" value="2.5"/><MODEL type="vector" id="v" x="3"/>)");
    EXPECT_EQ(animator.GetFloat("f"), 2.5f);
    // The missing y becomes 0.
    EXPECT_EQ(animator.GetVector("v"), TVec2(3, 0));
    // A plain value is reached through GetFloat or GetHandle; GetModel does not return it.
    EXPECT_EQ(animator.GetModel("f"), nullptr);
}

TEST(AnimatorXml, TransformAttributesSetOnlyWhatIsGiven)
{
    TSandbox box;
    box.Dir().Write("assets/m.xml", R"(<MODEL x="" y="7" scale="2" trans="0.5"/>)");
    TXmlNode root;
    LoadXmlNode("m.xml", root);
    TXmlNode* element = nullptr;
    ASSERT_TRUE(root.NextChild(&element));
    CAnimator animator;
    TRecordingModel model(&animator, "m");
    // Starting from (4, 4) rather than 0 tells an untouched coordinate from one that was set. The
    // empty x leaves 4, and y becomes 7.
    model.pos.Set(TVec2(4, 4));
    // The qualified call runs this base class's loader whatever the recording model may override.
    model.CSpriteTransformModel::LoadXml(*element);
    EXPECT_EQ(model.pos.Get(), TVec2(4, 7));
    // The one scale number applies to both axes.
    EXPECT_EQ(model.scale.GetVector(), TVec2(2, 2));
    EXPECT_EQ(model.trans.Get(), 0.5f);
    EXPECT_EQ(model.angle.Get(), 0);
    EXPECT_TRUE(model.IsKindOf(CAnimModel::ClassId()));
    EXPECT_TRUE(model.IsKindOf(CHandle::ClassId()));
}

// "nan" in a description (atof reads it) reaches the sprites' conversions:
// models load, update and draw with NaN numbers as transparent, and no
// float-to-integer conversion is left undefined.
TEST(AnimatorXml, NanNumbersLoadAndUpdateAsTransparent)
{
    TSandbox box;
    CAnimator animator;
    const char* nan = R"( x="nan" y="nan" scale="nan" angle="nan" trans="nan")";
    // The same five NaN attributes are given to four kinds of model, and the text also gets NaN
    // for its width, size and red, so several conversion paths are covered by one update and one
    // draw.
    LoadAnimator(animator, box,
                 std::string("<MODEL type=\"sprite\" id=\"s\"") + nan + "/><MODEL type=\"text\" id=\"t\" text=\"a\"" +
                     nan + " width=\"nan\" size=\"nan\" red=\"nan\"/><MODEL type=\"back_sprite\" id=\"b\"" + nan +
                     "/><MODEL type=\"talk_bubble\" id=\"tb\"" + nan + "/>");
    ASSERT_EQ(animator.GetModelCount(), 4);
    animator.Update(0.1f);
    animator.Render();
    for (const char* name : {"s", "b"}) {
        auto* model = dynamic_cast<CSpriteAnimModel*>(animator.GetModel(name));
        ASSERT_NE(model, nullptr) << name;
        EXPECT_EQ(model->GetSprite()->alpha, 0) << name;
    }
    auto* text = dynamic_cast<CText*>(animator.GetModel("t"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->sprite->alpha, 0);
}

TEST(ModelFactory, TypeNamesInTestOrder)
{
    std::vector<std::string> names = ModelTypeNames();
    // The count and the positions are pinned, so adding a type or moving one in the list has to be
    // matched here.
    ASSERT_EQ(names.size(), 35u);
    EXPECT_EQ(names.front(), "fog");
    EXPECT_EQ(names[5], "sprite");
    EXPECT_EQ(names[11], "3dsprite");
    // A listed name need not be creatable: "input_text" stands in the list, but CreateModel
    // returns null for it below.
    EXPECT_EQ(names[24], "input_text");
    EXPECT_EQ(names.back(), "float");
    CAnimator animator;
    // Names must match exactly, so "Sprite" and the empty name give null too.
    for (const char* none : {"input_text", "Sprite", "sprite_anim", ""})
        EXPECT_EQ(CAnimator::CreateModel(none, "x", animator), nullptr) << none;
    for (int code : {0, 4, 255})
        EXPECT_EQ(CAnimator::CreateBinaryModel(code, "x", animator), nullptr) << code;
    EXPECT_EQ(CAnimator::CreateFunction("1D", "f", animator), nullptr);
    EXPECT_EQ(CAnimator::CreateFunction(3, "f", animator), nullptr);
    // Kinds by name and by binary code, with the class each must be.
    struct Made {
        const char* type;
        TClassId id;
        // A class the model must not belong to, or null when there is nothing to rule out. It
        // separates sprite from aloner, and values from drawable models.
        TClassId notId;
    } made[] = {{"sprite", CSpriteAnimModel::ClassId(), CSpriteAloner::ClassId()},
                {"3dsprite", CSpriteAnimModel::ClassId(), CSpriteAloner::ClassId()},
                {"aloner", CSpriteAloner::ClassId(), nullptr},
                {"sprite_line", CSpriteAnimModel::ClassId(), nullptr},
                {"back_sprite", CBackSpriteAnimModel::ClassId(), nullptr},
                {"cell_sprite", CCellSpriteModel::ClassId(), nullptr},
                {"hog_sprite", CHogSpriteModel::ClassId(), nullptr},
                {"vector", CVectorHandle::ClassId(), CAnimModel::ClassId()},
                {"float", CFloatHandle::ClassId(), CAnimModel::ClassId()}};
    for (const Made& m : made) {
        // The caller owns what the factory returns; the model is not added to the animator it is
        // given.
        std::unique_ptr<CHandle> model(CAnimator::CreateModel(m.type, "x", animator));
        ASSERT_NE(model, nullptr) << m.type;
        EXPECT_TRUE(model->IsKindOf(m.id)) << m.type;
        EXPECT_FALSE(m.notId && model->IsKindOf(m.notId)) << m.type;
    }
    std::unique_ptr<CHandle> binarySprite(CAnimator::CreateBinaryModel(1, "x", animator));
    EXPECT_TRUE(binarySprite && binarySprite->IsKindOf(CSpriteAnimModel::ClassId()));
    std::unique_ptr<CAnimFunction> f(CAnimator::CreateFunction(2, "f", animator));
    EXPECT_EQ(f->GetTypeName(), "2d");
}

TEST(AnimatorTrace, DoorFixtureRunsItsEvents)
{
    TSandbox box;
    box.Dir().Write("assets/door.xml", ReadFileBytes(SourceDir() / "tests/data/animation/door.xml"));
    CAnimator animator;
    animator.Load("door.xml", false);
    SAnimatorTrace options;
    options.animation = "open";
    // Six steps of 0.25 cover 1.5 seconds, just enough for the last event looked for below.
    options.dt = 0.25f;
    options.steps = 6;
    std::string trace = TraceAnimator(animator, options);
    EXPECT_NE(trace.find("event open/creak at 0.5\n  knocks=1 lamp=(120, 40) door=45"), std::string::npos)
        << trace;
    // Step 4 ends at 4 * 0.25 = 1, where "shut" switches to "close". The step's heading shows the
    // state after the update, so it already names "close" at time 0. Its event at 0.4 then falls
    // within step 6.
    EXPECT_NE(trace.find("step 4 anim=close time=0\n  event open/shut at 1"), std::string::npos) << trace;
    EXPECT_NE(trace.find("event close/bang at 0.4\n  knocks=2.5"), std::string::npos) << trace;
}
