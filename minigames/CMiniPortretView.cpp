// The portrait painting puzzle ("MINIPORTRET"): a brush dipped into the
// palette's wells paints the grey regions of a portrait, each with its own
// colour; all painted, palette and brush fade and the puzzle finishes.
#include "minigames/CMiniPortretView.h"

#include <algorithm>
#include <string>
#include <vector>

#include "animation/CHighlight.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "minigames/MiniGameUtil.h"
#include "minigames/MiniGames.h"
#include "ui/IQuest.h"
#include "scene/entities/CVisual.h"

namespace {
const char* const kPaintSound = "sound/20_corridor_ring/paintbrush";
const char* const kPaletteId = "palitra";
const char* const kCleanBrushId = "kist_clear";
// The colour the skip loads the brush with.
const char* const kSolveColor = "yellow";
constexpr int kColorCount = 5;
constexpr float kHalfStroke = 0.5f;
constexpr float kFadeTime = 1;
constexpr float kWellGlow = 0.3f;
constexpr float kWellFade = 0.3f;

// The visual of a well or a brush colour: a new one over the view's picture,
// bound to the layer of that name; an empty name binds it to no layer.
CVisual* ColorVisual(IView* owner, const std::string& layer)
{
    auto* view = static_cast<CView*>(owner);
    if (!layer.empty())
        return view->NewLayerVisual(layer);
    auto* visual = new CVisual();
    visual->SetLayers(view->GetPicture());
    visual->ResetAnimator();
    return visual;
}

std::string Numbered(const char* name, int n) { return name + std::to_string(n); }
} // namespace

// ---- a region ----

CMiniPortretDrawEntity::CMiniPortretDrawEntity(TXmlNode& element, IView* owner_, CVisual* visual_,
                                               CMiniPortretView* game_)
    : CMiniGameEntity(element, owner_, visual_), color(element.GetAttribute("color")), game(game_)
{
    kind = "DRAW";
    const TVec2 p = visual ? visual->GetVector("entity.pos") : TVec2();
    const TVec2 s = visual ? visual->GetVector("size") : TVec2();
    const TVec2 tl(p.x - s.x / 2, p.y - s.y / 2), br(p.x + s.x / 2, p.y + s.y / 2);
    firstCurve = {tl, TVec2(br.x, tl.y), TVec2(br.x, p.y), p};
    secondCurve = {p, TVec2(tl.x, p.y), TVec2(tl.x, br.y), br};
}

CMiniPortretDrawEntity::~CMiniPortretDrawEntity() = default;

bool CMiniPortretDrawEntity::TryPaint(const TPoint& point)
{
    if (!visual || !visual->HitTestPixel(point))
        return false;
    CMiniPortretKistEntity* brush = game->GetBrush();
    if (!brush || !brush->current || brush->current->color != color)
        return true;
    game->painting = 1;
    if (IQuest* quest = game->GetQuest())
        quest->PlaySound(kPaintSound);
    LogEvent("view", "%s: %s painted %s", game->GetName().c_str(), id.c_str(), color.c_str());
    coverAlpha = 1;
    state = 1;
    strokeTime = 0;
    return true;
}

void CMiniPortretDrawEntity::MoveBrush(const BezierCurve& curve, float t)
{
    CMiniPortretKistEntity* brush = game->GetBrush();
    CVisual* tip = brush ? brush->CurrentVisual() : nullptr;
    if (!tip)
        return;
    TVec2 at;
    // Held at the curve's end: a long last frame would carry the brush past the corner.
    CubicBezierPoint(at, curve, std::min(t, 1.0f));
    tip->SetVector("entity.pos", at.x, at.y);
}

void CMiniPortretDrawEntity::Update(float dt)
{
    // Out of its view (in the hand) a region's stroke stands still.
    if (owner != game) {
        CEntity::Update(dt);
        return;
    }
    if (state == 1) {
        strokeTime += dt;
        float overshoot = 0;
        const bool halfDone = strokeTime >= kHalfStroke;
        if (halfDone) {
            state = 2;
            overshoot = strokeTime - kHalfStroke;
            strokeTime = kHalfStroke;
        }
        MoveBrush(firstCurve, 2 * strokeTime);
        coverAlpha = 1 - strokeTime;
        if (visual)
            visual->SetFloat("entity.trans", coverAlpha);
        if (halfDone)
            strokeTime = overshoot;
    }
    if (state == 2) {
        strokeTime += dt;
        if (strokeTime >= kHalfStroke) {
            coverAlpha = 0;
            state = 3;
            game->painting = 0;
            game->CheckPainted();
        }
        MoveBrush(secondCurve, 2 * strokeTime);
        if (coverAlpha != 0)
            coverAlpha = kHalfStroke - strokeTime;
        if (visual)
            visual->SetFloat("entity.trans", coverAlpha);
    }
    CEntity::Update(dt);
}

// ---- the palette ----

SPortretWell::~SPortretWell() = default;

