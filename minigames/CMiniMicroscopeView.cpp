// The microscope puzzle ("MINIMICROSCOPEVIEW"): bacteria of up to five kinds
// swim on a drifting slide; each one caught lights a slot of the collector of
// its kind, and every collector full finishes the puzzle.
#include "minigames/CMiniMicroscopeView.h"

#include <algorithm>
#include <cmath>

#include "animation/CHighlight.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "engine/util/TRandom.h"
#include "minigames/MiniGameUtil.h"
#include "minigames/MiniGames.h"
#include "ui/IQuest.h"
#include "scene/entities/CVisual.h"

namespace {
const char* const kCatchSound = "pan";
const char* const kKindAttributes[] = {"id", "id2", "id3", "id4", "id5"};
// The turn of the formulas: 3.14, not pi.
constexpr float kTurn = 3.14f * 2;
constexpr float kSlideTrans = 0.5f;
constexpr float kSlideLead = 10;
constexpr int kRecycleDraws = 50;
constexpr float kShrinkSpeed = 2;
constexpr float kGlowLevel = 0.75f;
constexpr float kGlowIn = 0.05f;
constexpr float kGlowOut = 0.5f;
// Beyond these a spawner or a collector is damaged data, not a puzzle: the
// build would not end in reasonable time.
constexpr int kMostBacteria = 500;
constexpr int kMostSlots = 100;

float Fraction() { return static_cast<float>(RandFraction()); }

// A number of the element, held within the range.
float Number(const IView& view, const TXmlNode& element, const char* name, SNumberRange range)
{
    return static_cast<float>(ReadNumber(view, element, name, range));
}
} // namespace

// ---- the slide ----

CMiniMicroscopeBackEntity::CMiniMicroscopeBackEntity(TXmlNode& element, IView* owner_, CVisual* visual_)
    : CMiniGameEntity(element, owner_, visual_)
{
    kind = "BACK";
    const TVec2 rest = visual ? visual->GetVector("entity.pos") : TVec2();
    // The curve starts and ends at the rest position, so each loop closes there. The first loop
    // leaves 10 to the left; the third point is replaced by NewBulge below.
    curve = {rest, TVec2(rest.x - kSlideLead, rest.y), rest, rest};
    if (visual)
        visual->SetFloat("entity.trans", kSlideTrans);
    period = Number(*owner_, element, "speed", kTimeRange);
    radius = Number(*owner_, element, "radius", kSizeRange);
    if (!(period > 0))
        LogError("microscope slide %s: speed \"%s\" is no positive loop time: the slide rests", id.c_str(),
                 element.GetAttribute("speed").c_str());
    NewBulge();
}

CMiniMicroscopeBackEntity::~CMiniMicroscopeBackEntity() = default;

// The two axes are scaled by separate fractions of the radius, so the bulge lies within a circle
// round the rest position. With radius 20, a = 0 and fy = 0.5 it is 10 away from rest along y.
void CMiniMicroscopeBackEntity::NewBulge()
{
    const float a = Fraction() * kTurn;
    const float fy = Fraction();
    const float fx = Fraction();
    curve.p2 = TVec2(curve.p0.x + std::sin(a) * fx * radius, curve.p0.y + std::cos(a) * fy * radius);
}

void CMiniMicroscopeBackEntity::Update(float dt)
{
    if (period > 0) {
        time += dt;
        const bool looped = time >= period;
        if (looped) {
            // Clamping makes time / period exactly 1, which puts the slide at the curve's last
            // point, the rest position. The inner control points have no weight there, so changing
            // them in this frame makes no jump. With a period of 4, a time of 4.1 becomes 4.
            time = period;
            // The old bulge mirrored through the rest position: the new loop
            // leaves the way the old one came back.
            curve.p1 = TVec2(2 * curve.p0.x - curve.p2.x, 2 * curve.p0.y - curve.p2.y);
            // Only after p1 is computed, since p1 mirrors the old p2: rest (100, 100) and p2 (110,
            // 95) give p1 (90, 105).
            NewBulge();
        }
        TVec2 at;
        CubicBezierPoint(at, curve, time / period);
        if (visual)
            visual->SetVector("entity.pos", at.x, at.y);
        if (looped)
            time = 0;
    }
    CEntity::Update(dt);
}

// ---- a bacterium ----

