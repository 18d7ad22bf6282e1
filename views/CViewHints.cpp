// The searches of CView that run entity scripts in the quest's probe mode
// (where script functions only record what they would do): what is left to
// take, where a held item goes, the hints and the idle sparkle; and the
// dizziness effect over the view.
#include <algorithm>
#include <functional>

#include "animation/CSpriteAnimModel.h"
#include "engine/assets/TAssetManager.h"
#include "engine/render/TRender.h"
#include "engine/util/EventLog.h"
#include "engine/util/TMath.h"
#include "scene/effects/CStarHint.h"
#include "scene/entities/CAnimVisual.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CTutorEntity.h"
#include "scene/entities/CVisual.h"
#include "ui/IQuest.h"
#include "views/CBlocker.h"
#include "views/CView.h"
#include "views/effects/CCameraDizzyEffect.h"
#include "views/effects/CHintEffect.h"

namespace {
// The probe mode is one flag of the quest, set around each search.
class TProbeMode {
public:
    explicit TProbeMode(IQuest* quest) : quest(quest)
    {
        if (quest)
            quest->probeMode = true;
    }
    ~TProbeMode()
    {
        if (quest)
            quest->probeMode = false;
    }
    // A copy's destructor would clear the quest's flag while the first scope was still open.
    TProbeMode(const TProbeMode&) = delete;
    TProbeMode& operator=(const TProbeMode&) = delete;

private:
    IQuest* quest;
};

// A plain text search, used to avoid running Apply on entities that do not have it. The spelling
// must match exactly, with one space.
bool DefinesApply(const CEntity& entity) { return entity.FindInScript("function Apply") > 0; }
} // namespace

// True for a started but unfinished view of a kind other than the three listed. A view counts as
// active unless its "active" value is exactly "false".
bool IsLoadedViewPending(IView* view)
{
    if (!view)
        return false;
    const std::string kind = view->GetKind();
    if (kind == "VIEW" || kind == "LIFT" || kind == "HOG" || view->GetValue("active") == "false")
        return false;
    const bool started = view->GetValue("is_init") == "true" || view->GetValue("inited") == "true";
    return started && view->GetValue("is_done") != "true";
}

std::vector<CBaseEntity*> CView::CollectBlockers() const
{
    std::vector<CBaseEntity*> blockers;
    for (const auto& entity : entities)
        if (SafeCast<CBlocker>(entity.get()))
            blockers.push_back(entity.get());
    return blockers;
}

// The quest is asked right after the script has run, since its answer is about what that run
// recorded. A script that returns false is not useful, whatever it recorded.
bool CView::UsefulProbe(CBaseEntity* entity, const std::string& function, const std::string& argument)
{
    return entity && entity->CallScript(function, argument, "") && quest && quest->IsProbeUseful();
}

bool CView::ProbeOpens(CBaseEntity* entity)
{
    // The Pick script may destroy the entity, so the pointer is checked again before Apply.
    TSafePointer<CBaseEntity*> alive(entity);
    if (entity->GetValue("pick") != "false" && entity->CallScript("Pick", "", ""))
        return true;
    return alive && alive->CallScript("Apply", "", "");
}

// An entity is hidden only if a single blocker with a strictly higher level covers its whole box,
// shared edges included. Two blockers covering half each do not hide it.
bool CView::NotHiddenByBlocker(CBaseEntity* entity, const std::vector<CBaseEntity*>& blockers)
{
    auto* e = SafeCast<CEntity>(entity);
    // Mesh-animated visuals are never hidden either.
    CVisual* visual = e ? e->GetVisual() : nullptr;
    if (!visual || SafeCast<CMaxVisual>(visual))
        return true;
    TRect box = visual->GetBounds();
    // The box is cut to the view first, so parts outside it need no cover: one running from -50 to
    // 100 counts as 0 to 100.
    box = TRect(std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, GetRect().Width()),
                std::min(box.bottom, GetRect().Height()));
    for (CBaseEntity* blocker : blockers) {
        auto* b = SafeCast<CEntity>(blocker);
        CVisual* cover = b ? b->GetVisual() : nullptr;
        if (!cover)
            continue;
        const TRect c = cover->GetBounds();
        if (box.left >= c.left && box.right <= c.right && box.top >= c.top && box.bottom <= c.bottom &&
            blocker->GetLevel() > entity->GetLevel())
            return false;
    }
    return true;
}