CMiniPortretPalitraEntity::CMiniPortretPalitraEntity(TXmlNode& element, IView* owner_, CVisual* visual_,
                                                     CMiniPortretView* game_)
    : CMiniGameEntity(element, owner_, visual_), game(game_)
{
    kind = "PALITRA";
    for (int n = 1; n <= kColorCount; ++n) {
        const std::string color = element.GetAttribute(Numbered("color", n).c_str());
        if (wells.count(color))
            continue;
        auto well = std::make_unique<SPortretWell>();
        well->visual.reset(ColorVisual(owner, element.GetAttribute(Numbered("palitra", n).c_str())));
        well->highlight = std::make_unique<CHighlight>(kWellGlow, kWellFade, kWellFade);
        well->visual->AttachHighlight(well->highlight.get());
        well->color = color;
        wells[color] = std::move(well);
    }
}

CMiniPortretPalitraEntity::~CMiniPortretPalitraEntity() = default;

void CMiniPortretPalitraEntity::Draw()
{
    if (!draw)
        return;
    CEntity::Draw();
    // A well's glow is drawn by its sprite.
    for (auto& [color, well] : wells)
        well->visual->Render();
}

void CMiniPortretPalitraEntity::Update(float dt)
{
    CEntity::Update(dt);
    for (auto& [color, well] : wells) {
        well->visual->Update(dt);
        well->highlight->Update(dt);
    }
}

bool CMiniPortretPalitraEntity::HoverWells(const TPoint& point)
{
    for (auto& [color, well] : wells) {
        if (well->visual->HitTestPixel(point)) {
            FollowHover(*well->highlight, well->hovered, true);
            return true;
        }
        FollowHover(*well->highlight, well->hovered, false);
    }
    return false;
}

bool CMiniPortretPalitraEntity::PickColor(const TPoint& point)
{
    bool picked = false;
    CMiniPortretKistEntity* brush = game->GetBrush();
    for (auto& [color, well] : wells) {
        const bool hit = well->visual->HitTestPixel(point);
        FollowHover(*well->highlight, well->hovered, hit);
        if (!hit)
            continue;
        picked = true;
        if (!brush)
            continue;
        brush->SetColor(well->color);
        if (CVisual* tip = brush->CurrentVisual())
            tip->SetVector("entity.pos", static_cast<float>(point.x), static_cast<float>(point.y));
    }
    return picked;
}

void CMiniPortretPalitraEntity::SetTrans(float alpha)
{
    if (visual)
        visual->SetFloat("entity.trans", alpha);
    for (auto& [color, well] : wells)
        well->visual->SetFloat("entity.trans", alpha);
}

// ---- the brush ----

CMiniPortretKistEntity::CMiniPortretKistEntity(TXmlNode& element, IView* owner_, CVisual* visual_)
    : CMiniGameEntity(element, owner_, visual_)
{
    kind = "KIST";
    const TPoint pivot = ReadPivot();
    const float cx = static_cast<float>(pivot.x), cy = static_cast<float>(pivot.y);
    for (int n = 1; n <= kColorCount; ++n) {
        const std::string color = element.GetAttribute(Numbered("color", n).c_str());
        if (colors.count(color))
            continue;
        auto entry = std::make_unique<SPortretBrushColor>();
        entry->visual.reset(ColorVisual(owner, element.GetAttribute(Numbered("palitra", n).c_str())));
        entry->visual->SetVector("entity.center", cx, cy);
        entry->color = color;
        colors[color] = std::move(entry);
    }
    if (visual)
        visual->SetVector("entity.center", cx, cy);
}

CMiniPortretKistEntity::~CMiniPortretKistEntity() = default;

void CMiniPortretKistEntity::Draw()
{
    if (!draw)
        return;
    if (current)
        current->visual->Render();
    else
        CEntity::Draw();
}

void CMiniPortretKistEntity::Update(float dt)
{
    if (current)
        current->visual->Update(dt);
    else
        CEntity::Update(dt);
}

void CMiniPortretKistEntity::SetColor(const std::string& name)
{
    const auto found = colors.find(name);
    current = found != colors.end() ? found->second.get() : nullptr;
}

bool CMiniPortretKistEntity::FollowCursor(const TPoint& point)
{
    if (!draw)
        return false;
    CVisual* shown = current ? current->visual.get() : visual.get();
    if (shown)
        shown->SetVector("entity.pos", static_cast<float>(point.x), static_cast<float>(point.y));
    return true;
}

// ---- the view ----

