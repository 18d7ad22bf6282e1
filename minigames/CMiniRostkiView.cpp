// The sprout-jar shelf puzzle: exchange the jars two at a time until each
// stands on its own place; whole rows make their sprouts grow.
#include "minigames/CMiniRostkiView.h"

#include "animation/CHighlight.h"
#include "animation/CSpriteAnimModel.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TSprite.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "minigames/MiniGameUtil.h"
#include "minigames/MiniGames.h"
#include "ui/IQuest.h"
#include "scene/entities/CVisual.h"

namespace {
constexpr float kGlowFade = 0.3f;
constexpr float kRightGlow = 0.5f;
constexpr float kHoverGlow = 0.7f;
constexpr int kRestLevel = 1;
constexpr int kGlideLevel = 9;
constexpr int kShuffleSwaps = 50;
// The rack slides down at 200 units a second for half a second.
constexpr float kSlideSpeed = 200;
constexpr float kSlideTime = 0.5f;
const char* const kSwapSound = "bashni_set";
const char* const kShow = "show";
const char* const kHide = "hide";
} // namespace

// ---- jar ----

CMiniRostkiBankaEntity::CMiniRostkiBankaEntity(TXmlNode& element, IView* owner_, CVisual* visual_,
                                               CMiniRostkiView* game_)
    : CMiniGameEntity(element, owner_, visual_), targetX(ReadWhole(*owner_, element, "x", kCoordinateRange)),
      targetY(ReadWhole(*owner_, element, "y", kCoordinateRange)), slotX(targetX), slotY(targetY), game(game_),
      highlight(std::make_unique<CHighlight>(kRightGlow, kGlowFade, kGlowFade))
{
    kind = "BANKA";
    SetValue("pick", "false");
    if (visual) {
        visual->level = kRestLevel;
        visual->AttachHighlight(highlight.get());
    }
}

CMiniRostkiBankaEntity::~CMiniRostkiBankaEntity() = default;

void CMiniRostkiBankaEntity::GlowIfRight()
{
    if (!IsRight())
        return;
    highlight->maxLevel = kRightGlow;
    highlight->SetLit(true);
}

bool CMiniRostkiBankaEntity::Hover(const TPoint& point)
{
    const bool over = visual && visual->HitTestPixel(point);
    // A selected or gliding jar keeps its hover until it rests again.
    if (!over && state != 0)
        return false;
    const bool left = hovered && !over;
    FollowHoverAt(*highlight, hovered, over, kHoverGlow);
    if (left)
        GlowIfRight();
    return over;
}

void CMiniRostkiBankaEntity::Select(bool on)
{
    state = on ? 1 : 0;
    highlight->SetLit(on);
}

void CMiniRostkiBankaEntity::StartGlide(const TVec2& from, const TVec2& to)
{
    moveTime = 0;
    state = 2;
    // Its glow goes out with its hover: at rest again, whatever lies under
    // the pointer takes the hover afresh.
    highlight->SetLit(false);
    hovered = false;
    path = BezierCurve{from, from, to, to};
}

void CMiniRostkiBankaEntity::Update(float dt)
{
    if (state == 2) {
        moveTime += dt;
        TVec2 at;
        if (moveTime >= kGlideTime) {
            moveTime = kGlideTime;
            state = 0;
            if (visual) {
                visual->level = kRestLevel;
                visual->SetVector("entity.pos", path.p3.x, path.p3.y);
            }
            // Only a jar still on the rack judges the shelves (one in flight to the hand does not).
            if (game && owner == game)
                game->CheckShelves();
            GlowIfRight();
        }
        CubicBezierPoint(at, path, 2 * moveTime);
        if (visual)
            visual->SetVector("entity.pos", at.x, at.y);
    }
    CEntity::Update(dt);
    highlight->Update(dt);
}

// ---- view ----