SMicroscopeBacterium::SMicroscopeBacterium(CView& view, const SMicroscopeMotion& motion, const std::string& kind_,
                                           CMiniMicroscopeBacteriaEntity* owner_)
    : owner(owner_), timerMax(motion.timerMax), timerMin(motion.timerMin), maxSize(motion.maxSize),
      minSize(motion.minSize), speed(motion.speed), angleSpeed(motion.angleSpeed), sizeSpeed(motion.sizeSpeed),
      visual(view.NewLayerVisual(kind_)), kind(kind_)
{
    interval = timerMin + Fraction() * (timerMax - timerMin);
    // Taking half the speed away centres the range on zero: a speed of 40 gives -20 to 20 on each
    // axis. The spin and the growth below are drawn in the same way.
    velocity.x = Fraction() * speed - speed * 0.5f;
    velocity.y = Fraction() * speed - speed * 0.5f;
    angle = Fraction() * kTurn;
    visual->SetFloat("entity.angle", angle);
    scale = Fraction() * 0.4f + 0.6f;
    visual->SetFloat("entity.scale", scale);
    visual->SetFloat("entity.trans", 1);
    position = visual->GetVector("entity.pos");
    angleVelocity = Fraction() * angleSpeed - angleSpeed * 0.5f;
    scaleVelocity = Fraction() * sizeSpeed - sizeSpeed * 0.5f;
    highlight = std::make_unique<CHighlight>(kGlowLevel, kGlowIn, kGlowOut);
    visual->AttachHighlight(highlight.get());
}

SMicroscopeBacterium::~SMicroscopeBacterium() = default;

// Draws new rates and a new interval only: position, angle and scale carry on from their present
// values, so a change of course shows no jump.
void SMicroscopeBacterium::NewCourse()
{
    interval = timerMin + Fraction() * (timerMax - timerMin);
    velocity.x = Fraction() * speed - speed * 0.5f;
    velocity.y = Fraction() * speed - speed * 0.5f;
    angleVelocity = Fraction() * angleSpeed - angleSpeed * 0.5f;
    scaleVelocity = Fraction() * sizeSpeed - sizeSpeed * 0.5f;
}

// State 0 swims and can be caught, 1 fades out, 2 fades in at a new point, 3 shrinks after a
// catch. A recycle runs 0, 1, 2, 0 and a catch 0, 3, 2, 0. In states 1 and 2 the bacterium goes on
// swimming; state 3 leaves everything to Shrink.
void SMicroscopeBacterium::Update(float dt)
{
    if (state == 3) {
        Shrink(dt);
        return;
    }
    highlight->Update(dt);
    angle += angleVelocity * dt;
    visual->SetFloat("entity.angle", angle);
    // The outer max makes minSize win, so the scale of 0 left by Shrink comes back as minSize.
    scale = std::max(std::min(scale + scaleVelocity * dt, maxSize), minSize);
    visual->SetFloat("entity.scale", scale);
    const TVec2 next(position.x + velocity.x * dt, position.y + velocity.y * dt);
    // A step out of the circle is not taken; the course stays until its time is up.
    if (owner->IsInside(next.x, next.y))
        position = next;
    visual->SetVector("entity.pos", position.x, position.y);
    timer += dt;
    if (timer >= interval) {
        timer = 0;
        NewCourse();
    }
    if (state == 1) {
        alpha -= dt;
        if (alpha <= 0) {
            alpha = 0;
            // The move is made at opacity 0, where it cannot be seen. State 2 is tested next in
            // the same call, so with dt 0.02 the bacterium already has opacity 0.02 at its new
            // place.
            state = 2;
            const TVec2 at = owner->RandomSpawnPoint();
            SetPos(at.x, at.y);
        }
        visual->SetFloat("entity.trans", alpha);
    }
    if (state == 2) {
        alpha += dt;
        if (alpha >= 1) {
            alpha = 1;
            state = 0;
        }
        visual->SetFloat("entity.trans", alpha);
    }
    visual->Update(dt);
}

void SMicroscopeBacterium::StartRecycle()
{
    state = 1;
    alpha = 1;
}

// Scale and opacity are read back from the visual, so the shrinking starts from what is drawn.
// State 3 also makes HitTest refuse, so a bacterium cannot be caught twice while it shrinks.
void SMicroscopeBacterium::Catch()
{
    state = 3;
    scale = visual->GetFloat("entity.scale");
    alpha = visual->GetFloat("entity.trans");
    highlight->SetLit(true);
}

