/*
 * Checks models that work out one value and write it to a list of linked handles. A model takes
 * its inputs (h and, by kind, shift, mult and angle) from XML attributes or from handles set
 * later, and its targets from HNDLE children or AddLink. UpdateModels then runs the models in list
 * order, and the tests read the targets back through the animator or the recording model s.
 * Loading adds to the models already present, so a link can name a model from an earlier load.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "AnimTestModels.h"
#include "animation/CCommonHandles.h"
#include "animation/ModelFactory.h"
#include "engine/data/TXmlNode.h"
#include "tests/support/TestSupport.h"

namespace {
// An animator holding a placed model "s" (pos, scale, trans), a float model
// "f" and a vector model "v", into which fan-out models are loaded from files.
struct TFanOutFixture {
    TSandbox box;
    CAnimator animator;
    // Handed over to the animator by AddModelBack and not deleted here; the raw pointer only lets
    // the tests read and set its handles.
    TRecordingModel* s;
    TFanOutFixture()
    {
        s = new TRecordingModel(&animator, "s");
        animator.AddModelBack(s);
        Load(R"(<MODEL type="float" id="f"/><MODEL type="vector" id="v"/>)");
    }
    // Rewrites the same sandbox file at each call and loads it into the same animator. Models from
    // earlier loads stay, which is why later content can still link to f and v.
    void Load(const std::string& content)
    {
        box.Dir().Write("assets/t.xml", "<ANIMATOR>" + content + "</ANIMATOR>");
        animator.Load("t.xml", true);
    }
    float F() { return animator.GetFloat("f"); }
    TVec2 V() { return animator.GetVector("v"); }
    // Names in list order, which is also the order in which UpdateModels runs the models.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < animator.GetModelCount(); ++i)
            names.push_back(animator.GetModelAt(i)->GetName());
        return names;
    }
};

template <class T>
T* Model(CAnimator& animator, const std::string& name)
{
    return SafeCast<T>(animator.GetModel(name));
}
} // namespace

TEST(CCommonHandles, FactoryMakesEveryTypeWithItsIdentityChain)
{
    CAnimator animator;
    struct Case {
        const char* type;
        std::vector<TClassId> kinds;  // the class's own id first
        bool feeds;                   // moved to the front of the animator
    } cases[] = {
        {"f_comm_handle", {CCommonFloatHandle::ClassId(), CCommonHandle<CFloatHandle>::ClassId()}, true},
        {"v2_comm_handle", {CCommonVectorHandle::ClassId(), CCommonHandle<CVectorHandle>::ClassId()}, true},
        {"f_sh_comm_handle",
         {CCommonFloatShiftModel::ClassId(), CCommonShiftModel<float, CFloatHandle>::ClassId(),
          CCommonHandle<CFloatHandle>::ClassId()},
         false},
        {"v2_sh_comm_handle",
         {CCommonVectorShiftModel::ClassId(), CCommonShiftModel<TVec2, CVectorHandle>::ClassId(),
          CCommonHandle<CVectorHandle>::ClassId()},
         true},
        {"v2_sh_mul_comm_handle",
         {CCommonVectorShiftMultiplyModel::ClassId(), CCommonVectorShiftModel::ClassId(),
          CCommonShiftModel<TVec2, CVectorHandle>::ClassId(), CCommonHandle<CVectorHandle>::ClassId()},
         true},
        {"v2_trans_comm_handle",
         {CCommonVectorTransformModel::ClassId(), CCommonVectorShiftMultiplyModel::ClassId(),
          CCommonVectorShiftModel::ClassId(), CCommonShiftModel<TVec2, CVectorHandle>::ClassId(),
          CCommonHandle<CVectorHandle>::ClassId()},
         true},
        {"f_mul_comm_handle", {CCommonFloatMultipleModel::ClassId(), CCommonHandle<CFloatHandle>::ClassId()}, false},
        {"v2_mul_comm_handle", {CCommonVectorMultipleModel::ClassId(), CCommonHandle<CVectorHandle>::ClassId()}, false},
    };
    for (const Case& c : cases) {
        // The factory's result belongs to the caller, so the model is deleted at the end of each
        // pass, while the animator it was made for still lives.
        std::unique_ptr<CHandle> m(MakeCommonHandleModel(c.type, "m", animator));
        ASSERT_TRUE(m) << c.type;
        for (TClassId id : c.kinds)
            EXPECT_TRUE(m->IsKindOf(id)) << c.type;
        EXPECT_TRUE(m->IsKindOf(CAnimModel::ClassId())) << c.type;
        EXPECT_TRUE(m->IsKindOf(CHandle::ClassId())) << c.type;
        EXPECT_FALSE(m->IsKindOf(CSpriteTransformModel::ClassId())) << c.type;
        EXPECT_EQ(static_cast<CAnimModel*>(m.get())->FeedsOtherModels(), c.feeds) << c.type;
        EXPECT_NE(m->FindByPath("h"), nullptr) << c.type;
        // Every kind has an id of its own: no model passes for a kind off its chain.
        for (const Case& other : cases) {
            // Only kinds missing from the chain are tried. A v2_trans_comm_handle is rightly a
            // v2_sh_comm_handle too, so that pair is skipped, while the reverse pair must answer
            // false.
            if (std::find(c.kinds.begin(), c.kinds.end(), other.kinds[0]) == c.kinds.end()) {
                EXPECT_FALSE(m->IsKindOf(other.kinds[0])) << c.type << " as " << other.type;
            }
        }
    }
    // A type this factory does not make gives null, not some default model.
    EXPECT_EQ(MakeCommonHandleModel("sprite", "m", animator), nullptr);
}

TEST(CCommonHandles, EachKindWritesItsOutputFromItsAttributes)
{
    // The vector kinds with a shift give h + shift * mult, the shift turned by angle where there
    // is one: (1, 2) + (10, 20) * 2 = (21, 42), and (100, 100) with the shift (10, 0) turned a
    // quarter is (100, 110). A mult that is absent or 0 leaves the shift unscaled, giving (11,
    // 22). In the two mul kinds an absent mult counts as 0 instead, so (2, 3) becomes (0, 0).
    struct Case {
        const char* type;
        const char* attributes;
        bool vector;
        // Among the float kinds def_val wins over val (5, not 3), the shift kind takes nothing
        // from val (2, not 11), and the mul kind without a val acts as if h were 1, giving 0.5 for
        // a mult of 0.5.
        TVec2 expected;  // x only for float kinds
    } cases[] = {
        {"f_comm_handle", R"(val="3")", false, {3, 0}},
        {"f_comm_handle", R"(def_val="5" val="3")", false, {5, 0}},
        {"v2_comm_handle", R"(x="1" y="2")", true, {1, 2}},
        {"f_sh_comm_handle", R"(val="9" shift="2")", false, {2, 0}},
        {"v2_sh_comm_handle", R"(x="1" y="2" shift_x="10" shift_y="20")", true, {11, 22}},
        {"v2_sh_mul_comm_handle", R"(x="1" y="2" shift_x="10" shift_y="20")", true, {11, 22}},
        {"v2_sh_mul_comm_handle", R"(x="1" y="2" shift_x="10" shift_y="20" mult="0")", true, {11, 22}},
        {"v2_sh_mul_comm_handle", R"(x="1" y="2" shift_x="10" shift_y="20" mult="2")", true, {21, 42}},
        {"v2_trans_comm_handle", R"(x="100" y="100" shift_x="10" angle="1.5707964")", true, {100, 110}},
        {"v2_trans_comm_handle", R"(x="100" y="100" shift_x="10" mult="3")", true, {130, 100}},
        {"f_mul_comm_handle", "", false, {0, 0}},
        {"f_mul_comm_handle", R"(mult="0.5")", false, {0.5f, 0}},
        {"v2_mul_comm_handle", R"(x="2" y="3")", true, {0, 0}},
        {"v2_mul_comm_handle", R"(x="2" y="3" mult="2")", true, {4, 6}},
    };
    for (const Case& c : cases) {
        TFanOutFixture fx;
        // Both targets start at -1, a value no case expects, so an expected 0 proves a write and
        // not an untouched handle.
        SafeCast<CVectorHandle>(fx.animator.GetHandle("v"))->Set(TVec2(-1, -1));
        SafeCast<CFloatHandle>(fx.animator.GetHandle("f"))->Set(-1);
        fx.Load(std::string("<MODEL type=\"") + c.type + "\" id=\"m\" " + c.attributes + "><HNDLE name=\"" +
                (c.vector ? "v" : "f") + "\"/></MODEL>");
        fx.animator.UpdateModels(0.1f);
        SCOPED_TRACE(std::string(c.type) + " " + c.attributes);
        if (c.vector) {
            EXPECT_NEAR(fx.V().x, c.expected.x, 1e-4);
            EXPECT_NEAR(fx.V().y, c.expected.y, 1e-4);
        } else {
            EXPECT_FLOAT_EQ(fx.F(), c.expected.x);
        }
    }
}

TEST(CCommonHandles, HandlesOfTheModelDriveTheOutput)
{
    TFanOutFixture fx;
    fx.Load(R"(<MODEL type="v2_trans_comm_handle" id="m"><HNDLE name="s.pos"/></MODEL>)");
    auto* m = Model<CCommonVectorTransformModel>(fx.animator, "m");
    ASSERT_NE(m, nullptr);
    // Addressed by path, as animations and scripts do.
    SafeCast<CVectorHandle>(fx.animator.GetHandle("m.h"))->Set(TVec2(5, 5));
    // The shift is doubled to (0, 4) and half a turn makes it (0, -4), so y ends at 5 - 4 = 1.
    SafeCast<CVectorHandle>(fx.animator.GetHandle("m.shift"))->Set(TVec2(0, 2));
    SafeCast<CFloatHandle>(fx.animator.GetHandle("m.mult"))->Set(2);
    SafeCast<CFloatHandle>(fx.animator.GetHandle("m.angle"))->Set(kPi);
    // A step of 0 is enough, because the output depends on the inputs and not on time.
    fx.animator.UpdateModels(0);
    EXPECT_NEAR(fx.s->pos.Get().x, 5, 1e-4);
    EXPECT_NEAR(fx.s->pos.Get().y, 1, 1e-4);
}

TEST(CCommonHandles, ScaleLinkSetsBothAxes)
{
    TFanOutFixture fx;
    fx.s->scale.SetVector(TVec2(1, 3));
    fx.Load(R"(<MODEL type="f_comm_handle" id="m" val="0.5"><HNDLE name="s.scale"/></MODEL>)");
    // A scale accepts a float model, which puts its value on both axes and replaces the old (1,
    // 3). A vector model such as v is not accepted as a target, as the next test shows.
    ASSERT_NE(Model<CCommonFloatHandle>(fx.animator, "m")->GetLinks()[0].target, nullptr);
    fx.animator.UpdateModels(0);
    EXPECT_EQ(fx.s->scale.GetVector(), TVec2(0.5f, 0.5f));
}

TEST(CCommonHandles, UnresolvedAndDeadLinksStayButAreNeverWritten)
{
    TFanOutFixture fx;
    fx.Load(R"(<MODEL type="f_comm_handle" id="m" val="7">
                 <HNDLE name="nothing"/><HNDLE name="v"/><OTHER name="f"/><HNDLE name="f"/><HNDLE name="s.trans"/>
               </MODEL>
               <MODEL type="float" id="late"/>)");
    auto* m = Model<CCommonFloatHandle>(fx.animator, "m");
    ASSERT_NE(m, nullptr);
    // This refers to the model's own list, so the later size checks see links as they are added.
    const auto& links = m->GetLinks();
    // Five children give four links, because only HNDLE elements count. A name that cannot be
    // resolved still takes its place, so the indices below are 0 for "nothing", 1 for v, 2 for f
    // and 3 for s.trans.
    ASSERT_EQ(links.size(), 4u);
    EXPECT_EQ(links[0].name, "nothing");
    EXPECT_EQ(links[0].target, nullptr);
    EXPECT_EQ(links[1].target, nullptr);  // a vector handle for a float model
    fx.animator.UpdateModels(0);
    EXPECT_EQ(fx.V(), TVec2(0, 0));
    EXPECT_EQ(fx.F(), 7);
    EXPECT_EQ(fx.s->trans.Get(), 7);

    // The target dies first: the link is skipped from then on, and kept.
    fx.animator.RemoveModel("f", true);
    // The new value of h calls for a fresh write, so the update has to pass the dead link at index
    // 2 to reach s.trans at index 3.
    m->h.Set(8);
    fx.animator.UpdateModels(0);
    EXPECT_EQ(links.size(), 4u);
    EXPECT_FALSE(links[2].watch.IsValid());
    EXPECT_EQ(fx.s->trans.Get(), 8);

    // A run-time link is added only when it names a live handle of the right kind.
    EXPECT_FALSE(m->AddLink("nothing"));
    // The name v exists but holds a vector. Unlike an unresolved link from a file, a refused
    // run-time link leaves no entry, so the size stays 4.
    EXPECT_FALSE(m->AddLink("v"));
    EXPECT_EQ(links.size(), 4u);
    EXPECT_TRUE(m->AddLink("late"));
    ASSERT_EQ(links.size(), 5u);
    fx.animator.UpdateModels(0);
    EXPECT_EQ(fx.animator.GetFloat("late"), 8);
}

TEST(CCommonHandles, FeedersGoFirstReversedAndTheLaterWriterWins)
{
    TFanOutFixture fx;
    fx.Load(R"(<MODEL type="f_comm_handle" id="a" val="1"><HNDLE name="s.trans"/></MODEL>
               <MODEL type="v2_sh_comm_handle" id="b"/>
               <MODEL type="f_mul_comm_handle" id="c"/>
               <MODEL type="v2_trans_comm_handle" id="d"/>
               <MODEL type="f_sh_comm_handle" id="e" shift="0.25"><HNDLE name="s.trans"/></MODEL>
               <MODEL type="f_sh_comm_handle" id="g" shift="0.75"><HNDLE name="s.trans"/></MODEL>)");
    // The list starts as s, f, v. The feeders a, b and d are each put at the front as they load,
    // which turns them round to d, b, a; the others, c, e and g, go to the back in file order.
    EXPECT_EQ(fx.Names(), (std::vector<std::string>{"d", "b", "a", "s", "f", "v", "c", "e", "g"}));
    fx.animator.UpdateModels(0);
    // In one pass a, e and g write 1, then 0.25, then 0.75 to s.trans, so the last of them in the
    // list decides the value.
    EXPECT_EQ(fx.s->trans.Get(), 0.75f);
}

TEST(CCommonHandles, ModelWithoutOwnerKeepsItsLinksUnresolved)
{
    // With a null owner there is nothing to look names up in: AddLink refuses, while LoadXml keeps
    // the link with a null target.
    CCommonVectorHandle m(nullptr, "m");
    EXPECT_FALSE(m.AddLink("anything"));
    TXmlNode node("MODEL");
    node.AddChild("HNDLE")->AddAttribute("name", "v");
    node.Flush();
    m.LoadXml(node);
    ASSERT_EQ(m.GetLinks().size(), 1u);
    EXPECT_EQ(m.GetLinks()[0].target, nullptr);
    // There is nothing to compare here: the update only has to get past the null target and
    // return.
    m.Update(0);
}

TEST(CCommonHandles, AnimationOnHMovesTheWholeGroup)
{
    TFanOutFixture fx;
    auto* second = new TRecordingModel(&fx.animator, "s2");
    fx.animator.AddModelBack(second);
    fx.Load(R"(<MODEL type="f_mul_comm_handle" id="fade" mult="0.5">
                 <HNDLE name="s.trans"/><HNDLE name="s2.trans"/>
               </MODEL>)");
    CAnimator::CAnim* anim = fx.animator.AddAnimation("fade_out");
    // The line takes h from 1 to 0 over one second. The first update leaves h at 0.5; the second
    // writes 0.5 * 0.5 = 0.25 to both targets and only then moves h on.
    AddLine(*anim, "line", "fade.h", {{0, 1}, {1, 0}});
    fx.animator.SetAnimation("fade_out");
    // Models update before functions: the group follows "h" one frame later.
    fx.animator.Update(0.5f);
    fx.animator.Update(0.25f);
    EXPECT_FLOAT_EQ(fx.s->trans.Get(), 0.25f);
    EXPECT_FLOAT_EQ(second->trans.Get(), 0.25f);
}

// A fan-out model writes its links again only when something it depends on
// changed: each of its inputs, a link that another writer changed since (put
// back), a new link (written at once, even a never written handle); with
// nothing changed the links keep their value and are not written.
TEST(CCommonHandles, LinksFollowEveryChangeAndNothingElse)
{
    TFanOutFixture fx;
    fx.Load(R"(<MODEL type="v2_trans_comm_handle" id="m" x="5" y="5" shift_x="0" shift_y="2" mult="2">
                 <HNDLE name="s.pos"/></MODEL>
               <MODEL type="float" id="late"/>)");
    auto* m = Model<CCommonVectorTransformModel>(fx.animator, "m");
    ASSERT_NE(m, nullptr);
    CVectorHandle& target = fx.s->pos;
    fx.animator.UpdateModels(0);
    EXPECT_EQ(target.Get(), TVec2(5, 9));
    // The version is compared and not the value, since a second write of (5, 9) would leave the
    // value the same.
    const unsigned written = target.GetVersion();
    fx.animator.UpdateModels(0);
    EXPECT_EQ(target.GetVersion(), written) << "nothing changed: not written again";

    // The cases build on one another, so their order matters. After h = (1, 1) y is 1 + 2 * 2 = 5,
    // a shift of 1 makes it 1 + 1 * 2 = 3, a mult of 3 makes it 4, and half a turn makes it 1 - 3
    // = -2. The last two cases overwrite the target itself and expect that same result to be put
    // back.
    struct Case {
        const char* input;
        std::function<void()> change;
        TVec2 expected;
    } cases[] = {
        {"h by path", [&] { SafeCast<CVectorHandle>(fx.animator.GetHandle("m.h"))->Set(TVec2(1, 1)); }, {1, 5}},
        {"h.x by path", [&] { SafeCast<CFloatHandle>(fx.animator.GetHandle("m.h.x"))->Set(3); }, {3, 5}},
        {"shift", [&] { m->shift.SetY(1); }, {3, 3}},
        {"mult", [&] { m->mult.Set(3); }, {3, 4}},
        {"angle", [&] { m->angle.Set(kPi); }, {3, -2}},
        {"the link, by another writer", [&] { target.Set(TVec2(100, 100)); }, {3, -2}},
        {"the link's x, by another writer", [&] { fx.s->pos.SetX(50); }, {3, -2}},
    };
    for (const Case& c : cases) {
        c.change();
        fx.animator.UpdateModels(0);
        EXPECT_NEAR(target.Get().x, c.expected.x, 1e-4) << c.input;
        EXPECT_NEAR(target.Get().y, c.expected.y, 1e-4) << c.input;
    }

    // A link added later is written at the next update, though the inputs stay.
    TFanOutFixture other;
    other.Load(R"(<MODEL type="f_comm_handle" id="g" val="6"/><MODEL type="float" id="never"/>)");
    auto* g = Model<CCommonFloatHandle>(other.animator, "g");
    ASSERT_NE(g, nullptr);
    other.animator.UpdateModels(0);
    // Version 0 means nothing has written the handle yet, so the 6 found below can come only from
    // the new link.
    ASSERT_EQ(other.animator.GetHandle("never")->GetVersion(), 0u);
    ASSERT_TRUE(g->AddLink("never"));
    other.animator.UpdateModels(0);
    EXPECT_EQ(other.animator.GetFloat("never"), 6);
}
