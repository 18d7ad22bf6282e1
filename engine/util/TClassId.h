#pragma once
// Run-time class identity without the language's type information: each class
// that code tests or downcasts to names itself and its primary base with one
// macro; IsKindOf is true for the class's own id and every id up its chain.

using TClassId = const void*;

// The address of a per-class static is the id: unique and stable for the process.
#define QM_CLASS_ID_FUNCTION()                     \
    static TClassId ClassId()                      \
    {                                              \
        static const char tag = 0;                 \
        return &tag;                               \
    }

// The root of a family: declares the virtual IsKindOf.
#define QM_ROOT_CLASS(Class)                       \
public:                                            \
    QM_CLASS_ID_FUNCTION()                         \
    virtual bool IsKindOf(TClassId id) const       \
    {                                              \
        return id == Class::ClassId();             \
    }

// A class on a family's primary chain; Base is its primary base.
#define QM_CLASS(Class, Base)                      \
public:                                            \
    QM_CLASS_ID_FUNCTION()                         \
    bool IsKindOf(TClassId id) const override      \
    {                                              \
        return id == Class::ClassId() || Base::IsKindOf(id); \
    }

// The pointer when it is of kind T, else null.
template <class T, class U>
T* SafeCast(U* p)
{
    return (p && p->IsKindOf(T::ClassId())) ? static_cast<T*>(p) : nullptr;
}

template <class T, class U>
const T* SafeCast(const U* p)
{
    return (p && p->IsKindOf(T::ClassId())) ? static_cast<const T*>(p) : nullptr;
}
