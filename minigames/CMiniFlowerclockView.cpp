// The flower-clock puzzle: twelve flowers on the ring of a clock face, taken
// one at a time into the middle and slid round the ring through the hole it
// leaves, until each is home and upright again; then the shutters open.
#include "minigames/CMiniFlowerclockView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "animation/AngleMath.h"
#include "animation/CAnimator.h"
#include "animation/CHighlight.h"
#include "animation/CInsect.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "minigames/MiniGameUtil.h"
#include "minigames/MiniGames.h"
#include "scene/entities/CVisual.h"
#include "ui/IQuest.h"
#include "scene/effects/CScriptEffect.h"

namespace {
// The slide sound starts with the click, the home sound only when a glide has ended at home.
const char* const kSlideSound = "rock_slide";
const char* const kHomeSound = "flower_correct";
const char* const kHomeEffect = "effects/flowerclock_effect.xml";
const char* const kDragonfly = "dragonfly";
constexpr float kGlowLevel = 0.5f;
constexpr float kGlowFade = 0.2f;
// One place along the ring: a twelfth of a turn.
constexpr float kStepAngle = kPi / 6;
constexpr float kHomeDistance = 5;
// Positions are copied whole from flower to flower, but angles are sums of many float steps of
// kStepAngle, so the upright test needs this margin instead of equality.
constexpr int kHomeDegrees = 5;
} // namespace

bool AreRingNeighbours(int a, int b)
{
    // With places 0 .. 11 a difference of 11 occurs only between 0 and 11, where the ring closes.
    // A place is not its own neighbour.
    const int d = std::abs(a - b);
    return d == 1 || d == 11;
}

// Places 0 .. 11 differ by at most 11 either way, so only 11 and -11 are changed: 11 becomes -1
// and -11 becomes 1, the short way over the ring's seam. Longer steps stay as they are: 7 remains
// 7, which as an angle differs from -5 by one full turn.
int NormaliseRingStep(int d)
{
    if (d > 10)
        return 10 - d;
    if (d < -10)
        return d + 12;
    return d;
}

// ---- flower ----

CMiniFlowerclockCvetEntity::CMiniFlowerclockCvetEntity(TXmlNode& element, IView* owner, CVisual* visual,
                                                       int place_)
    : CMiniGameEntity(element, owner, visual), place(place_), highlight(std::make_unique<CHighlight>(kGlowLevel, kGlowFade, kGlowFade))
{
    kind = "CVET";
    rightPlace = element.GetAttribute("right_cvet");
    if (visual)
        visual->AttachHighlight(highlight.get());
    CEntity::Update(0);
    // Home is the position at construction, so it has to be read here, before the view's Shuffle
    // moves the flowers about.
    home = GetPosition();
}

// Defined here because the header only declares CHighlight, and the unique_ptr needs the complete
// type to delete it.
CMiniFlowerclockCvetEntity::~CMiniFlowerclockCvetEntity() = default;

CMiniFlowerclockView* CMiniFlowerclockCvetEntity::View() const { return SafeCast<CMiniFlowerclockView>(owner); }

// The flower keeps no position of its own: the visual's variable is the only record, and without a
// visual the answer is a default vector.
TVec2 CMiniFlowerclockCvetEntity::GetPosition() const { return visual ? visual->GetVector("entity.pos") : TVec2(); }

void CMiniFlowerclockCvetEntity::Place(const TVec2& at, float newAngle)
{
    // The angle is kept even without a visual, because the next turn is reckoned from it.
    angle = newAngle;
    if (!visual)
        return;
    visual->SetVector("entity.pos", at.x, at.y);
    visual->SetFloat("entity.angle", angle);
}

// Only records the glide; Update carries it out. Starting from the current position and angle
// avoids a jump, and the stored end values are what EndsAtHome judges before the flower has got
// there.
void CMiniFlowerclockCvetEntity::MoveTo(const TVec2& to, float toAngle)
{
    start = GetPosition();
    end = to;
    startAngle = angle;
    endAngle = toAngle;
    moving = true;
    elapsed = 0;
}

bool CMiniFlowerclockCvetEntity::CanPick() const
{
    const CMiniFlowerclockView* view = View();
    if (!view)
        return false;
    // The order matters: liftedPlace has a meaning only while a flower is lifted, so IsFree is
    // asked first. With the hole at place 0, the flowers at 1 and 11 may be taken, and the lifted
    // one itself.
    return view->IsFree() || view->GetLifted() == this || AreRingNeighbours(place, view->GetLiftedPlace());
}

bool CMiniFlowerclockCvetEntity::IsAtHome() const
{
    return IsHomeAt(GetPosition(), visual ? visual->GetFloat("entity.angle") : angle);
}

