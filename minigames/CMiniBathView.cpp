// The bath-pipe puzzle: turning pipe pieces until the water runs without a leak.
#include "minigames/CMiniBathView.h"

#include <algorithm>
#include <cmath>

#include "animation/CHighlight.h"
#include "engine/data/XmlSource.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "minigames/MiniGameUtil.h"
#include "minigames/MiniGames.h"
#include "scene/entities/CVisual.h"
#include "scene/particles/CParticleEmitter.h"
#include "scene/particles/CParticleGizmo.h"
#include "scene/particles/CParticleSystem.h"

namespace {
// The code turns three-way pipe pieces and follows the water through them by a depth-first walk
// over marks kept in the pieces. Building the view turns the pieces at random, unless the puzzle
// is already won, and traces the water once. A click shifts a piece's openings at once and tests
// for the win, while the picture catches up frame by frame and the spurts change when the turn
// ends. Each trace has to clear the marks and the leak count first, because the walk reads the
// marks to tell reached openings from unreached ones.
const char* const kSource = "tube_9";
const char* const kGoal = "tube_25";
const char* const kDrain = "end";
const char* const kLeakFile = "effects/minibath_effect_particle.xml";
const char* const kLeakNames[3] = {"Smoke_0", "Smoke_1", "Smoke_2"};
constexpr float kGlowLevel = 0.5f;
constexpr float kGlowFade = 0.2f;

// The two other openings of k, in increasing order.
void Others(int k, int& a, int& b)
{
    // For k = 0 this gives 1 and 2, for k = 1 it gives 0 and 2, and for k = 2 it gives 0 and 1.
    a = k == 0 ? 1 : 0;
    b = k == 2 ? 1 : 2;
}
} // namespace

// ---- CMiniBathRotatorEntity ----

CMiniBathRotatorEntity::CMiniBathRotatorEntity(TXmlNode& element, IView* owner_, CVisual* visual_)
    : CMiniGameEntity(element, owner_, visual_), glow(std::make_unique<CHighlight>(kGlowLevel, kGlowFade, kGlowFade))
{
    kind = "ROTATOR";
    for (int i = 0; i < 3; ++i) {
        opening[i] = GetValue("s" + std::to_string(i)) == "1";
        neighbour[i] = GetValue("slot" + std::to_string(i) + "rot");
    }
    // Anything but "1", a missing value included, makes a type 2 piece, which is the type 1
    // triangle turned by half a turn.
    type = GetValue("type") == "1" ? 1 : 2;
    if (visual)
        visual->AttachHighlight(glow.get());
    if (!visual || !visual->GetCachedPos())
        return;
    // The pivot moves from the picture's middle to the triangle's middle; the
    // picture stays where it was.
    const TVec2 size = visual->GetCachedSize() ? *visual->GetCachedSize() : TVec2();
    // In an equilateral triangle with an upright side of length size.y, the middle lies size.y /
    // sqrt(3) from each corner. A picture 173 high gives r of about 99.9, so a type 1 piece pivots
    // 99 pixels from its left edge, while type 2 measures r from the right edge. Without a cached
    // position r stays 0 and the leak points fall on the piece's own position.
    r = size.y / std::sqrt(3.0f);
    const TVec2 pivot(static_cast<float>(TruncToInt(type == 1 ? r : size.x - r)),
                      static_cast<float>(TruncToInt(size.y * 0.5f)));
    const TVec2 pos = *visual->GetCachedPos();
    visual->SetVector("entity.center", pivot.x, pivot.y);
    // The position is that of the pivot, so it has to move along with it. With x = 200, a width of
    // 150 and a pivot at 100, the left edge is at 125 and the new x is 225.
    visual->SetPos(TruncToInt(pos.x - size.x * 0.5f + pivot.x), TruncToInt(pos.y - size.y * 0.5f + pivot.y));
}

CMiniBathRotatorEntity::~CMiniBathRotatorEntity() = default;

