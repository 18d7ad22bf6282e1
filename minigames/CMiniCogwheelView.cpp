// The cogwheel puzzle: wheels on axle pins passing the drive to the goal wheel.
#include "minigames/CMiniCogwheelView.h"

#include <cmath>

#include "animation/CHighlight.h"
#include "engine/util/EventLog.h"
#include "engine/util/StringUtil.h"
#include "minigames/MiniGameUtil.h"
#include "minigames/MiniGames.h"
#include "scene/entities/CVisual.h"
#include "views/effects/CMiniFinish.h"

namespace {
const char* const kDriver = "s_start";
const char* const kStartType = "start";
const char* const kGoalType = "end";
// The pins' pulse.
constexpr float kPulseLevel = 0.15f;
constexpr float kPulseFade = 0.5f;
constexpr float kPulseSpeed = 0.8f;

TVec2 PosOf(CVisual* visual) { return visual ? visual->GetVector("entity.pos") : TVec2(); }

CMiniCogwheelView* ViewOf(IView* owner) { return SafeCast<CMiniCogwheelView>(owner); }

// Where a press on a pin or a wheel goes: the view, when the puzzle is
// started, unsolved and the piece's picture is hit; else null, with taken
// telling whether the press ends here (before Init and once solved it is
// taken and does nothing; a miss passes it on).
CMiniCogwheelView* PressedView(IView* owner, CVisual* visual, int x, int y, bool& taken)
{
    auto* view = SafeCast<CMiniCogwheelView>(owner);
    taken = !view || !view->IsInit() || view->IsDone();
    if (taken || !visual || !visual->HitTestPixel(TPoint(x, y)))
        return nullptr;
    return view;
}
} // namespace

// ---- CCogwheelRotatorEntity ----

CCogwheelRotatorEntity::CCogwheelRotatorEntity(TXmlNode& element, IView* owner_, CVisual* visual_)
    : CMiniGameEntity(element, owner_, visual_),
      starType(GetValue("star_type")),
      highlight(std::make_unique<CHighlight>(kPulseLevel, kPulseFade, kPulseFade))
{
    kind = "ROTATOR";
    highlight->speed = kPulseSpeed;
    if (visual)
        visual->AttachHighlight(highlight.get());
}

CCogwheelRotatorEntity::~CCogwheelRotatorEntity() = default;

bool CCogwheelRotatorEntity::OnClick(int x, int y)
{
    bool taken = false;
    CMiniCogwheelView* view = PressedView(owner, visual.get(), x, y, taken);
    if (!view)
        return taken;
    if (view->GetCarried())
        view->DropOn(*this);
    else
        view->PickUpFromPin(*this);
    return true;
}

void CCogwheelRotatorEntity::SetPulse(bool on) { highlight->SetPulse(on); }

void CCogwheelRotatorEntity::Update(float dt)
{
    angle += angularSpeed * dt;
    if (visual)
        visual->SetFloat("entity.angle", angle);
    CEntity::Update(dt);
    highlight->Update(dt);
}

// ---- CCogwheelWheelEntity ----

CCogwheelWheelEntity::CCogwheelWheelEntity(TXmlNode& element, IView* owner_, CVisual* visual_)
    : CMiniGameEntity(element, owner_, visual_),
      starType(GetValue("star_type")),
      radius(ReadWhole(*this, "r", kSizeRange)),
      speed(static_cast<float>(ReadNumber(*this, "speed", kSpeedRange))),
      driven(!GetValue("speed").empty()),
      speedFactor(GetValue("speed_mul").empty() ? 1.0f : static_cast<float>(ReadNumber(*this, "speed_mul", kSpeedRange))),
      plugged(GetValue("plugged") == "true"),
      startPin(GetValue("rot"))
{
    kind = "WHEEL";
    carryOrigin = PosOf(visual.get());
}

TVec2 CCogwheelWheelEntity::GetPos() const { return PosOf(visual.get()); }

CCogwheelRotatorEntity* CCogwheelWheelEntity::Pin() const
{
    return owner ? pin.In(*owner) : nullptr;
}

void CCogwheelWheelEntity::Plug()
{
    CCogwheelRotatorEntity* on = Pin();
    if (!on)
        return;
    const TVec2 at = PosOf(on->GetVisual());
    if (visual)
        visual->SetVector("entity.pos", at.x, at.y);
    on->occupied = true;
    plugged = true;
}