bool CMiniFlowerclockCvetEntity::EndsAtHome() const { return moving ? IsHomeAt(end, endAngle) : IsAtHome(); }

bool CMiniFlowerclockCvetEntity::IsHomeAt(const TVec2& at, float turned) const
{
    return std::fabs(at.x - home.x) < kHomeDistance && std::fabs(at.y - home.y) < kHomeDistance &&
           RadiansToDegrees(turned) < kHomeDegrees;
}

bool CMiniFlowerclockCvetEntity::OnViewHover(const TPoint& point)
{
    // A gliding flower leaves its glow as it was and answers false, so the view goes on to ask the
    // next flower.
    if (moving)
        return false;
    return FollowHover(*highlight, hovered, visual && visual->HitTestPixel(point) && CanPick());
}

void CMiniFlowerclockCvetEntity::Update(float dt)
{
    if (moving) {
        elapsed += dt;
        // Clamped so that the last step has t = 1 exactly: steps of 0.2 s and 0.2 s give 0.3, not
        // 0.4, and the flower does not overshoot its end.
        if (elapsed >= kMoveSeconds)
            elapsed = kMoveSeconds;
        const float t = elapsed / kMoveSeconds;
        TVec2 at;
        LerpPoint(at, start, end, t);
        Place(at, startAngle * (1 - t) + endAngle * t);
        if (elapsed >= kMoveSeconds) {
            // Cleared before Arrive, so that the checks made there already see this flower at
            // rest.
            moving = false;
            Arrive();
        }
    }
    CEntity::Update(dt);
    highlight->Update(dt);
}

void CMiniFlowerclockCvetEntity::Arrive()
{
    // A flower that has left its view arrives nowhere.
    CMiniFlowerclockView* view = View();
    if (!view)
        return;
    // Reached when the game was finished during the glide, as when a skip puts the lifted flower
    // back: no check and no chime are wanted any more.
    if (view->IsDone()) {
        view->OpenShutters();
        if (visual)
            visual->SetVector("entity.pos", end.x, end.y);
        return;
    }
    view->SetBusy(false);
    // The chime below does not depend on this check: a flower that slides home while another is
    // lifted chimes, though the puzzle is not yet solved.
    view->CheckFlowers();
    if (IsAtHome()) {
        if (IQuest* quest = view->GetQuest())
            quest->PlaySound(kHomeSound);
        if (visual)
            view->AddEffect(NewTextureSparkle(kHomeEffect, *visual, false), true);
    }
    // Hovering is not followed during a glide, so the glow from the click is still set here; it
    // stays out until the mouse moves over the flower again.
    hovered = false;
    highlight->SetLit(false);
}

// ---- shutter ----

CMiniFlowerclockStvorEntity::CMiniFlowerclockStvorEntity(TXmlNode& element, IView* owner, CVisual* visual)
    : CMiniGameEntity(element, owner, visual)
{
    kind = "STVORKA";
}

// Here start is the hole and end is where the shutter stands now, not where it will stop; Update
// carries the line from start through end further on.
void CMiniFlowerclockStvorEntity::Open(const TVec2& from)
{
    opening = true;
    elapsed = 0;
    start = from;
    end = visual ? visual->GetVector("entity.pos") : TVec2();
}

void CMiniFlowerclockStvorEntity::Update(float dt)
{
    if (opening) {
        elapsed += dt;
        if (elapsed >= kOpenSeconds) {
            elapsed = kOpenSeconds;
            opening = false;
        }
        // The elapsed seconds serve directly as the factor, so kOpenSeconds sets the distance as
        // well as the time. With the hole at x 400 and the shutter at 300, it is at 200 after one
        // second and at 100 after two.
        if (visual)
            visual->SetVector("entity.pos", end.x + elapsed * (end.x - start.x), end.y + elapsed * (end.y - start.y));
    }
    CEntity::Update(dt);
}

// ---- view ----

CMiniFlowerclockView::CMiniFlowerclockView(TXmlNode& element, IQuest* quest) : CMiniGame(element, quest)
{
    kind = "MINIFLOWERCLOCKVIEW";
    // The game needs no start from the script.
    InitFlag = true;
    SetValue("is_init", "true");
    // The load belongs in this constructor's body: only from here on do virtual calls reach this
    // class's CreateEntity, which fills the maps that the shuffle below works on.
    CMiniGame::Load(element);
    // While no flower is lifted, hole is the middle of the clock, the spot a lifted flower goes
    // to. Once one is lifted, it is the gap on the ring.
    hole = TVec2(static_cast<float>(ReadNumber(*this, element, "m_center_x", kCoordinateRange)),
                 static_cast<float>(ReadNumber(*this, element, "m_center_y", kCoordinateRange)));
    randomize = ReadWhole(*this, element, "randomize", kTurnsRange);
    // A won view is not shuffled, so its flowers stand at home as loaded.
    if (!IsWon())
        Shuffle();
    LogArrangement("built");
    CheckFlowers();
    if (DoneFlag) {
        OpenShutters();
        PlayAtOnce();
    }
}

