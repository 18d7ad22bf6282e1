// The cogwheel puzzle: wheels on axle pins passing the drive to the goal wheel.
#include "minigames/CMiniCogwheelView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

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

// The plugged wheels of a drive by where they stand, in squares as wide as
// the largest wheel: two wheels mesh only nearer than their two radii, so
// each step of the chain looks at the wheels around the last one instead of
// at every wheel.
class TWheelGrid {
public:
    explicit TWheelGrid(const std::vector<CCogwheelWheelEntity*>& wheels_) : wheels(wheels_)
    {
        for (const CCogwheelWheelEntity* wheel : wheels)
            largest = std::max(largest, wheel->radius);
        side = std::max(2.0 * largest, 1.0);
        for (size_t i = 0; i < wheels.size(); ++i)
            // Unplugged, or placed nowhere, a wheel meshes with none.
            if (const TVec2 at = wheels[i]->GetPos(); wheels[i]->plugged && std::isfinite(at.x) && std::isfinite(at.y))
                squares[{Square(at.x), Square(at.y)}].push_back(i);
    }

    // The first wheel, in the order given, that meshes with the wheel and passes the test.
    template <class Test>
    CCogwheelWheelEntity* FirstMeshing(const CCogwheelWheelEntity& with, Test&& test) const
    {
        const TVec2 at = with.GetPos();
        if (!std::isfinite(at.x) || !std::isfinite(at.y))
            return nullptr;
        // A unit more, and more far out, for the rounding of the distance in floats.
        const double reach = static_cast<double>(with.radius) + largest + 1 + 1e-5 * (std::fabs(at.x) + std::fabs(at.y));
        const int64_t x0 = Square(at.x - reach), x1 = Square(at.x + reach);
        const int64_t y0 = Square(at.y - reach), y1 = Square(at.y + reach);
        size_t first = wheels.size();
        const auto consider = [&](const std::vector<size_t>& found) {
            for (size_t i : found)
                if (i < first && test(*wheels[i]) && CMiniCogwheelView::Meshes(with, *wheels[i]))
                    first = i;
        };
        // Fewer squares filled than squares within reach: the filled ones are walked.
        if (static_cast<double>(x1 - x0 + 1) * static_cast<double>(y1 - y0 + 1) > static_cast<double>(squares.size())) {
            for (const auto& [square, found] : squares)
                if (square.first >= x0 && square.first <= x1 && square.second >= y0 && square.second <= y1)
                    consider(found);
        } else {
            for (int64_t x = x0; x <= x1; ++x)
                for (int64_t y = y0; y <= y1; ++y)
                    if (const auto found = squares.find({x, y}); found != squares.end())
                        consider(found->second);
        }
        return first < wheels.size() ? wheels[first] : nullptr;
    }

private:
    // Held within a range whose squares can be counted: far out they merge.
    int64_t Square(double v) const
    {
        constexpr double kFar = 1e12;
        return static_cast<int64_t>(std::floor(std::clamp(v / side, -kFar, kFar)));
    }

    const std::vector<CCogwheelWheelEntity*>& wheels;
    int largest = 0;
    double side = 1;
    std::map<std::pair<int64_t, int64_t>, std::vector<size_t>> squares;
};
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
    const std::vector<CCogwheelWheelEntity*> present = InView(wheels, *this);
    for (CCogwheelWheelEntity* wheel : present) {
        if (wheel->GetId() == kDriver)
            continue;
        wheel->speed = 0;
        wheel->driven = false;
        wheel->Follow();
    }
    const TWheelGrid grid(present);
    CCogwheelWheelEntity* current = FindWheel(kDriver);
    // Each step drives one more wheel, so the chain ends.
    while (current) {
        CCogwheelWheelEntity* next = grid.FirstMeshing(
            *current, [](const CCogwheelWheelEntity& wheel) { return wheel.GetId() != kDriver && !wheel.driven; });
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
    // The wheel taken away may have let the drive take another way.
    DecideWinWhenGoalDriven();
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
    DecideWinWhenGoalDriven();
}

void CMiniCogwheelView::DecideWinWhenGoalDriven()
{
    for (CCogwheelWheelEntity* wheel : InView(wheels, *this))
        if (wheel->starType == kGoalType && wheel->speed * wheel->speedFactor != 0) {
            KeepSolvedPins();
            DecideWin();
            return;
        }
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
