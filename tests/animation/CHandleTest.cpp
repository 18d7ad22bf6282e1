#include <gtest/gtest.h>

#include "animation/CHandle.h"

TEST(CHandle, VectorChildrenAliasTheVector)
{
    CVectorHandle v("pos");
    v.Set(TVec2(3, 4));
    auto* x = SafeCast<CFloatHandle>(v.FindByPath("x"));
    auto* y = SafeCast<CFloatHandle>(v.FindByPath("y"));
    ASSERT_TRUE(x && y);
    EXPECT_EQ(x->Get(), 3);
    EXPECT_EQ(y->Get(), 4);
    x->Set(7);
    EXPECT_EQ(v.Get(), TVec2(7, 4));
}

TEST(CHandle, FloatVectorSetsBothAxesAndIsNoVectorHandle)
{
    CFloatVectorHandle s("scale");
    s.Set(2);
    EXPECT_EQ(s.GetVector(), TVec2(2, 2));
    EXPECT_EQ(s.Get(), 2);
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
        std::string rest = "junk";
        EXPECT_EQ(CHandle::SplitPath(c.path, rest), c.head) << c.path;
        EXPECT_EQ(rest, c.rest) << c.path;
    }
}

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
    TSafePointer<CHandle*> watch;
    {
        CVectorHandle v("v");
        watch = v.FindByPath("x");
        EXPECT_TRUE(watch.IsValid());
    }
    EXPECT_FALSE(watch.IsValid());
}
