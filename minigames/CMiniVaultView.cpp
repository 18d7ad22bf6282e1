// The vault dial puzzle ("MINIVAULTVIEW"): gems clicked in the order of the
// code, a needle that turns to each, bolts that slide open two entries at a
// time and all slide back at a wrong one.
#include "minigames/CMiniVaultView.h"

#include <cmath>

#include "animation/CHighlight.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "minigames/MiniGameUtil.h"
#include "minigames/MiniGames.h"
#include "scene/entities/CVisual.h"
#include "ui/IQuest.h"
#include "views/CMiniGame.h"

namespace {
const char* const kGlowSuffix = "_glow";
constexpr float kGlowTrans = 0.65f;
constexpr float kHighlightLevel = 0.3f;
constexpr float kHoverLevel = 0.7f;
constexpr float kHighlightFade = 0.3f;
// The needle: radians a second, one turn as the game measures it, and where
// a wrapped turn counts as coming from.
constexpr float kNeedleSpeed = 10;
constexpr float kTurn = 6.28f;
constexpr float kWrappedFrom = -0.1f;
// Each correct entry moves a bolt half its way; two open it.
constexpr float kHalfWay = 0.5f;
constexpr int kHitsToOpen = 2;
const char* const kLockedRemark = "dont_know_vaultcode";
const char* const kOpenSound = "safe_open";
} // namespace

// ---- the gem ----

CMiniVaultGemEntity::CMiniVaultGemEntity(TXmlNode& element, IView* owner_, CVisual* visual_, CVisual* glow)
    : CMiniGameEntity(element, owner_, visual_), glowVisual(glow),
      highlight(std::make_unique<CHighlight>(kHighlightLevel, kHighlightFade, kHighlightFade))
{
    kind = "GEM";
    angle = static_cast<float>(ReadNumber(*this, "angle", kCoordinateRange));
    num = ReadWhole(*this, "num", kCoordinateRange);
    lockId = GetValue("lock");
    if (visual)
        visual->AttachHighlight(highlight.get());
    if (glowVisual) {
        glowVisual->SetFloat("entity.trans", kGlowTrans);
        glowVisual->Update(0);
    }
}

CMiniVaultGemEntity::~CMiniVaultGemEntity() = default;

bool CMiniVaultGemEntity::Hover(const TPoint& point)
{
    if (disabled)
        return false;
    return FollowHoverAt(*highlight, hovered, visual && visual->HitTestPixel(point), kHoverLevel);
}

void CMiniVaultGemEntity::Disable()
{
    lit = false;
    disabled = true;
    highlight->SetLit(false);
}

void CMiniVaultGemEntity::Draw()
{
    if (disabled)
        return;
    if (lit && glowVisual)
        glowVisual->Render();
    CEntity::Draw();
    highlight->Render();
}

void CMiniVaultGemEntity::Update(float dt)
{
    if (disabled)
        return;
    if (lit && glowVisual)
        glowVisual->Update(dt);
    CEntity::Update(dt);
    highlight->Update(dt);
}

// ---- the needle ----

CMiniVaultArrowEntity::CMiniVaultArrowEntity(TXmlNode& element, IView* owner_, CVisual* visual_,
                                             CMiniVaultView* vault_)
    : CMiniGameEntity(element, owner_, visual_), vault(vault_)
{
    kind = "ARROW";
}

void CMiniVaultArrowEntity::Update(float dt)
{
    if (turning) {
        float previous = angle;
        angle += kNeedleSpeed * dt;
        if (angle >= kTurn) {
            angle -= kTurn;
            previous = kWrappedFrom;
        }
        // A gem at or beyond a full turn lies outside every step: never reached.
        if (previous < targetAngle && targetAngle <= angle) {
            angle = targetAngle;
            turning = 0;
            // Only a needle still on the dial enters the gem.
            if (owner == vault)
                vault->OnNeedleArrived();
        }
    }
    if (visual)
        visual->SetFloat("entity.angle", angle);
    CEntity::Update(dt);
}

// ---- the bolt ----

CMiniVaultLockEntity::CMiniVaultLockEntity(TXmlNode& element, IView* owner_, CVisual* visual_,
                                           CMiniVaultView* vault_)
    : CMiniGameEntity(element, owner_, visual_), vault(vault_)
{
    kind = "LOCK";
    if (const TVec2* pos = visual ? visual->GetCachedPos() : nullptr)
        start = *pos;
    dest = TVec2(static_cast<float>(ReadNumber(*this, "dest_x", kCoordinateRange)),
                 static_cast<float>(ReadNumber(*this, "dest_y", kCoordinateRange)));
}

