/*
 * These models push one computed value into many handles of the owner animator. LoadXml reads the
 * inputs from attributes and turns HNDLE children into links; AddLink makes further links from
 * code. Update takes the result of the virtual GetOutput and writes it into each live link, but
 * only when an input, the list of links or a linked handle has changed since the last write. The
 * concrete kinds differ in the attributes they read and in GetOutput, and MakeCommonHandleModel
 * picks one by its type string.
 */
#include "animation/CCommonHandles.h"

#include <type_traits>

#include "animation/CAnimator.h"
#include "animation/ModelFactory.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/StringUtil.h"

namespace {
// A value, shift, factor or angle of a fan-out model: any handle's value.
float ReadFloat(const std::string& model, const TXmlNode& node, const char* key)
{
    return static_cast<float>(ReadNumber("model", model, node, key, kCoordinateRange));
}
} // namespace

// Update notices a changed input through the model's descendant version, so every input handle,
// here and in the derived kinds, is attached to the model in its constructor.
template <class H>
CCommonHandle<H>::CCommonHandle(CAnimator* owner_, const std::string& name_) : CAnimModel(owner_, name_), h("h")
{
    h.AttachTo(*this);
}

template <class H>
CCommonHandle<H>::~CCommonHandle()
{
    // The handle members are destroyed right after this body, before the base destructor runs, so
    // each level that adds a handle forgets the children here, while they still exist.
    ForgetChildren();
}

// Links are appended: those made earlier by AddLink or a former load stay in the list.
template <class H>
void CCommonHandle<H>::LoadXml(TXmlNode& node)
{
    // Another reader may have stepped through the children already.
    node.RestartChildren();
    TXmlNode* child = nullptr;
    while (node.NextChild(&child)) {
        if (!child->IsName("HNDLE"))
            continue;
        // Kept also when unresolved (as written), but then never followed.
        std::string path = child->GetAttribute("name");
        AppendLink(path, Resolve(path));
    }
}

// Checking the kind here is what makes the cast to H in Update valid: a handle of another kind
// counts as not found, and so does any path when there is no owner.
template <class H>
CHandle* CCommonHandle<H>::Resolve(const std::string& path) const
{
    CHandle* found = owner ? owner->GetHandle(path) : nullptr;
    return found && found->IsKindOf(H::ClassId()) ? found : nullptr;
}

template <class H>
void CCommonHandle<H>::AppendLink(const std::string& path, CHandle* target)
{
    SHandleLink& link = links.emplace_back();
    link.name = path;
    link.target = target;
    link.watch = target;
    // A new link is written at the next update, whatever the inputs: counted
    // as a change, so that the animator does not pass the model over.
    written = false;
    MarkChanged();
}

// Unlike LoadXml, which keeps an unresolved path as a link without a target, a path that does not
// resolve leaves the list as it was.
template <class H>
bool CCommonHandle<H>::AddLink(const std::string& path)
{
    CHandle* target = Resolve(path);
    if (!target)
        return false;
    AppendLink(path, target);
    return true;
}

template <class H>
bool CCommonHandle<H>::LinksUnwritten() const
{
    // Links that are dead or never resolved are passed over, so they cannot force a write at every
    // update.
    for (const SHandleLink& link : links)
        if (link.target && link.watch.GetRaw() == link.target && link.target->GetVersion() != link.written)
            return false;
    return true;
}

template <class H>
void CCommonHandle<H>::Update(float)
{
    // The same inputs give the same output, and links that nobody wrote since
    // hold it already: writing it again would change nothing.
    const unsigned inputs = GetDescendantVersion();
    if (written && inputs == writtenInputs && LinksUnwritten())
        return;
    // Computed once before the loop, so all links get the same value even if one of them names an
    // input of this model.
    TValue out = GetOutput();
    for (SHandleLink& link : links)
        if (link.target && link.watch.GetRaw() == link.target) {
            static_cast<H*>(link.target)->Set(out);
            // Read after Set, so that the model's own write is not taken for somebody else's at
            // the next update.
            link.written = link.target->GetVersion();
        }
    // This is the version from before the writes: if a link changed one of the model's own inputs,
    // the next update sees a difference and writes again.
    writtenInputs = inputs;
    written = true;
}