void SMicroscopeBacterium::Shrink(float dt)
{
    highlight->Update(dt);
    // Both fall by 2 a second and the first to reach 0 ends the shrinking: from scale 0.6 and
    // opacity 1 it takes 0.3 s and stops at opacity 0.4.
    scale -= kShrinkSpeed * dt;
    alpha -= kShrinkSpeed * dt;
    visual->SetFloat("entity.scale", scale);
    visual->SetFloat("entity.trans", alpha);
    visual->Update(dt);
    if (scale > 0 && alpha > 0)
        return;
    timer = 0;
    NewCourse();
    const TVec2 at = owner->RandomSpawnPoint();
    SetPos(at.x, at.y);
    LogEvent("view", "%s: %s reborn at %d,%d", owner->GetOwner() ? owner->GetOwner()->GetName().c_str() : "",
             kind.c_str(), static_cast<int>(at.x), static_cast<int>(at.y));
    alpha = 0;
    scale = 0;
    state = 2;
    highlight->SetLit(false);
    // A step of no length writes opacity 0 and a scale raised to minSize over the spent values set
    // above. The state must have left 3 by now, or Update would enter Shrink again.
    Update(0);
}

// Update computes each step from position and writes it to the visual, so both have to change
// together or the next step would undo the move.
void SMicroscopeBacterium::SetPos(float x, float y)
{
    position = TVec2(x, y);
    visual->SetVector("entity.pos", x, y);
}

bool SMicroscopeBacterium::HitTest(const TPoint& point)
{
    return state == 0 && visual->GetFloat("entity.trans") > 0 && visual->HitTestSprite(point);
}

// ---- the spawner ----

CMiniMicroscopeBacteriaEntity::CMiniMicroscopeBacteriaEntity(TXmlNode& element_, IView* owner_, CVisual* visual_,
                                                             CMiniMicroscopeView* game_)
    : CMiniGameEntity(element_, owner_, visual_), game(game_)
{
    kind = "BACTERY";
    // Read here once, not by each bacterium: a bad number is one fault of the spawner.
    motion.timerMax = Number(*game_, element_, "timer_max", kTimeRange);
    motion.timerMin = Number(*game_, element_, "timer_min", kTimeRange);
    motion.maxSize = Number(*game_, element_, "max_size", kSizeRange);
    motion.minSize = Number(*game_, element_, "min_size", kSizeRange);
    motion.speed = Number(*game_, element_, "speed", kSpeedRange);
    motion.angleSpeed = Number(*game_, element_, "angle_speed", kSpeedRange);
    motion.sizeSpeed = Number(*game_, element_, "size_speed", kSpeedRange);
    spawnRadius = Number(*game_, element_, "r", kSizeRange);
    spawnCentre = TVec2(Number(*game_, element_, "x", kCoordinateRange), Number(*game_, element_, "y", kCoordinateRange));
    for (const char* attribute : kKindAttributes)
        if (const std::string k = element_.GetAttribute(attribute); !k.empty())
            kinds.push_back(k);
    int n = ReadWhole(*game_, element_, "count", {0, kMostBacteria});
    if (n == 0)
        LogError("microscope spawner %s: count \"%s\": no bacteria", id.c_str(), element_.GetAttribute("count").c_str());
    if (kinds.empty() && n > 0) {
        LogError("microscope spawner %s: no kind of bacterium (id .. id5): it stays empty", id.c_str());
        n = 0;
    }
    EngineSrandFromClock();
    for (int i = 0; i < n; ++i) {
        // Kinds are not made unique: id "a", id2 "a" and id3 "b" give "a" two of the three places
        // in the draw.
        const std::string& k = kinds[static_cast<size_t>(RandIndex(static_cast<int>(kinds.size())))];
        auto bacterium = std::make_unique<SMicroscopeBacterium>(*game, motion, k, this);
        const TVec2 at = RandomSpawnPoint();
        // Replaces the layer's own position, which may lie outside the circle, where Update
        // refuses every step that does not end inside.
        bacterium->SetPos(at.x, at.y);
        bacteria.push_back(std::move(bacterium));
    }
    recycle = element_.GetAttribute("recycle") == "true";
    if (recycle) {
        // Without a time of its own a spawner would recycle a bacterium every frame.
        if (element_.GetAttribute("respawn_time").empty())
            LogError("microscope spawner %s: no respawn_time: %g s is used", id.c_str(), static_cast<double>(respawnTime));
        else
            respawnTime = Number(*game_, element_, "respawn_time", kTimeRange);
        collect = element_.GetAttribute("collect") == "true";
    }
}

