// The radio tuning puzzle ("MINIRADIOVIEW"): switches step a tuning value, an
// arrow glides along the scale to it, a needle swings less the nearer it
// rests to the station; resting on the station wins.
#include "minigames/CMiniRadioView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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
const char* const kOtherSuffix = "_v";
const char* const kClickSound1 = "radio_1.ogg";
const char* const kClickSound2 = "radio_2.ogg";
const char* const kLamp = "lamp";
// The glide lifts the arrow by this much and swings this far past an end of the scale.
constexpr float kLift = 30;
constexpr float kOvershoot = 30;
} // namespace

// ---- the switch ----

CRadioSwitchEntity::CRadioSwitchEntity(TXmlNode& element, IView* owner_, CVisual* visual_, CVisual* other,
                                       CMiniRadioView* game_)
    : CMiniGameEntity(element, owner_, visual_), otherVisual(other), game(game_)
{
    kind = "SWITCHER";
    // "min_max" names no step: like a missing "move" it reads as 0, so such
    // a switch only flips and clicks. Being no mistyped number, it is not said.
    move = element.GetAttribute("move") == "min_max" ? 0 : ReadWhole(*owner_, element, "move", kCoordinateRange);
}

CRadioSwitchEntity::~CRadioSwitchEntity() = default;

bool CRadioSwitchEntity::OnClick(int x, int y)
{
    if (game->GetValue("is_init") != "true" || game->IsDone())
        return false;
    if (!visual || !visual->HitTestPixel(TPoint(x, y)))
        return false;
    CRadioVertArrowEntity* arrow = game->GetArrow();
    if (arrow && arrow->moving)
        return true;
    std::swap(visual, otherVisual);
    const double r = EngineRand();
    if (IQuest* quest = game->GetQuest())
        quest->PlaySound(r / kRandMax > 0.5 ? kClickSound1 : kClickSound2);
    if (arrow) {
        arrow->AddValue(move);
        // The click that tunes to the station wins: no click is taken while
        // the arrow glides there, and a quit, a save or a kill meanwhile keeps it.
        if (arrow->value == arrow->destValue)
            game->DecideWin();
    }
    return true;
}

// ---- the tuning arrow ----

CRadioVertArrowEntity::CRadioVertArrowEntity(TXmlNode& element, IView* owner_, CVisual* visual_,
                                             CMiniRadioView* game_)
    : CMiniGameEntity(element, owner_, visual_), game(game_)
{
    kind = "VARROW";
    maxOffset = ReadWhole(*owner_, element, "max_offset", kCoordinateRange);
    minValue = ReadWhole(*owner_, element, "min_value", kCoordinateRange);
    maxValue = ReadWhole(*owner_, element, "max_value", kCoordinateRange);
    duration = static_cast<float>(ReadNumber(*owner_, element, "speed", kTimeRange));
    destValue = ReadWhole(*owner_, element, "dest_value", kCoordinateRange);
    const TVec2 at = visual ? visual->GetVector("entity.pos") : TVec2();
    baseX = currentX = at.x;
    baseY = at.y;
    value = minValue;
    path = {at, at, at, at};
    if (!(duration > 0))
        LogError("radio arrow %s: speed %s is no positive time: every glide ends at once", id.c_str(),
                 element.GetAttribute("speed").c_str());
    if (maxValue <= minValue)
        LogError("radio arrow %s: the scale %d .. %d is empty: the arrow stays at its start", id.c_str(), minValue,
                 maxValue);
}

CRadioVertArrowEntity::~CRadioVertArrowEntity() = default;

void CRadioVertArrowEntity::AddValue(int step)
{
    // In 64 bits: a step from the data may be as large as an int goes.
    const int64_t wanted = int64_t{value} + step;
    glideTime = 0;
    moving = true;
    const TVec2 start = visual ? visual->GetVector("entity.pos") : TVec2(baseX, baseY);
    float ratio = 0;
    float overshoot = 0;
    if (wanted > maxValue) {
        value = maxValue;
        ratio = 1;
        overshoot = kOvershoot;
    } else if (wanted < minValue) {
        value = minValue;
        overshoot = -kOvershoot;
    } else {
        value = static_cast<int>(wanted);
        ratio = RatioOf(value);
    }
    currentX = baseX + ratio * static_cast<float>(maxOffset);
    path = {start, TVec2(start.x, start.y - kLift), TVec2(currentX + overshoot, baseY - kLift), TVec2(currentX, baseY)};
    LogEvent("view", "%s: tuning to %d", game->GetName().c_str(), value);
}

float CRadioVertArrowEntity::RatioOf(int v) const
{
    // An empty scale (maxValue == minValue) has only its start.
    if (maxValue <= minValue)
        return 0;
    return static_cast<float>((double(v) - minValue) / (double(maxValue) - minValue));
}

