// The picture-rotator puzzle ("MINIKARTINAVIEW"): pieces of a picture turned
// by half turns, each click turning the piece's linked types with it.
#include "minigames/CMiniKartinaView.h"

#include <cmath>
#include <cstdlib>

#include "animation/AngleMath.h"
#include "animation/CHighlight.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "minigames/MiniGameUtil.h"
#include "minigames/MiniGames.h"
#include "scene/entities/CVisual.h"
#include "ui/IQuest.h"

namespace {
const char* const kGemSuffix = "_gem";
const char* const kTurnSound = "rock_machine";
constexpr float kHalfTurn = 3.1415927f;
constexpr float kTurnSpeed = 16.0f;
// A piece counts as correct within this many whole degrees of its on angle.
constexpr int kCorrectDegrees = 10;
constexpr float kGlowLevel = 0.5f;
constexpr float kGlowFade = 0.2f;
} // namespace

// ---- the piece ----

CMiniKartinaRotatorEntity::CMiniKartinaRotatorEntity(TXmlNode& element, IView* owner_, CVisual* visual_,
                                                     CMiniKartinaView* game_, CVisual* gem)
    : CMiniGameEntity(element, owner_, visual_), game(game_), gemVisual(gem),
      highlight(std::make_unique<CHighlight>(kGlowLevel, kGlowFade, kGlowFade))
{
    kind = "ROTATOR";
    if (visual)
        visual->AttachHighlight(highlight.get());
    type = ReadWhole(*this, "type", kCountRange);
    onAngle = static_cast<float>(ReadNumber(*this, "on_angle", kCoordinateRange));
    curAngle = targetAngle = static_cast<float>(ReadNumber(*this, "def_angle", kCoordinateRange));
}

CMiniKartinaView* CMiniKartinaRotatorEntity::Game() const { return owner == game ? game : nullptr; }

CMiniKartinaRotatorEntity::~CMiniKartinaRotatorEntity() = default;

std::pair<int, int> CMiniKartinaRotatorEntity::LinkedTypes(int type)
{
    // The ring 1-2-3-5-8-7-6-4-1: each type with its two neighbours.
    static const std::pair<int, int> kLinks[] = {{2, 4}, {1, 3}, {2, 5}, {1, 6}, {3, 8}, {4, 7}, {6, 8}, {5, 7}};
    if (type < 1 || type > 8)
        return {0, 0};
    return kLinks[type - 1];
}

bool CMiniKartinaRotatorEntity::OnClick(int x, int y)
{
    CMiniKartinaView* view = Game();
    if (!view || view->IsDone() || !visual || !visual->HitTestSprite(TPoint(x, y)))
        return false;
    if (IQuest* quest = owner ? owner->GetQuest() : nullptr)
        quest->PlaySound(kTurnSound);
    Turn(kTurnSpeed);
    view->TurnLinked(type, std::fabs(kHalfTurn * 16 / 3.14159265f));
    // The click whose turns set every piece right wins: the turning cannot lose it.
    if (view->AllCorrect(true))
        view->DecideWin();
    return true;
}

void CMiniKartinaRotatorEntity::Turn(float turnSpeed)
{
    turning = true;
    targetAngle += kHalfTurn;
    speed = turnSpeed;
}

bool CMiniKartinaRotatorEntity::ShowsOnAngle(float angle) const
{
    return std::abs(RadiansToDegrees(onAngle) - RadiansToDegrees(angle)) < kCorrectDegrees;
}

bool CMiniKartinaRotatorEntity::EndsCorrect() const { return turning ? ShowsOnAngle(targetAngle) : correct; }

void CMiniKartinaRotatorEntity::TestCorrect()
{
    correct = ShowsOnAngle(curAngle);
    if (CMiniKartinaView* view = Game())
        view->NeedCheck();
}

void CMiniKartinaRotatorEntity::HoverTest(int x, int y)
{
    if (CMiniKartinaView* view = Game(); !view || view->IsDone())
        return;
    FollowHover(*highlight, hovered, visual && visual->HitTestSprite(TPoint(x, y)));
}

