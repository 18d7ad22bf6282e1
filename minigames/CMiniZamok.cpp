// The letter lock: a row of letter wheels turned by their up and down buttons.
#include "minigames/CMiniZamok.h"

#include <algorithm>

#include "animation/CHandle.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "minigames/MiniGameUtil.h"
#include "minigames/MiniGames.h"
#include "scene/entities/CVisual.h"
#include "scene/effects/CScriptEffect.h"

namespace {
// The slide of a wheel: the animation "move" whose 2D function "moving"
// drives the offset "pos.shift" from its first key to its second.
const char* const kMoveAnimator = "effects/move.xml";
const char* const kMove = "move";
const char* const kMoving = "moving";
const char* const kOffset = "pos.shift";
} // namespace

// ---- button ----

CMiniZamokButton::CMiniZamokButton(TXmlNode& element, IView* owner_, CVisual* visual_, CMiniZamok& game)
    : CButtonEntity(element, owner_, visual_), view(game)
{
    // Saved under its own tag, so that the lock makes it again.
    kind = "ZAMOKBUTTON";
}

void CMiniZamokButton::OnButtonClick()
{
    if (view.IsInit())
        view.PressButton(*this);
}

// ---- wheel ----

CMiniZamokLetter::CMiniZamokLetter(TXmlNode& element, IView* owner_, CVisual* visual_, CMiniZamok& game)
    : CEntity(element, owner_, visual_), view(game), wanted(ReadWhole(*this, "shift", kCoordinateRange)),
      step(ReadWhole(*this, "step", kCoordinateRange))
{
    kind = "ZAMOKLETTER";
    if (visual)
        visual->LoadAnimator(kMoveAnimator);
    CMiniZamokLetter::Update(0);
}

void CMiniZamokLetter::Update(float dt)
{
    CEntity::Update(dt);
    CAnimator* animator = visual ? visual->GetAnimator() : nullptr;
    CAnimator::CAnim* anim = animator ? animator->GetCurrentAnimation() : nullptr;
    if (anim && anim->GetName() == kMove && !anim->IsPlaying() && GetValue("in_move") == "true") {
        // Only a wheel still in the lock tests it (one in flight to the hand does not).
        if (owner == &view)
            view.CheckLetters();
        SetValue("in_move", "false");
    }
}

void CMiniZamokLetter::Shift(bool up)
{
    const int s = up ? shift - 1 : shift + 1;
    if (s < -kMaxShift || s > kMaxShift) {
        LogEvent("view", "%s: wheel %s stays at %d", view.GetName().c_str(), id.c_str(), shift);
        return;
    }
    shift = s;
    LogEvent("view", "%s: wheel %s to %d", view.GetName().c_str(), id.c_str(), shift);
    CAnimator* animator = visual ? visual->GetAnimator() : nullptr;
    // Without its slide the wheel is tested at once.
    if (!animator || !animator->GetAnimation(kMove)) {
        view.CheckLetters();
        return;
    }
    SetFunctionKey(*animator, kMove, kMoving, 0, GetShown());
    SetFunctionKey(*animator, kMove, kMoving, 1, TVec2(0, static_cast<float>(GetStep()) * static_cast<float>(s)));
    visual->PlayAnimation(kMove);
    SetValue("in_move", "true");
}

bool CMiniZamokLetter::IsRight() { return GetWanted() == shift; }

void CMiniZamokLetter::ShowRight()
{
    shift = std::clamp(GetWanted(), -kMaxShift, kMaxShift);
    CAnimator* animator = visual ? visual->GetAnimator() : nullptr;
    if (auto* offset = animator ? SafeCast<CVectorHandle>(animator->GetHandle(kOffset)) : nullptr) {
        offset->Set(TVec2(0, static_cast<float>(GetStep()) * static_cast<float>(shift)));
        visual->Update(0);
    }
}

TVec2 CMiniZamokLetter::GetShown()
{
    CAnimator* animator = visual ? visual->GetAnimator() : nullptr;
    return animator ? animator->GetVector(kOffset) : TVec2();
}

// ---- view ----

CMiniZamok::CMiniZamok(TXmlNode& element, IQuest* quest) : CMiniGame(element, quest)
{
    kind = "MINIZAMOK";
    CMiniGame::Load(element);
    CheckWheels();
    // A solved lock (or one won before this build) shows its code; an
    // unfinished one starts at rest.
    const bool won = IsWon();
    if (won)
        Solve();
    LogEvent("view", "%s: %zu wheels %s", GetName().c_str(), letters.size(), won ? "show the code" : "at rest");
}

CView* CreateMiniZamok(TXmlNode& element, IQuest* quest) { return new CMiniZamok(element, quest); }

void CMiniZamok::CreateEntity(TXmlNode& element)
{
    if (element.IsName("ZAMOKBUTTON")) {
        MakePuzzleEntity<CMiniZamokButton>(*this, element, *this);
    } else if (element.IsName("ZAMOKLETTER")) {
        auto* letter = new CMiniZamokLetter(element, this, NewLayerVisual(element.GetAttribute("defModel")), *this);
        AdoptPuzzleEntity(*this, *letter, &element);
        letters.emplace_back(letter);
    }
}

void CMiniZamok::Solve()
{
    for (CMiniZamokLetter* letter : GetLetters())
        letter->ShowRight();
}

void CMiniZamok::PressButton(CMiniZamokButton& button)
{
    const std::string dest = button.GetValue("dest");
    CMiniZamokLetter* letter = FindLetter(dest);
    if (!letter) {
        LogErrorOnce("letter lock %s: the button %s moves no wheel (dest \"%s\")", GetName().c_str(),
                     button.GetId().c_str(), dest.c_str());
        return;
    }
    letter->Shift(button.GetValue("dir") == "up");
    // The press that sets the last wheel wins: its slide cannot lose it.
    if (AllRight())
        DecideWin();
}

void CMiniZamok::CheckLetters()
{
    // Also after the game is done: the base completes it once and plays its burst once.
    if (AllRight())
        Finish();
}

bool CMiniZamok::AllRight() const
{
    if (!AllInView(letters, *this))
        return false;
    for (CMiniZamokLetter* letter : GetLetters())
        if (!letter->IsRight())
            return false;
    return true;
}

CMiniZamokLetter* CMiniZamok::FindLetter(const std::string& letterId) const
{
    for (const TPiece<CMiniZamokLetter>& letter : letters)
        if (letter.GetId() == letterId)
            if (CMiniZamokLetter* wheel = letter.In(*this))
                return wheel;
    return nullptr;
}

void CMiniZamok::CheckWheels() const
{
    for (CMiniZamokLetter* letter : GetLetters()) {
        const int wanted = letter->GetWanted();
        if (wanted < -CMiniZamokLetter::kMaxShift || wanted > CMiniZamokLetter::kMaxShift)
            LogError("letter lock %s: wheel %s must stand at %d, beyond two steps: the lock never opens",
                     GetName().c_str(), letter->GetId().c_str(), wanted);
        if (letter->GetStep() <= 0)
            LogError("letter lock %s: wheel %s has the step \"%s\": it does not slide as it turns", GetName().c_str(),
                     letter->GetId().c_str(), letter->GetValue("step").c_str());
        if (!letter->GetVisual() || !letter->GetVisual()->GetAnimation(kMove))
            LogError("letter lock %s: wheel %s has no slide \"%s\" in %s: it turns at once", GetName().c_str(),
                     letter->GetId().c_str(), kMove, kMoveAnimator);
    }
}