CMiniMicroscopeBacteriaEntity::~CMiniMicroscopeBacteriaEntity() = default;

// Sine and cosine are scaled by separate fractions, so the point lies in the circle that IsInside
// tests. With centre (300, 200), radius 100, a = 1.57 and a first fraction of 0.5 it is close to
// (350, 200).
TVec2 CMiniMicroscopeBacteriaEntity::RandomSpawnPoint()
{
    const float a = Fraction() * kTurn;
    const float x = spawnCentre.x + std::sin(a) * Fraction() * spawnRadius;
    const float y = spawnCentre.y + std::cos(a) * Fraction() * spawnRadius;
    return TVec2(x, y);
}

bool CMiniMicroscopeBacteriaEntity::IsInside(float x, float y) const
{
    return std::hypot(x - spawnCentre.x, y - spawnCentre.y) <= spawnRadius;
}

// A click catches one bacterium at most, the first hit in list order. One whose kind has no
// collector is caught all the same, but Collect then counts nothing.
bool CMiniMicroscopeBacteriaEntity::OnClick(int x, int y)
{
    if (!collect)
        return false;
    const TPoint point(x, y);
    for (auto& bacterium : bacteria) {
        if (!bacterium->HitTest(point))
            continue;
        if (IQuest* quest = game->GetQuest())
            quest->PlaySound(kCatchSound);
        LogEvent("view", "%s: caught %s", game->GetName().c_str(), bacterium->kind.c_str());
        bacterium->Catch();
        game->Collect(bacterium->kind);
        return true;
    }
    return false;
}

void CMiniMicroscopeBacteriaEntity::Draw()
{
    for (auto& bacterium : bacteria)
        bacterium->visual->Render();
}

void CMiniMicroscopeBacteriaEntity::Update(float dt)
{
    if (recycle) {
        recycleTimer += dt;
        if (recycleTimer >= respawnTime) {
            recycleTimer = 0;
            EngineSrandFromClock();
            // Draws at random until it meets a bacterium in state 0, 50 times at most. With one
            // such among ten, about 0.5% of searches fail (0.9 to the 50th power); the timer is
            // already zeroed, so the next try comes a full respawnTime later.
            for (int draw = 0; draw < kRecycleDraws && !bacteria.empty(); ++draw) {
                SMicroscopeBacterium& chosen = *bacteria[static_cast<size_t>(RandIndex(static_cast<int>(bacteria.size())))];
                if (chosen.state == 0) {
                    chosen.StartRecycle();
                    break;
                }
            }
        }
    }
    for (auto& bacterium : bacteria)
        bacterium->Update(dt);
}

// ---- a collector ----

SCollectorSlot::SCollectorSlot(CView& view, const std::string& layer, CMiniMicroscopeCollectorEntity* collector_)
    : collector(collector_), visual(view.NewLayerVisual(layer))
{
    visual->SetFloat("entity.trans", 0);
}

SCollectorSlot::~SCollectorSlot() = default;

void SCollectorSlot::Update(float dt)
{
    if (lit) {
        time += dt;
        if (time >= 1) {
            // lit means that the lighting, one second long, is in progress. It is cleared before
            // CheckFull, which refuses while any slot is lit, this one included. The slot stays
            // visible because its opacity is not brought down again.
            lit = false;
            collector->CheckFull();
        }
        visual->SetFloat("entity.trans", time);
    }
    visual->Update(dt);
}

CMiniMicroscopeCollectorEntity::CMiniMicroscopeCollectorEntity(TXmlNode& element, IView* owner_, CVisual* visual_,
                                                               CMiniMicroscopeView* game_)
    : CMiniGameEntity(element, owner_, visual_), parent(element.GetAttribute("parent")), game(game_)
{
    kind = "COLLECTOR";
    count = ReadWhole(*game_, element, "count", {0, kMostSlots});
    if (count == 0)
        LogError("microscope collector %s: count \"%s\": no slots", id.c_str(), element.GetAttribute("count").c_str());
    // Slots are keyed from 1, so Add finds the slot of the third catch under 3; for a collector
    // "c" it lies on the layer "c_3".
    for (int i = 1; i <= count; ++i)
        slots[i] = std::make_unique<SCollectorSlot>(*game, id + "_" + std::to_string(i), this);
}