// A pending view answers true before a script is run. Otherwise the first useful Pick ends the
// search.
bool CView::HasPickable()
{
    if (IsLoadedViewPending(this))
        return true;
    // Scripts can change the entity list while it is being walked, so the loop runs over a
    // snapshot.
    for (const auto& entity : EntitySnapshot(false)) {
        auto* e = SafeCast<CEntity>(entity.GetRaw());
        if (e && e->GetValue("pick") != "false" && e->persistent && UsefulProbe(e, "Pick", ""))
            return true;
    }
    return false;
}

bool CView::HasApplyTarget(const std::string& itemId)
{
    if (IsLoadedViewPending(this))
        return true;
    for (const auto& entity : EntitySnapshot(false)) {
        auto* e = SafeCast<CEntity>(entity.GetRaw());
        if (e && e->persistent && DefinesApply(*e) && UsefulProbe(e, "Apply", itemId))
            return true;
    }
    return false;
}

// The results keep the snapshot's order. The filter may run scripts, which is why matches are held
// in safe pointers until the search is over.
std::vector<CEntity*> CView::Candidates(const std::function<bool(CEntity&)>& accepts)
{
    std::vector<TSafePointer<CBaseEntity*>> found;
    for (const auto& entity : EntitySnapshot(false))
        if (auto* e = SafeCast<CEntity>(entity.GetRaw()); e && accepts(*e))
            found.emplace_back(e);
    // A probe may have ended an entity found before it.
    std::vector<CEntity*> out;
    for (const auto& e : found)
        if (e)
            out.push_back(static_cast<CEntity*>(e.GetRaw()));
    return out;
}

std::vector<CEntity*> CView::PickCandidates()
{
    const std::vector<CBaseEntity*> blockers = CollectBlockers();
    return Candidates([&](CEntity& e) {
        // The script comes last, so entities that fail the cheap tests are not probed.
        return e.GetValue("pick") != "false" && NotHiddenByBlocker(&e, blockers) && e.persistent &&
               UsefulProbe(&e, "Pick", "");
    });
}

std::vector<CEntity*> CView::ApplyCandidates(const std::string& itemId)
{
    return Candidates([&](CEntity& e) { return e.persistent && DefinesApply(e) && UsefulProbe(&e, "Apply", itemId); });
}

void CView::RefillFlask(bool quick)
{
    LogEvent("hint", "flask refills%s", quick ? " quickly" : "");
    if (IHudBar* bar = quest ? quest->GetHudBar() : nullptr)
        bar->StartRefill(quick);
}

