// The electric-lamp puzzle: lamps lit one after another along the wires.
#include "minigames/CElectroLampView.h"

#include <algorithm>
#include <set>

#include "engine/assets/TLayeredImage.h"
#include "engine/audio/TSound.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "minigames/MiniGameUtil.h"
#include "minigames/MiniGames.h"
#include "scene/entities/CTextEntity.h"
#include "scene/entities/CVisual.h"
#include "views/effects/CMiniFinish.h"

namespace {
// The lamp that must be lit last.
const char* const kEndLamp = "end";
// Brightness speeds (per second) and levels of the lit picture.
constexpr float kDarkFadeIn = 4, kDarkFadeOut = 3;
// At 1.9 a second the lamp "end" takes about a quarter of a second (0.5 / 1.9) to reach its
// glimmer, and as long to lose it.
constexpr float kEndSpeed = 1.9f;
constexpr float kPulseSpeed = 0.9f;
constexpr float kLitSpeed = 2;
// The ceiling for a lamp that is not lit. It stays below kFull so that a glimmering lamp can be
// told from a lit one.
constexpr float kGlimmer = 0.5f;
constexpr float kFull = 1;
} // namespace

// ---- lamp ----

CElectroLampEntity::CElectroLampEntity(TXmlNode& element, IView* owner_, CVisual* visual_, CElectroLampView& game)
    : CMiniGameEntity(element, owner_, visual_), view(game), lampId(id)
{
    kind = "ELECTROLAMP";
    litVisual.reset(view.NewLayerVisual(id + "_l"));
    // The glow starts hidden. This value is also what ShownBrightness reads back, so the first
    // fade starts from 0.
    litVisual->SetFloat("entity.trans", 0);
    sound = view.NewSound(view.GetSoundName());
}

CElectroLampEntity::~CElectroLampEntity() = default;

// The order of the tests matters: a lit lamp must take the click before CanLight is asked, and the
// board is checked only after Light has changed the state. True means the click was taken, even
// when it only put the board back.
bool CElectroLampEntity::OnClick(int x, int y)
{
    if (!view.IsInit() || !HitTest(TPoint(x, y)))
        return false;
    if (state == kLit)
        return true;
    if (!CanLight()) {
        LogEvent("view", "%s: lamp %s is not joined to the lamp lit last: reset", view.GetName().c_str(), id.c_str());
        view.Reset();
        return true;
    }
    Light();
    CMiniGame::RestartSound(sound.get(), view.GetSoundName());
    // "end" lit before the others puts the board back in the same click.
    if (!view.CheckLamps() && IsEnd()) {
        LogEvent("view", "%s: lamp end lit too early: reset", view.GetName().c_str());
        view.Reset();
    }
    return true;
}

void CElectroLampEntity::Draw()
{
    CEntity::Draw();
    litVisual->Render();
}

void CElectroLampEntity::Update(float dt)
{
    UpdateBrightness(dt);
    CEntity::Update(dt);
    litVisual->Update(dt);
}

// Moves the level one frame on by the rules of the state and writes it to the lit visual. Every
// step is clamped, so a long frame cannot overshoot 0, kGlimmer or kFull.
void CElectroLampEntity::UpdateBrightness(float dt)
{
    switch (state) {
    case kDark:
        if (fadingUp)
            brightness = std::min(brightness + kDarkFadeIn * dt, kGlimmer);
        if (fadingDown)
            brightness = std::max(brightness - kDarkFadeOut * dt, 0.0f);
        break;
    case kReachable:
        // For "end" the level follows the mouse alone; the fade flags have no say while it is
        // reachable.
        if (IsEnd()) {
            brightness = hovered ? std::min(brightness + kEndSpeed * dt, kGlimmer)
                                 : std::max(brightness - kEndSpeed * dt, 0.0f);
        } else if (fadingUp) {
            // The two flags take turns: at 0.5 the rise hands over to the fall, and at 0 the fall
            // hands back. With both flags false the level would stand still.
            brightness += kPulseSpeed * dt;
            if (brightness > kGlimmer) {
                brightness = kGlimmer;
                // Under the mouse the lamp holds its glimmer.
                if (!hovered) {
                    fadingUp = false;
                    fadingDown = true;
                }
            }
        } else if (fadingDown) {
            brightness -= kPulseSpeed * dt;
            if (brightness < 0) {
                brightness = 0;
                fadingDown = false;
                fadingUp = true;
            }
        }
        break;
    // A lamp lit at a glimmer of 0.5 is at full brightness after 0.25 s, one lit from 0 after half
    // a second.
    case kLit:
        if (brightness < kFull)
            brightness = std::min(brightness + kLitSpeed * dt, kFull);
        break;
    }
    ShowBrightness();
}

