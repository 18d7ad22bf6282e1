// The spyglass puzzle: a picture panned behind a lens and focused plane by plane.
#include "minigames/CMiniSpyGlassView.h"

#include <cmath>

#include "animation/CHighlight.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "engine/window/IPointerHold.h"
#include "engine/window/TCursorManager.h"
#include "engine/window/TWindowManager.h"
#include "minigames/MiniGameUtil.h"
#include "minigames/MiniGames.h"
#include "scene/entities/CVisual.h"

namespace {
// The three planes the slider drives: far, middle and near.
const char* const kPlaneFar = "plan_1_1";
const char* const kPlaneMiddle = "plan_2_1";
const char* const kPlaneNear = "plan_3_1";
const char* const kClickArea = "click_area";
// The opacity of the sharp pieces at focus 0 and 0.5 (first half), 0.5 and 1 (second half).
constexpr float kSharpKeys[4] = {0, 0.12f, 0.12f, 1.0f};
constexpr float kGlowLevel = 0.5f;
constexpr float kGlowFade = 0.2f;

// Without a cursor manager nothing happens, so callers need no check of their own.
void SetCursor(const char* mode)
{
    if (CursorManager)
        CursorManager->SetCursorMode(mode);
}
} // namespace

// ---- CMiniSpyGlassLayerEntity ----

CMiniSpyGlassLayerEntity::CMiniSpyGlassLayerEntity(TXmlNode& element, IView* owner_, CVisual* visual_)
    : CMiniGameEntity(element, owner_, visual_)
{
    kind = "LAYER";
    const std::string idd = GetValue("idd");
    // Only a "piece" of exactly "4" takes four parts. Anything else stops the loop on reaching
    // "_3" and leaves two.
    const bool four = GetValue("piece") == "4";
    for (const char* part : {"_1", "_2", "_3", "_4"}) {
        if (!four && (part[1] == '3' || part[1] == '4'))
            break;
        // A part whose layer is missing is skipped alone; the rest of the picture is still built.
        if (auto piece = MakePart(idd + part, pieceStarts))
            pieces.push_back(std::move(piece));
        if (auto blur = MakePart(idd + part + "_blur", blurStarts))
            blurs.push_back(std::move(blur));
    }
}

CMiniSpyGlassLayerEntity::~CMiniSpyGlassLayerEntity() = default;

// Hands the new visual to the caller, or null when the owner is no view or its picture lacks the
// layer. The start is recorded only on success, so each list of starts keeps the length and order
// of its list of visuals; SetPan relies on that to pair them by index.
std::unique_ptr<CVisual> CMiniSpyGlassLayerEntity::MakePart(const std::string& layer, std::vector<TVec2>& starts)
{
    auto* view = SafeCast<CView>(owner);
    if (!view || !view->GetPicture() || !view->GetPicture()->FindLayer(layer)) {
        LogErrorOnce("spyglass %s: no layer %s: that part of the picture is left out",
                     owner ? owner->GetName().c_str() : "", layer.c_str());
        return nullptr;
    }
    std::unique_ptr<CVisual> part(view->NewLayerVisual(layer));
    starts.push_back(part->GetVector("entity.pos"));
    return part;
}

// Blurs go first: the sharp pieces lie over them, so a faint piece lets its blur show through.
void CMiniSpyGlassLayerEntity::Draw()
{
    for (const auto& blur : blurs)
        blur->Render();
    for (const auto& piece : pieces)
        piece->Render();
}

void CMiniSpyGlassLayerEntity::Update(float dt)
{
    for (const auto& blur : blurs)
        blur->Update(dt);
    for (const auto& piece : pieces)
        piece->Update(dt);
}

// Two straight runs through the keys: slow up to the middle, steep after it. A focus of 0.25 gives
// c = 0.5 and an opacity of 0.06; 0.5 gives 0.12; 0.75 gives 0.5 * 0.12 + 0.5 * 1 = 0.56.
float CMiniSpyGlassLayerEntity::SharpAlpha(float v)
{
    if (v <= 0.5f) {
        const float c = 2 * v;
        return (1 - c) * kSharpKeys[0] + c * kSharpKeys[1];
    }
    const float c = 2 * (v - 0.5f);
    return (1 - c) * kSharpKeys[2] + c * kSharpKeys[3];
}