void CMiniVaultLockEntity::Update(float dt)
{
    const bool moving = motion != kIdle;
    if (motion == kOpening) {
        progress += dt;
        if (progress >= target) {
            progress = target;
            motion = kIdle;
            if (owner == vault)
                vault->CheckAllOpen();
        }
    } else if (motion == kReturning) {
        progress -= dt;
        if (progress <= target) {
            progress = target;
            motion = kIdle;
            if (owner == vault)
                vault->CheckLocksBack();
        }
    }
    if (moving && visual) {
        const TVec2 at = start + (dest - start) * progress;
        visual->SetVector("entity.pos", at.x, at.y);
    }
    CEntity::Update(dt);
}

// ---- the view ----

CMiniVaultView::CMiniVaultView(TXmlNode& element, IQuest* quest)
    : CView(element, quest), miniState(std::make_unique<TXmlNode>())
{
    kind = "MINIVAULTVIEW";
    CMiniVaultView::Load(element);
    isDone = GetValue("is_done") == "true";
    wonBeforeBuild = !isDone && CMiniGame::IsWinDecidedOf(GetName());
    // An open safe, or one whose code was entered before this build, comes
    // back open: its bolts where they slid, without its gems.
    if (isDone || wonBeforeBuild)
        ShowOpen();
}

CMiniVaultView::~CMiniVaultView() = default;

CView* CreateMiniVaultView(TXmlNode& element, IQuest* quest) { return new CMiniVaultView(element, quest); }

void CMiniVaultView::Load(TXmlNode& element)
{
    LoadWithState(element, *miniState);
    if (!GetNeedle())
        LogError("vault view %s: no needle (ARROW): a clicked gem counts at once", GetName().c_str());
    if (locks.empty())
        LogError("vault view %s: no bolt (LOCK): the safe cannot open", GetName().c_str());
    for (CMiniVaultGemEntity* gem : InView(gems, *this))
        if (!locks.count(gem->lockId))
            LogError("vault view %s: the gem %s moves no bolt (\"%s\")", GetName().c_str(), gem->GetId().c_str(),
                     gem->lockId.c_str());
}

void CMiniVaultView::Save(TXmlNode& element)
{
    CView::Save(element);
    SaveState(*miniState, element);
}

void CMiniVaultView::OnOpen()
{
    CView::OnOpen();
    if (wonBeforeBuild && !isDone) {
        LogEvent("event", "%s completes the code entered before it was built", GetName().c_str());
        CheckDone();
    }
    wonBeforeBuild = false;
}

void CMiniVaultView::CreateEntity(TXmlNode& element)
{
    const std::string id = element.GetAttribute("id");
    if (element.IsName("GEM")) {
        gems[id] = TPiece<CMiniVaultGemEntity>(
            MakePuzzleEntity<CMiniVaultGemEntity>(*this, element, NewLayerVisual(id + kGlowSuffix)));
    } else if (element.IsName("ARROW")) {
        needle = MakePuzzleEntity<CMiniVaultArrowEntity>(*this, element, this);
    } else if (element.IsName("LOCK")) {
        locks[id] = TPiece<CMiniVaultLockEntity>(MakePuzzleEntity<CMiniVaultLockEntity>(*this, element, this));
    }
}

bool CMiniVaultView::OnMouseDown(int x, int y)
{
    CView::OnMouseDown(x, y);
    if (GetValue("is_init") != "true") {
        if (quest)
            quest->QuestTalk(kLockedRemark, "");
        return true;
    }
    // Once the code is entered the bolts open whatever is clicked: the win is kept.
    if (resetting || isDone || CodeEntered())
        return true;
    // Every gem hit is taken in turn: the last one of the map is the one entered.
    CMiniVaultArrowEntity* dial = GetNeedle();
    for (CMiniVaultGemEntity* gem : InView(gems, *this)) {
        if (gem->disabled || !gem->GetVisual() || !gem->GetVisual()->HitTestPixel(TPoint(x, y)))
            continue;
        pending = gem;
        if (dial) {
            dial->targetAngle = gem->angle;
            dial->turning = 1;
        }
    }
    // Without a needle (or with one gone) nothing turns: the entry is judged at once.
    if (!dial && GetPending())
        OnNeedleArrived();
    return true;
}