// Has to be called for misses too, since only a miss ends the hover.
bool CElectroLampEntity::OnViewHover(int x, int y)
{
    const bool hit = HitTest(TPoint(x, y));
    if (hit) {
        hovered = true;
        // Turns a falling pulse round at once. The lamp then climbs to 0.5 and stays there until
        // the mouse leaves; after that the next Update finds the level over the ceiling and starts
        // the fall again.
        if (state == kReachable) {
            fadingDown = false;
            fadingUp = true;
        }
        return true;
    }
    if (hovered) {
        hovered = false;
        if (IsEnd())
            fadingDown = true;
    }
    if (state == kDark && fadingUp) {
        fadingUp = false;
        fadingDown = true;
    }
    return false;
}

void CElectroLampEntity::AddNeighbour(const std::string& lampId_, CElectroWireEntity* wire)
{
    neighbours.emplace(lampId_, wire);
}

bool CElectroLampEntity::IsEnd() const { return lampId == kEndLamp; }

// With no lamp lit last any lamp may begin the chain, which happens when no lamp has the default
// lamp's id. Otherwise the lamp must have been marked reachable by the lamp lit last.
bool CElectroLampEntity::CanLight() const { return !view.GetLastLit() || state != kDark; }

// Does not ask CanLight, so Load and OnSkip can light lamps in list order whether they are joined
// or not. A wire then lights only where a lamp is joined to the one lit just before it.
void CElectroLampEntity::Light()
{
    if (CElectroLampEntity* before = view.GetLastLit()) {
        if (CElectroWireEntity* wire = FindInView(neighbours, before->lampId, view))
            wire->SetLit(true);
        // Must come before this lamp's own neighbours are marked. If A is joined to B and C, and B
        // to C, lighting B after A first darkens C as a neighbour of A and then makes it reachable
        // again as a neighbour of B.
        before->UnmarkNeighbours();
    }
    view.SetLastLit(this);
    LogEvent("view", "%s: lamp %s lit", view.GetName().c_str(), id.c_str());
    view.MarkReachable(neighbours);
    state = kLit;
    fadingUp = true;
    fadingDown = false;
    // The fade goes on from the level on screen, so the glow does not jump when the state changes.
    brightness = ShownBrightness();
}

void CElectroLampEntity::MarkReachable()
{
    // A lit lamp joined to the new one keeps its state; otherwise the chain would put out lamps
    // already won.
    if (state == kLit)
        return;
    state = kReachable;
    brightness = ShownBrightness();
    // "end" does not pulse: it only brightens under the mouse.
    if (!IsEnd()) {
        fadingUp = true;
        fadingDown = false;
    }
}

void CElectroLampEntity::UnmarkReachable()
{
    // Lit neighbours are left alone, so only the choices not taken go dark.
    if (state != kReachable)
        return;
    Extinguish();
}

void CElectroLampEntity::UnmarkNeighbours() { view.UnmarkReachable(neighbours); }

// The glow is not cut off but fades in Update: from full brightness it is gone after a third of a
// second. The view's last lit lamp is not touched here; Reset clears it.
void CElectroLampEntity::Extinguish()
{
    state = kDark;
    fadingUp = false;
    fadingDown = true;
    brightness = ShownBrightness();
}

float CElectroLampEntity::ShownBrightness() const { return litVisual->GetFloat("entity.trans"); }

void CElectroLampEntity::ShowBrightness() { litVisual->SetFloat("entity.trans", brightness); }

// ---- wire ----

CElectroWireEntity::CElectroWireEntity(TXmlNode& element, IView* owner_, CVisual* visual_)
    : CMiniGameEntity(element, owner_, visual_)
{
    kind = "ELECTROWIRE";
    SetLit(false);
}

// The visual's "entity.trans" is the only record of the lit state, so a wire without a visual
// never counts as lit.
void CElectroWireEntity::SetLit(bool lit)
{
    if (visual)
        visual->SetFloat("entity.trans", lit ? 1.0f : 0.0f);
}

bool CElectroWireEntity::IsLit() { return visual && visual->GetFloat("entity.trans") > 0; }

// ---- reset button ----

