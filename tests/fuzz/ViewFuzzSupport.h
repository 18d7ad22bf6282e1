#pragma once
// What the harnesses that feed descriptions to views share.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/data/XmlNode.h"
#include "tests/fuzz/FuzzHeadless.h"
#include "engine/util/TMath.h"
#include "scene/entities/CBaseEntity.h"
#include "scene/entities/CVisual.h"
#include "views/CView.h"

// Any Lua error ends the program by design, so the text of every SCRIPT down
// to `maxDepth` is replaced by one of the sound scripts, chosen by that text;
// a text that named myId keeps a prefix naming it (which decides whether the
// factory puts its own in front). `visit` sees every element on the way.
inline void UseSoundScripts(XmlNode& node, const std::vector<const char*>& scripts, int maxDepth,
                            const std::function<void(XmlNode&)>& visit = nullptr, int depth = 0)
{
    if (depth > maxDepth)
        return;
    XmlNode* child = nullptr;
    while (node.NextChild(&child)) {
        if (child->GetName() == "SCRIPT") {
            std::string text = child->GetAttribute("content") + child->GetText();
            size_t pick = std::hash<std::string>()(text) % scripts.size();
            std::string prefix = text.find("myId=") != std::string::npos ? "myId='fuzz';myView='room';" : "";
            child->SetAttribute("content", prefix + scripts[pick]);
        }
        if (visit)
            visit(*child);
        UseSoundScripts(*child, scripts, maxDepth, visit, depth + 1);
    }
}

// Starts an input of view descriptions (ReadFuzzXml) with the scripts replaced
// by sound ones; the view "statuya" is renamed, as the built-in script of its
// vine calls script functions that the interface does not offer yet.
inline bool ReadViewFuzzXml(const uint8_t* data, size_t size, TXmlNode& root, const std::vector<const char*>& scripts,
                            int maxDepth)
{
    return ReadFuzzXml(data, size, root, [&scripts, maxDepth](XmlNode& doc) {
        UseSoundScripts(doc, scripts, maxDepth, [](XmlNode& element) {
            if (element.GetAttribute("name") == "statuya")
                element.SetAttribute("name", "statue");
        });
    });
}

// Points over every entity's visual and a few fixed ones, at most `most`.
inline std::vector<TPoint> MouseTargets(CView& view, size_t most)
{
    std::vector<TPoint> points = {{0, 0}, {110, 110}, {130, 120}, {305, 305}, {1279, 767}};
    for (const auto& e : view.GetEntities())
        if (CVisual* v = e->GetVisual())
            points.push_back(v->GetPos());
    if (points.size() > most)
        points.resize(most);
    return points;
}
