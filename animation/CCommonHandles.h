#pragma once
#include <string>
#include <vector>

#include "animation/CAnimModel.h"
#include "engine/util/TSafePointer.h"

// One handle a fan-out model writes: the dotted path as written and the handle
// it named when the link was made. The weak pointer tells when that handle has
// died; `target` is null when the path named nothing of the right kind.
struct SHandleLink {
    CHandle* target = nullptr;
    std::string name;
    TSafePointer<CHandle*> watch;
    // The target's version right after the model's last write into it.
    unsigned written = 0;
};

namespace common_handle {
// The value a handle kind carries.
template <class H>
struct TValueOf;
template <>
struct TValueOf<CFloatHandle> {
    using type = float;
};
template <>
struct TValueOf<CVectorHandle> {
    using type = TVec2;
};
} // namespace common_handle

// A model that drives many handles of its animator from one value "h": every
// update it computes its output and writes it into each linked handle. Dialogs,
// entities and the quest move whole groups of layers through it. Owned by the
// animator; the links are only watched.
template <class H>
class CCommonHandle : public CAnimModel {
    QM_CLASS(CCommonHandle, CAnimModel)
public:
    using TValue = typename common_handle::TValueOf<H>::type;

    CCommonHandle(CAnimator* owner, const std::string& name);
    ~CCommonHandle() override;

    // Reads the HNDLE children as links (the other attributes belong to the kinds).
    void LoadXml(TXmlNode& node) override;
    void Render() override {}
    // Writes the output into every link whose handle is still alive.
    void Update(float dt) override;

    // Resolves path in the owner animator now; appends a link and answers true
    // only when it names a live handle of this model's kind.
    bool AddLink(const std::string& path);
    // Room for that many more links: a growing list would copy every link,
    // and each copy registers its weak pointer with the target anew.
    void ReserveLinks(size_t more) { links.reserve(links.size() + more); }
    const std::vector<SHandleLink>& GetLinks() const { return links; }
    // What Update writes: "h" here, shifted, scaled or turned by the kinds.
    virtual TValue GetOutput() const { return h.Get(); }

    H h;

protected:
    // The handle of kind H at path in the owner animator, or null.
    CHandle* Resolve(const std::string& path) const;
    void AppendLink(const std::string& path, CHandle* target);
    // True when every live link still holds what the last update wrote into it.
    bool LinksUnwritten() const;

    std::vector<SHandleLink> links;
    // The model's descendant version (its input handles: "h", "shift",
    // "mult", "angle") at the last update that wrote the links.
    unsigned writtenInputs = 0;
    bool written = false;
};

// Adds "shift" to "h".
template <class T, class H>
class CCommonShiftModel : public CCommonHandle<H> {
    QM_CLASS(CCommonShiftModel, CCommonHandle<H>)
public:
    CCommonShiftModel(CAnimator* owner, const std::string& name);
    ~CCommonShiftModel() override;

    T GetOutput() const override { return this->h.Get() + shift.Get(); }
    // Only vector shifts are moved to the front of their animator.
    bool FeedsOtherModels() const override;

    H shift;
};

// Scales "h" by the float "mult". TMult and HMult are the factor's value and
// handle kinds, H the handle kind of "h" and TOut its value.
template <class TMult, class HMult, class H, class TOut>
class CCommonMultipleModel : public CCommonHandle<H> {
    QM_CLASS(CCommonMultipleModel, CCommonHandle<H>)
public:
    CCommonMultipleModel(CAnimator* owner, const std::string& name);
    ~CCommonMultipleModel() override;

    TOut GetOutput() const override { return this->h.Get() * mult.Get(); }

    HMult mult;
};

// The templates are built for these kinds only, in CCommonHandles.cpp.
extern template class CCommonHandle<CFloatHandle>;
extern template class CCommonHandle<CVectorHandle>;
extern template class CCommonShiftModel<float, CFloatHandle>;
extern template class CCommonShiftModel<TVec2, CVectorHandle>;
extern template class CCommonMultipleModel<float, CFloatHandle, CFloatHandle, float>;
extern template class CCommonMultipleModel<float, CFloatHandle, CVectorHandle, TVec2>;