CMiniRostkiView::CMiniRostkiView(TXmlNode& element, IQuest* quest) : CMiniGame(element, quest)
{
    kind = "MINIGAMEROSTKIVIEW";
    CMiniGame::Load(element);
    for (auto& [id, jar] : jars)
        slideList.emplace_back(jar.GetRaw());
    // The rack, the palette and its shadow are ordinary entities whose slid
    // place is saved with the view: a finished game slides only the jars
    // again (the rack would otherwise end a second slide lower).
    if (DoneFlag) {
        sliding = true;
        PlayAtOnce();
    } else {
        AddToSlide("polki");
        AddToSlide("palitra");
        AddToSlide("palitra_ten");
        if (!IsWon())
            Shuffle();
    }
    for (int row = 1; row <= kRows; ++row)
        for (int n = 1; n <= kSproutsPerRow; ++n) {
            CBaseEntity* sprout = FindEntity(SproutId(row, n));
            CAnimator* animator = sprout && sprout->GetVisual() ? sprout->GetVisual()->GetAnimator() : nullptr;
            auto* model = animator ? SafeCast<CSpriteAnimModel>(animator->GetModel("entity")) : nullptr;
            if (model && model->GetSprite())
                model->GetSprite()->SetBlendMode(1);
        }
    if (EventLogEnabled()) {
        std::string shelf;
        for (CMiniRostkiBankaEntity* jar : InView(jars, *this))
            shelf += " " + jar->GetId() + ":" + std::to_string(jar->slotX) + "," + std::to_string(jar->slotY);
        LogEvent("view", "%s jars%s", GetName().c_str(), shelf.c_str());
    }
}

CMiniRostkiView::~CMiniRostkiView() = default;

CView* CreateMiniRostkiView(TXmlNode& element, IQuest* quest) { return new CMiniRostkiView(element, quest); }

void CMiniRostkiView::AddToSlide(const std::string& id)
{
    if (CBaseEntity* entity = FindEntity(id))
        slideList.emplace_back(entity);
    else
        LogError("sprout view %s: no entity %s to slide at the end", GetName().c_str(), id.c_str());
}

void CMiniRostkiView::CreateEntity(TXmlNode& element)
{
    if (!element.IsName("BANKA"))
        return;
    const std::string id = element.GetAttribute("id");
    if (jars.count(id)) {
        LogError("sprout view %s: a second jar %s is left out", GetName().c_str(), id.c_str());
        return;
    }
    jars[id] = TPiece<CMiniRostkiBankaEntity>(MakePuzzleEntity<CMiniRostkiBankaEntity>(*this, element, this));
}

void CMiniRostkiView::Shuffle()
{
    std::vector<CMiniRostkiBankaEntity*> all = InView(jars, *this);
    const int n = static_cast<int>(all.size());
    EngineSrandFromClock();
    for (int k = 0; k < kShuffleSwaps && n > 0; ++k) {
        CMiniRostkiBankaEntity* a = all[static_cast<size_t>(RandIndex(n))];
        CMiniRostkiBankaEntity* b = all[static_cast<size_t>(RandIndex(n))];
        if (a == b || !a->GetVisual() || !b->GetVisual())
            continue;
        const TVec2 pa = a->GetVisual()->GetVector("entity.pos"), pb = b->GetVisual()->GetVector("entity.pos");
        a->GetVisual()->SetVector("entity.pos", pb.x, pb.y);
        b->GetVisual()->SetVector("entity.pos", pa.x, pa.y);
        std::swap(a->slotX, b->slotX);
        std::swap(a->slotY, b->slotY);
    }
    for (CMiniRostkiBankaEntity* jar : all)
        jar->GlowIfRight();
}

void CMiniRostkiView::OnOpen()
{
    CMiniGame::OnOpen();
    // A shelf won before this build stands with its jars home but has had no
    // arrival to grow its sprouts: they grow now, as the winning one grew them.
    if (IsWon() && JarsHome())
        ShowSprouts();
}

// ---- input ----

bool CMiniRostkiView::OnMouseDown(int x, int y)
{
    CView::OnMouseDown(x, y);
    if (GetMovingCount() != 0 || DoneFlag)
        return true;
    // Every jar under the point, the walk does not stop: of two overlapping
    // jars the first is selected and the second exchanged with it.
    for (CMiniRostkiBankaEntity* jar : InView(jars, *this))
        if (jar->GetVisual() && jar->GetVisual()->HitTestPixel(TPoint(x, y)))
            Click(*jar);
    return true;
}