// Only the sharp pieces change their opacity; the blurs beneath keep theirs.
void CMiniSpyGlassLayerEntity::SetFocus(float v)
{
    const float alpha = SharpAlpha(v);
    for (const auto& piece : pieces)
        piece->SetFloat("entity.trans", alpha);
}

// The pan is the whole offset from the recorded starts, not a step from the present place, so
// repeated calls do not add up.
void CMiniSpyGlassLayerEntity::SetPan(float x, float y)
{
    for (size_t i = 0; i < pieces.size(); ++i)
        pieces[i]->SetVector("entity.pos", pieceStarts[i].x + x, pieceStarts[i].y + y);
    for (size_t i = 0; i < blurs.size(); ++i)
        blurs[i]->SetVector("entity.pos", blurStarts[i].x + x, blurStarts[i].y + y);
}

// ---- CMiniSpyGlassSliderEntity ----

CMiniSpyGlassSliderEntity::CMiniSpyGlassSliderEntity(TXmlNode& element, IView* owner_, CVisual* visual_)
    : CMiniGameEntity(element, owner_, visual_),
      highlight(std::make_unique<CHighlight>(kGlowLevel, kGlowFade, kGlowFade))
{
    kind = "SLIDER";
    // The place the knob is built at is the end of value 0; "x_max", "y_max" is the end of value
    // 1.
    start = visual ? visual->GetVector("entity.pos") : TVec2();
    end = TVec2(static_cast<float>(ReadNumber(*this, "x_max", kCoordinateRange)),
                static_cast<float>(ReadNumber(*this, "y_max", kCoordinateRange)));
    if (end.x == start.x)
        LogError("spyglass slider %s: its run from x %g to x_max %g is empty: it only jumps to its ends", id.c_str(),
                 static_cast<double>(start.x), static_cast<double>(end.x));
    if (visual)
        visual->AttachHighlight(highlight.get());
    if (auto* view = SafeCast<CView>(owner))
        clickArea.reset(view->NewLayerVisual(kClickArea));
}

CMiniSpyGlassSliderEntity::~CMiniSpyGlassSliderEntity() = default;

void CMiniSpyGlassSliderEntity::Update(float dt)
{
    CEntity::Update(dt);
    highlight->Update(dt);
}

bool CMiniSpyGlassSliderEntity::Hover(const TPoint& point)
{
    return FollowHover(*highlight, hovered, visual && visual->HitTestPixel(point));
}

// True starts a drag in the view. A press on the knob itself leaves it where it is, while one on
// the click area first brings the knob to the point.
bool CMiniSpyGlassSliderEntity::Press(const TPoint& point)
{
    if (visual && visual->HitTestPixel(point))
        return true;
    if (!clickArea || !clickArea->HitTestPixel(point))
        return false;
    DragTo(point);
    return true;
}

// Only the x of the point counts; Place derives the y. On a run from 100 to 300, a point at 150
// gives 0.25, and points beyond either end give 0 or 1.
void CMiniSpyGlassSliderEntity::DragTo(const TPoint& point)
{
    const float x = static_cast<float>(point.x);
    if (x < start.x)
        value = 0;
    else if (x > end.x)
        value = 1;
    else
        // An empty run (end at start) takes the point as its end.
        value = end.x > start.x ? (x - start.x) / (end.x - start.x) : 1;
    Place();
}

// The value is not clamped here: outside 0 to 1 the knob would leave its run.
void CMiniSpyGlassSliderEntity::SetValue(float v)
{
    value = v;
    Place();
}

// Moves the knob along the straight line between its ends and hands the same value to the view, so
// the knob and the focus change together.
void CMiniSpyGlassSliderEntity::Place()
{
    if (visual)
        visual->SetVector("entity.pos", start.x + value * (end.x - start.x), start.y + value * (end.y - start.y));
    if (auto* view = SafeCast<CMiniSpyGlassView>(owner))
        view->SetFocus(value);
}

// ---- CMiniSpyGlassView ----