void CCogwheelWheelEntity::Follow()
{
    CCogwheelRotatorEntity* on = Pin();
    if (!on)
        return;
    angle = on->GetVisual() ? on->GetVisual()->GetFloat("entity.angle") : on->angle;
    on->angularSpeed = speedFactor * speed;
}

bool CCogwheelWheelEntity::OnClick(int x, int y)
{
    bool taken = false;
    CMiniCogwheelView* view = PressedView(owner, visual.get(), x, y, taken);
    if (!view)
        return taken;
    // With a wheel in the hand the press goes on to the pin under the wheels:
    // the carried wheel, drawn above them all, would otherwise hide pins that
    // lie under another wheel and could never be set down.
    if (view->GetCarried())
        return false;
    if (starType == kStartType || starType == kGoalType)
        return true;
    view->PickUp(*this);
    return true;
}

void CCogwheelWheelEntity::Update(float dt)
{
    angle += speed * dt * speedFactor;
    if (visual)
        visual->SetFloat("entity.angle", angle);
    CEntity::Update(dt);
    CMiniCogwheelView* view = ViewOf(owner);
    if (starType == kGoalType && std::fabs(angle) > CMiniCogwheelView::kGoalAngle && view && !view->IsDone() &&
        !CurrentMiniFinish) {
        view->KeepSolvedPins();
        view->Finish();
    }
}

// ---- CMiniCogwheelView ----

CMiniCogwheelView::CMiniCogwheelView(TXmlNode& element, IQuest* quest) : CMiniGame(element, quest)
{
    kind = "MINICOGWHEEL";
    CMiniCogwheelView::Load(element);
}

CMiniCogwheelView::~CMiniCogwheelView() = default;

CView* CreateMiniCogwheelView(TXmlNode& element, IQuest* quest) { return new CMiniCogwheelView(element, quest); }

// ---- view ----

void CMiniCogwheelView::Load(TXmlNode& element)
{
    CMiniGame::Load(element);
    for (CCogwheelWheelEntity* wheel : InView(wheels, *this)) {
        if (wheel->startPin.empty())
            continue;
        wheel->pin = FindPin(wheel->startPin);
        wheel->Plug();
    }
    if (InitFlag)
        ShowWheels();
    if (DoneFlag)
        LogEvent("view", "%s is built solved", GetName().c_str());
    SortEntities();
}

void CMiniCogwheelView::CreateEntity(TXmlNode& element)
{
    if (element.IsName("ROTATOR")) {
        auto* pin = MakePuzzleEntity<CCogwheelRotatorEntity>(*this, element);
        pins[pin->GetId()] = pin;
    } else if (element.IsName("WHEEL")) {
        auto* wheel = MakePuzzleEntity<CCogwheelWheelEntity>(*this, element);
        wheels[wheel->GetId()] = wheel;
    }
}

bool CMiniCogwheelView::OnMouseDown(int x, int y)
{
    CView::OnMouseDown(x, y);
    OnMouseMove(x, y);
    return true;
}

bool CMiniCogwheelView::OnMouseMove(int x, int y)
{
    if (CCogwheelWheelEntity* wheel = GetCarried(); wheel && wheel->GetVisual())
        wheel->GetVisual()->SetPos(x, y);
    CView::OnMouseMove(x, y);
    return true;
}

bool CMiniCogwheelView::OnMouseUp(int x, int y)
{
    CView::OnMouseUp(x, y);
    return true;
}

// ---- puzzle ----

void CMiniCogwheelView::Init()
{
    CMiniGame::Init();
    ShowWheels();
}

bool CMiniCogwheelView::Finish()
{
    const bool done = CMiniGame::Finish();
    CCogwheelWheelEntity* wheel = GetCarried();
    if (done && wheel) {
        // Without a pin to go back to, it goes back to the place it was lifted from.
        if (!wheel->Pin() && wheel->GetVisual())
            wheel->GetVisual()->SetVector("entity.pos", wheel->carryOrigin.x, wheel->carryOrigin.y);
        carrying = false;
        SetDown(*wheel);
    }
    return done;
}

void CMiniCogwheelView::ShowWheels()
{
    for (CCogwheelWheelEntity* wheel : InView(wheels, *this))
        wheel->SetValue("draw", "true");
    RecomputeDrive();
}

bool CMiniCogwheelView::Meshes(const CCogwheelWheelEntity& a, const CCogwheelWheelEntity& b)
{
    if (!a.plugged || !b.plugged)
        return false;
    const TVec2 pa = a.GetPos(), pb = b.GetPos();
    const float x = (pa - pb).Length() - (static_cast<float>(a.radius) + static_cast<float>(b.radius));
    return x >= -kMeshOverlap && x < 0;
}

