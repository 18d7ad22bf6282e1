/*
 * Exercises a tree of named value handles: how parents and children share storage, how dotted
 * paths find them, and how writes are counted. A vector handle carries child handles "x" and "y",
 * so most tests write at one level and read the result at the other. The last test runs a table of
 * writes over one shared set of handles and compares GetVersion before and after each write.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <vector>

#include "animation/CHandle.h"

TEST(CHandle, VectorChildrenAliasTheVector)
{
    CVectorHandle v("pos");
    v.Set(TVec2(3, 4));
    auto* x = SafeCast<CFloatHandle>(v.FindByPath("x"));
    auto* y = SafeCast<CFloatHandle>(v.FindByPath("y"));
    // A failed lookup or cast ends the test here, before the null pointer would be dereferenced.
    ASSERT_TRUE(x && y);
    EXPECT_EQ(x->Get(), 3);
    EXPECT_EQ(y->Get(), 4);
    // Only the child is written; the vector showing (7, 4) proves that both use the same storage
    // and that y is left alone.
    x->Set(7);
    EXPECT_EQ(v.Get(), TVec2(7, 4));
}

TEST(CHandle, FloatVectorSetsBothAxesAndIsNoVectorHandle)
{
    CFloatVectorHandle s("scale");
    s.Set(2);
    EXPECT_EQ(s.GetVector(), TVec2(2, 2));
    EXPECT_EQ(s.Get(), 2);
    // Once the axes differ, Get keeps answering with x, here 2, and only GetVector shows the 5 in
    // y.
    s.SetY(5);
    EXPECT_EQ(s.Get(), 2);
    EXPECT_EQ(s.GetVector(), TVec2(2, 5));
    EXPECT_TRUE(s.IsKindOf(CFloatHandle::ClassId()));
    EXPECT_TRUE(s.IsKindOf(CHandle::ClassId()));
    EXPECT_FALSE(s.IsKindOf(CVectorHandle::ClassId()));
    CVectorHandle v("v");
    EXPECT_TRUE(v.IsKindOf(CHandle::ClassId()));
    EXPECT_FALSE(v.IsKindOf(CFloatHandle::ClassId()));
}

// The split falls at the first dot alone, so "bubble.pos.x" leaves "pos.x" for the next level.
// Without a dot the whole path is the head.
TEST(CHandle, SplitPathCases)
{
    struct Case {
        const char* path;
        const char* head;
        const char* rest;
    } cases[] = {
        {"bubble.pos.x", "bubble", "pos.x"}, {"camera", "camera", ""}, {"pos.", "pos", ""},
        {".pos", "", "pos"},                 {"", "", ""},
    };
    for (const Case& c : cases) {
        // Starts with junk so that a path without a dot passes only if the call clears the old
        // content.
        std::string rest = "junk";
        EXPECT_EQ(CHandle::SplitPath(c.path, rest), c.head) << c.path;
        EXPECT_EQ(rest, c.rest) << c.path;
    }
}

// By the same split rule "pos." leaves an empty rest and still finds pos, while "pos..x" leaves
// ".x", whose empty head matches no child.
TEST(CHandle, FindByPathMissingSegmentsGiveNull)
{
    CHandle root("root");
    CVectorHandle pos("pos");
    pos.AttachTo(root);
    EXPECT_EQ(root.FindByPath("pos"), &pos);
    EXPECT_NE(root.FindByPath("pos.x"), nullptr);
    EXPECT_EQ(root.FindByPath("pos."), &pos);
    EXPECT_EQ(root.FindByPath(""), nullptr);
    EXPECT_EQ(root.FindByPath(".pos"), nullptr);
    EXPECT_EQ(root.FindByPath("pos..x"), nullptr);
    EXPECT_EQ(root.FindByPath("size.x"), nullptr);
}

TEST(CHandle, SecondChildOfTakenNameIsIgnored)
{
    CHandle root("root");
    CFloatHandle a("v"), b("v");
    a.AttachTo(root);
    b.AttachTo(root);
    EXPECT_EQ(root.FindByPath("v"), &a);
}

TEST(CHandle, DestroyedHandleNullsItsWatchers)
{
    // Declared outside the block so that it outlives the handle. It watches the child "x", which
    // goes away together with its vector.
    TSafePointer<CHandle*> watch;
    {
        CVectorHandle v("v");
        watch = v.FindByPath("x");
        EXPECT_TRUE(watch.IsValid());
    }
    EXPECT_FALSE(watch.IsValid());
}

// Every setter counts a change of the handle's value: a vector's component
// written through its target pointer counts for the vector too, the vector
// written whole or by axis counts for the components it changed, and writing
// the value a handle holds already changes nothing; a handle given another
// target holds another value.
TEST(CHandle, EveryWriteCountsForTheHandlesWhoseValueItChanges)
{
    // Declared before f, so it is destroyed after it: f still targets this float when the table
    // ends.
    float elsewhere = 7;
    CVectorHandle v("pos");
    CFloatVectorHandle s("scale");
    CFloatHandle f("trans");
    CFloatHandle* vx = SafeCast<CFloatHandle>(v.FindByPath("x"));
    CFloatHandle* vy = SafeCast<CFloatHandle>(v.FindByPath("y"));
    CFloatHandle* sx = SafeCast<CFloatHandle>(s.FindByPath("x"));
    CFloatHandle* sy = SafeCast<CFloatHandle>(s.FindByPath("y"));
    ASSERT_TRUE(vx && vy && sx && sy);
    const CHandle* watched[] = {&v, vx, vy, &s, sx, sy, &f};
    // The order of the rows matters, as each starts from the values the earlier ones left. The y
    // write through its target leaves 4, so v.Set(9, 4) counts for x alone. The scale stands at
    // (5, 6) before s.Set(6) runs twice: the first call changes x only, the second nothing.
    struct Case {
        const char* write;
        std::function<void()> apply;
        std::vector<bool> counted;  // v, v.x, v.y, s, s.x, s.y, f
    } cases[] = {
        {"v.Set", [&] { v.Set(TVec2(1, 2)); }, {1, 1, 1, 0, 0, 0, 0}},
        {"v.SetX", [&] { v.SetX(3); }, {1, 1, 0, 0, 0, 0, 0}},
        {"v.SetY", [&] { v.SetY(3); }, {1, 0, 1, 0, 0, 0, 0}},
        {"v.x through its target", [&] { vx->Set(4); }, {1, 1, 0, 0, 0, 0, 0}},
        {"v.y through its target", [&] { vy->Set(4); }, {1, 0, 1, 0, 0, 0, 0}},
        {"s.Set", [&] { s.Set(2); }, {0, 0, 0, 1, 1, 1, 0}},
        {"s.SetVector", [&] { s.SetVector(TVec2(1, 3)); }, {0, 0, 0, 1, 1, 1, 0}},
        {"s.SetX", [&] { s.SetX(5); }, {0, 0, 0, 1, 1, 0, 0}},
        {"s.y through its target", [&] { sy->Set(6); }, {0, 0, 0, 1, 0, 1, 0}},
        {"f.Set", [&] { f.Set(0.5f); }, {0, 0, 0, 0, 0, 0, 1}},
        {"f.Set to its own value", [&] { f.Set(0.5f); }, {0, 0, 0, 0, 0, 0, 0}},
        {"v.Set changing x alone", [&] { v.Set(TVec2(9, 4)); }, {1, 1, 0, 0, 0, 0, 0}},
        {"s.Set to its own value", [&] { s.Set(6); s.Set(6); }, {0, 0, 0, 1, 1, 0, 0}},
        {"f given another target", [&] { f.SetTarget(&elsewhere); }, {0, 0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        std::vector<unsigned> before;
        for (const CHandle* h : watched)
            before.push_back(h->GetVersion());
        c.apply();
        // Only whether the version moved is compared, not by how much, so a write may raise it by
        // more than one.
        for (size_t i = 0; i < std::size(watched); ++i)
            EXPECT_EQ(watched[i]->GetVersion() != before[i], c.counted[i]) << c.write << ", handle " << i;
    }
}
