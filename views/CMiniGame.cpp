#include "views/CMiniGame.h"

#include "engine/assets/TAssetManager.h"
#include "engine/assets/TAssetMap.h"
#include "engine/audio/TSound.h"
#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "scene/entities/CBaseEntity.h"
#include "scene/entities/CVisual.h"
#include "ui/IQuest.h"
#include "views/effects/CMiniFinish.h"
#include "views/effects/CMiniHint.h"

void SetHudMiniGameMode(bool on)
{
    LogEvent("view", "hud puzzle mode %s", on ? "on" : "off");
    if (IHudBar* bar = CurrentQuest ? CurrentQuest->GetHudBar() : nullptr)
        bar->SetMiniGameMode(on);
}

void InitMiniGameView(IQuest& quest, const std::string& view)
{
    if (quest.probeMode)
        return;
    if (auto* game = SafeCast<CMiniGame>(quest.FindLoadedView(view)))
        game->Init();
}

void FinishMiniGameView(IQuest& quest, const std::string& view)
{
    if (quest.probeMode)
        return;
    if (auto* game = SafeCast<CMiniGame>(quest.FindLoadedView(view)))
        game->CompleteFinish();
}

CMiniGame::CMiniGame(TXmlNode& element, IQuest* owner)
    : CView(element, owner), MiniState(std::make_unique<TXmlNode>())
{
    // The event log names the burst's list by its view.
    localEffects.SetOwnerName(GetName());
    InitFlag = GetValue("is_init") == "true";
    DoneFlag = GetValue("is_done") == "true";
    // A win decided before the program ended, a save was taken or the view
    // was left, while the game played its ending: the ending is not saved,
    // so the view is built at its end, solved, and completes as a view built
    // during its burst does (OnOpen), once. Recorded before the game builds
    // itself: a game whose build plays its ending through calls Finish, which
    // then completes instead of starting a burst in a view not yet shown.
    if (!DoneFlag && FinishValue() == kWinDecided) {
        LogEvent("event", "%s was won before it was built: its finish counts as cut short", GetName().c_str());
        RecordFinish();
    }
    // Only a started puzzle is won: a finish recorded beside a block saved
    // before the puzzle was opened (or beside none) builds it started, as
    // the game's own build then starts it.
    if (!DoneFlag && !InitFlag && IsFinishRecorded()) {
        InitFlag = true;
        SetValue("is_init", "true");
    }
}

CMiniGame::~CMiniGame() = default;

// ---- view ----

void CMiniGame::Load(TXmlNode& element) { LoadWithState(element, *MiniState); }

void CMiniGame::Save(TXmlNode& element)
{
    // While the ending plays, its pieces are saved where it started them.
    std::vector<TVec2> now;
    if (!DoneFlag)
        for (auto& [piece, start] : endingStarts) {
            CBaseEntity* standing = piece.GetRaw();
            CVisual* visual = standing ? standing->GetVisual() : nullptr;
            now.push_back(visual ? visual->GetVector("entity.pos") : TVec2());
            if (visual)
                visual->SetVector("entity.pos", start.x, start.y);
        }
    CView::Save(element);
    SaveState(*MiniState, element);
    for (size_t i = 0; i < now.size(); ++i) {
        CBaseEntity* standing = endingStarts[i].first.GetRaw();
        if (CVisual* visual = standing ? standing->GetVisual() : nullptr)
            visual->SetVector("entity.pos", now[i].x, now[i].y);
    }
}

void CMiniGame::OnOpen()
{
    CView::OnOpen();
    // The program ended while the burst played, or the close-up closed: complete
    // the puzzle now, as the script function OnMiniFinish would (nothing in
    // probe mode). An ending already handed to the game plays on and finishes it.
    if (!DoneFlag && afterBurst != EAfterBurst::Handed && IsFinishRecorded() && quest) {
        LogEvent("event", "%s completes the finish cut short", GetName().c_str());
        FinishMiniGameView(*quest, GetName());
    }
}

// ---- puzzle ----

std::string CMiniGame::FinishValue(const std::string& viewName)
{
    const TProfileStore* store = ProfileStore();
    return store ? store->GetString(FinishKey(viewName), "", store->GetCurrentUser()) : std::string();
}

void CMiniGame::StoreFinishValue(const std::string& viewName, const char* value)
{
    TProfileStore* store = ProfileStore();
    if (!store)
        return;
    store->SetString(FinishKey(viewName), value, store->GetCurrentUser());
    LogEvent("value", "profile %s = %s", FinishKey(viewName).c_str(), value);
    // Written at once: the record must survive the program ending at the next frame.
    store->SaveAll(false);
}

bool CMiniGame::IsFinishRecorded() const
{
    return ProfileStore() ? FinishValue() == kFinishRecorded : finishRecordedHere;
}

void CMiniGame::RecordFinish()
{
    finishRecordedHere = true;
    StoreFinishValue(GetName(), kFinishRecorded);
}

bool CMiniGame::IsWinDecidedOf(const std::string& viewName)
{
    const std::string value = FinishValue(viewName);
    return value == kWinDecided || value == kFinishRecorded;
}

void CMiniGame::DecideWinOf(const std::string& viewName)
{
    if (IsWinDecidedOf(viewName))
        return;
    LogEvent("event", "%s is won", viewName.c_str());
    StoreFinishValue(viewName, kWinDecided);
}

bool CMiniGame::IsWinDecided() const
{
    return ProfileStore() ? IsWinDecidedOf(GetName()) : winDecidedHere || finishRecordedHere;
}

