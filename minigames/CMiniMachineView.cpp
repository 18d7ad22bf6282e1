// The typing-machine puzzle: the player types a text on the machine's keys,
// the carriage stepping along the line; then the machine returns, feeds the
// paper, reveals the whole text in one sweep and feeds once more.
#include "minigames/CMiniMachineView.h"

#include <vector>

#include "animation/CHighlight.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "engine/util/TRandom.h"
#include "minigames/MiniGameUtil.h"
#include "minigames/MiniGames.h"
#include "scene/entities/CTextEntity.h"
#include "scene/entities/CVisual.h"
#include "ui/IQuest.h"

namespace {
const char* const kPressedSuffix = "_@";
const char* const kHitPrefix = "_";
const char* const kBlowSuffix = "b";
const char* const kTextToType = "tecst_dla_nabora";
const char* const kRightSound = "runa_print_correct";
const char* const kWrongSound = "runa_print_incorrect";
// A key stays down this long; a press meanwhile does nothing.
constexpr float kPressSeconds = 0.15f;
// A key's glow.
constexpr float kGlowLevel = 0.3f, kGlowFade = 0.2f;
// A puff: the nozzle's picture, the blow, the nozzle's picture again.
constexpr float kBeforeBlow = 0.07f, kBlowSeconds = 0.1f, kAfterBlow = 0.07f;
// The carriage's travel either side of the middle, and the two paper feeds.
constexpr float kCarriageHalfTravel = 181, kLineFeed = -45, kLastFeed = -70;
// During the sweep a random nozzle puffs this often.
constexpr float kSweepPuff = 0.05f;
// A solved machine plays its ending through in this many updates of a second while it is made.
constexpr int kSolvedUpdates = 10;
constexpr float kSolvedStep = 1.0f;

// Inside the rectangle, its right and bottom edges excluded.
bool Inside(const TRect& rect, const TPoint& point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// The right edge of a text quad shown up to v of its width, and its texture u.
float RightEdge(const CText::SQuadEdges& edges, float v) { return edges.left + v * (edges.right - edges.left); }
float RightU(const CText::SQuadEdges& edges, float v) { return edges.uLeft + v * (edges.uRight - edges.uLeft); }
} // namespace

// ---- key ----

CMiniMachineButtonEntity::CMiniMachineButtonEntity(TXmlNode& element, CMiniMachineView* game_, CVisual* visual_,
                                                   CVisual* pressed_)
    : CMiniGameEntity(element, game_, visual_),
      letter(id),
      nozzle(element.GetAttribute("soplo")),
      pressedVisual(pressed_),
      highlight(std::make_unique<CHighlight>(kGlowLevel, kGlowFade, kGlowFade)),
      game(game_)
{
    kind = "BUTTON";
    if (visual)
        visual->AttachHighlight(highlight.get());
    if (const TLayerItem* layer = game->GetPicture() ? game->GetPicture()->FindLayer(kHitPrefix + id) : nullptr)
        hitRect = layer->GetRect();
    else
        LogError("machine view %s: key %s has no layer %s%s: it cannot be pressed", game->GetName().c_str(),
                 id.c_str(), kHitPrefix, id.c_str());
}

CMiniMachineButtonEntity::~CMiniMachineButtonEntity() = default;

void CMiniMachineButtonEntity::Draw()
{
    CEntity::Draw();
    // The key's own sprite draws the glow while it is shown; while the
    // pressed picture stands in for it the glow is drawn here.
    if (pressed)
        highlight->Render();
}

void CMiniMachineButtonEntity::Update(float dt)
{
    if (pressed) {
        pressTime += dt;
        if (pressTime >= kPressSeconds) {
            std::swap(visual, pressedVisual);
            pressed = false;
            hovered = false;
        }
    }
    CEntity::Update(dt);
    highlight->Update(dt);
}

bool CMiniMachineButtonEntity::Press(const TPoint& point)
{
    if (!Inside(hitRect, point))
        return false;
    if (pressed)
        return true;
    std::swap(visual, pressedVisual);
    pressed = true;
    highlight->SetLit(false);
    pressTime = 0;
    LogEvent("view", "%s: key %s", game->GetName().c_str(), letter.c_str());
    if (game->CheckLetter(letter))
        game->PuffNozzle(nozzle);
    return true;
}

bool CMiniMachineButtonEntity::Hover(const TPoint& point)
{
    const bool over = Inside(hitRect, point);
    // A pressed key does not take the hover.
    if (over && pressed)
        return true;
    return FollowHover(*highlight, hovered, over);
}

// ---- nozzle ----

CMiniMachineSoploEntity::CMiniMachineSoploEntity(TXmlNode& element, IView* owner_, CVisual* visual_, CVisual* blow)
    : CMiniGameEntity(element, owner_, visual_), blowVisual(blow)
{
    kind = "SOPLO";
}

CMiniMachineSoploEntity::~CMiniMachineSoploEntity() = default;

void CMiniMachineSoploEntity::Draw()
{
    if (state == 1 || state == 3)
        CEntity::Draw();
    else if (state == 2 && blowVisual)
        blowVisual->Render();
}

void CMiniMachineSoploEntity::Update(float dt)
{
    if (state == 0)
        return;
    timer += dt;
    if (state == 2 && blowVisual)
        blowVisual->Update(dt);
    const float limit = state == 1 ? kBeforeBlow : state == 2 ? kBlowSeconds : kAfterBlow;
    if (timer >= limit) {
        state = (state + 1) % 4;
        timer = 0;
    }
    if (state == 1 || state == 3)
        CEntity::Update(dt);
}

void CMiniMachineSoploEntity::Puff()
{
    state = 1;
    timer = 0;
}

// ---- printer ----

CMiniMachinePrinterEntity::CMiniMachinePrinterEntity(TXmlNode& element, CMiniMachineView* game_, CVisual* visual_,
                                                     CVisual* paper)
    : CMiniGameEntity(element, game_, visual_), paperVisual(paper), game(game_)
{
    kind = "PRINTER";
    if (visual)
        printerBase = visual->GetVector("entity.pos");
    if (paperVisual)
        paperBase = paperVisual->GetVector("entity.pos");
    ReadLetters(element);
}

CMiniMachinePrinterEntity::~CMiniMachinePrinterEntity() = default;

void CMiniMachinePrinterEntity::ReadLetters(TXmlNode& element)
{
    TXmlNode* child = nullptr;
    element.RestartChildren();
    while (element.NextChild(&child)) {
        if (!child->IsName("LETTER"))
            continue;
        ++length;
        const int index = ReadWhole(*game, *child, "id", kCoordinateRange);
        if (letters.count(index)) {
            LogError("machine printer %s: a second letter %d: left out", id.c_str(), index);
            continue;
        }
        SMachineLetter& letter = letters[index];
        letter.tex = child->GetAttribute("tex");
        letter.key = child->GetAttribute("char");
        letter.glyph.reset(game->NewLayerVisual(letter.tex));
        letter.base = letter.glyph->GetVector("entity.pos");
    }
    if (length == 0)
        LogError("machine printer %s: no letters: there is nothing to type", id.c_str());
    // The letters are typed by index from 0: the first index missing stops the typing there.
    for (int i = 0; i < length; ++i)
        if (!letters.count(i)) {
            LogError("machine printer %s: no letter %d of %d: the text cannot be typed past it", id.c_str(), i,
                     length);
            break;
        }
}

void CMiniMachinePrinterEntity::Draw()
{
    CEntity::Draw();
    if (paperVisual)
        paperVisual->Render();
    for (auto& [index, letter] : letters)
        if (index >= 0 && index < typed)
            letter.glyph->Render();
}

void CMiniMachinePrinterEntity::Update(float dt)
{
    // Out of its view (in the hand) the printer stands still and ends nothing.
    if (owner != game) {
        CEntity::Update(dt);
        return;
    }
    if (state == 1) {
        carriage += dt * static_cast<float>(direction);
        if ((direction >= 0 && carriage >= target) || (direction < 0 && carriage <= target)) {
            carriage = target;
            direction = 0;
            state = 0;
            if (typed >= length)
                game->SetEndingStep(1);
        }
        ApplyOffset(CarriageOffset(carriage), offset.y);
    }
    if (state == 2) {
        carriage -= dt;
        if (carriage <= target) {
            state = 0;
            carriage = target;
            game->SetEndingStep(3);
        }
        ApplyOffset(CarriageOffset(carriage), offset.y);
    }
    if (state == 3) {
        feed += dt;
        if (feed >= 1) {
            state = 0;
            feed = 1;
            game->SetEndingStep(5);
        }
        ApplyOffset(offset.x, feed * kLineFeed);
    }
    if (state == 4) {
        carriage += dt;
        puffTimer += dt;
        if (puffTimer >= kSweepPuff) {
            puffTimer = 0;
            game->PuffRandomNozzle();
        }
        if (carriage >= target) {
            state = 5;
            carriage = target;
            target = 0.5f;
        }
        if (CMiniMachineExtTextEntity* text = game->GetTextEntity())
            text->SetProgress(carriage);
        ApplyOffset(CarriageOffset(carriage), offset.y);
    }
    if (state == 5) {
        carriage -= dt;
        if (target >= carriage) {
            state = 6;
            carriage = target;
            feed = 0;
        }
        ApplyOffset(CarriageOffset(carriage), offset.y);
    }
    if (state == 6) {
        feed += dt;
        const bool fed = feed >= 1;
        if (fed)
            state = 7;
        ApplyOffset(offset.x, feed * kLastFeed + kLineFeed);
        // Last: the finish may run the view's scripts.
        if (fed) {
            LogEvent("view", "%s: the machine has printed", game->GetName().c_str());
            game->Finish();
        }
    }
    CEntity::Update(dt);
    if (paperVisual)
        paperVisual->Update(dt);
    for (auto& [index, letter] : letters)
        if (index >= 0 && index < typed)
            letter.glyph->Update(dt);
}

void CMiniMachinePrinterEntity::Save(TXmlNode& element)
{
    CMiniGameEntity::Save(element);
    for (const auto& [index, letter] : letters)
        if (TXmlNode* child = element.AddChild("LETTER")) {
            child->AddAttribute("id", IntToString(index));
            child->AddAttribute("tex", letter.tex);
            child->AddAttribute("char", letter.key);
        }
    element.Flush();
}

bool CMiniMachinePrinterEntity::CheckLetter(const std::string& key)
{
    const auto next = letters.find(typed);
    if (typed < length && next != letters.end() && key == next->second.key) {
        ++typed;
        state = 1;
        direction = 1;
        target = carriage + 1.0f / static_cast<float>(length);
        if (IQuest* quest = game->GetQuest())
            quest->PlaySound(kRightSound);
        LogEvent("view", "%s: typed %d of %d", game->GetName().c_str(), typed, length);
        return true;
    }
    if (IQuest* quest = game->GetQuest())
        quest->PlaySound(kWrongSound);
    return false;
}

float CMiniMachinePrinterEntity::CarriageOffset(float carriage)
{
    return (1 - carriage) * 2 * kCarriageHalfTravel - kCarriageHalfTravel;
}

void CMiniMachinePrinterEntity::ApplyOffset(float x, float y)
{
    offset = TVec2(x, y);
    if (visual)
        visual->SetVector("entity.pos", printerBase.x + x, printerBase.y);
    if (paperVisual)
        paperVisual->SetVector("entity.pos", paperBase.x + x, paperBase.y + y);
    for (auto& [index, letter] : letters)
        letter.glyph->SetVector("entity.pos", letter.base.x + x, letter.base.y + y);
    if (CMiniMachineExtTextEntity* text = game->GetTextEntity())
        text->SetOffset(offset);
}

// ---- revealed text ----

CMiniMachineExtTextEntity::CMiniMachineExtTextEntity(TXmlNode& element, IView* owner_, CVisual* visual_,
                                                     const TLayerItem* layer)
    : CMiniGameEntity(element, owner_, visual_)
{
    kind = "TEXTPROGRESS";
    if (!layer) {
        LogError("machine text %s: no layer %s: no text is revealed", id.c_str(), id.c_str());
        return;
    }
    text.reset(MakeTextEntity(element, owner_, *layer));
    if (CVisual* shown = text->GetVisual())
        base = shown->GetVector("entity.pos");
    if (CText* model = GetText())
        edges = model->GetQuadEdges();
    SetProgress(0);
}

CMiniMachineExtTextEntity::~CMiniMachineExtTextEntity() = default;

void CMiniMachineExtTextEntity::Draw()
{
    if (text)
        text->Draw();
}

void CMiniMachineExtTextEntity::Update(float dt)
{
    if (!text)
        return;
    text->Update(dt);
    // A new rendering (after a lost device) makes the whole quad again: its
    // edges are taken anew and the text is cut again where it was.
    if (CText* model = GetText()) {
        const CText::SQuadEdges now = model->GetQuadEdges();
        if (now.right != RightEdge(edges, progress) || now.uRight != RightU(edges, progress)) {
            edges = now;
            SetProgress(progress);
        }
    }
}

CText* CMiniMachineExtTextEntity::GetText() const
{
    auto* shown = text ? SafeCast<CTextVisual>(text->GetVisual()) : nullptr;
    return shown ? shown->GetText() : nullptr;
}

void CMiniMachineExtTextEntity::SetProgress(float v)
{
    progress = v;
    if (CText* model = GetText())
        model->SetQuadRightEdge(RightEdge(edges, v), RightU(edges, v));
}

void CMiniMachineExtTextEntity::SetOffset(const TVec2& by)
{
    if (CVisual* shown = text ? text->GetVisual() : nullptr)
        shown->SetVector("entity.pos", base.x + by.x, base.y + by.y);
}

// ---- view ----

CMiniMachineView::CMiniMachineView(TXmlNode& element, IQuest* quest) : CMiniGame(element, quest)
{
    kind = "MINIMACHINEVIEW";
    CMiniGame::Load(element);
    CheckParts();
    if (IsInit())
        Init();
    if (IsWon()) {
        // The typing is not saved, but a solved machine has printed its whole
        // text: without this its typed line came back blank.
        if (CMiniMachinePrinterEntity* p = GetPrinter())
            p->typed = p->length;
        endingStep = 1;
        PlayAtOnce(kSolvedUpdates, kSolvedStep);
    }
}

CMiniMachineView::~CMiniMachineView()
{
    keys.clear();
    nozzles.clear();
}

CView* CreateMiniMachineView(TXmlNode& element, IQuest* quest) { return new CMiniMachineView(element, quest); }

void CMiniMachineView::CheckParts()
{
    if (!GetPrinter())
        LogError("machine view %s: no printer (PRINTER): nothing is typed and a skip finishes at once",
                 GetName().c_str());
    for (CMiniMachineButtonEntity* key : InView(keys, *this))
        if (!FindNozzle(key->nozzle))
            LogError("machine view %s: key %s names the nozzle \"%s\", which is not there: it puffs nothing",
                     GetName().c_str(), key->GetId().c_str(), key->nozzle.c_str());
}

void CMiniMachineView::Init()
{
    CMiniGame::Init();
    // A machine in its ending prints on to its end: started again (its
    // script does so at every opening until it is done), the carriage would
    // run back to the line's start and the ending would never end.
    CMiniMachinePrinterEntity* p = endingStep != 0 ? nullptr : GetPrinter();
    if (p) {
        p->target = 0;
        p->state = 1;
        p->direction = -1;
        p->typed = 0;
    }
    if (quest) {
        quest->SetValue(kTextToType, "draw", "true");
        quest->SetValue(kTextToType, "pick", "false");
    }
}

void CMiniMachineView::CreateEntity(TXmlNode& element)
{
    const std::string id = element.GetAttribute("id");
    if (element.IsName("BUTTON")) {
        auto* key = new CMiniMachineButtonEntity(element, this, NewLayerVisual(id), NewLayerVisual(id + kPressedSuffix));
        AdoptPuzzleEntity(*this, *key, &element);
        keys[id] = TPiece<CMiniMachineButtonEntity>(key);
    } else if (element.IsName("SOPLO")) {
        nozzles[id] = TPiece<CMiniMachineSoploEntity>(
            MakePuzzleEntity<CMiniMachineSoploEntity>(*this, element, NewLayerVisual(id + kBlowSuffix)));
    } else if (element.IsName("PRINTER")) {
        if (GetPrinter())
            LogError("machine view %s: a second printer %s: it takes the first one's place", GetName().c_str(),
                     id.c_str());
        auto* made = new CMiniMachinePrinterEntity(element, this, NewLayerVisual(id),
                                                   NewLayerVisual(element.GetAttribute("paper")));
        AdoptPuzzleEntity(*this, *made, &element);
        printer = made;
    } else if (element.IsName("TEXTPROGRESS")) {
        const TLayerItem* layer = picture ? picture->FindLayer(id) : nullptr;
        textEntity = MakePuzzleEntity<CMiniMachineExtTextEntity>(*this, element, layer);
    }
}

bool CMiniMachineView::OnMouseDown(int x, int y)
{
    CView::OnMouseDown(x, y);
    if (!Typing())
        return true;
    const TPoint point(x, y);
    for (CMiniMachineButtonEntity* key : InView(keys, *this))
        if (key->Press(point))
            break;
    return true;
}

bool CMiniMachineView::OnMouseMove(int x, int y)
{
    CView::OnMouseMove(x, y);
    if (!Typing())
        return true;
    const TPoint point(x, y);
    for (CMiniMachineButtonEntity* key : InView(keys, *this))
        if (key->Hover(point))
            break;
    return true;
}

void CMiniMachineView::Update(float dt)
{
    CView::Update(dt);
    CMiniMachinePrinterEntity* p = GetPrinter();
    if (!p) {
        // The carriage left while the ending played (the win decided): the
        // ending cannot move it any more and completes without it.
        if (endingStep != 0)
            EndWithoutCarriage();
        return;
    }
    if (endingStep == 1) {
        endingStep = 2;
        p->target = 0;
        p->state = 2;
        p->direction = -1;
    } else if (endingStep == 3) {
        endingStep = 4;
        p->feed = 0;
        p->state = 3;
    } else if (endingStep == 5) {
        endingStep = 6;
        p->target = 1.0f;
        p->state = 4;
    }
}

void CMiniMachineView::EndWithoutCarriage()
{
    if (CMiniMachineExtTextEntity* text = GetTextEntity())
        text->SetProgress(1);
    if (CanFinish())
        LogEvent("view", "%s: the ending goes on without its carriage", GetName().c_str());
    FinishWhenWon(true);
}

bool CMiniMachineView::OnSkip()
{
    // Without a printer there is no ending to play: the caller finishes at once.
    if (!GetPrinter())
        return true;
    // A second skip while the ending plays would start it over, the paper
    // dropping back a line: the ending already under way goes on.
    if (endingStep == 0)
        endingStep = 1;
    return false;
}

bool CMiniMachineView::CheckLetter(const std::string& key)
{
    CMiniMachinePrinterEntity* p = GetPrinter();
    const bool right = p && p->CheckLetter(key);
    // The last right letter wins the puzzle. The design finishes it only at
    // the end of the print-out, some four seconds later, and saves no typing:
    // a quit, a save or a kill meanwhile lost the win. It is kept from here.
    if (right && p->typed >= p->length)
        DecideWin();
    return right;
}

void CMiniMachineView::PuffNozzle(const std::string& id)
{
    if (CMiniMachineSoploEntity* nozzle = FindNozzle(id))
        nozzle->Puff();
}

void CMiniMachineView::PuffRandomNozzle()
{
    std::vector<CMiniMachineSoploEntity*> all = InView(nozzles, *this);
    if (!all.empty())
        all[static_cast<size_t>(RandIndex(static_cast<int>(all.size())))]->Puff();
}

CMiniMachineButtonEntity* CMiniMachineView::FindKey(const std::string& id) const
{
    return FindInView(keys, id, *this);
}

CMiniMachineSoploEntity* CMiniMachineView::FindNozzle(const std::string& id) const
{
    return FindInView(nozzles, id, *this);
}
