// The piano puzzle: the piano plays a melody, the player plays it back, and
// each melody played right shows one more note sheet.
#include "minigames/CMiniPiano.h"

#include <algorithm>
#include <set>

#include "animation/CAnimator.h"
#include "animation/CHighlight.h"
#include "animation/CSpriteAnimModel.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/audio/CMusicLine.h"
#include "engine/audio/CMusicPlayer.h"
#include "engine/audio/IPlayList.h"
#include "engine/audio/TSound.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "engine/window/TWindowManager.h"
#include "minigames/MiniGameUtil.h"
#include "minigames/MiniGames.h"
#include "ui/IQuest.h"
#include "scene/entities/CVisual.h"
#include "views/effects/CLianFlowerEffect.h"
#include "scene/effects/CScriptEffect.h"

namespace {
const char* const kViewName = "piano";
const char* const kButton = "button";
const char* const kWrong = "button2";
const char* const kWrongSound = "stop";
const char* const kSheetEffect = "effects/piano_effect.xml";
const char* const kReadyEffect = "effects/flowerclock_effect.xml";
constexpr int kSheets = 6;
// A key's glow, and the button's.
constexpr float kKeyGlow = 1.0f, kKeyFade = 0.2f;
constexpr float kButtonGlow = 0.5f, kButtonFade = 0.5f;
// A key goes dark by itself after this long lit.
constexpr float kLitSeconds = 0.45f;
// A note cut short by a new press of its key, and by a release.
constexpr float kPressFade = 0.5f, kReleaseFade = 0.2f;
// The demonstration: a key struck twice in a row waits longer between its notes.
constexpr float kDemoRepeat = 1.5f, kDemoStep = 0.5f;
// The music's base volume while the piano plays, and after.
constexpr float kMusicDown = 0.2f, kMusicUp = 1.0f, kMusicFade = 0.5f;

// The end listener of every piano note; it holds no state.
CMiniPiano::SoundCallBack PianoSoundCallBack;

std::string Without(std::string text, const std::string& part)
{
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part))
        text.erase(at, part.size());
    return text;
}

std::string SheetName(int n) { return "note" + std::to_string(n); }

// The music line and its back list at base volume b, the back list's volume re-applied over 0.5 s.
void SetMusicBase(float b)
{
    CMusicPlayer* player = MusicPlayer();
    CMusicLine* line = player ? player->line.get() : nullptr;
    if (!line)
        return;
    line->SetBaseVolume(b);
    if (IPlayList* back = line->back) {
        back->SetBaseVolume(b);
        back->SetVolume(back->GetVolume(), kMusicFade);
    }
    LogEvent("view", "piano: music base volume %.1f", b);
}
} // namespace

void AttachPianoEndSync(TSoundInstance* note)
{
    if (note)
        note->SetEndListener(&PianoSoundCallBack);
}

// ---- key ----

CMiniPianoKey::CMiniPianoKey(const std::string& id_, CMiniPiano* piano_, CVisual* visual_)
    : CMiniPianoKey(id_, piano_, visual_, "sound/piano/w" + Without(id_, "clav") + ".ogg")
{
}

CMiniPianoKey::CMiniPianoKey(const std::string& id_, CMiniPiano* piano_, CVisual* visual_, std::string sound)
    : CEntity(id_, piano_, visual_),
      piano(piano_),
      highlight(std::make_unique<CHighlight>(kKeyGlow, kKeyFade, kKeyFade)),
      soundName(std::move(sound))
{
    SetValue("pick", "false");
    if (visual)
        visual->AttachHighlight(highlight.get());
}

CMiniPianoKey::~CMiniPianoKey() = default;

bool CMiniPianoKey::OnClick(int x, int y)
{
    if (!piano->IsInit() || !HitTest(TPoint(x, y)) || piano->IsDemo())
        return false;
    if (!pressed)
        SetPressed(true, true);
    piano->OnKeyPlayed(this);
    return true;
}

bool CMiniPianoKey::OnHover(int, int, int x, int y)
{
    if (!piano->IsInit())
        return false;
    hover = HitTest(TPoint(x, y));
    return FollowHover(*highlight, hovered, hover, !pressed && !piano->IsDemo());
}

void CMiniPianoKey::Update(float dt)
{
    CEntity::Update(dt);
    highlight->Update(dt);
    if (pressed) {
        pressTime += dt;
        // Dark again, the note rings on.
        if (pressTime > kLitSeconds)
            SetPressed(false, false);
    }
    ended.clear();
}

