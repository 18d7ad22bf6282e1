#pragma once
#include <string>

#include "engine/data/TXmlNode.h"

// The tree as text: name(attr=value,...)[children...], read through the
// public reading API, so two trees compare as strings.
inline std::string DumpXmlTree(TXmlNode& node)
{
    std::string out = node.GetName() + "(";
    std::string n, v;
    node.ResetAttributes();
    while (node.NextAttribute(n, v))
        out += n + "=" + v + ",";
    out += ")[";
    TXmlNode* child;
    while (node.NextChild(&child))
        out += DumpXmlTree(*child);
    return out + "]";
}
