/*
 * Links named values into a tree and finds them by dotted path. AttachTo enters a handle in its
 * parent's map, and FindByPath looks up one path segment per level until none is left. Vector
 * handles attach their two components this way, each component writing straight into the shared
 * vector.
 */
#include "animation/CHandle.h"

CHandle::CHandle() : name("unnamed") {}

CHandle::CHandle(const std::string& name_) : name(name_) {}

CHandle::~CHandle()
{
    // Forget (never delete) the children first; the registry's destructor then
    // nulls every weak pointer still watching this handle.
    children.clear();
    watchers.ReleaseAll();
}

void CHandle::LoadBinary(SBinary&) {}

void CHandle::LoadXml(TXmlNode&) {}

void CHandle::AttachTo(CHandle& parent_)
{
    parent_.children.emplace(name, this);
    // A handle whose name was taken still belongs to the parent's value tree.
    parent = &parent_;
}

std::string CHandle::SplitPath(const std::string& path, std::string& rest)
{
    size_t dot = path.find('.');
    if (dot == std::string::npos) {
        rest.clear();
        return path;
    }
    // Written before the first segment is cut, so rest must not be the same string as path.
    // "pos.x" gives "pos" with rest "x".
    rest = path.substr(dot + 1);
    return path.substr(0, dot);
}

CHandle* CHandle::FindByPath(const std::string& path)
{
    std::string rest;
    std::string segment = SplitPath(path, rest);
    auto it = children.find(segment);
    if (it == children.end())
        return nullptr;
    return rest.empty() ? it->second : it->second->FindByPath(rest);
}

CFloatHandle::CFloatHandle(const std::string& name_) : CHandle(name_), target(&value) {}

CVectorValue::CVectorValue(CHandle& whole_) : whole(whole_), x("x"), y("y")
{
    // Retargeting comes before AttachTo: parent is still null, so this change is not counted in
    // whole.
    x.SetTarget(&vector.x);
    y.SetTarget(&vector.y);
    x.SetWhole(&whole);
    y.SetWhole(&whole);
    x.AttachTo(whole);
    y.AttachTo(whole);
}

CVectorHandle::CVectorHandle(const std::string& name_) : CHandle(name_), components(*this) {}

// components is destroyed before the base destructor clears the map, so the map is emptied here.
CVectorHandle::~CVectorHandle() { ForgetChildren(); }

CFloatVectorHandle::CFloatVectorHandle(const std::string& name_) : CFloatHandle(name_), components(*this) {}

CFloatVectorHandle::~CFloatVectorHandle() { ForgetChildren(); }