CMiniMicroscopeCollectorEntity::~CMiniMicroscopeCollectorEntity() = default;

void CMiniMicroscopeCollectorEntity::Draw()
{
    for (auto& [n, slot] : slots)
        slot->visual->Render();
}

void CMiniMicroscopeCollectorEntity::Update(float dt)
{
    for (auto& [n, slot] : slots)
        slot->Update(dt);
}

void CMiniMicroscopeCollectorEntity::Add()
{
    // Catches past the last slot are dropped, so caught never exceeds count.
    if (caught >= count)
        return;
    ++caught;
    if (const auto slot = slots.find(caught); slot != slots.end())
        slot->second->lit = true;
}

void CMiniMicroscopeCollectorEntity::CheckFull()
{
    // Full needs all catches made and all lighting ended. With a count of 3 and slots 2 and 3
    // lighting together, the end of slot 2 finds slot 3 still lit and returns; the end of slot 3
    // sets full.
    if (caught < count)
        return;
    for (auto& [n, slot] : slots)
        if (slot->lit)
            return;
    full = true;
    // Only a collector still in the view judges it (one in flight to the hand does not).
    if (owner == game)
        game->CheckCollectors();
}

// ---- the view ----

CMiniMicroscopeView::CMiniMicroscopeView(TXmlNode& element, IQuest* quest) : CMiniGame(element, quest)
{
    kind = "MINIMICROSCOPEVIEW";
    // Runs in this constructor because a virtual call made during the base's constructor would not
    // reach this class's CreateEntity, which fills collectors.
    CMiniGame::Load(element);
    if (collectors.empty())
        LogError("microscope view %s: no collectors (COLLECTOR): nothing to fill", GetName().c_str());
    if (!EventLogEnabled())
        return;
    std::string swimming;
    for (const auto& entity : entities)
        if (auto* spawner = SafeCast<CMiniMicroscopeBacteriaEntity>(entity.get()))
            for (auto& b : spawner->bacteria)
                swimming += " " + b->kind + ":" + std::to_string(static_cast<int>(b->position.x)) + "," +
                            std::to_string(static_cast<int>(b->position.y));
    LogEvent("view", "%s bacteria%s", GetName().c_str(), swimming.c_str());
}

CMiniMicroscopeView::~CMiniMicroscopeView() = default;

CView* CreateMiniMicroscopeView(TXmlNode& element, IQuest* quest) { return new CMiniMicroscopeView(element, quest); }

void CMiniMicroscopeView::CreateEntity(TXmlNode& element)
{
    if (element.IsName("BACK")) {
        MakePuzzleEntity<CMiniMicroscopeBackEntity>(*this, element);
    } else if (element.IsName("BACTERY")) {
        MakePuzzleEntity<CMiniMicroscopeBacteriaEntity>(*this, element, this);
    } else if (element.IsName("COLLECTOR")) {
        auto* collector = MakePuzzleEntity<CMiniMicroscopeCollectorEntity>(*this, element, this);
        // A second collector of one kind is not entered: it never counts.
        collectors.emplace(collector->parent, collector);
        // emplace leaves an earlier entry for the same kind in place, so a different pointer here
        // shows that this collector was refused.
        if (collectors.at(collector->parent).GetRaw() != collector)
            LogError("microscope view %s: collector %s takes %s like an earlier one: it is left out",
                     GetName().c_str(), collector->GetId().c_str(), collector->parent.c_str());
    }
}

// Add only starts a slot's lighting. The win is decided here at once, while the finish waits until
// the lighting has ended and CheckFull calls CheckCollectors.
void CMiniMicroscopeView::Collect(const std::string& kind)
{
    CMiniMicroscopeCollectorEntity* collector = FindInView(collectors, kind, *this);
    if (!collector)
        return;
    collector->Add();
    // The catch that fills the last collector wins: the slot's lighting cannot lose it.
    if (AllFull(true))
        DecideWin();
}

void CMiniMicroscopeView::CheckCollectors() { FinishWhenWon(AllFull(false)); }

bool CMiniMicroscopeView::AllFull(bool ending) const
{
    // A collector gone from the view blocks the win; the loop below goes through those in view
    // only and would otherwise pass over the missing one.
    if (!AllInView(collectors, *this))
        return false;
    for (CMiniMicroscopeCollectorEntity* collector : InView(collectors, *this))
        if (!(ending ? collector->EndsFull() : collector->full))
            return false;
    return true;
}