bool CMiniVaultView::OnMouseMove(int x, int y)
{
    CView::OnMouseMove(x, y);
    if (!resetting && !isDone)
        for (CMiniVaultGemEntity* gem : InView(gems, *this))
            gem->Hover(TPoint(x, y));
    return true;
}

void CMiniVaultView::OnNeedleArrived()
{
    CMiniVaultGemEntity* gem = GetPending();
    if (!GetNeedle())
        pending = nullptr;
    if (!gem)
        return;
    LogEvent("view", "%s gem %s entered", GetName().c_str(), gem->GetId().c_str());
    if (rightCount == gem->num) {
        ++rightCount;
        gem->lit = true;
        AdvanceLock(gem->lockId);
        // The last entry of the code wins: the bolts' slide that follows
        // cannot lose it, whatever frame the program ends at.
        if (CodeEntered())
            CMiniGame::DecideWinOf(GetName());
    } else {
        ResetLocks();
        rightCount = 0;
    }
}

void CMiniVaultView::AdvanceLock(const std::string& id)
{
    CMiniVaultLockEntity* bolt = FindInView(locks, id, *this);
    if (!bolt)
        return;
    ++bolt->hits;
    bolt->motion = CMiniVaultLockEntity::kOpening;
    bolt->target += kHalfWay;
}

void CMiniVaultView::ResetLocks()
{
    LogEvent("view", "%s bolts return", GetName().c_str());
    for (CMiniVaultGemEntity* gem : InView(gems, *this))
        gem->lit = false;
    for (CMiniVaultLockEntity* bolt : InView(locks, *this)) {
        bolt->hits = 0;
        bolt->target = 0;
        bolt->motion = CMiniVaultLockEntity::kReturning;
    }
    resetting = true;
    // A door without bolts has nothing to wait for.
    CheckLocksBack();
}

void CMiniVaultView::CheckLocksBack()
{
    for (CMiniVaultLockEntity* bolt : InView(locks, *this))
        if (bolt->motion != CMiniVaultLockEntity::kIdle)
            return;
    resetting = false;
}

void CMiniVaultView::CheckAllOpen()
{
    if (!AllInView(locks, *this))
        return;
    for (CMiniVaultLockEntity* bolt : InView(locks, *this))
        if (bolt->hits != kHitsToOpen)
            return;
    CheckDone();
}

void CMiniVaultView::CheckDone()
{
    if (GetValue("is_done") != "true") {
        isDone = true;
        SetValue("is_done", "true");
        LogEvent("value", "view %s.is_done = true", GetName().c_str());
        if (quest && quest->GetPopupView() == this)
            SetHudMiniGameMode(false);
        RunHook("OnReady");
        if (quest)
            quest->PlaySound(kOpenSound);
    }
    for (CMiniVaultGemEntity* gem : InView(gems, *this))
        gem->Disable();
}

bool CMiniVaultView::CodeEntered() const
{
    if (locks.empty() || !AllInView(locks, *this))
        return false;
    for (CMiniVaultLockEntity* bolt : InView(locks, *this))
        if (bolt->hits != kHitsToOpen)
            return false;
    return true;
}

void CMiniVaultView::ShowOpen()
{
    for (CMiniVaultLockEntity* bolt : InView(locks, *this)) {
        bolt->hits = kHitsToOpen;
        bolt->progress = bolt->target = 1;
        bolt->motion = CMiniVaultLockEntity::kIdle;
        if (CVisual* visual = bolt->GetVisual())
            visual->SetVector("entity.pos", bolt->dest.x, bolt->dest.y);
    }
    // The needle on the last gem of the code, where the winning entry left it.
    const int lastEntry = kHitsToOpen * static_cast<int>(locks.size()) - 1;
    for (CMiniVaultGemEntity* gem : InView(gems, *this)) {
        if (CMiniVaultArrowEntity* dial = GetNeedle(); dial && gem->num == lastEntry) {
            dial->angle = dial->targetAngle = gem->angle;
            if (CVisual* visual = dial->GetVisual())
                visual->SetFloat("entity.angle", dial->angle);
        }
        gem->Disable();
    }
}