// The member templates are defined in this source only, so another handle kind needs its own
// instantiation here, the matching extern declaration and a TValueOf specialisation in the header.
template class CCommonHandle<CFloatHandle>;
template class CCommonHandle<CVectorHandle>;

template <class T, class H>
CCommonShiftModel<T, H>::CCommonShiftModel(CAnimator* owner_, const std::string& name_)
    : CCommonHandle<H>(owner_, name_), shift("shift")
{
    shift.AttachTo(*this);
}

template <class T, class H>
CCommonShiftModel<T, H>::~CCommonShiftModel()
{
    // The base depends on the template parameters, so without this-> the compiler would not look
    // for the name there.
    this->ForgetChildren();
}

template <class T, class H>
bool CCommonShiftModel<T, H>::FeedsOtherModels() const
{
    // Settled at compile time: true for the vector shift and for the multiply and transform kinds
    // that inherit it, false for the float shift.
    return std::is_same_v<H, CVectorHandle>;
}

template class CCommonShiftModel<float, CFloatHandle>;
template class CCommonShiftModel<TVec2, CVectorHandle>;

template <class TMult, class HMult, class H, class TOut>
CCommonMultipleModel<TMult, HMult, H, TOut>::CCommonMultipleModel(CAnimator* owner_, const std::string& name_)
    : CCommonHandle<H>(owner_, name_), mult("mult")
{
    mult.AttachTo(*this);
}

template <class TMult, class HMult, class H, class TOut>
CCommonMultipleModel<TMult, HMult, H, TOut>::~CCommonMultipleModel()
{
    this->ForgetChildren();
}

template class CCommonMultipleModel<float, CFloatHandle, CFloatHandle, float>;
template class CCommonMultipleModel<float, CFloatHandle, CVectorHandle, TVec2>;

CCommonFloatHandle::CCommonFloatHandle(CAnimator* owner_, const std::string& name_) : CCommonHandle(owner_, name_) {}

void CCommonFloatHandle::LoadXml(TXmlNode& node)
{
    // Any non-empty "def_val" wins, even a zero: def_val 0 with val 5 loads 0.
    h.Set(ReadFloat(name, node, node.GetAttribute("def_val").empty() ? "val" : "def_val"));
    CCommonHandle::LoadXml(node);
}

CCommonVectorHandle::CCommonVectorHandle(CAnimator* owner_, const std::string& name_) : CCommonHandle(owner_, name_)
{
}

void CCommonVectorHandle::LoadXml(TXmlNode& node)
{
    CCommonHandle::LoadXml(node);
    h.Set(TVec2(ReadFloat(name, node, "x"), ReadFloat(name, node, "y")));
}

CCommonFloatShiftModel::CCommonFloatShiftModel(CAnimator* owner_, const std::string& name_)
    : CCommonShiftModel(owner_, name_)
{
}

void CCommonFloatShiftModel::LoadXml(TXmlNode& node)
{
    // The node gives no value for "h" in this kind; it keeps what it had until something else sets
    // it.
    CCommonHandle::LoadXml(node);
    shift.Set(ReadFloat(name, node, "shift"));
}

CCommonVectorShiftModel::CCommonVectorShiftModel(CAnimator* owner_, const std::string& name_)
    : CCommonShiftModel(owner_, name_)
{
}

void CCommonVectorShiftModel::LoadXml(TXmlNode& node)
{
    CCommonHandle::LoadXml(node);
    shift.Set(TVec2(ReadFloat(name, node, "shift_x"), ReadFloat(name, node, "shift_y")));
    h.Set(TVec2(ReadFloat(name, node, "x"), ReadFloat(name, node, "y")));
}