CMiniSpyGlassView::CMiniSpyGlassView(TXmlNode& element, IQuest* quest) : CMiniGame(element, quest)
{
    kind = "MINISPYGLASSVIEW";
    CMiniGame::Load(element);
    // Focus 0 shows the near plane sharp and the other two blurred. This comes after the load
    // because it reaches only layers already registered.
    SetFocus(0);
    ApplyPan(TVec2());
    // A solved puzzle shows its picture found and focused.
    if (IsWon()) {
        LogEvent("view", "%s is built solved", GetName().c_str());
        SolveAtOnce();
    }
}

// A view destroyed in the middle of a pan must still give the pointer back.
CMiniSpyGlassView::~CMiniSpyGlassView() { EndDrag(); }

CView* CreateMiniSpyGlassView(TXmlNode& element, IQuest* quest) { return new CMiniSpyGlassView(element, quest); }

// ---- view ----

void CMiniSpyGlassView::CreateEntity(TXmlNode& element)
{
    if (element.IsName("LAYER")) {
        auto* layer = MakePuzzleEntity<CMiniSpyGlassLayerEntity>(*this, element);
        // A later layer of the same id takes over the entry, and only that one is then focused and
        // panned.
        layers[layer->GetId()] = TPiece<CMiniSpyGlassLayerEntity>(layer);
    } else if (element.IsName("SLIDER")) {
        slider = MakePuzzleEntity<CMiniSpyGlassSliderEntity>(*this, element);
    }
}

// The drag mode is 0 for none, 1 for the knob and 2 for panning. The slider is asked first; a
// press it does not take starts a pan, wherever it falls.
bool CMiniSpyGlassView::OnMouseDown(int x, int y)
{
    CView::OnMouseDown(x, y);
    if (DoneFlag || dragMode != 0)
        return true;
    if (CMiniSpyGlassSliderEntity* knob = GetSlider(); knob && knob->Press(TPoint(x, y))) {
        dragMode = 1;
        return true;
    }
    pressed = true;
    dragMode = 2;
    SetCursor("none");
    // The starting point for PanMotion when the pointer turns out not to be held.
    anchor = TPoint(x, y);
    if (PointerHold) {
        PointerHold->HoldPointer(true);
        holding = true;
        // Only what the pointer does from now on moves the picture.
        if (WindowManager)
            WindowManager->TakeHeldMotion();
    }
    return true;
}

bool CMiniSpyGlassView::OnMouseUp(int x, int y)
{
    CView::OnMouseUp(x, y);
    // Only the place is judged here; the drag itself is ended by Update.
    CheckPan();
    return true;
}

bool CMiniSpyGlassView::OnMouseMove(int x, int y)
{
    CView::OnMouseMove(x, y);
    if (DoneFlag)
        return true;
    CMiniSpyGlassSliderEntity* knob = GetSlider();
    if (dragMode == 0 && knob)
        knob->Hover(TPoint(x, y));
    else if (dragMode == 1 && knob)
        knob->DragTo(TPoint(x, y));
    if (dragMode != 2)
        return true;
    SetCursor("none");
    const TPoint d = PanMotion(x, y);
    if (d.x == 0 && d.y == 0)
        return true;
    ApplyPan(TVec2(pan.x + static_cast<float>(d.x), pan.y + static_cast<float>(d.y)));
    return true;
}

// Gives the motion since the last call. Without a hold the anchor moves along, so no distance
// counts twice: from anchor (100, 100) a mouse at (104, 97) gives (4, -3), and the next motion is
// measured from there.
TPoint CMiniSpyGlassView::PanMotion(int x, int y)
{
    if (holding && PointerHold && PointerHold->IsPointerHeld())
        return WindowManager ? WindowManager->TakeHeldMotion() : TPoint();
    // Nothing holds the pointer: the picture follows the mouse itself.
    const TPoint d(x - anchor.x, y - anchor.y);
    anchor = TPoint(x, y);
    return d;
}

