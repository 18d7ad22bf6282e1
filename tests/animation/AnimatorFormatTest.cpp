#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "AnimTestModels.h"
#include "animation/AnimatorFormat.h"
#include "animation/AnimatorTrace.h"
#include "engine/data/SBinary.h"
#include "engine/render/TSprite.h"
#include "engine/text/CText.h"
#include "tests/support/TestSupport.h"

namespace {
// Pieces of binary animator bodies.
void Str(SBinary& b, const std::string& s) { b.WriteString(s); }
void Byte(SBinary& b, uint8_t v) { b.Write<uint8_t>(v); }
void F32(SBinary& b, float v) { b.Write<float>(v); }

// ANIMATION "name" with the given optional fields and raw records (ending 0).
void Animation(SBinary& b, const std::string& name, const std::string* active, const uint8_t* noSet)
{
    Byte(b, ban::kRecordAnimation);
    Str(b, name);
    ban::WriteOptString(b, active != nullptr, active ? *active : "");
    ban::WriteOptByte(b, noSet != nullptr, noSet ? *noSet : 0);
}

// FUNC 1d "f" on path, keys (0, 0) and (1, 10), optional k on the second.
void Func1d(SBinary& b, const std::string& name, const std::string& path)
{
    Byte(b, ban::kAnimFunc);
    Str(b, name);
    Byte(b, 1);
    Str(b, path);
    ban::WriteOptByte(b, true, 1);   // linear
    ban::WriteOptByte(b, false, 0);  // cycle absent
    Byte(b, ban::kKey);
    F32(b, 0);
    F32(b, 0);
    ban::WriteOptFloat(b, false, 0);
    Byte(b, ban::kKey);
    F32(b, 1);
    F32(b, 10);
    ban::WriteOptFloat(b, true, 0.25f);
    Byte(b, 0);
}

void Event(SBinary& b, float t, const std::string& id, const std::string& path, float value)
{
    Byte(b, ban::kAnimEvent);
    F32(b, t);
    ban::WriteOptString(b, !id.empty(), id);
    Byte(b, ban::kItemSetValue);
    Str(b, path);
    ban::WriteOptString(b, false, "");
    Byte(b, ban::kValue1d);
    F32(b, value);
    Byte(b, 0);
}

SBinary Attach(const SBinary& source)
{
    SBinary in;
    in.Attach(source.GetData(), source.GetSize());
    return in;
}

// A body: the animation "kept" with one event, what `middle` writes, then the
// animation "after".
SBinary KeptThenAfter(const std::function<void(SBinary&)>& middle)
{
    SBinary b;
    Animation(b, "kept", nullptr, nullptr);
    Event(b, 0, "e", "v", 1);
    Byte(b, 0);
    middle(b);
    Animation(b, "after", nullptr, nullptr);
    Byte(b, 0);
    return b;
}

// Loads a body; the load's answer, and its messages in err.
bool LoadCapturing(CAnimator& animator, const SBinary& body, std::string& err)
{
    SBinary in = Attach(body);
    testing::internal::CaptureStderr();
    const bool ok = animator.LoadBinary(in);
    err = testing::internal::GetCapturedStderr();
    return ok;
}
} // namespace

TEST(AnimatorFormat, PresenceBytesSelectOptionalFields)
{
    SBinary b;
    // Presence byte 1: no active function; the next byte is the no-set presence byte.
    Animation(b, "a", nullptr, nullptr);
    Byte(b, 0);
    std::string active = "f";
    uint8_t noSet = 1;
    Animation(b, "b", &active, &noSet);
    Func1d(b, "f", "v");
    Event(b, 2, "late", "v", 1);
    Event(b, 1, "", "v", 2);
    Byte(b, 0);
    CAnimator animator;
    SBinary in = Attach(b);
    EXPECT_TRUE(animator.LoadBinary(in));
    CAnimator::CAnim* a = animator.GetAnimation("a");
    CAnimator::CAnim* bb = animator.GetAnimation("b");
    ASSERT_TRUE(a && bb);
    EXPECT_EQ(a->activeFunctionName, "");
    EXPECT_FALSE(a->noSetCurrent);
    EXPECT_EQ(bb->activeFunctionName, "f");
    EXPECT_TRUE(bb->noSetCurrent);
    auto* f = static_cast<CAnimFunction1D*>(bb->FindFunction("f"));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->linear);
    EXPECT_FALSE(f->cycle);
    ASSERT_EQ(f->spline.keys.size(), 2u);
    EXPECT_EQ(f->spline.keys[0].k, 0.5f);
    EXPECT_EQ(f->spline.keys[1].k, 0.25f);
    ASSERT_EQ(bb->events.size(), 2u);
    EXPECT_EQ(bb->events[0]->time, 1);
    EXPECT_EQ(bb->events[1]->name, "late");
}