void CMiniKartinaRotatorEntity::FadeOut() { highlight->SetLit(false); }

void CMiniKartinaRotatorEntity::Update(float dt)
{
    if (turning) {
        const float diff = targetAngle - curAngle;
        if (std::fabs(diff) < speed * dt) {
            turning = false;
            curAngle = targetAngle;
            TestCorrect();
        } else {
            curAngle += diff >= 0 ? speed * dt : -speed * dt;
        }
        // Only while turning: before its first turn a piece shows its layer as drawn.
        if (visual)
            visual->SetFloat("entity.angle", curAngle);
        if (gemVisual)
            gemVisual->SetFloat("entity.angle", curAngle);
    }
    CEntity::Update(dt);
    highlight->Update(dt);
    if (correct && gemVisual)
        gemVisual->Update(dt);
}

void CMiniKartinaRotatorEntity::Draw()
{
    CEntity::Draw();
    highlight->Render();
    if (correct && gemVisual)
        gemVisual->Render();
}

// ---- the view ----

CMiniKartinaView::CMiniKartinaView(TXmlNode& element, IQuest* quest) : CMiniGame(element, quest)
{
    kind = "MINIKARTINAVIEW";
    CMiniKartinaView::Load(element);
    // Ready from the start: the quest never needs to start it.
    InitFlag = true;
    SetValue("is_init", "true");
    if (DoneFlag)
        CMiniKartinaView::Finish();
}

CMiniKartinaView::~CMiniKartinaView() = default;

CView* CreateMiniKartinaView(TXmlNode& element, IQuest* quest) { return new CMiniKartinaView(element, quest); }

void CMiniKartinaView::Load(TXmlNode& element)
{
    CMiniGame::Load(element);
    if (pieces.empty())
        LogError("rotator view %s: no pieces (ROTATOR): the picture cannot be put right", GetName().c_str());
    for (CMiniKartinaRotatorEntity* piece : InView(pieces, *this))
        piece->TestCorrect();
    checkNeeded = true;
    SortEntities();
}

void CMiniKartinaView::CreateEntity(TXmlNode& element)
{
    if (!element.IsName("ROTATOR"))
        return;
    const std::string id = element.GetAttribute("id");
    pieces[id] = MakePuzzleEntity<CMiniKartinaRotatorEntity>(*this, element, this, NewLayerVisual(id + kGemSuffix));
}

bool CMiniKartinaView::OnMouseMove(int x, int y)
{
    CView::OnMouseMove(x, y);
    for (CMiniKartinaRotatorEntity* piece : InView(pieces, *this))
        piece->HoverTest(x, y);
    return true;
}

void CMiniKartinaView::Update(float dt)
{
    CView::Update(dt);
    if (!checkNeeded || DoneFlag)
        return;
    checkNeeded = false;
    FinishWhenWon(AllCorrect());
}

bool CMiniKartinaView::Finish()
{
    const bool done = CMiniGame::Finish();
    if (done)
        for (CMiniKartinaRotatorEntity* piece : InView(pieces, *this))
            piece->FadeOut();
    return done;
}

void CMiniKartinaView::TurnLinked(int clickedType, float turnSpeed)
{
    const auto [first, second] = CMiniKartinaRotatorEntity::LinkedTypes(clickedType);
    for (CMiniKartinaRotatorEntity* piece : InView(pieces, *this))
        if (piece->type != 0 && (piece->type == first || piece->type == second))
            piece->Turn(turnSpeed);
}

bool CMiniKartinaView::AllCorrect(bool ending) const
{
    // A piece that has left the view never stands correct.
    if (pieces.empty() || !AllInView(pieces, *this))
        return false;
    for (CMiniKartinaRotatorEntity* piece : InView(pieces, *this))
        if (!(ending ? piece->EndsCorrect() : piece->correct))
            return false;
    return true;
}
