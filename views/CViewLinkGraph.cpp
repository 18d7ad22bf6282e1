/*
 * Searches the views' XML definitions for a way to unfinished work and names the first step
 * towards it. A root node is constructed, Build grows the tree below it through passages and back
 * arrows, and only then can FindPendingView answer, since it looks at the children Build made. To
 * judge a view, the search also goes down through its linked close-ups, with a path of the
 * elements being walked to stop at cycles. Nodes ask the quest they were given, while the free
 * functions ask CurrentQuest.
 */
#include "views/CViewLinkGraph.h"

#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "scene/entities/CBaseEntity.h"
#include "ui/IQuest.h"
#include "views/CView.h"

namespace {
// Whether the quest's scripts activated the view (Activise) before it was loaded.
bool IsQuestViewActivated(IQuest* quest, const std::string& view) { return quest && quest->IsViewActivated(view); }

// Calls f on every child of every "LINKS" child of the element, in order;
// stops when f answers true and answers the same.
template <class F>
bool AnyLink(TXmlNode& element, F f)
{
    TXmlNode* links = nullptr;
    // The element itself keeps the position of the walk, so f must not walk this same element
    // again: the inner walk would move the outer one. The path checks and root->Find keep the
    // recursive callers off it.
    element.RestartChildren();
    while (element.NextChild(&links)) {
        if (!links->IsName("LINKS"))
            continue;
        TXmlNode* link = nullptr;
        links->RestartChildren();
        while (links->NextChild(&link))
            if (f(*link))
                return true;
    }
    return false;
}

// The definition of a close-up linked by a "VIEW" child, null otherwise.
TXmlNode* CloseUpOf(TXmlNode& link)
{
    if (!link.IsName("VIEW") || !CurrentQuest)
        return nullptr;
    TXmlNode* definition = CurrentQuest->FindViewDef(link.GetAttribute("name"));
    return definition && definition->GetAttribute("type") == "child" ? definition : nullptr;
}

// Off: "active" is "false" and the quest did not activate it.
bool SwitchedOff(IQuest* quest, TXmlNode& element)
{
    return !IsQuestViewActivated(quest, element.GetAttribute("name")) && element.GetAttribute("active") == "false";
}
} // namespace

bool IsViewPending(TXmlNode* element)
{
    if (!element)
        return false;
    for (const char* tag : {"VIEW", "LIFT", "MINIVAULTVIEW", "HOG", "MINICLOCKVIEW"})
        if (element->IsName(tag))
            return false;
    // Here "false" wins even over the quest's activation, unlike in SwitchedOff.
    if (element->GetAttribute("active") == "false")
        return false;
    const bool started = element->GetAttribute("is_init") == "true" || element->GetAttribute("inited") == "true" ||
                         IsQuestViewActivated(CurrentQuest, element->GetAttribute("name"));
    return started && element->GetAttribute("is_done") != "true";
}

namespace {
// Close-ups on the way down: close-ups that link to one another would
// otherwise be asked for ever.
bool OnPath(const std::vector<TXmlNode*>& path, TXmlNode* view)
{
    for (TXmlNode* v : path)
        if (v == view)
            return true;
    return false;
}

bool AcceptsItem(const std::string& item, TXmlNode* element, std::vector<TXmlNode*>& path)
{
    if (!element || SwitchedOff(CurrentQuest, *element))
        return false;
    // A pending puzzle answers true for whatever item is asked about, before its links are read.
    if (IsViewPending(element))
        return true;
    // The path holds only the elements between the start and this one. If A links to B and B back
    // to A, the path is A, B when A turns up again, and it is skipped. The pop below lets another
    // branch still examine this element.
    path.push_back(element);
    const bool accepts = AnyLink(*element, [&](TXmlNode& link) {
        // An APPLY link must say "true" outright, whereas a view is on unless it says "false".
        if (link.IsName("APPLY"))
            return link.GetAttribute("id") == item && link.GetAttribute("active") == "true";
        TXmlNode* closeUp = CloseUpOf(link);
        return closeUp && !OnPath(path, closeUp) && AcceptsItem(item, closeUp, path);
    });
    path.pop_back();
    return accepts;
}
} // namespace

bool ViewAcceptsItem(const std::string& item, TXmlNode* element)
{
    std::vector<TXmlNode*> path;
    return AcceptsItem(item, element, path);
}

CViewLinkNode::CViewLinkNode(IQuest* quest_, TXmlNode* element_, const std::string& name, CViewLinkNode* root_)
    : element(element_), LinkName(name), root(root_ ? root_ : this), quest(quest_)
{
}