void CMiniGame::DecideWin()
{
    if (DoneFlag || IsWinDecided())
        return;
    winDecidedHere = true;
    DecideWinOf(GetName());
}

void CMiniGame::Skip()
{
    DecideWin();
    if (OnSkip())
        Finish();
}

bool CMiniGame::Finish()
{
    // While this view's burst plays, a win test that calls again on every
    // matching update neither completes the puzzle before the burst has
    // ended nor starts a second burst; the burst's own end action comes in here.
    if (CurrentMiniFinish && CurrentMiniFinish->GetGame() == this && !CurrentMiniFinish->HasEnded())
        return false;
    // The burst was cut short and the puzzle is finished again before its
    // completion ran (a script starts it as its close-up opens again, and its
    // win test holds): the completion runs now, the game's ending first.
    if (afterBurst == EAfterBurst::CutShort && !DoneFlag) {
        CompleteFinish();
        return DoneFlag;
    }
    if (IsFinishRecorded()) {
        if (GetValue("is_done") != "true") {
            DoneFlag = true;
            SetValue("is_done", "true");
            LogEvent("value", "view %s.is_done = true", GetName().c_str());
            if (CurrentMiniHint)
                CurrentMiniHint->Hide();
            SetHudMiniGameMode(false);
            RunHook("OnReady");
        }
        return true;
    }
    // One burst per view at a time, even when the record could not be kept.
    if (CurrentMiniFinish && CurrentMiniFinish->GetGame() == this)
        return false;
    // A done view never plays its burst again, whatever record lies beside
    // it: the burst's end would hand the game its ending a second time. (A
    // game may raise its flag just before it finishes: "is_done" tells.)
    if (GetValue("is_done") == "true")
        return true;
    AddEffect(new CMiniFinish(this), true);
    return false;
}

void CMiniGame::Init()
{
    // Only the close-up on top shows its rules: a puzzle under another close-up waits.
    if (quest && quest->GetPopupView() == this)
        ShowHint();
    InitFlag = true;
    SetValue("is_init", "true");
    LogEvent("value", "view %s.is_init = true", GetName().c_str());
}

bool CMiniGame::PlayEnding(bool) { return false; }

void CMiniGame::Solve() {}

bool CMiniGame::OnSkip() { return true; }

bool CMiniGame::TakeBackFromHand(CBaseEntity&) { return false; }

void CMiniGame::ShowHint()
{
    const std::string key = GetName() + "hint";
    // The panel lives in the quest's effects: it outlives this view. One
    // that has faded out is only waiting to be deleted.
    if (!CurrentMiniHint || CurrentMiniHint->IsDone())
        AddEffect(new CMiniHint(key), false);
    else
        CurrentMiniHint->SetText(key);
    SetHudMiniGameMode(true);
}

void CMiniGame::HideHint()
{
    if (CurrentMiniHint)
        CurrentMiniHint->Hide();
    SetHudMiniGameMode(false);
}

void CMiniGame::CompleteFinish()
{
    // A puzzle already done (its build completed it) does not play its ending
    // a second time.
    if (!DoneFlag) {
        afterBurst = EAfterBurst::Handed;
        if (PlayEnding(true))
            return;
    }
    Finish();
    RunHook("OnClose");
}

void CMiniGame::OnBurstEnded(bool burntOut)
{
    if (!burntOut) {
        if (!DoneFlag)
            afterBurst = EAfterBurst::CutShort;
        return;
    }
    afterBurst = EAfterBurst::Handed;
    if (!PlayEnding(false))
        Finish();
}

std::unique_ptr<TSoundInstance> CMiniGame::NewSound(const std::string& name) const
{
    if (name.empty())
        return nullptr;
    TAssetMap* map = quest ? quest->GetAssetMap() : nullptr;
    if (!map && AssetManager())
        map = AssetManager()->sharedMap.get();
    return std::unique_ptr<TSoundInstance>(map ? map->GetSound(name) : nullptr);
}

void CMiniGame::RestartSound(TSoundInstance* sound, const std::string& name)
{
    if (name.empty())
        return;
    LogEvent("sound", "%s", name.c_str());
    if (sound) {
        sound->Stop();
        sound->Play();
    }
}

bool CMiniGame::CanFinish() const { return !DoneFlag && !CurrentMiniFinish; }

bool CMiniGame::FinishWhenWon(bool won) { return won && CanFinish() && Finish(); }

void CMiniGame::SolveAtOnce(int steps, float dt)
{
    Solve();
    PlayAtOnce(steps, dt);
}

void CMiniGame::PlayAtOnce(int steps, float dt)
{
    for (int i = 0; i < steps; ++i)
        Update(dt);
}

void CMiniGame::HoldForEnding(CBaseEntity& piece)
{
    CVisual* visual = piece.GetVisual();
    if (DoneFlag || !visual)
        return;
    for (const auto& [held, start] : endingStarts)
        if (held.GetRaw() == &piece)
            return;
    endingStarts.emplace_back(TSafePointer<CBaseEntity*>(&piece), visual->GetVector("entity.pos"));
}

void CMiniGame::SaveHeldPiece(TXmlNode& element)
{
    CBaseEntity* held = GetHandItem();
    if (!held || held->GetOwner() != this || !held->persistent)
        return;
    if (TXmlNode* child = element.AddChild(held->GetKind()))
        held->Save(*child);
    element.Flush();
}

