// The Morse-code puzzle: a message keyed letter by letter on a telegraph key.
#include "minigames/CMiniMorzeView.h"

#include <set>
#include <utility>

#include "engine/audio/TSound.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "minigames/MiniGameUtil.h"
#include "minigames/MiniGames.h"
#include "scene/entities/CVisual.h"

namespace {
// Reserved id closing the chain of letters. NextOf also answers it for an id it does not know, so
// every walk along the chain has somewhere to stop.
const char* const kEnd = "end";
// These two characters are compared directly with those in a letter's signal; the set "*-" in
// CheckLetters must stay in step with them.
constexpr char kDot = '*';
constexpr char kDash = '-';
// A keyed letter is dimmed; a letter still to key is shown whole.
constexpr float kKeyedOpacity = 0.3f;
constexpr float kOpenOpacity = 1.0f;
} // namespace

// ---- key ----

CMorzeSwitchEntity::CMorzeSwitchEntity(TXmlNode& element, IView* owner_, CVisual* visual_, CVisual* heldVisual,
                                       CMiniMorzeView& game)
    : CMiniGameEntity(element, owner_, visual_), view(game), otherVisual(heldVisual)
{
    kind = "MORZEBUTTON";
    // The four bounds are compared with pressTime, a sum of frame times, so they use the same unit
    // as dt.
    dotMin = static_cast<float>(ReadNumber(game, element, "dot_min_interval", kTimeRange));
    dotMax = static_cast<float>(ReadNumber(game, element, "dot_max_interval", kTimeRange));
    lineMin = static_cast<float>(ReadNumber(game, element, "line_min_interval", kTimeRange));
    lineMax = static_cast<float>(ReadNumber(game, element, "line_max_interval", kTimeRange));
    soundName = element.GetAttribute("sound");
    sound = view.NewSound(soundName);
    if (sound)
        sound->SetLoop(0);
    else
        LogError("Morse-code view %s: the key %s has no sound: it keys silently", view.GetName().c_str(), id.c_str());
}

CMorzeSwitchEntity::~CMorzeSwitchEntity() = default;

bool CMorzeSwitchEntity::OnClick(int x, int y)
{
    if (!view.IsInit() || view.IsDone() || !visual || !visual->HitTestPixel(TPoint(x, y)))
        return false;
    // A second click while the key is held is accepted but changes nothing: another swap would
    // bring back the resting picture, and resetting the time would shorten the press.
    if (!pressed) {
        pressTime = 0;
        pressed = true;
        CMiniGame::RestartSound(sound.get(), soundName);
        SwapVisuals();
    }
    return true;
}

bool CMorzeSwitchEntity::OnMouseUp(int, int)
{
    if (view.IsDone())
        return false;
    if (!pressed)
        return true;
    // The key comes up before the press is classed, because OnDot or OnDash may finish the game.
    // LetGo leaves pressTime alone; only the next press resets it.
    LetGo();
    const float t = pressTime;
    // Both ends of an interval count. With a dot of 0 to 0.3 and a dash of 0.3 to 1, a press of
    // exactly 0.3 is a dot, 0.5 is a dash and 1.2 is neither, which restarts the line.
    const bool dot = dotMin <= t && t <= dotMax;
    const bool dash = !dot && lineMin <= t && t <= lineMax;
    LogEvent("view", "%s: the key held %.2f s: %s", view.GetName().c_str(), static_cast<double>(t),
             dot ? "a dot" : dash ? "a dash" : "no sign");
    if (dot)
        view.OnDot();
    else if (dash)
        view.OnDash();
    else
        view.RestartLine();
    return true;
}

void CMorzeSwitchEntity::Update(float dt)
{
    CEntity::Update(dt);
    if (pressed)
        pressTime += dt;
}

// The swap exchanges ownership too, so both pictures stay alive. It is its own inverse: each press
// must be matched by exactly one LetGo, or the pictures stay reversed.
void CMorzeSwitchEntity::SwapVisuals() { std::swap(visual, otherVisual); }

void CMorzeSwitchEntity::LetGo()
{
    // Both a release and the closing of the view come here; without this test the second call
    // would swap the held picture back in.
    if (!pressed)
        return;
    SwapVisuals();
    pressed = false;
    if (sound && sound->IsPlaying())
        sound->Stop();
}

