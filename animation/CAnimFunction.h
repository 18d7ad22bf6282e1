#pragma once
#include <string>

#include "animation/CHandle.h"
#include "animation/TSplineFunc.h"

class CAnimator;

// A keyframe function: drives the handle at its path in its animator through a
// spline of keys. Owned by the animation that created it; it never owns the
// handle it drives. Its own speed is the child handle "speed_k".
class CAnimFunction : public CHandle {
    QM_CLASS(CAnimFunction, CHandle)
public:
    CAnimFunction(CAnimator* owner, const std::string& name);
    ~CAnimFunction() override;

    void LoadBinary(SBinary& in) override;
    void LoadXml(TXmlNode& node) override;
    // Resolves the path and takes the handle over from every earlier watcher.
    // Null path: the earlier binding stays. Returns the bound handle, or null.
    virtual CHandle* Bind() = 0;
    virtual void Update(float dt) = 0;
    virtual void Reset() = 0;
    virtual bool IsBound() const = 0;
    virtual std::string GetTypeName() const = 0;

    CAnimator* GetOwner() const { return owner; }
    const std::string& GetHandlePath() const { return handlePath; }
    void SetHandlePath(const std::string& path) { handlePath = path; }
    CFloatHandle& Speed() { return speed; }

protected:
    // Steps shared by both kinds: resolve and take over (null when nothing resolves).
    CHandle* TakeOver(TSafePointer<CHandle*>& watch);

    CAnimator* owner;
    std::string handlePath;
    CFloatHandle speed;
};

// Drives a float handle.
class CAnimFunction1D : public CAnimFunction {
    QM_CLASS(CAnimFunction1D, CAnimFunction)
public:
    CAnimFunction1D(CAnimator* owner, const std::string& name);

    void LoadBinary(SBinary& in) override;
    void LoadXml(TXmlNode& node) override;
    CHandle* Bind() override;
    void Update(float dt) override;
    void Reset() override { time = timeshift; }
    bool IsBound() const override { return target != nullptr; }
    std::string GetTypeName() const override { return "1d"; }

    TSplineFunc<float> spline;
    float time = 0;
    bool cycle = false;
    bool linear = false;
    float timeshift = 0;

private:
    CFloatHandle* target = nullptr;
    TSafePointer<CHandle*> watch;
};

// Drives a vector handle.
class CAnimFunction2D : public CAnimFunction {
    QM_CLASS(CAnimFunction2D, CAnimFunction)
public:
    CAnimFunction2D(CAnimator* owner, const std::string& name);

    void LoadBinary(SBinary& in) override;
    void LoadXml(TXmlNode& node) override;
    CHandle* Bind() override;
    void Update(float dt) override;
    void Reset() override { time = 0; }
    bool IsBound() const override { return target != nullptr; }
    std::string GetTypeName() const override { return "2d"; }

    TSplineFunc<TVec2> spline;
    float time = 0;
    bool cycle = false;
    float timeshift = 0;
    bool linear = false;

private:
    CVectorHandle* target = nullptr;
    TSafePointer<CHandle*> watch;
};