TEST(AnimatorFormat, DuplicateAnimationIsReadInStepAndDropped)
{
    SBinary b;
    Animation(b, "a", nullptr, nullptr);
    Event(b, 1, "first", "v", 1);
    Byte(b, 0);
    Animation(b, "a", nullptr, nullptr);
    Func1d(b, "f", "v");
    Event(b, 1, "second", "v", 1);
    Byte(b, 0);
    Animation(b, "c", nullptr, nullptr);
    Byte(b, 0);
    CAnimator animator;
    SBinary in = Attach(b);
    EXPECT_TRUE(animator.LoadBinary(in));
    ASSERT_EQ(animator.GetAnimation("a")->events.size(), 1u);
    EXPECT_EQ(animator.GetAnimation("a")->events[0]->name, "first");
    EXPECT_TRUE(animator.GetAnimation("a")->functions.empty());
    EXPECT_NE(animator.GetAnimation("c"), nullptr);
}

// A record, animation record, key or item code that the reader does not know
// is one byte: skipped, with one message for the whole data, and the records
// behind it are read.
TEST(AnimatorFormat, UnknownOneByteCodesAreSkipped)
{
    // An animation "late" holding what the case puts in it; two unknown codes
    // each, so that the one message per data shows.
    struct Case {
        const char* what;
        std::function<void(SBinary&)> tail;
    } cases[] = {
        {"record", [](SBinary& b) { Byte(b, 9); Byte(b, 200); }},
        {"animation record", [](SBinary& b) {
             Animation(b, "late", nullptr, nullptr);
             Byte(b, 7);
             Event(b, 0.5f, "in", "v", 2);
             Byte(b, 8);
             Byte(b, 0);
         }},
        {"key", [](SBinary& b) {
             Animation(b, "late", nullptr, nullptr);
             Byte(b, ban::kAnimFunc);
             Str(b, "f");
             Byte(b, 1);
             Str(b, "p");
             ban::WriteOptByte(b, false, 0);
             ban::WriteOptByte(b, false, 0);
             Byte(b, 5);
             Byte(b, ban::kKey);
             F32(b, 1);
             F32(b, 10);
             ban::WriteOptFloat(b, false, 0);
             Byte(b, 6);
             Byte(b, 0);
             Byte(b, 0);
         }},
        {"event item", [](SBinary& b) {
             Animation(b, "late", nullptr, nullptr);
             Byte(b, ban::kAnimEvent);
             F32(b, 0);
             ban::WriteOptString(b, false, "");
             Byte(b, 4);
             Byte(b, ban::kItemUnhandle);
             Str(b, "v");
             ban::WriteOptString(b, false, "");
             Byte(b, 99);
             Byte(b, 0);
             Byte(b, 0);
         }},
    };
    for (const Case& c : cases) {
        CAnimator animator;
        std::string err;
        EXPECT_TRUE(LoadCapturing(animator, KeptThenAfter(c.tail), err)) << c.what;
        EXPECT_NE(animator.GetAnimation("kept"), nullptr) << c.what;
        EXPECT_NE(animator.GetAnimation("after"), nullptr) << c.what;
        EXPECT_NE(err.find("unknown " + std::string(c.what) + " code"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    // What the skipped codes sat between is read as written.
    SBinary b;
    cases[1].tail(b);
    cases[2].tail(b);
    cases[3].tail(b);
    CAnimator animator;
    std::string err;
    EXPECT_TRUE(LoadCapturing(animator, b, err));
    const CAnimator::CAnim* late = animator.GetAnimation("late");
    ASSERT_NE(late, nullptr);
    ASSERT_EQ(late->events.size(), 1u);
    EXPECT_EQ(late->events[0]->name, "in");
}

// A model code or function type that the reader does not know announces a
// body of unknown length: the load ends there, keeping what was read.
TEST(AnimatorFormat, UnknownBodiesEndTheLoadKeepingWhatWasRead)
{
    struct Case {
        const char* what;
        std::function<void(SBinary&)> tail;
    } cases[] = {
        {"model", [](SBinary& b) { Byte(b, ban::kRecordModel); Byte(b, 4); Str(b, "m"); }},
        {"function type", [](SBinary& b) {
             Animation(b, "late", nullptr, nullptr);
             Byte(b, ban::kAnimFunc);
             Str(b, "f");
             Byte(b, 3);
         }},
    };
    for (const Case& c : cases) {
        CAnimator animator;
        std::string err;
        // Whatever follows must not be read.
        EXPECT_FALSE(LoadCapturing(animator, KeptThenAfter(c.tail), err)) << c.what;
        EXPECT_NE(err.find("unknown " + std::string(c.what)), std::string::npos) << err;
        EXPECT_NE(animator.GetAnimation("kept"), nullptr) << c.what;
        EXPECT_EQ(animator.GetAnimation("after"), nullptr) << c.what;
    }
}

// A text model of a binary file with NaN numbers loads transparent, with no
// undefined float-to-integer conversion on the way.
TEST(AnimatorFormat, TextModelWithNanNumbersLoadsTransparent)
{
    SBinary b;
    Byte(b, ban::kRecordModel);
    Byte(b, ban::kModelText);
    Str(b, "t");
    ban::WriteOptString(b, true, "a");
    for (int i = 0; i < 5; ++i)  // x, y, scale, angle, trans
        ban::WriteOptFloat(b, true, std::nanf(""));
    for (int i = 0; i < 5; ++i)  // width, height, size, two unused bytes
        Byte(b, ban::kAbsent);
    CAnimator animator;
    SBinary in = Attach(b);
    EXPECT_TRUE(animator.LoadBinary(in));
    animator.Update(0.1f);
    auto* text = dynamic_cast<CText*>(animator.GetModel("t"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->sprite->alpha, 0);
}

TEST(AnimatorFormat, EveryTruncationStopsInsideTheData)
{
    SBinary b;
    std::string active = "f";
    uint8_t noSet = 0;
    Animation(b, "a", &active, &noSet);
    Func1d(b, "f", "v");
    Event(b, 0.5f, "e", "v", 3);
    Byte(b, ban::kAnimEvent);
    F32(b, 1);
    ban::WriteOptString(b, false, "");
    Byte(b, ban::kItemSetAnimation);
    Str(b, "a");
    ban::WriteOptString(b, true, "id");
    ban::WriteOptByte(b, true, 1);
    Byte(b, ban::kItemUnhandle);
    Str(b, "v");
    ban::WriteOptString(b, false, "");
    Byte(b, 0);
    Byte(b, 0);
    for (uint32_t n = 0; n < b.GetSize(); ++n) {
        // A copy of exactly n bytes, so that a read past them is an overflow.
        std::vector<uint8_t> bytes(b.GetData(), b.GetData() + n);
        SBinary in;
        in.Attach(bytes.data(), n);
        CAnimator animator;
        EXPECT_EQ(animator.LoadBinary(in), n == 0) << n;
        EXPECT_LE(in.GetPosition(), n);
    }
    CAnimator whole;
    SBinary in = Attach(b);
    EXPECT_TRUE(whole.LoadBinary(in));
    EXPECT_EQ(whole.GetAnimation("a")->events[1]->items.size(), 2u);
}

TEST(AnimatorFormat, XmlAndBinaryFormsRunIdentically)
{
    TSandbox box;
    std::string xml = ReadFileBytes(SourceDir() / "tests/data/animation/door.xml");
    auto xmlPath = box.Dir().Write("assets/door.xml", xml);
    ASSERT_TRUE(ban::ConvertAnimatorFile(xmlPath.string(), (box.Dir().Path() / "assets/door.ban").string()));
    SAnimatorTrace options;
    options.animation = "open";
    options.dt = 0.3f;
    options.steps = 8;
    options.paths = {"knocks", "lamp", "door"};
    std::string traces[2];
    const char* files[2] = {"door.xml", "door.ban"};
    for (int i = 0; i < 2; ++i) {
        // The value models have no binary form: both animators get them in code
        // (the XML's own copies come behind them and are never looked up).
        CAnimator animator;
        animator.AddModelBack(new CFloatAnimModel("knocks"));
        animator.AddModelBack(new CVectorAnimModel("lamp"));
        animator.AddModelBack(new CFloatAnimModel("door"));
        static_cast<CVectorHandle*>(animator.GetHandle("lamp"))->Set(TVec2(100, 50));
        animator.Load(files[i], true);
        traces[i] = TraceAnimator(animator, options);
    }
    EXPECT_EQ(traces[0], traces[1]);
    EXPECT_NE(traces[0].find("event close/bang"), std::string::npos);
}
