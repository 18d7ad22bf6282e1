/*
 * Builds a small class tree to check that IsKindOf and SafeCast, called through a base pointer,
 * accept the object's own class and its ancestors and reject a sibling branch.
 */
#include <gtest/gtest.h>

#include "engine/util/TClassId.h"

namespace {
class Base {
    QM_ROOT_CLASS(Base)
public:
    virtual ~Base() = default;
};
class Middle : public Base {
    QM_CLASS(Middle, Base)
};
class Leaf : public Middle {
    QM_CLASS(Leaf, Middle)
};
class Other : public Base {
    QM_CLASS(Other, Base)
};
// No identity of its own: shares its base's test.
class Plain : public Leaf {};
} // namespace

TEST(ClassIdentity, KindOfFollowsThePrimaryChain)
{
    Leaf leaf;
    Base* p = &leaf;
    EXPECT_TRUE(p->IsKindOf(Leaf::ClassId()));
    EXPECT_TRUE(p->IsKindOf(Middle::ClassId()));
    EXPECT_TRUE(p->IsKindOf(Base::ClassId()));
    EXPECT_FALSE(p->IsKindOf(Other::ClassId()));
    EXPECT_NE(Leaf::ClassId(), Middle::ClassId());
    EXPECT_NE(Middle::ClassId(), Base::ClassId());

    EXPECT_EQ(SafeCast<Middle>(p), &leaf);
    EXPECT_EQ(SafeCast<Other>(p), nullptr);
    // A null source must yield null, not ask a missing object for its class.
    EXPECT_EQ(SafeCast<Leaf>(static_cast<Base*>(nullptr)), nullptr);

    Plain plain;
    EXPECT_TRUE(static_cast<Base*>(&plain)->IsKindOf(Leaf::ClassId()));
}
