#pragma once
#include <memory>
#include <string>
#include <vector>

class IQuest;
class TXmlNode;

// A node of the tree of views reachable from the view on screen, built for
// one press of the hint button: from a view's definition it follows the
// passages (LINKS/PATH) that can be used now and its back arrow, one node per
// view, each view at most once (depth first: the first branch claims the
// views it reaches). FindPendingView then answers the first step towards the
// nearest view that still needs the player.
class CViewLinkNode {
public:
    // element: the view's definition as the quest keeps it (not owned); root
    // null makes the node its own root.
    CViewLinkNode(IQuest* quest, TXmlNode* element, const std::string& name, CViewLinkNode* root);
    ~CViewLinkNode();
    CViewLinkNode(const CViewLinkNode&) = delete;
    CViewLinkNode& operator=(const CViewLinkNode&) = delete;

    // Adds the children and builds them, recursively.
    void Build();
    // This node or the first node below whose view has that name; null when none.
    CViewLinkNode* Find(const std::string& name);
    // The LinkName of the first child that leads to work ("arrow", or the
    // passage's target view), given the names of the inventory's items; ""
    // when no child does.
    std::string FindPendingView(const std::vector<std::string>& items);
    // The view or one of its close-ups still needs the player.
    bool ViewNeedsPlayer(TXmlNode* element);

    const std::string& GetLinkName() const { return LinkName; }
    TXmlNode* GetElement() const { return element; }
    const std::vector<std::unique_ptr<CViewLinkNode>>& GetChildren() const { return children; }

private:
    // A passage of a loaded view counts when its source entity's probe would
    // open the passage's target.
    bool LoadedPassageCounts(const std::string& source, const std::string& target);
    bool NeedsPlayer(TXmlNode* view, std::vector<TXmlNode*>& path);
    // Appends and builds a child for a view not yet in the tree.
    void AddChild(const std::string& view, const std::string& linkName);

    TXmlNode* element;
    std::string LinkName;
    std::vector<std::unique_ptr<CViewLinkNode>> children;
    CViewLinkNode* root;
    IQuest* quest;
};

// A started, unsolved puzzle view by its definition: never for the tags
// "VIEW", "LIFT", "MINIVAULTVIEW", "HOG" and "MINICLOCKVIEW" nor while
// "active" is "false"; started by "is_init", "inited" or the quest's activation.
bool IsViewPending(TXmlNode* element);
// The view or one of its close-ups would take the item.
bool ViewAcceptsItem(const std::string& item, TXmlNode* element);