// Openings 1, 0, 0 become 0, 0, 1. The neighbours do not shift, since they belong to the fixed
// sides of the slot and not to the piece.
void CMiniBathRotatorEntity::ShiftOpenings()
{
    const bool first = opening[0];
    opening[0] = opening[1];
    opening[1] = opening[2];
    opening[2] = first;
}

void CMiniBathRotatorEntity::Turn()
{
    ShiftOpenings();
    turnCount = (turnCount + 1) % 3;
    // The next animated turn sweeps on from here.
    progress = static_cast<float>(turnCount) / 3;
    if (visual)
        visual->SetFloat("entity.angle", progress * kFullTurn);
}

void CMiniBathRotatorEntity::StartTurn()
{
    ShiftOpenings();
    // The count may stand at 3 until Update ends the turn and sets it back to 0. Call this for a
    // still piece, as the click handler does: Update tests for exactly 3, and a second call in
    // mid-turn could carry the count past it.
    ++turnCount;
    turning = true;
}

void CMiniBathRotatorEntity::Update(float dt)
{
    if (turning) {
        progress += dt;
        // Progress is measured in full turns and grows by dt, so the three stops are 1/3, 2/3 and
        // 1. Clamping to the stop keeps a long frame from overshooting it.
        const float end = static_cast<float>(turnCount) / 3;
        if (progress >= end) {
            progress = end;
            turning = false;
            if (turnCount == 3) {
                turnCount = 0;
                progress = 0;
            }
        }
        if (visual)
            visual->SetFloat("entity.angle", progress * kFullTurn);
        // The spurts wait for the picture to come to rest. Other pieces may still be turning, and
        // the trace then already uses their new openings.
        if (!turning)
            if (auto* view = SafeCast<CMiniBathView>(owner))
                view->TraceFlow();
    }
    CEntity::Update(dt);
    glow->Update(dt);
    for (const auto& system : leakSystem)
        if (system)
            system->Update(dt);
}

void CMiniBathRotatorEntity::ResetTrace()
{
    for (int i = 0; i < 3; ++i) {
        leak[i] = false;
        // The marks are -1 for closed, 0 for open but unreached, 1 where water came in and 2 where
        // it went out.
        state[i] = opening[i] ? 0 : -1;
    }
}

int CMiniBathRotatorEntity::Enter(CMiniBathView& view, int k, int depth)
{
    if (state[k] == -1)
        return -1;
    // Water that meets an opening it has already passed ends its walk here without a leak, which
    // is what makes loops of pipes terminate.
    if (state[k] > 0)
        return 0;
    state[k] = 1;
    if (depth > CMiniBathView::kMaxTraceDepth) {
        LogErrorOnce("bath %s: the pipes run deeper than %d pieces: the water is followed no further",
                     view.GetName().c_str(), CMiniBathView::kMaxTraceDepth);
        return 0;
    }
    int others[2];
    Others(k, others[0], others[1]);
    for (int j : others) {
        CMiniBathRotatorEntity* next = view.FindPiece(neighbour[j]);
        if (!opening[j] || state[j] != 0 || !next)
            continue;
        // The mark must be set before the walk goes on, so that water coming back through this
        // opening is stopped, and so that the second loop does not take it for an open end.
        state[j] = 2;
        // Facing pieces join at openings of the same number, so the neighbour is entered through j
        // as well. An answer of -1 means a closed wall there, and the leak is counted on this
        // side.
        if (next->Enter(view, j, depth + 1) == -1) {
            leak[j] = true;
            view.AddLeak();
        }
    }
    for (int j : others) {
        // What is still 0 here is open with no piece beside it. A piece entered at 0, with a
        // closed wall facing opening 1 and nothing beside opening 2, gets one leak from each loop.
        if (state[j] != 0 || view.FindPiece(neighbour[j]))
            continue;
        // The drain: no leak where the water came in through opening 1.
        if (k == 1 && j == 2 && neighbour[j] == kDrain)
            continue;
        leak[j] = true;
        view.AddLeak();
    }
    return 0;
}