void CMiniFlowerclockView::CreateEntity(TXmlNode& element)
{
    const std::string& tag = element.GetName();
    if (tag == "CVET") {
        const int at = ReadWhole(*this, element, "cur_pos", kCoordinateRange);
        // The neighbour test and the step arithmetic hold only for places 0 .. 11, so a flower
        // with another place never enters the map.
        if (at < 0 || at >= kPlaces) {
            LogError("flower clock %s: flower %s left out, its place %d is not on the ring (0 .. 11)",
                     GetName().c_str(), element.GetAttribute("id").c_str(), at);
            return;
        }
        auto* flower = MakePuzzleEntity<CMiniFlowerclockCvetEntity>(*this, element, at);
        // The id is the key: a second flower with the same id takes over the entry, and the puzzle
        // no longer counts the first.
        flowers[flower->GetId()] = flower;
    } else if (tag == "STVORKA") {
        auto* shutter = MakePuzzleEntity<CMiniFlowerclockStvorEntity>(*this, element);
        shutters[shutter->GetId()] = shutter;
    }
}

void CMiniFlowerclockView::Shuffle()
{
    std::vector<CMiniFlowerclockCvetEntity*> list = InView(flowers, *this);
    const int n = static_cast<int>(list.size());
    EngineSrandFromClock();
    if (n == 0)
        return;
    for (int k = 0; k < randomize; ++k) {
        // Both draws may give the same flower; the step is then 0 and nothing changes, so there
        // can be fewer real exchanges than randomize.
        CMiniFlowerclockCvetEntity& a = *list[static_cast<size_t>(RandIndex(n))];
        CMiniFlowerclockCvetEntity& b = *list[static_cast<size_t>(RandIndex(n))];
        const int aPlace = a.place;
        // Going from place 2 to 5 gives d = -3, so the flower turns by +90 degrees, while its
        // partner gets d2 = 3 and -90. Between 0 and 11 the steps become 1 and -1, a turn of 30
        // degrees each.
        const int d = NormaliseRingStep(a.place - b.place);
        a.place = b.place;
        const float aAngle = a.GetAngle() - static_cast<float>(d) * kStepAngle;
        // Since a.place is already overwritten, the old place saved in aPlace is needed here.
        const int d2 = NormaliseRingStep(b.place - aPlace);
        b.place = aPlace;
        const float bAngle = b.GetAngle() - static_cast<float>(d2) * kStepAngle;
        // Both positions are read before either flower is placed; otherwise the second would be
        // put where it already stands.
        const TVec2 aAt = a.GetPosition(), bAt = b.GetPosition();
        a.Place(bAt, aAngle);
        b.Place(aAt, bAngle);
    }
}

void CMiniFlowerclockView::CheckFlowers()
{
    if (AllHome(false))
        Finish();
}

bool CMiniFlowerclockView::AllHome(bool ending) const
{
    // A flower that has left the view is never home.
    if (!free || !AllInView(flowers, *this))
        return false;
    for (CMiniFlowerclockCvetEntity* flower : InView(flowers, *this))
        if (!(ending ? flower->EndsAtHome() : flower->IsAtHome()))
            return false;
    return true;
}

void CMiniFlowerclockView::OpenShutters()
{
    opening = true;
    for (CMiniFlowerclockStvorEntity* shutter : InView(shutters, *this))
        shutter->Open(hole);
}

bool CMiniFlowerclockView::OnMouseDown(int x, int y)
{
    CView::OnMouseDown(x, y);
    if (DoneFlag || busy)
        return true;
    const TPoint point(x, y);
    for (CMiniFlowerclockCvetEntity* flower : InView(flowers, *this)) {
        CVisual* visual = flower->GetVisual();
        // A flower that may not be taken is passed over rather than ending the search, so one
        // overlapped by it can still get the click. Only the first match is taken.
        if (flower->IsMoving() || !visual || !visual->HitTestPixel(point) || !flower->CanPick())
            continue;
        if (quest)
            quest->PlaySound(kSlideSound);
        Take(*flower, true);
        // The click that sets the last flower down home wins: its move cannot lose it.
        if (AllHome(true))
            DecideWin();
        return true;
    }
    return true;
}