CElectroButtonEntity::CElectroButtonEntity(TXmlNode& element, IView* owner_, CVisual* visual_, CElectroLampView& game)
    : CMiniGameEntity(element, owner_, visual_), view(game)
{
    kind = "RESETBUTTON";
    overVisual.reset(view.NewLayerVisual(id + "_over"));
    // Until the mouse comes over it the button shows its plain picture.
    overVisual->SetFloat("entity.trans", 0);
    const std::string captionLayer = element.GetAttribute("defModel");
    const TLayerItem* layer = view.GetPicture() ? view.GetPicture()->FindLayer(captionLayer) : nullptr;
    if (!layer) {
        LogError("electric-lamp view %s: no caption layer \"%s\" for the reset button %s: it has no caption",
                 view.GetName().c_str(), captionLayer.c_str(), id.c_str());
        // The caption stays null, which Draw and Update allow for; the button itself still works.
        return;
    }
    caption.reset(MakeTextEntity(element, &view, *layer));
}

CElectroButtonEntity::~CElectroButtonEntity() = default;

bool CElectroButtonEntity::OnViewClick(int x, int y)
{
    if (!visual || !visual->HitTestBox(TPoint(x, y)))
        return false;
    // The over picture goes out as the answer to the click and comes back with the next mouse move
    // inside the box.
    overVisual->SetFloat("entity.trans", 0);
    LogEvent("view", "%s: the reset button starts the board again", view.GetName().c_str());
    view.Reset();
    return true;
}

bool CElectroButtonEntity::OnViewHover(int x, int y)
{
    const bool inside = visual && visual->HitTestBox(TPoint(x, y));
    overVisual->SetFloat("entity.trans", inside ? 1.0f : 0.0f);
    return inside;
}

// The order is that of the layers: the over picture covers the plain one, and the caption stays
// readable on top.
void CElectroButtonEntity::Draw()
{
    CEntity::Draw();
    overVisual->Render();
    if (caption)
        caption->Draw();
}

void CElectroButtonEntity::Update(float dt)
{
    CEntity::Update(dt);
    overVisual->Update(dt);
    if (caption)
        caption->Update(dt);
}

// ---- view ----

CElectroLampView::CElectroLampView(TXmlNode& element, IQuest* quest) : CMiniGame(element, quest)
{
    kind = "ELELAMPGAMEVIEW";
    // Must be read before Load, because each lamp asks for GetSoundName in its constructor.
    sound = element.GetAttribute("sound");
    if (sound.empty())
        LogError("electric-lamp view %s: no sound: the lamps light silently", GetName().c_str());
    CElectroLampView::Load(element);
}

CElectroLampView::~CElectroLampView() = default;

CView* CreateElectroLampView(TXmlNode& element, IQuest* quest) { return new CElectroLampView(element, quest); }

void CElectroLampView::Init()
{
    CMiniGame::Init();
    for (CElectroLampEntity* lamp : InView(lamps, *this))
        if (lamp->GetId() == outLamp) {
            lamp->SetValue("draw", "true");
            break;
        }
    // A board won before this build was built all lit: starting it would put
    // out every lamp but the first.
    if (!IsWon())
        Reset();
}

// The base's loading makes the lamps and wires through CreateEntity. The neighbours are joined
// only afterwards, so a wire may stand before its lamps in the element.
void CElectroLampView::Load(TXmlNode& element)
{
    defaultLamp = element.GetAttribute("default_lamp");
    outLamp = element.GetAttribute("out_lamp");
    CMiniGame::Load(element);
    const std::vector<CElectroLampEntity*> present = InView(lamps, *this);
    // Each wire is stored once but has to work both ways: the pair (a, b) gives lamp a the
    // neighbour b and lamp b the neighbour a, with the same wire.
    for (const auto& [pair, wire] : wires) {
        for (CElectroLampEntity* lamp : present)
            if (lamp->GetId() == pair.first)
                lamp->AddNeighbour(pair.second, wire.GetRaw());
        for (CElectroLampEntity* lamp : present)
            if (lamp->GetId() == pair.second)
                lamp->AddNeighbour(pair.first, wire.GetRaw());
    }
    // Complete, or won before this build (it completes when it opens): all lit.
    if (GetValue("is_complete") == "true" || IsWon()) {
        for (CElectroLampEntity* lamp : present)
            lamp->Light();
    } else if (InitFlag) {
        // Started but not finished: the chain begins again at the default lamp. Before the start
        // every lamp stays dark.
        for (CElectroLampEntity* lamp : present)
            if (lamp->GetId() == defaultLamp)
                lamp->Light();
    }
    const auto lit = std::count_if(present.begin(), present.end(),
                                   [](auto* lamp) { return lamp->GetState() == CElectroLampEntity::kLit; });
    LogEvent("view", "%s: %d of %zu lamps lit", GetName().c_str(), static_cast<int>(lit), lamps.size());
}