void CMiniPianoKey::SetPressed(bool on, bool withSound)
{
    if (pressed == on)
        return;
    pressed = on;
    // Each press is lit for the whole time, also one that follows at once on
    // a release by the piano (the demonstration striking the key just played).
    pressTime = 0;
    highlight->SetLit(false);
    if (owner)
        for (CEntity* light : InView(lights, *owner))
            light->SetValue("draw", on ? "true" : "false");
    if (!withSound)
        return;
    if (!on) {
        FadePlaying(kReleaseFade);
        return;
    }
    FadePlaying(kPressFade);
    std::unique_ptr<TSoundInstance> note = piano->NewSound(soundName);
    if (!note)
        return;
    AttachPianoEndSync(note.get());
    CMiniGame::RestartSound(note.get(), soundName);
    // A note that cannot sound ends at once, so that the phrase and the
    // demonstration still move on.
    if (!note->GetStream())
        piano->QueueNoteEnd(note.get());
    playing.push_back(std::move(note));
}

void CMiniPianoKey::FadePlaying(float seconds)
{
    for (auto& note : playing) {
        note->FadeTo(seconds, 0);
        fading.push_back(std::move(note));
    }
    playing.clear();
}

namespace {
// The note's entry in the list, or the list's end.
auto FindNote(std::vector<std::unique_ptr<TSoundInstance>>& list, TSoundInstance* note)
{
    return std::find_if(list.begin(), list.end(), [note](const auto& held) { return held.get() == note; });
}

// Moves the note, no longer listened to, from the list into ended; false when it is not there.
bool MoveToEnded(std::vector<std::unique_ptr<TSoundInstance>>& list, TSoundInstance* note,
                 std::vector<std::unique_ptr<TSoundInstance>>& ended)
{
    const auto found = FindNote(list, note);
    if (found == list.end())
        return false;
    (*found)->SetEndListener(nullptr);
    ended.push_back(std::move(*found));
    list.erase(found);
    return true;
}
} // namespace

void CMiniPianoKey::OnSoundEnd(TSoundInstance* note)
{
    if (MoveToEnded(fading, note, ended))
        return;
    if (FindNote(playing, note) == playing.end())
        return;
    piano->OnNoteEnd(note);
    // The piano may have reset the keys meanwhile, which moved the note to fading.
    if (!MoveToEnded(playing, note, ended))
        MoveToEnded(fading, note, ended);
}

CMiniPianoKeyBlack::CMiniPianoKeyBlack(CVisual* visual_, const std::string& id_, CMiniPiano* piano_)
    // The black note of the same number: "bclav3" sounds b3.
    : CMiniPianoKey(id_, piano_, visual_, "sound/piano/b" + Without(id_, "bclav") + ".ogg")
{
}

void CMiniPianoKeyBlack::SetPressed(bool on, bool withSound)
{
    CMiniPianoKey::SetPressed(on, withSound);
    // Pressed, the key is pictured by its light alone.
    SetValue("draw", on ? "false" : "true");
}

// ---- replay button ----

CMiniPianoNotes::CMiniPianoNotes(const std::string& id_, CMiniPiano* piano_, CVisual* visual_)
    : CEntity(id_, piano_, visual_),
      piano(piano_),
      highlight(std::make_unique<CHighlight>(kButtonGlow, kButtonFade, kButtonFade))
{
    SetValue("pick", "false");
    if (visual)
        visual->AttachHighlight(highlight.get());
}

CMiniPianoNotes::~CMiniPianoNotes() = default;

bool CMiniPianoNotes::OnClick(int x, int y)
{
    if (!piano->IsInit())
        return CEntity::OnClick(x, y);
    if (!HitTest(TPoint(x, y)) || piano->IsDemo())
        return false;
    highlight->SetLit(false);
    LogEvent("view", "piano: the melody again");
    piano->StartDemo();
    return true;
}

bool CMiniPianoNotes::OnHover(int, int, int x, int y)
{
    if (!piano->IsInit())
        return false;
    hover = HitTest(TPoint(x, y));
    return FollowHover(*highlight, hovered, hover, !piano->IsDemo());
}

void CMiniPianoNotes::Update(float dt)
{
    CEntity::Update(dt);
    highlight->Update(dt);
}