void CMiniSpyGlassView::Update(float dt)
{
    CView::Update(dt);
    // The button is polled, so a drag also ends when its release never reaches OnMouseUp.
    if (dragMode != 0 && WindowManager && !WindowManager->IsLeftDown()) {
        SetCursor("default");
        pressed = false;
        dragMode = 0;
        EndDrag();
    }
    if (!solving)
        return;
    // The cap keeps a long frame from carrying the glide past its end.
    solveTime = std::fmin(solveTime + dt, kSolveSeconds);
    const float t = 2 * solveTime;
    // The knob passes its value on to SetFocus through Place; without a knob the focus is set
    // directly. From 0.4 to 1, t = 0.5 gives 0.7.
    if (CMiniSpyGlassSliderEntity* knob = GetSlider())
        knob->SetValue((1 - t) * solveFocusFrom + t * solveFocusTo);
    else
        SetFocus((1 - t) * solveFocusFrom + t * solveFocusTo);
    ApplyPan(solvePanTo * t + solvePanFrom * (1 - t));
    if (solveTime >= kSolveSeconds) {
        // Cleared before finishing, so the next update does not run the glide again.
        solving = false;
        Finish();
    }
}

void CMiniSpyGlassView::OnClose()
{
    EndDrag();
    CMiniGame::OnClose();
}

// Called from several places, in any order: the flag makes a repeated call do nothing and releases
// only a hold this view took.
void CMiniSpyGlassView::EndDrag()
{
    if (!holding)
        return;
    holding = false;
    if (PointerHold)
        PointerHold->HoldPointer(false);
}

// ---- puzzle ----

void CMiniSpyGlassView::CheckPan()
{
    LogEvent("view", "%s pan %g %g focus %.2f", GetName().c_str(), static_cast<double>(pan.x),
             static_cast<double>(pan.y), static_cast<double>(focus));
    if (DoneFlag)
        return;
    // Each axis is tested by itself, bounds included, so the window is a square. The focus plays
    // no part, as the glide brings it to 1 anyway.
    if (pan.x >= kSolveX - kSolveWindow && pan.x <= kSolveX + kSolveWindow && pan.y >= kSolveY - kSolveWindow &&
        pan.y <= kSolveY + kSolveWindow) {
        // Found: won, whatever frame of the glide the program ends at.
        DecideWin();
        StartGlide();
    }
}

void CMiniSpyGlassView::Solve() { StartGlide(); }

// Starts from wherever the knob and the picture are now, so nothing jumps. Update does the moving
// and calls Finish at the end.
void CMiniSpyGlassView::StartGlide()
{
    if (!solving)
        LogEvent("view", "%s found: the picture glides into place", GetName().c_str());
    solving = true;
    solveTime = 0;
    CMiniSpyGlassSliderEntity* knob = GetSlider();
    solveFocusFrom = knob ? knob->GetSliderValue() : focus;
    solveFocusTo = 1;
    solvePanFrom = pan;
    solvePanTo = TVec2(kSolveX, kSolveY);
}

bool CMiniSpyGlassView::PlayEnding(bool fastForward)
{
    if (!fastForward)
        return false;
    SolveAtOnce();
    return true;
}

// Takes the same glide as a found picture; the game is finished when that ends, not by this call.
bool CMiniSpyGlassView::OnSkip()
{
    Solve();
    return false;
}

// The planes take turns: near is sharpest at 0, middle at 0.5, far at 1. At 0.25 far gets 0.25,
// middle 0.5 and near 0.75, which SharpAlpha turns into opacities of 0.06, 0.12 and 0.56.
void CMiniSpyGlassView::SetFocus(float f)
{
    focus = f;
    if (CMiniSpyGlassLayerEntity* plane = FindLayer(kPlaneFar))
        plane->SetFocus(f);
    if (CMiniSpyGlassLayerEntity* plane = FindLayer(kPlaneMiddle))
        plane->SetFocus(f <= 0.5f ? 2 * f : 2 * (1 - f));
    if (CMiniSpyGlassLayerEntity* plane = FindLayer(kPlaneNear))
        plane->SetFocus(1 - f);
}

void CMiniSpyGlassView::ApplyPan(TVec2 to)
{
    // The clamped pan is what is kept, so motion beyond the limit is dropped and moving back takes
    // effect at once.
    pan = TVec2(std::fmax(-kPanLimit, std::fmin(to.x, kPanLimit)), std::fmax(-kPanLimit, std::fmin(to.y, kPanLimit)));
    for (CMiniSpyGlassLayerEntity* layer : InView(layers, *this))
        layer->SetPan(pan.x, pan.y);
}

CMiniSpyGlassLayerEntity* CMiniSpyGlassView::FindLayer(const std::string& id)
{
    return FindInView(layers, id, *this);
}