void CElectroLampView::CreateEntity(TXmlNode& element)
{
    if (element.IsName("ELECTROLAMP")) {
        lamps.push_back(MakePuzzleEntity<CElectroLampEntity>(*this, element, *this));
    } else if (element.IsName("ELECTROWIRE")) {
        // The pair is ordered, so (a, b) and (b, a) are both kept in the map. AddNeighbour then
        // keeps the wire that comes first in map order, here the one of (a, b).
        auto* wire = MakePuzzleEntity<CElectroWireEntity>(*this, element);
        // A second wire between the same two lamps is drawn but never lights.
        wires.emplace(std::make_pair(element.GetAttribute("l1"), element.GetAttribute("l2")), wire);
    } else if (element.IsName("RESETBUTTON")) {
        button = MakePuzzleEntity<CElectroButtonEntity>(*this, element, *this);
    }
}

bool CElectroLampView::OnMouseDown(int x, int y)
{
    CView::OnMouseDown(x, y);
    // Not while the completion burst plays: the board it shows is the solved one.
    if (CElectroButtonEntity* reset = GetButton(); InitFlag && !DoneFlag && reset && !CurrentMiniFinish)
        reset->OnViewClick(x, y);
    return true;
}

bool CElectroLampView::OnMouseMove(int x, int y)
{
    CView::OnMouseMove(x, y);
    if (!InitFlag)
        return true;
    // Every lamp gets every move, without stopping at the first hit, so that the lamp the mouse
    // has left learns of it.
    for (CElectroLampEntity* lamp : InView(lamps, *this))
        lamp->OnViewHover(x, y);
    if (CElectroButtonEntity* reset = GetButton())
        reset->OnViewHover(x, y);
    return true;
}

bool CElectroLampView::Finish()
{
    // Set only when the base reports the game finished; Load reads it to show the whole board lit.
    if (CMiniGame::Finish())
        SetValue("is_complete", "true");
    return true;
}

bool CElectroLampView::OnSkip()
{
    // Goes round OnClick and CheckLamps, so nothing here finishes the game or resets the board
    // over an early "end".
    for (CElectroLampEntity* lamp : InView(lamps, *this))
        lamp->Light();
    return true;
}

void CElectroLampView::Reset()
{
    const std::vector<CElectroLampEntity*> present = InView(lamps, *this);
    for (CElectroLampEntity* lamp : present)
        lamp->Extinguish();
    for (CElectroWireEntity* wire : InView(wires, *this))
        wire->SetLit(false);
    // Must be cleared before Light: otherwise the old last lamp would count as the one before the
    // default lamp, and a wire between the two would light on a fresh board.
    lastLit = nullptr;
    auto first = std::find_if(present.begin(), present.end(), [this](auto* lamp) { return lamp->GetId() == defaultLamp; });
    if (first != present.end())
        (*first)->Light();
}

bool CElectroLampView::CheckLamps()
{
    // A lamp that has left the view is never lit: the board is never whole.
    const std::vector<CElectroLampEntity*> present = InView(lamps, *this);
    const auto lit = std::count_if(present.begin(), present.end(),
                                   [](auto* lamp) { return lamp->GetState() == CElectroLampEntity::kLit; });
    // Compared with all the lamps made, not with those present: of five lamps with one gone, four
    // lit are not enough.
    if (static_cast<size_t>(lit) != lamps.size())
        return false;
    Finish();
    return true;
}

void CElectroLampView::MarkReachable(const std::map<std::string, TPiece<CElectroWireEntity>>& ids)
{
    // One walk over the lamps for all the ids: the first lamp of each id.
    std::set<std::string> marked;
    for (CElectroLampEntity* lamp : InView(lamps, *this))
        if (ids.count(lamp->GetId()) && marked.insert(lamp->GetId()).second)
            lamp->MarkReachable();
}

// Unlike the marking, this goes to every lamp of an id; those not reachable ignore it.
void CElectroLampView::UnmarkReachable(const std::map<std::string, TPiece<CElectroWireEntity>>& ids)
{
    for (CElectroLampEntity* lamp : InView(lamps, *this))
        if (ids.count(lamp->GetId()))
            lamp->UnmarkReachable();
}
