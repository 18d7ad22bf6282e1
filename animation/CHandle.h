#pragma once
#include <map>
#include <string>

#include "engine/util/TClassId.h"
#include "engine/util/TMath.h"
#include "engine/util/TSafePointer.h"

class SBinary;
class TXmlNode;

// A named node of the property tree. Every animatable property of a model, a
// function or a window is a handle, addressed from its owner by a dotted path.
// The children map only refers to the children: composite handles own theirs as
// members. Users watch a handle through TSafePointer<CHandle*>, never own it.
class CHandle {
    QM_ROOT_CLASS(CHandle)
public:
    CHandle();
    explicit CHandle(const std::string& name);
    virtual ~CHandle();
    CHandle(const CHandle&) = delete;
    CHandle& operator=(const CHandle&) = delete;

    virtual void LoadBinary(SBinary& in);
    virtual void LoadXml(TXmlNode& node);

    // Enters this handle among parent's children; a taken name keeps its first child.
    void AttachTo(CHandle& parent);
    std::string GetName() const { return name; }
    // The descendant at a dotted path relative to this handle, or null.
    CHandle* FindByPath(const std::string& path);
    // The first segment of path; the remainder (after the first '.') goes to rest.
    static std::string SplitPath(const std::string& path, std::string& rest);

    TSafeRegistry& GetSafeRegistry() { return watchers; }
    const std::map<std::string, CHandle*>& GetChildren() const { return children; }

    // Counts the changes of the handle's value (a vector's components count
    // for the vector and the vector for its components; writing the value it
    // has already is no change): a reader that kept the count it saw knows
    // the value unchanged while the count stays. Every setter counts, the
    // writes through a component's target pointer included; a writer that
    // changes the value by other means calls MarkChanged.
    unsigned GetVersion() const { return version; }
    // Counts the changes of every handle below this one (a model's own handles).
    unsigned GetDescendantVersion() const { return descendantVersion; }
    void MarkChanged()
    {
        ++version;
        // The handles up the tree count it, up to the nearest that counts the
        // changes for its animator (a model in an animator's list).
        for (CHandle* h = this; h; h = h->parent) {
            if (h != this)
                ++h->descendantVersion;
            if (h->writeCount) {
                ++*h->writeCount;
                break;
            }
        }
    }
    // The handle this one is a child of (AttachTo, or a model adopting it), or null.
    CHandle* GetParent() const { return parent; }
    void SetParent(CHandle* handle) { parent = handle; }
    // Where the writes of this handle and its descendants are counted (an
    // animator's count, set on the models of its list), or null.
    void SetWriteCount(unsigned* count) { writeCount = count; }

protected:
    // Composite handles call this first in their destructors, so that no lookup
    // reaches a member child that is already destroyed.
    void ForgetChildren() { children.clear(); }

    std::map<std::string, CHandle*> children;
    std::string name;
    TSafePointerInterface<CHandle*> watchers;
    unsigned version = 0;
    unsigned descendantVersion = 0;
    CHandle* parent = nullptr;
    unsigned* writeCount = nullptr;
};

// A float that may live anywhere: in the handle itself or in a field of its owner.
class CFloatHandle : public CHandle {
    QM_CLASS(CFloatHandle, CHandle)
public:
    explicit CFloatHandle(const std::string& name);

    // The caller guarantees that p outlives the handle or is retargeted first.
    // Another target is another value: it counts as a change.
    virtual void SetTarget(float* p)
    {
        target = p;
        MarkChanged();
    }
    // A write through the target counts for the handle whose value the target
    // lies in as well (a vector's component: the vector).
    virtual void Set(float v)
    {
        if (SameBits(*target, v))
            return;
        *target = v;
        MarkChanged();
        if (whole)
            whole->MarkChanged();
    }
    virtual float Get() const { return *target; }
    // The handle whose value holds this one's target (a vector of components).
    void SetWhole(CHandle* holder) { whole = holder; }

protected:
    float value = 0;
    float* target;
    CHandle* whole = nullptr;
};

// The value of a vector handle: two components, each also the float child
// "x" or "y" of the handle that holds them (writing one counts for the whole).
class CVectorValue {
public:
    explicit CVectorValue(CHandle& whole);
    CVectorValue(const CVectorValue&) = delete;
    CVectorValue& operator=(const CVectorValue&) = delete;

    TVec2 Get() const { return vector; }
    // Stores the components asked for; counts the change when one differs.
    void Write(float vx, float vy, bool toX, bool toY)
    {
        const bool inX = toX && !SameBits(vector.x, vx), inY = toY && !SameBits(vector.y, vy);
        if (!inX && !inY)
            return;
        if (inX) {
            vector.x = vx;
            x.MarkChanged();
        }
        if (inY) {
            vector.y = vy;
            y.MarkChanged();
        }
        whole.MarkChanged();
    }

private:
    CHandle& whole;
    CFloatHandle x;
    CFloatHandle y;
    TVec2 vector;
};

// A two-component vector whose components are also the float children "x" and "y".
class CVectorHandle : public CHandle {
    QM_CLASS(CVectorHandle, CHandle)
public:
    explicit CVectorHandle(const std::string& name);
    ~CVectorHandle() override;

    virtual void Set(const TVec2& v) { components.Write(v.x, v.y, true, true); }
    virtual TVec2 Get() const { return components.Get(); }
    virtual void SetX(float v) { components.Write(v, 0, true, false); }
    virtual void SetY(float v) { components.Write(0, v, false, true); }

protected:
    CVectorValue components;
};

// A float handle that sets both components of a vector at once (scale). It is
// a float handle, not a vector handle: float getters and events treat it as one.
class CFloatVectorHandle : public CFloatHandle {
    QM_CLASS(CFloatVectorHandle, CFloatHandle)
public:
    explicit CFloatVectorHandle(const std::string& name);
    ~CFloatVectorHandle() override;

    void Set(float v) override { components.Write(v, v, true, true); }
    float Get() const override { return components.Get().x; }
    virtual void SetVector(const TVec2& v) { components.Write(v.x, v.y, true, true); }
    virtual TVec2 GetVector() const { return components.Get(); }
    virtual void SetX(float v) { components.Write(v, 0, true, false); }
    virtual void SetY(float v) { components.Write(0, v, false, true); }

protected:
    CVectorValue components;
};