CViewLinkNode::~CViewLinkNode() = default;

CViewLinkNode* CViewLinkNode::Find(const std::string& name)
{
    if (element && element->GetAttribute("name") == name)
        return this;
    for (const auto& child : children) {
        if (child->element && child->element->GetAttribute("name") == name)
            return child.get();
        if (CViewLinkNode* found = child->Find(name))
            return found;
    }
    return nullptr;
}

bool CViewLinkNode::LoadedPassageCounts(const std::string& source, const std::string& target)
{
    CBaseEntity* entity = quest->FindEntity(source);
    if (!entity)
        return false;
    // Each probe starts from a clean record, so an earlier probe's switch cannot count here.
    quest->probeLocation.clear();
    // A script may remove its own entity.
    TSafePointer<CBaseEntity*> alive(entity);
    // The scripts really run here. Apply is tried only when Pick was barred or refused, so a Pick
    // that accepts but leads to another target settles the answer as no.
    bool accepts = entity->GetValue("pick") != "false" && entity->CallScript("Pick", "", "");
    if (!accepts && alive)
        accepts = alive->CallScript("Apply", "", "");
    return accepts && quest->probeLocation == target;
}

void CViewLinkNode::AddChild(const std::string& view, const std::string& linkName)
{
    // A link to a view without a definition is skipped: the rest of the search stays intact.
    TXmlNode* definition = quest->FindViewDef(view);
    if (!definition)
        return;
    // The child joins the tree before it is built, so that root->Find sees it during its own
    // Build. Otherwise a passage leading back to it would add it again without end.
    children.push_back(std::make_unique<CViewLinkNode>(quest, definition, linkName, root));
    children.back()->Build();
}

void CViewLinkNode::Build()
{
    if (!element || !quest)
        return;
    const bool loaded = quest->FindLoadedView(element->GetAttribute("name")) != nullptr;
    // The callback answers false even after adding a child, because true would end the walk and
    // lose the remaining passages.
    AnyLink(*element, [&](TXmlNode& link) {
        if (!link.IsName("PATH"))
            return false;
        const std::string source = link.GetAttribute("source"), target = link.GetAttribute("name");
        const bool counts = loaded ? LoadedPassageCounts(source, target)
                                   : link.GetAttribute("active") == "true" || IsQuestViewActivated(quest, target);
        if (counts && !root->Find(target))
            AddChild(target, target);
        return false;
    });
    // The arrow comes after the passages, so a view reached by both keeps the passage's name. When
    // A's passage leads to B and B's arrow is A, the root search finds A and B gets no arrow
    // child.
    const std::string arrow = element->GetAttribute("arrow");
    if (!arrow.empty() && !root->Find(arrow))
        AddChild(arrow, "arrow");
}

bool CViewLinkNode::ViewNeedsPlayer(TXmlNode* view)
{
    std::vector<TXmlNode*> path;
    return NeedsPlayer(view, path);
}

bool CViewLinkNode::NeedsPlayer(TXmlNode* view, std::vector<TXmlNode*>& path)
{
    if (!view)
        return false;
    const bool activated = IsQuestViewActivated(quest, view->GetAttribute("name"));
    if (!activated && view->GetAttribute("active") == "false")
        return false;
    // HOG has its own test because IsViewPending refuses that tag.
    if (IsViewPending(view) || view->IsName("HOG") || activated || view->GetAttribute("pickable") == "true")
        return true;
    path.push_back(view);
    const bool needs = AnyLink(*view, [&](TXmlNode& link) {
        TXmlNode* closeUp = CloseUpOf(link);
        return closeUp && !OnPath(path, closeUp) && NeedsPlayer(closeUp, path);
    });
    path.pop_back();
    return needs;
}

std::string CViewLinkNode::FindPendingView(const std::vector<std::string>& items)
{
    for (const auto& child : children) {
        TXmlNode* view = child->element;
        // The items are tried only when the view itself does not need the player.
        bool leads = IsQuestViewActivated(quest, view->GetAttribute("name")) || ViewNeedsPlayer(view);
        for (size_t i = 0; !leads && i < items.size(); ++i)
            leads = ViewAcceptsItem(items[i], view);
        // A child's whole subtree is searched before the next child. The name found deeper serves
        // only as a yes: with root, B and C in a chain and work in C, B answers "C" and the root
        // answers B's link name.
        if (leads || !child->FindPendingView(items).empty()) {
            // The recursive calls come through here too, so only the root logs, once per search.
            if (root == this)
                LogEvent("hint", "way to work: %s", child->LinkName.c_str());
            return child->LinkName;
        }
    }
    return std::string();
}