// ---- end listener ----

void CMiniPiano::SoundCallBack::OnEvent(void* note)
{
    // Queued even while a dialog or menu covers the quest: the piano hears it
    // once the quest is on top again (a lost end of the demonstration's last
    // note would hold the piano deaf).
    if (!CurrentQuest)
        return;
    if (auto* piano = SafeCast<CMiniPiano>(CurrentQuest->FindLoadedView(kViewName)))
        piano->QueueNoteEnd(static_cast<TSoundInstance*>(note));
}

// ---- view ----

CMiniPiano::CMiniPiano(TXmlNode& element, IQuest* quest) : CMiniGame(element, quest)
{
    kind = "MINIPIANO";
    if (GetName() != kViewName)
        LogError("piano view %s: the view must be named \"%s\": no note end reaches it", GetName().c_str(),
                 kViewName);
    MakeKeys();
    ReadMelodies(element);
    // A solved piano plays freely: every melody counts as played, none is
    // demonstrated or judged again. Won but not yet done (its finish was
    // recorded beside an older save), it shows every sheet, as it did when won.
    if (IsWon()) {
        currentMelody = melodies.size();
        if (!DoneFlag)
            ShowAllSheets();
    }
    if (InitFlag)
        Init();
    SortEntities();
    LogEvent("view", "piano: %zu melodies", melodies.size());
}

CMiniPiano::~CMiniPiano() = default;

CView* CreateMiniPiano(TXmlNode& element, IQuest* quest) { return new CMiniPiano(element, quest); }

void CMiniPiano::MakeKeys()
{
    TTransientEntities transient;
    // The keys and their lights are appended as they are made and sorted once.
    const TEntityBuild build(*this);
    std::set<std::string> names;
    if (picture)
        for (const TLayerItem& layer : picture->GetLayers())
            names.insert(layer.name);
    for (const std::string& name : names)
        if (name.find("clav") != std::string::npos)
            MakeKey(name);
    if (!picture || !picture->FindLayer(kButton)) {
        LogError("piano view %s: no layer \"%s\": the melody cannot be asked for again", GetName().c_str(), kButton);
        return;
    }
    auto* button = new CMiniPianoNotes(kButton, this, NewLayerVisual(kButton));
    AddEntity(button);
}

void CMiniPiano::MakeKey(const std::string& layer)
{
    const bool black = layer.find("bclav") != std::string::npos;
    const std::string n = Without(layer, black ? "bclav" : "clav");
    CMiniPianoKey* key = black ? new CMiniPianoKeyBlack(NewLayerVisual(layer), layer, this)
                               : new CMiniPianoKey(layer, this, NewLayerVisual(layer));
    AddEntity(key);
    if (black) {
        MakeLight("bsvet" + n);
        if (CEntity* light = MakeLight("bsvet" + n + "_svet")) {
            if (light->GetVisual())
                light->GetVisual()->SetFloat("entity.trans", 0.8f);
            key->AddLight(light);
        }
        return;
    }
    for (const std::string& name : {"svet" + n, "podsvet" + n})
        if (CEntity* light = MakeLight(name))
            key->AddLight(light);
}

CEntity* CMiniPiano::MakeLight(const std::string& layer)
{
    if (!picture || !picture->FindLayer(layer))
        return nullptr;
    auto* light = new CEntity(layer, this, NewLayerVisual(layer));
    light->SetValue("pick", "false");
    light->SetValue("draw", "false");
    AddEntity(light);
    return light;
}

void CMiniPiano::ReadMelodies(TXmlNode& element)
{
    TXmlNode* child = nullptr;
    element.RestartChildren();
    while (element.NextChild(&child)) {
        if (child->IsName("MINI")) {
            MiniState->Assign(*child);
            continue;
        }
        if (!child->IsName("MELODY"))
            continue;
        std::vector<TPiece<CMiniPianoKey>> melody;
        TXmlNode* keyNode = nullptr;
        child->RestartChildren();
        while (child->NextChild(&keyNode)) {
            if (!keyNode->IsName("KEY"))
                continue;
            const std::string name = keyNode->GetAttribute("name");
            if (CMiniPianoKey* key = FindKey(name))
                melody.emplace_back(key);
            else
                LogError("piano view %s: melody %zu names \"%s\", no key: left out", GetName().c_str(),
                         melodies.size() + 1, name.c_str());
        }
        // An empty melody would hold the demonstration for ever: no last note ever ends it.
        if (melody.empty())
            LogError("piano view %s: melody %zu has no key: left out", GetName().c_str(), melodies.size() + 1);
        else
            melodies.push_back(std::move(melody));
    }
    if (melodies.empty())
        LogError("piano view %s: no melody: nothing to play", GetName().c_str());
}

