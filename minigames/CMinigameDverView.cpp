// The door-box puzzle: knobs that turn the four boxes around them one corner on.
#include "minigames/CMinigameDverView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "animation/CHighlight.h"
#include "engine/assets/TAssetManager.h"
#include "engine/assets/TAssetMap.h"
#include "engine/audio/TSound.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "minigames/MiniGameUtil.h"
#include "minigames/MiniGames.h"
#include "scene/entities/CVisual.h"

namespace {
// A fade of no length is made this short (seconds).
constexpr float kShortestFade = 0.05f;
// The knob's swing: a cubic curve whose x rises to 0.75 at half time and comes back.
const BezierCurve kSwing{TVec2(0, 0), TVec2(1, 1), TVec2(1, -1), TVec2(0, 0)};

// Where a move of that length stands after elapsed seconds (0 .. 1); a move of no length is over.
float Progress(float elapsed, float duration) { return duration > 0 ? elapsed / duration : 1; }
} // namespace

// ---- CMinigameDverBoxEntity ----

CMinigameDverBoxEntity::CMinigameDverBoxEntity(TXmlNode& element, IView* owner_, CVisual* visual_)
    : CMiniGameEntity(element, owner_, visual_)
{
    kind = "BOX";
    duration = static_cast<float>(ReadPositive(*this, "speed", kTimeRange, 0));
}

void CMinigameDverBoxEntity::MoveTo(DverSlot& slot)
{
    elapsed = 0;
    moving = true;
    const TVec2 from = visual ? visual->GetVector("entity.pos") : TVec2();
    CMinigameDverBoxEntity* present = owner ? slot.box.In(*owner) : nullptr;
    CVisual* there = present ? present->GetVisual() : nullptr;
    const TVec2 to = there ? there->GetVector("entity.pos") : TVec2(slot.x, slot.y);
    curve = BezierCurve{from, from, to, to};
    target = &slot;
}

void CMinigameDverBoxEntity::Update(float dt)
{
    CEntity::Update(dt);
    // A box that has left its view glides no more: its slot is the view's.
    if (!owner)
        moving = false;
    if (!moving)
        return;
    elapsed += dt;
    if (elapsed >= duration) {
        elapsed = duration;
        target->box = this;
        target->arrived = true;
        moving = false;
    }
    TVec2 at;
    CubicBezierPoint(at, curve, Progress(elapsed, duration));
    if (visual)
        visual->SetVector("entity.pos", at.x, at.y);
}

// ---- CMinigameDverRotatorEntity ----

CMinigameDverRotatorEntity::CMinigameDverRotatorEntity(TXmlNode& element, IView* owner_, CVisual* visual_,
                                                       const std::string& soundName_)
    : CMiniGameEntity(element, owner_, visual_), soundName(soundName_)
{
    kind = "ROTATOR";
    duration = static_cast<float>(ReadPositive(*this, "speed", kTimeRange, 0));
    if (!soundName.empty() && AssetManager())
        sound.reset(AssetManager()->sharedMap->GetSound(soundName));
}

CMinigameDverRotatorEntity::~CMinigameDverRotatorEntity() = default;

void CMinigameDverRotatorEntity::SetHighlight(std::unique_ptr<CHighlight> glow)
{
    highlight = std::move(glow);
    if (visual)
        visual->AttachHighlight(highlight.get());
}

void CMinigameDverRotatorEntity::SetActive(bool on) { SetValue("isactive", on ? "true" : "false"); }

bool CMinigameDverRotatorEntity::IsActive() { return GetValue("isactive") != "false"; }

void CMinigameDverRotatorEntity::AssignSlots(std::map<std::string, std::unique_ptr<DverSlot>>& slots)
{
    DverSlot** mine[] = {&s1, &s2, &s3, &s4};
    const char* keys[] = {"s1", "s2", "s3", "s4"};
    for (int i = 0; i < 4; ++i) {
        const auto found = slots.find(GetValue(keys[i]));
        *mine[i] = found != slots.end() ? found->second.get() : nullptr;
    }
    // Four different boxes: a box named twice would wait for an arrival that never comes.
    if (s1 == s2 || s1 == s3 || s1 == s4 || s2 == s3 || s2 == s4 || s3 == s4)
        s1 = s2 = s3 = s4 = nullptr;
    if (!HasSlots())
        LogError("door-box: the knob %s does not name four boxes (s1 %s, s2 %s, s3 %s, s4 %s): it never turns",
                 id.c_str(), GetValue("s1").c_str(), GetValue("s2").c_str(), GetValue("s3").c_str(),
                 GetValue("s4").c_str());
}

