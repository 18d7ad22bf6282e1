// The hint button's search: what deserves a hint in the view the player looks
// at, tried in a fixed order, with the scripts run in probe mode so that they
// only tell what they would do.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/TMath.h"
#include "quest/CBottomPanel.h"
#include "quest/CQuest.h"
#include "quest/CQuestPanel.h"
#include "quest/ICollectPanel.h"
#include "quest/IPanel.h"
#include "scene/entities/CBaseEntity.h"
#include "scene/entities/CTutorEntity.h"
#include "views/CMiniGame.h"
#include "views/CView.h"
#include "views/CViewLinkGraph.h"
#include "views/effects/CHintEffect.h"
#include "views/effects/CMiniFinish.h"

namespace {

// The clock and vault puzzles complete themselves: the hint has nothing to skip there.
bool IsSelfCompletingPuzzle(CQuest& quest, CView& view)
{
    TXmlNode* definition = quest.FindViewDef(view.GetName());
    return definition && (definition->IsName("MINICLOCKVIEW") || definition->IsName("MINIVAULTVIEW"));
}

std::vector<std::string> InventoryNames(CQuest& quest)
{
    std::vector<std::string> names;
    auto* panel = SafeCast<IPanel>(quest.GetInventoryPanel());
    if (ICollectPanel* strip = panel ? panel->GetCollectPanel() : nullptr)
        strip->GetItemNames(names);
    return names;
}

// The first step from the view towards work, "" when nothing is pending.
std::string FindWayFrom(CQuest& quest, CView& view, const std::vector<std::string>& names)
{
    TXmlNode* definition = quest.FindViewDef(view.GetName());
    if (!definition)
        return std::string();
    CViewLinkNode tree(&quest, definition, "root", nullptr);
    tree.Build();
    return tree.FindPendingView(names);
}

// The entity a way's first step points at: the passage into that view. The
// way back ("arrow") is the HUD bar's light, never an entity of that name.
CBaseEntity* PassageOf(CQuest& quest, const std::string& way)
{
    return way.empty() || way == "arrow" ? nullptr : quest.FindEntity(way);
}

} // namespace

void CQuest::ShowHint()
{
    if (CTutorEntity::IsBlocked("hint"))
        return;
    CView* view = GetPopupView();
    if (!view)
        view = currentView;
    // Without a view there is nothing to point at.
    if (!view || SkipStartedPuzzle(view))
        return;
    if (IsSelfCompletingPuzzle(*this, *view) && view->GetValue("is_init") == "true" &&
        view->GetValue("is_done") != "true") {
        LogEvent("hint", "none in the started puzzle %s", view->GetName().c_str());
        return;
    }
    if (handItem) {
        probeMode = true;
        LogEvent("hint", "where %s applies", handItem->GetId().c_str());
        view->ShowApplyHint(handItem->GetId(), false);
        // Still probing: an item with an inventory place goes back to it.
        PushFromHand();
        probeMode = false;
        return;
    }
    probeMode = true;
    const bool found = ShowInventoryHint(view) || view->ShowPickHint(false);
    if (!found)
        ShowWayHint(view);
    probeMode = false;
}

bool CQuest::SkipStartedPuzzle(CView* view)
{
    auto* puzzle = SafeCast<CMiniGame>(view);
    if (!puzzle || !puzzle->IsInit() || puzzle->IsDone() || CurrentMiniFinish ||
        IsSelfCompletingPuzzle(*this, *view))
        return false;
    LogEvent("hint", "skip the puzzle %s", view->GetName().c_str());
    puzzle->Skip();
    return true;
}

bool CQuest::ShowInventoryHint(CView* view)
{
    std::vector<std::string> names = InventoryNames(*this);
    while (!names.empty()) {
        // As the game always drew: with two or more names left the last one is never drawn.
        const auto index = static_cast<size_t>(RandomFloat(0, static_cast<float>(names.size() - 1)));
        const std::string name = names[index];
        if (view->ShowApplyHint(name, false)) {
            LogEvent("hint", "apply %s", name.c_str());
            if (auto* panel = SafeCast<IPanel>(currentPanel))
                panel->SlideIn();
            return true;
        }
        names.erase(names.begin() + static_cast<std::ptrdiff_t>(index));
    }
    return false;
}

void CQuest::ShowWayHint(CView* view)
{
    const std::vector<std::string> names = InventoryNames(*this);
    const std::string way = FindWayFrom(*this, *view, names);
    LogEvent("hint", "next place: %s", way.empty() ? "(none)" : way.c_str());
    const bool inPopup = view == GetPopupView();
    if (!way.empty()) {
        if (way == "arrow") {
            if (view->GetType() != "child" && hudBar) {
                const TVec2 light = hudBar->GetLightPos();
                AddEffect(new CHintEffect(false, light.x, light.y));
                hudBar->StartRefill(true);
            }
        } else if (CBaseEntity* passage = PassageOf(*this, way)) {
            AddEffect(new CHintEffect(passage));
            if (hudBar)
                hudBar->StartRefill(true);
        }
        return;
    }
    if (inPopup && currentView) {
        // Nothing to do from the close-up: the way from the location behind
        // it, when its first step is a thing of this close-up.
        CBaseEntity* passage = PassageOf(*this, FindWayFrom(*this, *currentView, names));
        if (passage && passage->GetOwner() == view) {
            AddEffect(new CHintEffect(passage));
            if (hudBar)
                hudBar->StartRefill(true);
            return;
        }
    }
    probeMode = false;
    LogEvent("hint", "boring");
    QuestTalk("boring", "");
}