void CMiniCogwheelView::RecomputeDrive()
{
    for (CCogwheelWheelEntity* wheel : InView(wheels, *this)) {
        if (wheel->GetId() == kDriver)
            continue;
        wheel->speed = 0;
        wheel->driven = false;
        wheel->Follow();
    }
    CCogwheelWheelEntity* current = FindWheel(kDriver);
    // Each step drives one more wheel, so the chain ends.
    while (current) {
        CCogwheelWheelEntity* next = nullptr;
        for (CCogwheelWheelEntity* wheel : InView(wheels, *this))
            if (wheel->GetId() != kDriver && !wheel->driven && Meshes(*current, *wheel)) {
                next = wheel;
                break;
            }
        if (next) {
            next->speed = -current->speed;
            next->driven = true;
            next->Follow();
        }
        current = next;
    }
}

void CMiniCogwheelView::PickUp(CCogwheelWheelEntity& wheel)
{
    wheel.plugged = false;
    carried = &wheel;
    carrying = true;
    Lift(wheel);
    wheel.carryOrigin = wheel.GetPos();
    RecomputeDrive();
    wheel.Follow();
    HighlightPins(wheel.starType);
    LogEvent("view", "%s carries %s", GetName().c_str(), wheel.GetId().c_str());
}

void CMiniCogwheelView::Lift(CCogwheelWheelEntity& wheel)
{
    CVisual* visual = wheel.GetVisual();
    if (!visual)
        return;
    carriedLevel = visual->level;
    carriedSubLevel = visual->subLevel;
    int level = visual->level, subLevel = visual->subLevel;
    for (CCogwheelWheelEntity* other : InView(wheels, *this))
        if (other != &wheel && (other->GetLevel() > level ||
                                (other->GetLevel() == level && other->GetSubLevel() >= subLevel))) {
            level = other->GetLevel();
            subLevel = other->GetSubLevel() + 1;
        }
    visual->level = level;
    visual->subLevel = subLevel;
    SortEntities();
}

void CMiniCogwheelView::Lower(CCogwheelWheelEntity& wheel)
{
    if (CVisual* visual = wheel.GetVisual()) {
        visual->level = carriedLevel;
        visual->subLevel = carriedSubLevel;
        SortEntities();
    }
}

void CMiniCogwheelView::PickUpFromPin(CCogwheelRotatorEntity& pin)
{
    for (CCogwheelWheelEntity* wheel : InView(wheels, *this))
        // The driving and the goal wheel stay, whichever part of them is pressed.
        if (wheel->Pin() == &pin && wheel->starType != kStartType && wheel->starType != kGoalType) {
            PickUp(*wheel);
            return;
        }
}

void CMiniCogwheelView::DropOn(CCogwheelRotatorEntity& pin)
{
    CCogwheelWheelEntity* wheel = GetCarried();
    carrying = false;
    if (!wheel)
        return;
    if (wheel->starType == pin.starType && !pin.occupied) {
        if (CCogwheelRotatorEntity* former = wheel->Pin())
            former->occupied = false;
        wheel->pin = &pin;
    }
    // On the new pin, or back on the former one when this pin refused it.
    SetDown(*wheel);
}

void CMiniCogwheelView::SetDown(CCogwheelWheelEntity& wheel)
{
    wheel.plugged = true;
    carried = TPiece<CCogwheelWheelEntity>();
    Lower(wheel);
    wheel.Plug();
    RecomputeDrive();
    wheel.Follow();
    HighlightPins("none");
    LogEvent("view", "%s %s on %s", GetName().c_str(), wheel.GetId().c_str(),
             wheel.Pin() ? wheel.Pin()->GetId().c_str() : "the board");
}

void CMiniCogwheelView::KeepSolvedPins()
{
    for (CCogwheelWheelEntity* wheel : InView(wheels, *this))
        if (CCogwheelRotatorEntity* pin = wheel->Pin(); wheel->plugged && pin)
            wheel->SetValue("rot", pin->GetId());
}

void CMiniCogwheelView::HighlightPins(const std::string& starType)
{
    for (CCogwheelRotatorEntity* pin : InView(pins, *this))
        pin->SetPulse(pin->starType == starType);
}

CCogwheelWheelEntity* CMiniCogwheelView::FindWheel(const std::string& id) const { return FindInView(wheels, id, *this); }

CCogwheelRotatorEntity* CMiniCogwheelView::FindPin(const std::string& id) const { return FindInView(pins, id, *this); }