// Trace: lifting A from place 3 leaves the hole at 3. A click on B at 4 gives d = 1: B takes place
// 3 and turns by -30 degrees, and the hole is now at 4. A, still in the middle, gets d2 = -1,
// turns by +30 and takes place 4. A click on A then drops it there.
void CMiniFlowerclockView::Take(CMiniFlowerclockCvetEntity& flower, bool markBusy)
{
    float toAngle = flower.GetAngle();
    if (free) {
        free = false;
        liftedPlace = flower.place;
        flower.lifted = true;
        lifted = &flower;
    } else if (&flower == lifted.GetRaw()) {
        // No turn is needed: the lifted flower has turned along with each move of the hole, so its
        // angle already fits this place.
        free = true;
        flower.place = liftedPlace;
        flower.lifted = false;
        lifted = nullptr;
    } else {
        const int d = NormaliseRingStep(flower.place - liftedPlace);
        const int from = flower.place;
        flower.place = liftedPlace;
        toAngle -= static_cast<float>(d) * kStepAngle;
        liftedPlace = from;
        // The lifted flower stays in the middle and turns towards the new
        // hole; one that has left the view is passed over.
        if (CMiniFlowerclockCvetEntity* up = GetLifted()) {
            const int d2 = NormaliseRingStep(up->place - from);
            up->MoveTo(up->GetPosition(), up->GetAngle() - static_cast<float>(d2) * kStepAngle);
            up->place = from;
        }
    }
    const TVec2 from = flower.GetPosition();
    // MoveTo copies the target, so it must run before hole is overwritten. The spot left behind
    // becomes the next target: the gap after a lift or a slide, the middle again after a put-back.
    flower.MoveTo(hole, toAngle);
    hole = from;
    if (markBusy)
        busy = true;
    LogEvent("view", "%s: %s to place %d, hole at place %d", GetName().c_str(), flower.GetId().c_str(), flower.place,
             liftedPlace);
}

bool CMiniFlowerclockView::OnMouseMove(int x, int y)
{
    CView::OnMouseMove(x, y);
    if (DoneFlag || busy)
        return true;
    for (CMiniFlowerclockCvetEntity* flower : InView(flowers, *this))
        if (flower->OnViewHover(TPoint(x, y)))
            break;
    return true;
}

void CMiniFlowerclockView::Update(float dt)
{
    CView::Update(dt);
    // A flower that left the view during its move never arrives: clicks are taken again.
    if (const std::vector<CMiniFlowerclockCvetEntity*> present = InView(flowers, *this);
        busy && std::none_of(present.begin(), present.end(), [](auto* flower) { return flower->IsMoving(); }))
        busy = false;
    // The shutters are polled after the base update. The first one still sliding puts the finish
    // off to a later update; with no shutters in the view the game finishes at once.
    if (!opening)
        return;
    for (CMiniFlowerclockStvorEntity* shutter : InView(shutters, *this))
        if (shutter->IsOpening())
            return;
    // Cleared first, so that one opening leads to one call of Finish from here.
    opening = false;
    Finish();
}

bool CMiniFlowerclockView::Finish()
{
    // Called both when the flowers are found home and when the shutters have stopped; the
    // dragonfly is released only on a call where the base reports completion.
    const bool completed = CMiniGame::Finish();
    if (!completed)
        return false;
    if (CBaseEntity* dragonfly = FindEntity(kDragonfly))
        dragonfly->SetValue("pick", "true");
    else
        LogErrorOnce("flower clock %s: no entity \"%s\" to take once solved", GetName().c_str(), kDragonfly);
    return true;
}

bool CMiniFlowerclockView::PlayEnding(bool fastForward)
{
    OpenShutters();
    if (fastForward)
        PlayAtOnce();
    return true;
}

bool CMiniFlowerclockView::OnSkip()
{
    // Only the lifted flower goes back into the gap; the others stay where they are, home or not.
    // Without the busy mark, the glide does not hold up clicks.
    if (CMiniFlowerclockCvetEntity* up = GetLifted())
        Take(*up, false);
    return true;
}

void CMiniFlowerclockView::LogArrangement(const char* when)
{
    if (!EventLogEnabled())
        return;
    std::string places;
    // Each entry reads id@place/degrees.
    for (CMiniFlowerclockCvetEntity* flower : InView(flowers, *this))
        places += " " + flower->GetId() + "@" + std::to_string(flower->place) + "/" +
                  std::to_string(RadiansToDegrees(flower->GetAngle()));
    LogEvent("view", "%s %s:%s", GetName().c_str(), when, places.c_str());
}

CView* CreateMiniFlowerclockView(TXmlNode& element, IQuest* quest) { return new CMiniFlowerclockView(element, quest); }
