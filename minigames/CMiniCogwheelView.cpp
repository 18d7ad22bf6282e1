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

void CCogwheelWheelEntity::Plug()
{
    if (!pin)
        return;
    const TVec2 at = PosOf(pin->GetVisual());
    if (visual)
        visual->SetVector("entity.pos", at.x, at.y);
    pin->occupied = true;
    plugged = true;
}

void CCogwheelWheelEntity::Follow()
{
    if (!pin)
        return;
    angle = pin->GetVisual() ? pin->GetVisual()->GetFloat("entity.angle") : pin->angle;
    pin->angularSpeed = speedFactor * speed;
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
    for (const auto& [id, wheel] : wheels) {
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
    if (carried && carried->GetVisual())
        carried->GetVisual()->SetPos(x, y);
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
    if (done && carried) {
        // Without a pin to go back to, it goes back to the place it was lifted from.
        if (!carried->pin && carried->GetVisual())
            carried->GetVisual()->SetVector("entity.pos", carried->carryOrigin.x, carried->carryOrigin.y);
        carrying = false;
        SetDown(*carried);
    }
    return done;
}

void CMiniCogwheelView::ShowWheels()
{
    for (const auto& [id, wheel] : wheels)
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
    for (const auto& [id, wheel] : wheels) {
        if (id == kDriver)
            continue;
        wheel->speed = 0;
        wheel->driven = false;
        wheel->Follow();
    }
    CCogwheelWheelEntity* current = FindWheel(kDriver);
    // Each step drives one more wheel, so the chain ends.
    while (current) {
        CCogwheelWheelEntity* next = nullptr;
        for (const auto& [id, wheel] : wheels)
            if (id != kDriver && !wheel->driven && Meshes(*current, *wheel)) {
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
    for (const auto& [id, other] : wheels)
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
    for (const auto& [id, wheel] : wheels)
        // The driving and the goal wheel stay, whichever part of them is pressed.
        if (wheel->pin == &pin && wheel->starType != kStartType && wheel->starType != kGoalType) {
            PickUp(*wheel);
            return;
        }
}

void CMiniCogwheelView::DropOn(CCogwheelRotatorEntity& pin)
{
    CCogwheelWheelEntity* wheel = carried;
    carrying = false;
    if (wheel->starType == pin.starType && !pin.occupied) {
        if (wheel->pin)
            wheel->pin->occupied = false;
        wheel->pin = &pin;
    }
    // On the new pin, or back on the former one when this pin refused it.
    SetDown(*wheel);
}

void CMiniCogwheelView::SetDown(CCogwheelWheelEntity& wheel)
{
    wheel.plugged = true;
    carried = nullptr;
    Lower(wheel);
    wheel.Plug();
    RecomputeDrive();
    wheel.Follow();
    HighlightPins("none");
    LogEvent("view", "%s %s on %s", GetName().c_str(), wheel.GetId().c_str(),
             wheel.pin ? wheel.pin->GetId().c_str() : "the board");
}

void CMiniCogwheelView::KeepSolvedPins()
{
    for (const auto& [id, wheel] : wheels)
        if (wheel->plugged && wheel->pin)
            wheel->SetValue("rot", wheel->pin->GetId());
}

void CMiniCogwheelView::HighlightPins(const std::string& starType)
{
    for (const auto& [id, pin] : pins)
        pin->SetPulse(pin->starType == starType);
}

CCogwheelWheelEntity* CMiniCogwheelView::FindWheel(const std::string& id) const { return FindIn(wheels, id); }

CCogwheelRotatorEntity* CMiniCogwheelView::FindPin(const std::string& id) const { return FindIn(pins, id); }