void CRadioVertArrowEntity::RestOnStation()
{
    value = std::clamp(destValue, minValue, std::max(minValue, maxValue));
    moving = false;
    currentX = baseX + RatioOf(value) * static_cast<float>(maxOffset);
    if (visual)
        visual->SetVector("entity.pos", currentX, baseY);
    if (CRadioSensorEntity* sensor = game->GetSensor())
        sensor->amplitude = sensor->baseAmplitude * DistanceRatio();
    if (CBaseEntity* lamp = game->FindEntity(kLamp))
        lamp->SetValue("draw", "true");
}

float CRadioVertArrowEntity::DistanceRatio() const
{
    const double range = std::max(double(maxValue) - destValue, double(destValue) - minValue);
    const double distance = std::fabs(double(value) - destValue);
    if (!(range > 0))
        return distance == 0 ? 0.0f : 1.0f;
    return static_cast<float>(distance / range);
}

void CRadioVertArrowEntity::Update(float dt)
{
    // Out of its view (in the hand) the arrow neither glides nor tunes the radio.
    if (moving && owner == game) {
        glideTime += dt;
        bool rested = false;
        if (glideTime > duration) {
            moving = false;
            glideTime = duration;
            rested = true;
            if (CRadioSensorEntity* sensor = game->GetSensor())
                sensor->amplitude = sensor->baseAmplitude * DistanceRatio();
        }
        TVec2 at;
        CubicBezierPoint(at, path, duration > 0 ? glideTime / duration : 1.0f);
        // Only the curve's x: the lift shows in the timing, the arrow stays on its rail.
        if (visual)
            visual->SetVector("entity.pos", at.x, baseY);
        if (rested) {
            LogEvent("view", "%s: the arrow rests on %d", game->GetName().c_str(), value);
            if (value == destValue) {
                IQuest* quest = game->GetQuest();
                if (CBaseEntity* lamp = quest ? quest->FindEntity(kLamp) : nullptr)
                    lamp->SetValue("draw", "true");
                game->FinishWhenWon(true);
            }
        }
    }
    CEntity::Update(dt);
}

// ---- the needle ----

CRadioSensorEntity::CRadioSensorEntity(TXmlNode& element, IView* owner_, CVisual* visual_)
    : CMiniGameEntity(element, owner_, visual_)
{
    kind = "SENSOR";
    if (visual) {
        const TPoint pivot = ReadPivot();
        visual->SetVector("entity.center", static_cast<float>(pivot.x), static_cast<float>(pivot.y));
    }
    amplitude = baseAmplitude = static_cast<float>(ReadNumber(*owner_, element, "amplitude", kCoordinateRange));
    // A needle of no speed stands still.
    speed = static_cast<float>(ReadPositive(*this, "speed", kSpeedRange, 0));
}

CRadioSensorEntity::~CRadioSensorEntity() = default;

void CRadioSensorEntity::Update(float dt)
{
    if (direction == 1) {
        angle += dt * speed;
        if (angle > amplitude) {
            angle = amplitude;
            direction = -1;
        }
    } else {
        angle -= dt * speed;
        if (angle < -amplitude) {
            angle = -amplitude;
            direction = 1;
        }
    }
    if (visual)
        visual->SetFloat("entity.angle", angle);
    CEntity::Update(dt);
}

// ---- the view ----

CMiniRadioView::CMiniRadioView(TXmlNode& element, IQuest* quest) : CMiniGame(element, quest)
{
    kind = "MINIRADIOVIEW";
    CMiniGame::Load(element);
    CRadioVertArrowEntity* arrow = GetArrow();
    if (!arrow)
        LogError("radio view %s: no tuning arrow (VARROW): the switches tune nothing", GetName().c_str());
    // The tuning is not saved: a solved radio is built tuned to its station.
    else if (IsWon())
        arrow->RestOnStation();
}

CMiniRadioView::~CMiniRadioView() = default;

CView* CreateMiniRadioView(TXmlNode& element, IQuest* quest) { return new CMiniRadioView(element, quest); }

void CMiniRadioView::CreateEntity(TXmlNode& element)
{
    const std::string id = element.GetAttribute("id");
    if (element.IsName("SWITCHER"))
        MakePuzzleEntity<CRadioSwitchEntity>(*this, element, NewLayerVisual(id + kOtherSuffix), this);
    else if (element.IsName("VARROW"))
        tuningArrow = MakePuzzleEntity<CRadioVertArrowEntity>(*this, element, this);
    else if (element.IsName("SENSOR"))
        sensor = MakePuzzleEntity<CRadioSensorEntity>(*this, element);
}

bool CMiniRadioView::OnMouseMove(int x, int y)
{
    CView::OnMouseMove(x, y);
    return true;
}