TVec2 CMiniBathRotatorEntity::LeakPoint(int i) const
{
    const TVec2 at = visual ? visual->GetVector("entity.pos") : TVec2();
    // The sign flips both offsets for type 2. With r = 100, opening 0 of type 1 spurts 32 to the
    // left and 47 further along y, and that of type 2 spurts 32 to the right and 47 back.
    const float side = type == 1 ? 1.0f : -1.0f;
    switch (i) {
    case 0: return TVec2(at.x - side * 0.32f * r, at.y + side * 0.47f * r);
    case 1: return TVec2(at.x + side * 0.5f * r, at.y);
    default: return TVec2(at.x - side * 0.32f * r, at.y - side * 0.47f * r);
    }
}

void CMiniBathRotatorEntity::ShowLeaks()
{
    for (int i = 0; i < 3; ++i) {
        if (!leak[i]) {
            leakSystem[i].reset();
            continue;
        }
        // An opening that leaks on keeps its running spurt, which would otherwise start afresh at
        // every trace.
        if (leakSystem[i])
            continue;
        TXmlNode description;
        LoadXmlNode(kLeakFile, description);
        TXmlNode* first = nullptr;
        description.RestartChildren();
        if (!description.NextChild(&first)) {
            LogErrorOnce("bath: %s has no particle description: the leaks do not spurt", kLeakFile);
            continue;
        }
        auto system = std::make_unique<CParticleSystem>(visual ? visual->GetAnimator() : nullptr, kLeakNames[i]);
        system->LoadXml(*first);
        const TVec2 at = LeakPoint(i);
        if (system->GetEmitter() && system->GetEmitter()->GetSource())
            system->GetEmitter()->GetSource()->SetPos(at.x, at.y);
        leakSystem[i] = std::move(system);
    }
}

void CMiniBathRotatorEntity::RenderLeaks()
{
    for (const auto& system : leakSystem)
        if (system)
            system->Render();
}

bool CMiniBathRotatorEntity::HitPixel(int x, int y) { return visual && visual->HitTestPixel(TPoint(x, y)); }

float CMiniBathRotatorEntity::GetHighlightLevel() const { return glow->glowLevel; }

void CMiniBathRotatorEntity::SetHover(bool over) { FollowHover(*glow, hover, over); }

// ---- CMiniBathView ----

CMiniBathView::CMiniBathView(TXmlNode& element, IQuest* quest) : CMiniGame(element, quest)
{
    kind = "MINIBATHVIEW";
    CMiniGame::Load(element);
    randomTurns = ReadWhole(*this, "randomize", kTurnsRange);
    // A solved puzzle (or one won before this build) is shown solved: its
    // pieces keep the description's turns.
    const bool won = IsWon();
    if (won)
        LogEvent("view", "%s is built solved", GetName().c_str());
    else
        Randomise();
    bool whole = Trace();
    // Random turns that happen to lead the water through would finish an
    // untouched puzzle: the tap's piece turns on once more.
    CMiniBathRotatorEntity* source = FindPiece(kSource);
    // With no random turns, a description that already leads the water through is finished at
    // once. The extra turn may also leave the flow whole, as with a source open on all three
    // sides, so the result is taken from a second trace.
    if (whole && !won && randomTurns > 0 && source) {
        source->Turn();
        whole = Trace();
    }
    if (whole)
        Finish();
}

CMiniBathView::~CMiniBathView() = default;

CView* CreateMiniBathView(TXmlNode& element, IQuest* quest) { return new CMiniBathView(element, quest); }

// ---- view ----

void CMiniBathView::CreateEntity(TXmlNode& element)
{
    if (!element.IsName("ROTATOR"))
        return;
    auto* piece = MakePuzzleEntity<CMiniBathRotatorEntity>(*this, element);
    // A second piece with the same id takes over the entry, and lookups and traces then see just
    // the later one.
    pieces[piece->GetId()] = piece;
    inOrder.clear();
}