void CMiniRostkiView::Click(CMiniRostkiBankaEntity& jar)
{
    // A selected jar that has left the view is selected no more.
    CMiniRostkiBankaEntity* first = GetSelected();
    if (!first) {
        jar.Select(true);
        selected = &jar;
        return;
    }
    if (first == &jar) {
        jar.Select(false);
        selected = nullptr;
        return;
    }
    if (GetMovingCount() != 0)
        return;
    if (quest)
        quest->PlaySound(kSwapSound);
    const TVec2 p = first->GetVisual()->GetVector("entity.pos"), q = jar.GetVisual()->GetVector("entity.pos");
    first->StartGlide(p, q);
    jar.StartGlide(q, p);
    first->GetVisual()->level = kGlideLevel;
    jar.GetVisual()->level = kGlideLevel;
    std::swap(first->slotX, jar.slotX);
    std::swap(first->slotY, jar.slotY);
    LogEvent("view", "%s: %s and %s change places", GetName().c_str(), first->GetId().c_str(), jar.GetId().c_str());
    selected = nullptr;
    SortEntities();
    // The exchange that brings the last jars home wins: their glide cannot lose it.
    if (JarsHome())
        DecideWin();
}

int CMiniRostkiView::GetMovingCount() const
{
    int moving = 0;
    for (CMiniRostkiBankaEntity* jar : InView(jars, *this))
        moving += jar->GetState() == 2;
    return moving;
}

bool CMiniRostkiView::OnMouseMove(int x, int y)
{
    if (GetMovingCount() == 0 && !DoneFlag)
        for (CMiniRostkiBankaEntity* jar : InView(jars, *this))
            jar->Hover(TPoint(x, y));
    CView::OnMouseMove(x, y);
    return true;
}

// ---- update ----

void CMiniRostkiView::Update(float dt)
{
    const bool gliding = GetMovingCount() > 0;
    CView::Update(dt);
    if (gliding && GetMovingCount() == 0)
        RefreshPieceHover();
    if (!sliding)
        return;
    slideTime += dt;
    if (slideTime >= kSlideTime) {
        slideTime = kSlideTime;
        sliding = false;
    }
    for (const TSafePointer<CBaseEntity*>& entity : slideList)
        if (entity && entity->GetVisual()) {
            const TVec2 at = entity->GetVisual()->GetVector("entity.pos");
            entity->GetVisual()->SetVector("entity.pos", at.x, at.y + dt * kSlideSpeed);
        }
    if (!sliding) {
        LogEvent("view", "%s: the rack has slid down", GetName().c_str());
        CMiniGame::Finish();
    }
}

void CMiniRostkiView::CheckShelves()
{
    FinishWhenWon(JarsHome());
    ShowSprouts();
}

bool CMiniRostkiView::JarsHome() const
{
    // A jar gone from the view is never home.
    if (!AllInView(jars, *this))
        return false;
    for (CMiniRostkiBankaEntity* jar : InView(jars, *this))
        if (!jar->IsRight())
            return false;
    return true;
}

void CMiniRostkiView::ShowSprouts()
{
    bool row[kRows + 1] = {false, true, true, true, true};
    for (CMiniRostkiBankaEntity* jar : InView(jars, *this))
        if (!jar->IsRight() && jar->targetY >= 1 && jar->targetY <= kRows)
            row[jar->targetY] = false;
    for (int r = 1; r <= kRows; ++r)
        for (int n = 1; n <= kSproutsPerRow; ++n) {
            CBaseEntity* sprout = FindEntity(SproutId(r, n));
            if (!sprout || !quest)
                continue;
            CAnimator* animator = sprout->GetVisual() ? sprout->GetVisual()->GetAnimator() : nullptr;
            const bool shown = animator && animator->GetCurrentAnimationName() == kShow;
            if (row[r] && !shown)
                quest->SetAnimation(sprout->GetId(), kShow);
            else if (!row[r] && shown)
                quest->SetAnimation(sprout->GetId(), kHide);
        }
}

// ---- puzzle ----

bool CMiniRostkiView::PlayEnding(bool fastForward)
{
    for (const TSafePointer<CBaseEntity*>& entity : slideList)
        if (entity)
            HoldForEnding(*entity.GetRaw());
    sliding = true;
    if (fastForward)
        PlayAtOnce();
    return true;
}