bool CMinigameDverRotatorEntity::OnViewClick(const TPoint& point)
{
    if (!IsActive() || !HasSlots() || !HitTest(point))
        return false;
    Turn();
    return true;
}

bool CMinigameDverRotatorEntity::OnViewHover(int x, int y)
{
    if (!IsActive())
        return true;
    const bool over = HitTest(TPoint(x, y));
    if (highlight)
        highlight->SetLit(over);
    return over;
}

void CMinigameDverRotatorEntity::Turn()
{
    if (turning || !owner || !HasSlots())
        return;
    elapsed = 0;
    turning = true;
    if (auto* view = SafeCast<CMinigameDverView>(owner))
        view->SetReady(false);
    if (!soundName.empty())
        LogEvent("sound", "%s", soundName.c_str());
    if (sound) {
        sound->Stop();
        sound->Play();
    }
    awaiting = true;
    // Every glide reads where it ends before any box has moved. A slot whose
    // box has left the view sends none: the slot it goes to is empty at once.
    CMinigameDverBoxEntity* from1 = s1->box.In(*owner);
    CMinigameDverBoxEntity* from2 = s2->box.In(*owner);
    CMinigameDverBoxEntity* from4 = s4->box.In(*owner);
    CMinigameDverBoxEntity* from3 = s3->box.In(*owner);
    for (auto [box, slot] : {std::pair{from1, s2}, {from2, s4}, {from4, s3}, {from3, s1}}) {
        slot->arrived = false;
        slot->incoming = box;
    }
    for (auto [box, slot] : {std::pair{from1, s2}, {from2, s4}, {from4, s3}, {from3, s1}})
        if (box)
            box->MoveTo(*slot);
}

void CMinigameDverRotatorEntity::TurnInstantly()
{
    if (!owner || !HasSlots())
        return;
    const auto place = [](CMinigameDverBoxEntity* box, const DverSlot& home) {
        if (box && box->GetVisual())
            box->GetVisual()->SetVector("entity.pos", home.x, home.y);
    };
    CMinigameDverBoxEntity* from1 = s1->box.In(*owner);
    CMinigameDverBoxEntity* from2 = s2->box.In(*owner);
    CMinigameDverBoxEntity* from3 = s3->box.In(*owner);
    CMinigameDverBoxEntity* from4 = s4->box.In(*owner);
    place(from1, *s2);
    place(from2, *s4);
    place(from4, *s3);
    place(from3, *s1);
    s2->box = from1;
    s4->box = from2;
    s3->box = from4;
    s1->box = from3;
}

void CMinigameDverRotatorEntity::Draw()
{
    if (IsActive())
        CEntity::Draw();
}

void CMinigameDverRotatorEntity::Update(float dt)
{
    // An inactive knob rests; one made inactive during its turn still
    // finishes that turn, or the view would never be ready again.
    if (!IsActive() && !turning && !awaiting)
        return;
    if (turning) {
        elapsed += dt;
        if (elapsed >= duration) {
            turning = false;
            elapsed = duration;
        }
        // A swing of no length holds the knob still.
        TVec2 swing;
        CubicBezierPoint(swing, kSwing, Progress(elapsed, duration));
        if (visual)
            visual->SetFloat("entity.angle", swing.x);
    }
    CEntity::Update(dt);
    if (highlight)
        highlight->Update(dt);
    // A box that left the view on its way arrives nowhere: its slot stays empty.
    const auto settled = [this](DverSlot& slot) {
        if (!slot.arrived && !slot.incoming.In(*owner)) {
            slot.box = nullptr;
            slot.arrived = true;
        }
        return slot.arrived;
    };
    if (awaiting && owner && settled(*s1) && settled(*s2) && settled(*s3) && settled(*s4)) {
        awaiting = false;
        if (auto* view = SafeCast<CMinigameDverView>(owner)) {
            view->SetReady(true);
            view->CheckBoxes();
        }
    }
}

// ---- CMinigameDverView ----

CMinigameDverView::CMinigameDverView(TXmlNode& element, IQuest* quest) : CMiniGame(element, quest)
{
    kind = "MINIGAMEDVERVIEW";
    sound = GetValue("sound");
    CMinigameDverView::Load(element);
}

CMinigameDverView::~CMinigameDverView() = default;