// "f_comm_handle": writes "h" ("def_val", else "val").
class CCommonFloatHandle : public CCommonHandle<CFloatHandle> {
    QM_CLASS(CCommonFloatHandle, CCommonHandle<CFloatHandle>)
public:
    CCommonFloatHandle(CAnimator* owner, const std::string& name);
    void LoadXml(TXmlNode& node) override;
    bool FeedsOtherModels() const override { return true; }
};

// "v2_comm_handle": writes "h" ("x", "y").
class CCommonVectorHandle : public CCommonHandle<CVectorHandle> {
    QM_CLASS(CCommonVectorHandle, CCommonHandle<CVectorHandle>)
public:
    CCommonVectorHandle(CAnimator* owner, const std::string& name);
    void LoadXml(TXmlNode& node) override;
    bool FeedsOtherModels() const override { return true; }
};

// "f_sh_comm_handle": writes h + shift.
class CCommonFloatShiftModel : public CCommonShiftModel<float, CFloatHandle> {
    // The base is named by its injected name: a template argument list would split the macro.
    QM_CLASS(CCommonFloatShiftModel, CCommonShiftModel)
public:
    CCommonFloatShiftModel(CAnimator* owner, const std::string& name);
    void LoadXml(TXmlNode& node) override;
};

// "v2_sh_comm_handle": writes h + shift.
class CCommonVectorShiftModel : public CCommonShiftModel<TVec2, CVectorHandle> {
    QM_CLASS(CCommonVectorShiftModel, CCommonShiftModel)
public:
    CCommonVectorShiftModel(CAnimator* owner, const std::string& name);
    void LoadXml(TXmlNode& node) override;
};

// "v2_sh_mul_comm_handle": writes h + mult · shift ("mult" 1 unless given).
class CCommonVectorShiftMultiplyModel : public CCommonVectorShiftModel {
    QM_CLASS(CCommonVectorShiftMultiplyModel, CCommonVectorShiftModel)
public:
    CCommonVectorShiftMultiplyModel(CAnimator* owner, const std::string& name);
    ~CCommonVectorShiftMultiplyModel() override;
    void LoadXml(TXmlNode& node) override;
    TVec2 GetOutput() const override { return h.Get() + shift.Get() * mult.Get(); }

    CFloatHandle mult;
};

// "v2_trans_comm_handle": writes h + (mult · shift) turned by "angle" radians.
class CCommonVectorTransformModel : public CCommonVectorShiftMultiplyModel {
    QM_CLASS(CCommonVectorTransformModel, CCommonVectorShiftMultiplyModel)
public:
    CCommonVectorTransformModel(CAnimator* owner, const std::string& name);
    ~CCommonVectorTransformModel() override;
    void LoadXml(TXmlNode& node) override;
    TVec2 GetOutput() const override;

    CFloatHandle angle;
};

// "f_mul_comm_handle": writes mult · h; "h" starts at 1, "mult" at 0.
class CCommonFloatMultipleModel : public CCommonMultipleModel<float, CFloatHandle, CFloatHandle, float> {
    QM_CLASS(CCommonFloatMultipleModel, CCommonMultipleModel)
public:
    CCommonFloatMultipleModel(CAnimator* owner, const std::string& name);
    void LoadXml(TXmlNode& node) override;
};

// "v2_mul_comm_handle": writes mult · h.
class CCommonVectorMultipleModel : public CCommonMultipleModel<float, CFloatHandle, CVectorHandle, TVec2> {
    QM_CLASS(CCommonVectorMultipleModel, CCommonMultipleModel)
public:
    CCommonVectorMultipleModel(CAnimator* owner, const std::string& name);
    void LoadXml(TXmlNode& node) override;
};