CMiniPianoKey* CMiniPiano::FindKey(const std::string& id) { return SafeCast<CMiniPianoKey>(FindEntity(id)); }

void CMiniPiano::Save(TXmlNode& element)
{
    CMiniGame::Save(element);
    // By id, also a key gone: a rebuilt piano makes every key again.
    for (const std::vector<TPiece<CMiniPianoKey>>& melody : melodies) {
        TXmlNode* node = element.AddChild("MELODY");
        if (!node)
            return;
        for (const TPiece<CMiniPianoKey>& key : melody)
            if (TXmlNode* keyNode = node->AddChild("KEY"))
                keyNode->AddAttribute("name", key.GetId());
        node->Flush();
    }
    element.Flush();
}

bool CMiniPiano::OnMouseDown(int x, int y)
{
    // The demonstration swallows every press.
    if (demo)
        return true;
    const bool taken = CView::OnMouseDown(x, y);
    if (!InitFlag && quest)
        quest->QuestTalk("no_notes", "");
    return taken;
}

void CMiniPiano::Update(float dt)
{
    CView::Update(dt);
    DrainNoteEnds();
    if (!demo)
        return;
    if (demoTimer <= 0 && HasMelody() && demoPos < melodies[currentMelody].size()) {
        const std::vector<TPiece<CMiniPianoKey>>& melody = melodies[currentMelody];
        CMiniPianoKey* key = melody[demoPos++].In(*this);
        if (key)
            key->SetPressed(true, true);
        demoTimer = demoPos < melody.size() && key && melody[demoPos].GetRaw() == key ? kDemoRepeat : kDemoStep;
        // No note of a last key gone ever rings out: the demonstration ends here.
        if (demoPos == melody.size() && !melody.back().In(*this)) {
            demo = false;
            ResetKeys();
            LogEvent("view", "piano: the demonstration has ended");
        }
    }
    if (demoTimer > 0)
        demoTimer -= dt;
}

void CMiniPiano::OnOpen()
{
    CMiniGame::OnOpen();
    if (!InitFlag)
        return;
    SetMusicBase(kMusicDown);
    StartDemo();
}

void CMiniPiano::OnClose()
{
    CView::OnClose();
    if (!InitFlag)
        return;
    SetMusicBase(kMusicUp);
    played.clear();
    ResetKeys();
    demoPos = 0;
    demo = false;
    demoTimer = 0;
}

void CMiniPiano::Init()
{
    CMiniGame::Init();
    SetMusicBase(kMusicDown);
    if (quest) {
        quest->SetValue("plitca", "draw", "true");
        quest->SetValue("noti", "draw", "true");
    }
    StartDemo();
}

bool CMiniPiano::OnSkip()
{
    ShowAllSheets();
    // Every melody counts as played, as in a solved piano built again: the
    // keys only sound, and a demonstration under way stops.
    currentMelody = melodies.size();
    demo = false;
    return true;
}

void CMiniPiano::ShowAllSheets()
{
    for (int n = 1; n <= kSheets; ++n)
        if (CBaseEntity* sheet = FindEntity(SheetName(n)))
            sheet->SetValue("draw", "true");
}

void CMiniPiano::StartDemo()
{
    if (demo)
        return;
    played.clear();
    ResetKeys();
    if (!HasMelody())
        return;
    demo = true;
    demoPos = 0;
    LogEvent("view", "piano: melody %zu demonstrated", currentMelody + 1);
}

void CMiniPiano::ResetKeys()
{
    for (CMiniPianoKey* key : GetKeys())
        key->SetPressed(false, true);
    demoPos = 0;
    if (quest)
        quest->SetValue(kWrong, "draw", "false");
}

void CMiniPiano::OnKeyPlayed(CMiniPianoKey* key)
{
    if (!HasMelody())
        return;
    played.emplace_back(key);
    LogEvent("view", "piano: %s played", key->GetId().c_str());
    if (PlayedMatches() || !quest)
        return;
    CBaseEntity* wrong = quest->FindEntity(kWrong);
    if (wrong && wrong->GetValue("draw") == "true")
        return;
    quest->SetValue(kWrong, "draw", "true");
    quest->PlaySound(kWrongSound);
}