bool CMiniBathView::OnMouseDown(int x, int y)
{
    CView::OnMouseDown(x, y);
    // A solved network stays as it was solved.
    if (DoneFlag)
        return true;
    for (CMiniBathRotatorEntity* piece : InView(pieces, *this))
        if (!piece->IsTurning() && piece->HitPixel(x, y)) {
            piece->StartTurn();
            // Its openings have turned already: when the water runs through
            // them, this click wins, and the turn that follows cannot lose it.
            if (Flows())
                DecideWin();
            break;
        }
    return true;
}

bool CMiniBathView::OnMouseMove(int x, int y)
{
    CView::OnMouseMove(x, y);
    // Every move tests every piece: the pieces are walked in a list of their
    // own, not through the map's nodes.
    if (inOrder.size() != pieces.size()) {
        inOrder.clear();
        // Adding to a std::map does not move its nodes, so these addresses stay valid. Each entry
        // is still asked on every move whether its piece stands in the view.
        for (const auto& entry : pieces)
            inOrder.push_back(&entry.second);
    }
    bool found = false;
    for (const TPiece<CMiniBathRotatorEntity>* item : inOrder) {
        CMiniBathRotatorEntity* piece = item->In(*this);
        if (!piece)
            continue;
        const bool still = !piece->IsTurning();
        if (!found && still && piece->HitPixel(x, y)) {
            piece->SetHover(true);
            found = true;
        } else if (still || found) {
            // A turning piece before the one hit keeps its glow.
            piece->SetHover(false);
        }
    }
    return true;
}

void CMiniBathView::DrawView()
{
    CView::DrawView();
    for (CMiniBathRotatorEntity* piece : InView(pieces, *this))
        piece->RenderLeaks();
}

void CMiniBathView::Randomise()
{
    TurnAtRandom(pieces, randomTurns, [](CMiniBathRotatorEntity& piece) { piece.Turn(); });
    if (EventLogEnabled()) {
        std::string turned;
        for (CMiniBathRotatorEntity* piece : InView(pieces, *this))
            if (piece->GetTurnCount() != 0)
                turned += " " + piece->GetId() + ":" + std::to_string(piece->GetTurnCount());
        LogEvent("view", "%s turned%s", GetName().c_str(), turned.empty() ? " none" : turned.c_str());
    }
}

void CMiniBathView::TraceFlow()
{
    if (Trace())
        Finish();
}

bool CMiniBathView::Trace()
{
    const bool flows = Flows();
    for (CMiniBathRotatorEntity* piece : InView(pieces, *this))
        piece->ShowLeaks();
    CMiniBathRotatorEntity* goal = FindPiece(kGoal);
    const bool reached = goal && goal->GetState(0) > 0;
    LogEvent("view", "%s flow: %d leaks%s", GetName().c_str(), leakCount, reached ? ", the bath fills" : "");
    return flows;
}

bool CMiniBathView::Flows()
{
    leakCount = 0;
    for (CMiniBathRotatorEntity* piece : InView(pieces, *this))
        piece->ResetTrace();
    CMiniBathRotatorEntity* source = FindPiece(kSource);
    // The source is entered as if water came from outside through its opening 0. Without a source
    // nothing is marked, so the goal stays unreached and the answer is false.
    if (source && source->Enter(*this, 0, 0) == -1) {
        // Closed toward the inlet: the water spurts there.
        ++leakCount;
        source->SetLeak(0);
    }
    CMiniBathRotatorEntity* goal = FindPiece(kGoal);
    return goal && goal->GetState(0) > 0 && leakCount == 0;
}

CMiniBathRotatorEntity* CMiniBathView::FindPiece(const std::string& id) const
{
    // An empty name is no neighbour, even beside a piece without an id.
    return id.empty() ? nullptr : FindInView(pieces, id, *this);
}