// ---- letter ----

CMorzeLetterEntity::CMorzeLetterEntity(TXmlNode& element, IView* owner_, CVisual* visual_)
    : CMiniGameEntity(element, owner_, visual_),
      signal(element.GetAttribute("signal")),
      endline(element.GetAttribute("endline") == "true"),
      nextId(element.GetAttribute("next_id"))
{
    kind = "MORZELETTER";
}

void CMorzeLetterEntity::Show(float opacity)
{
    if (visual)
        visual->SetFloat("entity.trans", opacity);
}

// A letter without a picture or an animator reports 0, which is neither the keyed nor the open
// opacity.
float CMorzeLetterEntity::GetOpacity() const
{
    CAnimator* animator = visual ? visual->GetAnimator() : nullptr;
    return animator ? animator->GetFloat("entity.trans") : 0;
}

// ---- ruler ----

CMorzeRulerEntity::CMorzeRulerEntity(TXmlNode& element, IView* owner_, CVisual* visual_)
    : CMiniGameEntity(element, owner_, visual_)
{
    kind = "MORZERULER";
    // The start is the place the picture has when the ruler is built; without an animator it keeps
    // the vector's default.
    TVec2 start;
    if (visual && visual->GetAnimator())
        start = visual->GetAnimator()->GetVector("entity.pos");
    const auto at = [&](const char* key) {
        return static_cast<float>(ReadNumber(*owner_, element, key, kCoordinateRange));
    };
    const TVec2 first(at("x1"), at("y1"));
    const TVec2 second(at("x2"), at("y2"));
    // Each inner control point coincides with its end point, which gives the easing: the share
    // covered at time t is 3t² - 2t³. From x 100 to 200, the ruler is at about 115.6 after a
    // quarter of a second and at 150 after half.
    firstMove = {start, start, first, first};
    secondMove = {first, first, second, second};
    if (visual)
        visual->level = kLevel;
}

// A break that comes during a slide abandons it: the time restarts and the second slide begins at
// the first one's target, wherever the ruler was.
void CMorzeRulerEntity::NextLine()
{
    line += 1;
    time = 0;
    moving = true;
}

void CMorzeRulerEntity::Update(float dt)
{
    if (moving) {
        // A slide takes one second.
        time += dt;
        // Clamped so that the last step lands exactly on the end point, even when a long frame
        // carries the time past 1.
        if (time >= 1) {
            time = 1;
            moving = false;
        }
        // Two line breaks are all the ruler knows: after a third it stays where it is.
        if (visual && (line == 1 || line == 2)) {
            TVec2 at;
            CubicBezierPoint(at, line == 1 ? firstMove : secondMove, time);
            visual->SetVector("entity.pos", at.x, at.y);
        }
    }
    CEntity::Update(dt);
}

// ---- view ----

CMiniMorzeView::CMiniMorzeView(TXmlNode& element, IQuest* quest) : CMiniGame(element, quest)
{
    kind = "MINIMORZEVIEW";
    // The load must precede the lookup of the first letter, which searches the map that
    // CreateEntity fills.
    CMiniGame::Load(element);
    firstLetter = GetValue("first_letter");
    // The line and the keying start at the same letter; from here on lineStart moves only at a
    // line break, while current moves with each letter.
    lineStart = current = FindLetter(firstLetter);
    LogEvent("view", "%s: keying starts at %s", GetName().c_str(),
             GetCurrent() ? current.GetId().c_str() : "no letter");
    CheckLetters();
    if (DoneFlag)
        Finish();
    CView::Update(0);
}

CMiniMorzeView::~CMiniMorzeView() = default;

CView* CreateMiniMorzeView(TXmlNode& element, IQuest* quest) { return new CMiniMorzeView(element, quest); }