bool CMiniPiano::PlayedMatches() const
{
    // The same keys, each still in the view.
    const std::vector<TPiece<CMiniPianoKey>>& melody = melodies[currentMelody];
    return played.size() <= melody.size() &&
           std::equal(played.begin(), played.end(), melody.begin(),
                      [this](const TPiece<CMiniPianoKey>& one, const TPiece<CMiniPianoKey>& other) {
                          return one.In(*this) && one.GetRaw() == other.GetRaw();
                      });
}

void CMiniPiano::OnNoteEnd(TSoundInstance* note)
{
    if (note->IsPlaying())
        note->Stop();
    CMiniPianoKey* last = HasMelody() ? melodies[currentMelody].back().In(*this) : nullptr;
    if (demo && last && demoPos == melodies[currentMelody].size() && last->GetLatestNote() == note) {
        demo = false;
        ResetKeys();
        LogEvent("view", "piano: the demonstration has ended");
    }
    // A phrase ends only when the player's last note rings out.
    CMiniPianoKey* latest = played.empty() ? nullptr : played.back().In(*this);
    if (!latest || latest->GetLatestNote() != note)
        return;
    if (!HasMelody() || played.size() != melodies[currentMelody].size() || !PlayedMatches()) {
        LogEvent("view", "piano: the phrase of %zu notes is wrong", played.size());
        ResetKeys();
        played.clear();
        return;
    }
    LogEvent("view", "piano: melody %zu played right", currentMelody + 1);
    ShowNextSheet();
    if (HasMelody()) {
        ++currentMelody;
        StartDemo();
    }
}

void CMiniPiano::ShowNextSheet()
{
    // The first sheet not yet shown lights up with sparks from its outline.
    int shown = 1;
    while (shown < kSheets && FindEntity(SheetName(shown)) &&
           FindEntity(SheetName(shown))->GetValue("draw") == "true")
        ++shown;
    if (CBaseEntity* sheet = FindEntity(SheetName(shown))) {
        sheet->SetValue("draw", "true");
        CVisual* visual = sheet->GetVisual();
        auto* sprite = visual ? SafeCast<CSpriteAnimModel>(visual->GetAnimator()->GetModel("entity")) : nullptr;
        if (sprite)
            AddEffect(new CLianFlowerEffect(this, kSheetEffect, sprite), true);
    }
    // Then the first sheet not yet ready; the sixth completes the game.
    int ready = 1;
    while (ready < kSheets && FindEntity(SheetName(ready)) &&
           FindEntity(SheetName(ready))->GetValue("ready") == "true")
        ++ready;
    CBaseEntity* sheet = FindEntity(SheetName(ready));
    if (sheet) {
        sheet->SetValue("draw", "true");
        sheet->SetValue("ready", "true");
        if (CVisual* visual = sheet->GetVisual())
            AddEffect(NewTextureSparkle(kReadyEffect, *visual, true), true);
    }
    if (ready == kSheets) {
        DoneFlag = true;
        Finish();
    }
}

void CMiniPiano::QueueNoteEnd(TSoundInstance* note)
{
    std::lock_guard<std::mutex> hold(endsLock);
    ends.push_back(note);
}

void CMiniPiano::DrainNoteEnds()
{
    // While a dialog or menu covers the quest the ends wait in the queue
    // (without a window manager, in tools and tests, the quest counts as on top).
    if (WindowManager && CurrentQuest && WindowManager->TopWindow() != CurrentQuest)
        return;
    std::vector<TSoundInstance*> now;
    {
        std::lock_guard<std::mutex> hold(endsLock);
        now.swap(ends);
    }
    // Compared by address only: a key touches a note only when it still holds it.
    for (TSoundInstance* note : now)
        for (CMiniPianoKey* key : GetKeys())
            key->OnSoundEnd(note);
}

std::vector<CMiniPianoKey*> CMiniPiano::GetKeys() const
{
    // A copy: a note's end may run scripts that change the entity list.
    std::vector<CMiniPianoKey*> keys;
    for (const auto& entity : GetEntities())
        if (auto* key = SafeCast<CMiniPianoKey>(entity.get()))
            keys.push_back(key);
    return keys;
}