// Returns false both when nothing can be picked and when the tutor blocks the chosen entity; in
// neither case does the flask refill.
bool CView::ShowPickHint(bool all)
{
    std::vector<CEntity*> candidates = PickCandidates();
    if (candidates.empty())
        return false;
    if (all) {
        // The clicks are real: probe mode is off while they run.
        if (quest)
            quest->probeMode = false;
        // One click may destroy a later target, so each is checked just before its turn.
        std::vector<TSafePointer<CBaseEntity*>> targets(candidates.begin(), candidates.end());
        for (const auto& target : targets)
            if (auto* e = static_cast<CEntity*>(target.GetRaw()); e && e->GetVisual()) {
                const TPoint at = e->GetVisual()->GetPos();
                e->OnClick(at.x, at.y);
            }
        if (quest)
            quest->probeMode = true;
        return true;
    }
    TSafePointer<CBaseEntity*> chosen(candidates[static_cast<size_t>(RandomFloat(0, static_cast<float>(candidates.size())))]);
    if (CTutorEntity::IsBlocked(chosen->GetId()))
        return false;
    if (quest)
        quest->AddEffect(new CHintEffect(chosen.GetRaw()));
    // If the probed pick would catch an item, the hint goes on to show where that item can be
    // applied.
    if (chosen && chosen->CallScript("Pick", "", "") && quest && !quest->probeCaught.empty() && chosen)
        ShowApplyHint(chosen->GetId(), false);
    // The nested hint has run Apply scripts meanwhile, so Pick is probed again before
    // probeLocation is read for the refill speed.
    if (chosen)
        chosen->CallScript("Pick", "", "");
    RefillFlask(quest && !quest->probeLocation.empty());
    return true;
}

bool CView::ShowApplyHint(const std::string& itemId, bool all)
{
    std::vector<CEntity*> candidates = ApplyCandidates(itemId);
    if (candidates.empty())
        return false;
    // Marks all the targets at once, without the tutor check, the probe or a flask refill.
    if (all) {
        for (CEntity* e : candidates)
            if (quest)
                quest->AddEffect(new CHintEffect(e));
        return true;
    }
    // With two or more candidates the last one is never chosen.
    const auto index = static_cast<size_t>(RandomFloat(0, static_cast<float>(candidates.size() - 1)));
    TSafePointer<CBaseEntity*> chosen(candidates[index]);
    if (CTutorEntity::IsBlocked(chosen->GetId()))
        return false;
    if (quest)
        quest->AddEffect(new CHintEffect(chosen.GetRaw()));
    if (chosen)
        chosen->CallScript("Apply", itemId, "");
    RefillFlask(quest && !quest->probeLocation.empty());
    // A second sparkle points at the item's place in the inventory strip.
    if (TVec2 place; quest && quest->GetInventoryItemPoint(itemId, place))
        quest->AddEffect(new CHintEffect(false, place.x, place.y));
    return true;
}

// Unlike the pick hint, this asks neither about blockers nor whether the probe was useful: Pick
// returning true is enough. The sparkle is attached to the entity itself, not to the quest.
void CView::ShowStarHint()
{
    // Things the player would take: no script, or one that picks or collects.
    std::vector<CEntity*> candidates = Candidates([](CEntity& e) {
        const std::string* text = e.GetScriptText();
        const bool takes = !text || text->empty() || e.FindInScript("PickObj") > 0 || e.FindInScript("Collect") > 0;
        return e.GetValue("pick") != "false" && takes && e.CallScript("Pick", "", "");
    });
    if (candidates.empty())
        return;
    CEntity* chosen = candidates[static_cast<size_t>(RandomFloat(0, static_cast<float>(candidates.size())))];
    chosen->AddEffect(new CStarHint(chosen));
}

void CView::StartDizzy()
{
    TAssetManager* assets = AssetManager();
    if (!assets || !RenderContext)
        return;
    TSafePointer<TTexture*> first = assets->CreateTexture(1024, 768, 1, "view_effect1");
    TSafePointer<TTexture*> second = assets->CreateTexture(1024, 768, 1, "view_effect2");
    RenderContext->SetFilter(1);
    if (RenderContext->BeginCapture(first, second)) {
        // A zero time step brings the tree up to date without advancing it, so the captured
        // picture shows the present moment.
        UpdateTree(0);
        RenderTree();
        RenderContext->EndCapture();
    }
    // This point is used only by a view without a background; otherwise the effect is placed at
    // the background's position.
    TVec2 at(640, 384);
    if (background)
        at = background->pos.Get();
    // Added after the capture, so the effect is not part of the picture it works on.
    AddEffect(new CCameraDizzyEffect(first, second, at.x, at.y), true);
}
