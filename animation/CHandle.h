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

protected:
    // Composite handles call this first in their destructors, so that no lookup
    // reaches a member child that is already destroyed.
    void ForgetChildren() { children.clear(); }

    std::map<std::string, CHandle*> children;
    std::string name;
    TSafePointerInterface<CHandle*> watchers;
};

// A float that may live anywhere: in the handle itself or in a field of its owner.
class CFloatHandle : public CHandle {
    QM_CLASS(CFloatHandle, CHandle)
public:
    explicit CFloatHandle(const std::string& name);

    // The caller guarantees that p outlives the handle or is retargeted first.
    virtual void SetTarget(float* p) { target = p; }
    virtual void Set(float v) { *target = v; }
    virtual float Get() const { return *target; }

protected:
    float value = 0;
    float* target;
};

// A two-component vector whose components are also the float children "x" and "y".
class CVectorHandle : public CHandle {
    QM_CLASS(CVectorHandle, CHandle)
public:
    explicit CVectorHandle(const std::string& name);
    ~CVectorHandle() override;

    virtual void Set(const TVec2& v) { vector = v; }
    virtual TVec2 Get() const { return vector; }
    virtual void SetX(float v) { vector.x = v; }
    virtual void SetY(float v) { vector.y = v; }

protected:
    CFloatHandle x;
    CFloatHandle y;
    TVec2 vector;
};

// A float handle that sets both components of a vector at once (scale). It is
// a float handle, not a vector handle: float getters and events treat it as one.
class CFloatVectorHandle : public CFloatHandle {
    QM_CLASS(CFloatVectorHandle, CFloatHandle)
public:
    explicit CFloatVectorHandle(const std::string& name);
    ~CFloatVectorHandle() override;

    void Set(float v) override { vector.x = vector.y = v; }
    float Get() const override { return vector.x; }
    virtual void SetVector(const TVec2& v) { vector = v; }
    virtual TVec2 GetVector() const { return vector; }
    virtual void SetX(float v) { vector.x = v; }
    virtual void SetY(float v) { vector.y = v; }

protected:
    CFloatHandle x;
    CFloatHandle y;
    TVec2 vector;
};