void CMiniMorzeView::CreateEntity(TXmlNode& element)
{
    if (element.IsName("MORZEBUTTON")) {
        // The key's constructor takes ownership of this picture. The raw pointer is used
        // afterwards only to copy the depth, while the key keeps the picture alive.
        CVisual* held = NewLayerVisual(element.GetAttribute("id_b"));
        auto* made = MakePuzzleEntity<CMorzeSwitchEntity>(*this, element, held, *this);
        key = made;
        // Held or not, the key stays at one depth.
        if (CVisual* shown = made->GetVisual()) {
            held->level = shown->level;
            held->subLevel = shown->subLevel;
        }
    } else if (element.IsName("MORZELETTER")) {
        auto* letter = MakePuzzleEntity<CMorzeLetterEntity>(*this, element);
        // Of two letters with the same id, emplace keeps the first in both maps, so the later one
        // never becomes part of the chain.
        letters.emplace(letter->GetId(), letter);
        nextIds.emplace(letter->GetId(), letter->nextId);
    } else if (element.IsName("MORZERULER")) {
        ruler = MakePuzzleEntity<CMorzeRulerEntity>(*this, element);
    }
}

void CMiniMorzeView::OnClose()
{
    // Wherever the key has gone, its sound must not outlive the close-up.
    if (CMorzeSwitchEntity* held = key.GetRaw())
        held->LetGo();
    CMiniGame::OnClose();
}

bool CMiniMorzeView::OnMouseUp(int x, int y)
{
    if (!InitFlag)
        return true;
    // The key is told directly, so a release away from its picture still ends the press. Should
    // the same release reach it again, it finds itself up and classes nothing.
    if (CMorzeSwitchEntity* pressedKey = GetKey())
        pressedKey->OnMouseUp(x, y);
    CView::OnMouseUp(x, y);
    return true;
}

bool CMiniMorzeView::OnMouseMove(int x, int y)
{
    CView::OnMouseMove(x, y);
    return true;
}

CMorzeLetterEntity* CMiniMorzeView::FindLetter(const std::string& letterId) const
{
    return FindInView(letters, letterId, *this);
}

void CMiniMorzeView::OnDot() { OnSign(kDot); }

void CMiniMorzeView::OnDash() { OnSign(kDash); }

void CMiniMorzeView::OnSign(char sign)
{
    // The keying stands at a letter that left before it was keyed (or at a
    // break of the chain): nothing can be keyed there, the line starts again.
    CMorzeLetterEntity* letter = GetCurrent();
    if (!letter) {
        RestartLine();
        return;
    }
    const std::string& signal = letter->signal;
    // The bound also covers an empty signal, which no sign can match. For "*-" at position 1 a
    // dash advances, while a dot restarts the whole line, not just this letter.
    if (static_cast<size_t>(signalPos) < signal.size() && signal[static_cast<size_t>(signalPos)] == sign)
        Advance();
    else
        RestartLine();
}

void CMiniMorzeView::Advance()
{
    CMorzeLetterEntity* letter = GetCurrent();
    if (!letter)
        return;
    // For the signal "*-" the first sign makes this 1 and returns; the second makes it 2, the
    // length, and the letter is complete.
    signalPos += 1;
    if (static_cast<size_t>(signalPos) < letter->signal.size())
        return;
    signalPos = 0;
    LogEvent("view", "%s: letter %s keyed", GetName().c_str(), letter->GetId().c_str());
    // Recorded before the keying moves on, because KeyingFrom passes over a departed letter only
    // if it is in this set.
    keyed.insert(letter->GetId());
    // Tested before the line break, so a last letter marked as ending a line does not move the
    // ruler.
    if (letter->nextId == kEnd) {
        // Every letter of the chain from the first was keyed in this view.
        CMorzeSwitchEntity* pressedKey = GetKey();
        if (pressedKey && pressedKey->GetSound() && pressedKey->GetSound()->IsPlaying())
            pressedKey->GetSound()->Stop();
        Finish();
        letter->Show(kKeyedOpacity);
        return;
    }
    if (letter->endline) {
        // The new line start is taken by name even if that letter has left: the piece still
        // carries its id, from which RestartLine can walk the chain.
        lineStart = Named(letter->nextId);
        if (CMorzeRulerEntity* shown = GetRuler())
            shown->NextLine();
    }
    letter->Show(kKeyedOpacity);
    current = KeyingFrom(letter->nextId);
}