CMiniPortretView::CMiniPortretView(TXmlNode& element, IQuest* quest) : CMiniGame(element, quest)
{
    kind = "MINIPORTRET";
    CMiniGame::Load(element);
    if (!GetPalette() || !GetBrush())
        LogError("portrait view %s: no %s: the brush can never be loaded", GetName().c_str(),
                 !GetPalette() ? "palette (PALITRA)" : "brush (KIST)");
    if (regions.empty())
        LogError("portrait view %s: no regions (DRAW): nothing to paint", GetName().c_str());
    if (IsWon()) {
        // Solved: the portrait shows painted, without palette and brush.
        if (auto* board = SafeCast<CMiniPortretPalitraEntity>(FindEntity(kPaletteId)))
            board->SetValue("draw", "false");
        if (auto* clean = SafeCast<CMiniPortretKistEntity>(FindEntity(kCleanBrushId)))
            clean->SetValue("draw", "false");
        for (CMiniPortretDrawEntity* region : InView(regions, *this))
            if (region->state == 0)
                region->SetValue("draw", "false");
    } else if (InitFlag) {
        CMiniGame::Init();
    }
}

CMiniPortretView::~CMiniPortretView() = default;

CView* CreateMiniPortretView(TXmlNode& element, IQuest* quest) { return new CMiniPortretView(element, quest); }

void CMiniPortretView::CreateEntity(TXmlNode& element)
{
    if (element.IsName("DRAW")) {
        auto* region = MakePuzzleEntity<CMiniPortretDrawEntity>(*this, element, this);
        regions[region->GetId()] = TPiece<CMiniPortretDrawEntity>(region);
    } else if (element.IsName("PALITRA")) {
        palette = MakePuzzleEntity<CMiniPortretPalitraEntity>(*this, element, this);
    } else if (element.IsName("KIST")) {
        brush = MakePuzzleEntity<CMiniPortretKistEntity>(*this, element);
    }
}

bool CMiniPortretView::OnMouseMove(int x, int y)
{
    CView::OnMouseMove(x, y);
    if (!InitFlag || IsWon() || painting || fading)
        return true;
    const TPoint point(x, y);
    if (CMiniPortretPalitraEntity* wells = GetPalette())
        wells->HoverWells(point);
    if (CMiniPortretKistEntity* shown = GetBrush())
        shown->FollowCursor(point);
    return true;
}

bool CMiniPortretView::OnMouseDown(int x, int y)
{
    CView::OnMouseDown(x, y);
    // Once solved the input stops, also after a skip left the regions unpainted.
    if (!InitFlag || fading || IsWon())
        return true;
    const TPoint point(x, y);
    if (CMiniPortretPalitraEntity* wells = GetPalette(); wells && wells->PickColor(point))
        return true;
    // Every unpainted region under the point, not only the first: overlapping
    // regions of one colour are painted together, and a stroke still running
    // does not hold the click back.
    for (CMiniPortretDrawEntity* region : InView(regions, *this))
        if (region->state == 0)
            region->TryPaint(point);
    // The click that starts the last stroke wins: no stroke stops once begun,
    // and a quit, a save or a kill during the strokes and the fade keeps it.
    const std::vector<CMiniPortretDrawEntity*> shown = InView(regions, *this);
    if (!regions.empty() && AllInView(regions, *this) &&
        std::none_of(shown.begin(), shown.end(), [](const CMiniPortretDrawEntity* r) { return r->state == 0; }))
        DecideWin();
    return true;
}

void CMiniPortretView::Update(float dt)
{
    if (fading) {
        fadeTime += dt;
        if (fadeTime >= kFadeTime) {
            fadeTime = kFadeTime;
            fading = false;
            Finish();
        }
    }
    // A stroke whose region has left the view ends with it.
    if (painting && std::none_of(regions.begin(), regions.end(), [this](const auto& region) {
            const CMiniPortretDrawEntity* shown = region.second.In(*this);
            return shown && (shown->state == 1 || shown->state == 2);
        }))
        painting = 0;
    fadeAlpha = kFadeTime - fadeTime;
    CMiniPortretKistEntity* shown = GetBrush();
    if (CVisual* tip = shown ? shown->CurrentVisual() : nullptr)
        tip->SetFloat("entity.trans", fadeAlpha);
    if (CMiniPortretPalitraEntity* wells = GetPalette())
        wells->SetTrans(fadeAlpha);
    CView::Update(dt);
}

void CMiniPortretView::Solve()
{
    fadeTime = 0;
    if (CMiniPortretKistEntity* shown = GetBrush())
        shown->SetColor(kSolveColor);
    fading = true;
}

bool CMiniPortretView::OnSkip()
{
    // A skip while palette and brush fade (the portrait won) does not start the fade over.
    if (!fading)
        Solve();
    return false;
}

bool CMiniPortretView::PlayEnding(bool fastForward)
{
    if (!fastForward)
        return false;
    SolveAtOnce(10, 0.5f);
    return true;
}

void CMiniPortretView::CheckPainted()
{
    if (!AllInView(regions, *this))
        return;
    for (CMiniPortretDrawEntity* region : InView(regions, *this))
        if (region->state != 3)
            return;
    // Won at once, and kept so (a save while palette and brush fade builds
    // the portrait painted); the puzzle finishes when they have faded.
    DecideWin();
    fading = true;
    LogEvent("view", "%s: every region painted", GetName().c_str());
}