CView* CreateMinigameDverView(TXmlNode& element, IQuest* quest) { return new CMinigameDverView(element, quest); }

// ---- view ----

void CMinigameDverView::Load(TXmlNode& element)
{
    randomize = ReadWhole(*this, "randomize", kTurnsRange);
    CMiniGame::Load(element);
    SortEntities();
    for (CMinigameDverRotatorEntity* rotator : InView(rotators, *this))
        rotator->AssignSlots(slots);
    // A solved puzzle is shown solved: its boxes stay home.
    if (!IsWon())
        Shuffle();
    else
        LogEvent("view", "%s is built solved", GetName().c_str());
    if (EventLogEnabled()) {
        std::string arrangement;
        for (const auto& [name, slot] : slots)
            arrangement += " " + (slot->box.In(*this) ? slot->box.GetId() : std::string("-"));
        LogEvent("view", "%s boxes%s", GetName().c_str(), arrangement.c_str());
    }
}

void CMinigameDverView::CreateEntity(TXmlNode& element)
{
    if (element.IsName("BOX")) {
        auto* box = MakePuzzleEntity<CMinigameDverBoxEntity>(*this, element);
        auto slot = std::make_unique<DverSlot>();
        slot->name = box->GetId();
        slot->box = box;
        if (CVisual* look = box->GetVisual()) {
            const TVec2 home = look->GetVector("entity.pos");
            slot->x = home.x;
            slot->y = home.y;
        }
        slots[slot->name] = std::move(slot);
    } else if (element.IsName("ROTATOR")) {
        auto* rotator = MakePuzzleEntity<CMinigameDverRotatorEntity>(*this, element, sound);
        rotator->SetActive(element.GetAttribute("isactive") == "true");
        auto glow = std::make_unique<CHighlight>(static_cast<float>(ReadNumber(*rotator, "max_trans", kSizeRange)),
                                                 static_cast<float>(ReadPositive(*rotator, "inc", kTimeRange, kShortestFade)),
                                                 static_cast<float>(ReadPositive(*rotator, "dec", kTimeRange, kShortestFade)));
        rotator->SetHighlight(std::move(glow));
        rotators[rotator->GetId()] = rotator;
    }
}

bool CMinigameDverView::OnMouseDown(int x, int y)
{
    CView::OnMouseDown(x, y);
    // A knob that left the view during its turn never makes the view ready again.
    const std::vector<CMinigameDverRotatorEntity*> knobs = InView(rotators, *this);
    if (!ready && std::none_of(knobs.begin(), knobs.end(), [](auto* knob) { return knob->IsAwaiting(); }))
        ready = true;
    // Tested once: knobs that overlap at the point all turn in the same click.
    if (InitFlag && !DoneFlag && ready) {
        for (CMinigameDverRotatorEntity* rotator : knobs)
            rotator->OnViewClick(TPoint(x, y));
        // The turn that brings every box home wins: the glides cannot lose it.
        if (!ready && EndsSolved())
            DecideWin();
    }
    return true;
}

bool CMinigameDverView::OnMouseMove(int x, int y)
{
    CView::OnMouseMove(x, y);
    if (InitFlag)
        for (CMinigameDverRotatorEntity* rotator : InView(rotators, *this))
            rotator->OnViewHover(x, y);
    return true;
}

bool CMinigameDverView::IsSolved() const
{
    for (const auto& [name, slot] : slots)
        if (!slot->box.In(*this) || slot->box.GetId() != name)
            return false;
    return true;
}

bool CMinigameDverView::EndsSolved() const
{
    for (const auto& [name, slot] : slots) {
        // A slot a box glides to holds that box once it arrives. (A box
        // missing from the view leaves its own slot wrong either way.)
        const TPiece<CMinigameDverBoxEntity>& box = !slot->arrived && slot->incoming.GetRaw() ? slot->incoming : slot->box;
        if (!box.In(*this) || box.GetId() != name)
            return false;
    }
    return true;
}

void CMinigameDverView::CheckBoxes()
{
    // Every turn that leaves the boxes home finishes; the base lets one burst play at a time.
    if (IsSolved())
        Finish();
}

void CMinigameDverView::Shuffle()
{
    TurnAtRandom(rotators, randomize, [](CMinigameDverRotatorEntity& rotator) { rotator.TurnInstantly(); });
}

CMinigameDverRotatorEntity* CMinigameDverView::FindRotator(const std::string& id) const { return FindInView(rotators, id, *this); }