CCommonVectorShiftMultiplyModel::CCommonVectorShiftMultiplyModel(CAnimator* owner_, const std::string& name_)
    : CCommonVectorShiftModel(owner_, name_), mult("mult")
{
    mult.AttachTo(*this);
    // A model that is never loaded from XML then still writes h + shift instead of losing the
    // shift.
    mult.Set(1);
}

CCommonVectorShiftMultiplyModel::~CCommonVectorShiftMultiplyModel() { ForgetChildren(); }

void CCommonVectorShiftMultiplyModel::LoadXml(TXmlNode& node)
{
    CCommonVectorShiftModel::LoadXml(node);
    // A factor of 0 would hide the shift entirely: 0 or absent reads as 1.
    float m = ReadFloat(name, node, "mult");
    mult.Set(m == 0 ? 1.0f : m);
}

CCommonVectorTransformModel::CCommonVectorTransformModel(CAnimator* owner_, const std::string& name_)
    : CCommonVectorShiftMultiplyModel(owner_, name_), angle("angle")
{
    angle.AttachTo(*this);
}

CCommonVectorTransformModel::~CCommonVectorTransformModel() { ForgetChildren(); }

void CCommonVectorTransformModel::LoadXml(TXmlNode& node)
{
    CCommonVectorShiftMultiplyModel::LoadXml(node);
    // A zero or absent angle leaves the handle untouched.
    if (float a = ReadFloat(name, node, "angle"); a != 0)
        angle.Set(a);
}

// Only the scaled shift is turned, so "h" is the pivot. With h (100, 50), shift (10, 0), mult 2
// and angle π the offset (20, 0) becomes (-20, 0) and the output is about (80, 50).
TVec2 CCommonVectorTransformModel::GetOutput() const
{
    TVec2 offset = shift.Get() * mult.Get();
    offset.Rotate(angle.Get());
    return h.Get() + offset;
}

CCommonFloatMultipleModel::CCommonFloatMultipleModel(CAnimator* owner_, const std::string& name_)
    : CCommonMultipleModel(owner_, name_)
{
    // LoadXml does not read "h" here, so with this start the model writes "mult" itself until "h"
    // is set.
    h.Set(1);
}

void CCommonFloatMultipleModel::LoadXml(TXmlNode& node)
{
    CCommonHandle::LoadXml(node);
    mult.Set(ReadFloat(name, node, "mult"));
}

CCommonVectorMultipleModel::CCommonVectorMultipleModel(CAnimator* owner_, const std::string& name_)
    : CCommonMultipleModel(owner_, name_)
{
}

void CCommonVectorMultipleModel::LoadXml(TXmlNode& node)
{
    // Zero is kept here, unlike in the shift and multiply kind: an absent "mult" makes the output
    // (0, 0).
    mult.Set(ReadFloat(name, node, "mult"));
    h.Set(TVec2(ReadFloat(name, node, "x"), ReadFloat(name, node, "y")));
    CCommonHandle::LoadXml(node);
}

// The type must match exactly; null tells the caller that it is none of these kinds. A new kind
// needs a branch here to be created by its type string.
CHandle* MakeCommonHandleModel(const std::string& type, const std::string& name, CAnimator& owner)
{
    if (type == "f_comm_handle")
        return new CCommonFloatHandle(&owner, name);
    if (type == "v2_comm_handle")
        return new CCommonVectorHandle(&owner, name);
    if (type == "f_sh_comm_handle")
        return new CCommonFloatShiftModel(&owner, name);
    if (type == "v2_sh_comm_handle")
        return new CCommonVectorShiftModel(&owner, name);
    if (type == "v2_sh_mul_comm_handle")
        return new CCommonVectorShiftMultiplyModel(&owner, name);
    if (type == "v2_trans_comm_handle")
        return new CCommonVectorTransformModel(&owner, name);
    if (type == "f_mul_comm_handle")
        return new CCommonFloatMultipleModel(&owner, name);
    if (type == "v2_mul_comm_handle")
        return new CCommonVectorMultipleModel(&owner, name);
    return nullptr;
}