void CMiniMorzeView::RestartLine()
{
    signalPos = 0;
    // Along the chain from the line's first letter to the letter before
    // "end" (a chain that comes back on itself walked once), every letter
    // that stands is to be keyed again; one that left keeps its keying.
    std::set<std::string> seen;
    // The walk runs to the end of the chain, not just of the line. A repeated id stops it, and so
    // does an empty start id after one step, since NextOf answers "end" for it.
    for (std::string id = lineStart.GetId(); id != kEnd && seen.insert(id).second; id = NextOf(id))
        if (CMorzeLetterEntity* letter = FindLetter(id)) {
            letter->Show(kOpenOpacity);
            // Without this, a letter that left the view after the restart would still count as
            // keyed and be passed over.
            keyed.erase(id);
        }
    // Must follow the loop, which reopens the letters. If A of the line A, B, C was keyed and then
    // left, the keying resumes at B.
    current = KeyingFrom(lineStart.GetId());
    CMorzeLetterEntity* first = GetCurrent();
    LogEvent("view", "%s: the line starts again at %s", GetName().c_str(),
             first ? first->GetId().c_str() : "no letter");
}

TPiece<CMorzeLetterEntity> CMiniMorzeView::Named(const std::string& letterId) const
{
    const auto found = letters.find(letterId);
    // An unknown name gives a piece with an empty id, which is how KeyingFrom tells it from a
    // letter that has left.
    return found != letters.end() ? found->second : TPiece<CMorzeLetterEntity>();
}

TPiece<CMorzeLetterEntity> CMiniMorzeView::KeyingFrom(std::string letterId) const
{
    std::set<std::string> seen;
    for (; letterId != kEnd && seen.insert(letterId).second; letterId = NextOf(letterId)) {
        TPiece<CMorzeLetterEntity> letter = Named(letterId);
        // In the chain A, B, C with B gone, B is passed over and C returned if B was keyed. If it
        // was not, B itself is returned: GetCurrent then gives null and each sign restarts the
        // line.
        if (letter.GetId().empty() || letter.In(*this) || !keyed.count(letterId))
            return letter;
    }
    // Reached at "end", or when a looping chain holds only letters that were keyed and have left;
    // the keying then stands at no letter.
    return {};
}

std::string CMiniMorzeView::NextOf(const std::string& letterId) const
{
    const auto found = nextIds.find(letterId);
    return found != nextIds.end() ? found->second : kEnd;
}

void CMiniMorzeView::CheckLetters() const
{
    const std::string& name = GetName();
    if (!GetKey())
        LogError("Morse-code view %s: no key (MORZEBUTTON): nothing can be keyed", name.c_str());
    bool lineBreak = false;
    for (CMorzeLetterEntity* letter : InView(letters, *this)) {
        lineBreak |= letter->endline;
        // Any other character fails the comparison in OnSign every time: "*.*" would restart the
        // line at its second sign.
        if (letter->signal.empty() || letter->signal.find_first_not_of("*-") != std::string::npos)
            LogError("Morse-code view %s: letter %s has the signal \"%s\": it can never be keyed", name.c_str(),
                     letter->GetId().c_str(), letter->signal.c_str());
    }
    if (lineBreak && !GetRuler())
        LogError("Morse-code view %s: no ruler (MORZERULER): it shows no line", name.c_str());
    std::set<const CMorzeLetterEntity*> seen;
    std::string at = firstLetter;
    // The test on the id comes before the one on the pointer, so reaching "end" is a clean finish
    // and not a missing letter. An empty first id is reported as a break.
    for (const CMorzeLetterEntity* letter = FindLetter(at); at != kEnd; letter = FindLetter(at)) {
        if (!letter) {
            LogError("Morse-code view %s: the letters break off at \"%s\", which names no letter: the message never "
                     "ends",
                     name.c_str(), at.c_str());
            return;
        }
        // Letters are remembered as they are visited: A to B and back to A is caught on the second
        // visit to A, which also keeps this loop finite.
        if (!seen.insert(letter).second) {
            LogError("Morse-code view %s: the letters come back to %s: the message never ends", name.c_str(),
                     at.c_str());
            return;
        }
        at = letter->nextId;
    }
}
