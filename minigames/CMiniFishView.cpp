// The fish puzzle: six buttons turn the pieces of a fish mosaic through their
// picture variants, each turn brought by a coloured sparkle.
#include "minigames/CMiniFishView.h"

#include <utility>

#include "animation/CAnimator.h"
#include "animation/CHighlight.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "minigames/MiniGameUtil.h"
#include "minigames/MiniGames.h"
#include "scene/entities/CVisual.h"
#include "ui/IQuest.h"
#include "views/effects/CMiniFinish.h"
#include "scene/effects/CScriptEffect.h"

// Runs a puzzle of six buttons, each holding a stack of picture variants. The last one is drawn on
// top and counts as right when its id ends in "_1". A press sends off a sparkle, and when it lands
// the first variant moves to the end of the stack. The view can decide the win at the press by
// counting the turns still to come, while Update waits until the tops are right and still. This
// count of sparkles in flight is shared by all buttons: each adds one when made and takes it off
// once.
int FishEffectCount = 0;

namespace {
const char* const kButtonAnimator = "effects/rotater_fish.xml";
const char* const kPieceAnimator = "effects/show.xml";
// The right variant of button 3. It already lies on top when the view is built, so it stays
// undrawn until Init.
const char* const kHiddenPiece = "riba_3_1";
const char* const kRemark = "no_fish_kusok";
const char* const kClickSound = "pick_hog";
// The pivot of each button's picture, buttons 1 to 6.
const TVec2 kButtonCentres[CMiniFishView::kButtons] = {{57, 57}, {48, 48}, {58, 58}, {56, 56}, {48, 48}, {57, 57}};
constexpr int kShuffleSwaps = 16;
constexpr float kGlowLevel = 0.7f;
constexpr float kGlowFade = 0.2f;
// The sparkle flies at one and a half times the hint sparkle's pace: one second.
constexpr float kSparkPace = 1.5f;
constexpr float kSparkRise = 120;
// The third point of the flight has this fixed y, wherever the button stands.
constexpr float kSparkMiddleHeight = 384;
// How far the aim moves off a variant whose picture misses at its centre, in button sizes.
constexpr float kAimStep = 0.375f;

// "riba_" for the fish buttons 1 to 3, "voda_" for the water buttons 4 to 6,
// then the piece's column and "_".
std::string PiecePrefix(int k) { return (k <= 3 ? "riba_" : "voda_") + std::to_string((k - 1) % 3 + 1) + "_"; }
} // namespace

// Wraps over pieces + 1, with the extra step folded back to 0: with 4 pieces, counts 0 to 3 give 0
// to 3, 4 and 5 both give 0, and 6 gives 1. Without pieces it still returns 0, so the caller must
// check for an empty stack before indexing.
int FishTargetIndex(int count, int pieces)
{
    if (count < 0 || pieces <= 0)
        return 0;
    const int index = count % (pieces + 1);
    return index == pieces ? 0 : index;
}

// The last character of the id picks the colour, and only '1' also depends on the kind: "riba_2_1"
// gives 160, 50, 0 and "voda_2_1" gives 60, 150, 150. An empty id or another ending gives white.
SFishColour FishSparkColour(const std::string& pieceId)
{
    const char last = pieceId.empty() ? '\0' : pieceId.back();
    switch (last) {
    case '1':
        return pieceId.find("riba") != std::string::npos ? SFishColour{160, 50, 0} : SFishColour{60, 150, 150};
    case '2':
        return {80, 180, 0};
    case '3':
        return {250, 70, 70};
    case '4':
        return {170, 70, 240};
    default:
        return {255, 255, 255};
    }
}

// ---- entities ----

CFishPart::CFishPart(const std::string& partId, IView* owner, CVisual* visual) : CEntity(partId, owner, visual)
{
    kind = "ENLIGHT";
    SetValue("draw", "true");
    SetValue("pick", "false");
}

// The highlight is made even without a visual, because OnHover and Update use it unchecked. The
// button owns it; the visual is only handed a pointer.
CFishButton::CFishButton(const std::string& buttonId, IView* owner, CVisual* visual)
    : CEntity(buttonId, owner, visual), highlight(std::make_unique<CHighlight>(kGlowLevel, kGlowFade, kGlowFade))
{
    kind = "FISH_PART";
    if (!visual)
        return;
    visual->LoadAnimator(kButtonAnimator);
    visual->AttachHighlight(highlight.get());
}

// Defined here, where CHighlight is a complete type, as its unique_ptr needs in order to delete
// it.
CFishButton::~CFishButton() = default;

bool CFishButton::ViewStarted() const
{
    auto* game = SafeCast<CMiniGame>(owner);
    return game && game->IsInit();
}

// An id without "_" is read whole, since npos + 1 wraps to 0.
int CFishButton::GetNumber() const
{
    // The number its id ends in ("button_3"): a button of the mosaic.
    return ReadWhole(owner ? owner->GetName() : "", NamedAttribute(id, "number"), id.substr(id.find('_') + 1),
                     kCountRange);
}

CFishPart* CFishButton::FindPiece(const std::string& pieceId) const
{
    for (const auto& piece : pieces)
        if (piece->GetId() == pieceId)
            return piece.get();
    return nullptr;
}

// The newest piece goes last and so lies on top until Shuffle rearranges the stack.
void CFishButton::AddPiece(std::unique_ptr<CFishPart> piece) { pieces.push_back(std::move(piece)); }

bool CFishButton::OnClick(int x, int y)
{
    // ViewStarted is true only with an owner, which is why the owner is used unchecked when the
    // sparkle is added.
    if (!ViewStarted() || !HitTest(TPoint(x, y)) || pieces.empty())
        return false;
    IQuest* quest = owner ? owner->GetQuest() : nullptr;
    if (quest)
        quest->PlaySound(kClickSound);
    // Read before the new sparkle raises the count: with none in flight the aim is at pieces[0],
    // with one at pieces[1], which moves to the front once a turn has taken the first away. The
    // target sets only the aim and the colour; the landing turns up whatever is first by then.
    CFishPart* target = pieces[static_cast<size_t>(FishTargetIndex(FishEffectCount, static_cast<int>(pieces.size())))].get();
    const TPoint start = visual->GetPos();
    TPoint end = target->GetVisual() ? target->GetVisual()->GetPos() : start;
    // A variant whose picture is hollow at its centre is aimed at beside it.
    const TVec2 size = visual->GetCachedSize() ? *visual->GetCachedSize() : TVec2();
    // The steps are measured in the button's size, not the piece's. With a size of 100 by 80 and a
    // centre at (300, 200), the second try is (262, 200) and the last (362, 170), which is taken
    // without a further test.
    if (!target->HitTest(end)) {
        end.x = TruncToInt(end.x - kAimStep * size.x);
        if (!target->HitTest(end)) {
            end.y = TruncToInt(end.y - kAimStep * size.y);
            end.x = TruncToInt(end.x + size.x);
        }
    }
    // If the sparkle cannot fly, its constructor has already turned the button by the time the
    // view receives it. The target pointer stays good, since a turn moves only the owning
    // pointers.
    owner->AddEffect(new CFishEffect(this, FishSparkColour(target->GetId()), start, end), true);
    // The press: the scale starts from where it stands.
    if (CAnimator* animator = visual->GetAnimator()) {
        SetFunctionKey(*animator, "start", "first", 0, animator->GetFloat("scale.h"));
        visual->PlayAnimation("start");
    }
    return true;
}

bool CFishButton::OnHover(int, int, int x, int y)
{
    if (!ViewStarted())
        return false;
    hover = HitTest(TPoint(x, y));
    return FollowHover(*highlight, hovered, hover);
}

void CFishButton::Draw()
{
    // The button's own picture comes first, then the pieces in order, so that the last covers the
    // others. Everything that asks for the shown variant relies on this.
    CEntity::Draw();
    for (const auto& piece : pieces)
        piece->Draw();
}

void CFishButton::Update(float dt)
{
    CEntity::Update(dt);
    for (const auto& piece : pieces)
        piece->Update(dt);
    highlight->Update(dt);
}

// The other pieces keep their order: index 0 turns a, b, c, d into b, c, d, a. An index past the
// end does nothing, so Turn may pass 0 for an empty stack.
void CFishButton::PutOnTop(size_t index)
{
    if (index >= pieces.size())
        return;
    std::unique_ptr<CFishPart> piece = std::move(pieces[index]);
    pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(index));
    if (piece->GetVisual())
        piece->GetVisual()->PlayAnimation("done");
    pieces.push_back(std::move(piece));
}

// Random swaps mix the stack, then the wanted piece changes places with the last one. If no piece
// has that id, whatever the swaps left last is shown.
void CFishButton::Shuffle(const std::string& shownId)
{
    const int n = static_cast<int>(pieces.size());
    if (n == 0)
        return;
    // Gives a whole number from 0 to 99, then its remainder by n: a draw of 5778 gives 57, and
    // with 4 pieces place 1.
    const auto draw = [n] { return static_cast<int>((EngineRand() % 10000) * 0.01) % n; };
    for (int swap = 0; swap < kShuffleSwaps; ++swap) {
        const int i = draw();
        const int j = draw();
        std::swap(pieces[static_cast<size_t>(i)], pieces[static_cast<size_t>(j)]);
    }
    for (auto& piece : pieces)
        if (piece->GetId() == shownId && &piece != &pieces.back())
            std::swap(piece, pieces.back());
    if (CVisual* shown = pieces.back()->GetVisual())
        shown->PlayAnimation("done");
    ShowAtOnce();
}

void CFishButton::ShowAtOnce()
{
    CVisual* shown = pieces.empty() ? nullptr : pieces.back()->GetVisual();
    if (CAnimator* animator = shown ? shown->GetAnimator() : nullptr)
        animator->FastForward();
}

// Turns run through the stack in a circle: after as many turns as there are pieces, the same
// variant is on top again.
void CFishButton::Turn()
{
    PutOnTop(0);
    if (!pieces.empty() && owner)
        LogEvent("view", "%s: %s turns to %s", owner->GetName().c_str(), id.c_str(), pieces.back()->GetId().c_str());
}

void CFishButton::Solve()
{
    if (pieces.empty())
        return;
    // The first five characters, "riba_" or "voda_", are the same for all pieces of a button, so
    // any piece can supply them. Button 5 gives (5 - 1) % 3 + 1 = 2 and so "voda_2_1".
    const std::string right = pieces.front()->GetId().substr(0, 5) + std::to_string((GetNumber() - 1) % 3 + 1) + "_1";
    for (size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i]->GetId() == right) {
            PutOnTop(i);
            return;
        }
}

// The right variant counts only once its animation has stopped, so the puzzle does not finish in
// the middle of a fade. A piece without an animator or a current animation counts as still.
bool CFishButton::IsRight()
{
    if (pieces.empty())
        return false;
    CFishPart& shown = *pieces.back();
    const std::string& shownId = shown.GetId();
    // The length is tested first, because size() - 2 would wrap around for a shorter id.
    if (shownId.size() < 2 || shownId.compare(shownId.size() - 2, 2, "_1") != 0)
        return false;
    CAnimator* animator = shown.GetVisual() ? shown.GetVisual()->GetAnimator() : nullptr;
    CAnimator::CAnim* anim = animator ? animator->GetCurrentAnimation() : nullptr;
    return !anim || !anim->IsPlaying();
}

// ---- the sparkle ----

CFishEffect::CFishEffect(CFishButton* target, const SFishColour& colour, const TPoint& start, const TPoint& end)
    : button(target)
{
    // Counted from the start, so that the next press aims one variant further. OnFinish or the
    // destructor takes it off again.
    ++FishEffectCount;
    LoadFile(kFile);
    const float x0 = static_cast<float>(start.x), y0 = static_cast<float>(start.y);
    const float x1 = static_cast<float>(end.x), y1 = static_cast<float>(end.y);
    points[0] = TVec2(x0, y0);
    points[1] = TVec2(x0, y0 - kSparkRise);
    points[2] = TVec2(x1, kSparkMiddleHeight);
    points[3] = TVec2(x1, y1);
    SetUpParts();
    SetAnimatorFloat(*animator, "part1.r", colour.red);
    SetAnimatorFloat(*animator, "part1.g", colour.green);
    SetAnimatorFloat(*animator, "part1.b", colour.blue);
    // Without its particles the sparkle cannot fly: the button turns at once.
    if (IsDone())
        OnFinish();
}

CFishEffect::~CFishEffect()
{
    // A sparkle destroyed in flight gives its count back here; one that finished has already done
    // so.
    if (!turned)
        --FishEffectCount;
}

void CFishEffect::Update(float dt) { CHintEffect::Update(kSparkPace * dt); }

void CFishEffect::OnFinish()
{
    // Reached by the burst and again by a closing view: the turn happens once.
    if (turned)
        return;
    // Set before the early return below, so that a sparkle that turns nothing is also settled: the
    // destructor does not count it off again and EndsRight no longer expects a turn from it.
    turned = true;
    --FishEffectCount;
    CFishButton* target = GetButton();
    if (CurrentMiniFinish || !target)
        return;
    target->Turn();
}

// ---- view ----

CMiniFishView::CMiniFishView(TXmlNode& element, IQuest* quest) : CMiniGame(element, quest)
{
    kind = "MINIFISHVIEW";
    CMiniGame::Load(element);
    TTransientEntities transient;
    // Seeded with the time, as the puzzles that shuffle are.
    EngineSrandFromClock();
    std::string missing;
    for (int k = 1; k <= kButtons; ++k)
        if (CFishButton* button = MakeButton(k, missing)) {
            AdoptPuzzleEntity(*this, *button, nullptr);
            // Keeps the full set as built, so that AllRight and EndsRight can tell when a button
            // has left the view.
            made.push_back(button);
        }
    if (!missing.empty())
        LogError("fish view %s: buttons left out, their pictures missing:%s", GetName().c_str(), missing.c_str());
    SortEntities();
    // A solved puzzle (or one won before this build) is built solved: every build shuffles anew.
    if (IsWon())
        for (CFishButton* button : GetButtons()) {
            // Solve comes first: it starts the animation of the variant it brings up, which
            // ShowAtOnce then runs to its end.
            button->Solve();
            button->ShowAtOnce();
        }
    LogArrangement();
}

// Checks all five layers before making anything, so a button is either complete or left out. The
// first layer not found is added to the message and null is returned; otherwise the caller takes
// the new button over.
CFishButton* CMiniFishView::MakeButton(int k, std::string& missing)
{
    const std::string buttonId = "button_" + std::to_string(k);
    const std::string prefix = PiecePrefix(k);
    for (const std::string& layer : {buttonId, prefix + "1", prefix + "2", prefix + "3", prefix + "4"})
        if (!picture || !picture->FindLayer(layer)) {
            missing += " " + buttonId + " (" + layer + ")";
            return nullptr;
        }
    auto* button = new CFishButton(buttonId, this, NewLayerVisual(buttonId));
    button->SetCenter(kButtonCentres[k - 1].x, kButtonCentres[k - 1].y);
    for (int n = 1; n <= kPieces; ++n) {
        const std::string pieceId = prefix + std::to_string(n);
        auto* visual = new CVisual();
        visual->SetLayers(picture);
        visual->LoadAnimator(kPieceAnimator);
        BindLayerVisual(pieceId, "", visual);
        auto piece = std::make_unique<CFishPart>(pieceId, this, visual);
        if (!InitFlag && pieceId == kHiddenPiece)
            piece->SetValue("draw", "false");
        button->AddPiece(std::move(piece));
    }
    // Button 3 starts on its right variant, "riba_3_1", the others on their fourth, such as
    // "voda_2_4", so they need turning.
    button->Shuffle(prefix + (k == 3 ? "1" : "4"));
    return button;
}

// Lists each stack from bottom to top: the last id on a line is the variant shown.
void CMiniFishView::LogArrangement()
{
    if (!EventLogEnabled())
        return;
    for (CFishButton* button : GetButtons()) {
        std::string order;
        for (const auto& piece : button->GetPieces())
            order += " " + piece->GetId();
        LogEvent("view", "%s: %s%s", GetName().c_str(), button->GetId().c_str(), order.c_str());
    }
}

// Collected afresh from the view's entities at each call, so a button that has left the view is
// not among them.
std::vector<CFishButton*> CMiniFishView::GetButtons() const
{
    std::vector<CFishButton*> buttons;
    for (const auto& entity : entities)
        if (auto* button = SafeCast<CFishButton>(entity.get()))
            buttons.push_back(button);
    return buttons;
}

CFishButton* CMiniFishView::FindButton(const std::string& buttonId) const
{
    for (CFishButton* button : GetButtons())
        if (button->GetId() == buttonId)
            return button;
    return nullptr;
}

bool CMiniFishView::OnMouseDown(int x, int y)
{
    // The buttons get the press first, because EndsRight has to count the sparkle this very press
    // may have added.
    const bool answer = CView::OnMouseDown(x, y);
    // Asked after the click: a click that starts the game makes no remark.
    if (!InitFlag && quest)
        quest->QuestTalk(kRemark, "");
    // The click whose sparkle will set the last button right wins: its
    // flight and the variant's fade that follow cannot lose it.
    else if (InitFlag && EndsRight())
        DecideWin();
    return answer;
}

void CMiniFishView::Update(float dt)
{
    CView::Update(dt);
    // Asked at every update, since the last variant becomes right only when its animation stops,
    // some time after the press.
    FinishWhenWon(AllRight());
}

bool CMiniFishView::AllRight()
{
    // Play wins only with every button made still in the view; a win already
    // decided (a skip, a finish cut short) ends with the buttons that stand.
    const bool decided = IsWinDecided();
    if (!decided && InView(made, *this).size() != made.size())
        return false;
    // With no button in the view nothing has been asked, and only a win already decided may pass;
    // otherwise an empty view would win by itself.
    bool asked = false;
    for (const auto& entity : entities)
        if (auto* button = SafeCast<CFishButton>(entity.get())) {
            asked = true;
            if (!button->IsRight())
                return false;
        }
    return asked || decided;
}

// Looks ahead to the stacks as they will be once every sparkle has landed. Unlike IsRight it
// ignores running animations.
bool CMiniFishView::EndsRight() const
{
    const std::vector<CFishButton*> buttons = GetButtons();
    if (buttons.empty() || InView(made, *this).size() != made.size())
        return false;
    for (CFishButton* button : buttons) {
        // Each sparkle still to arrive puts the first variant on top.
        size_t turns = 0;
        for (int i = 0; i < localEffects.Count(); ++i)
            if (auto* spark = SafeCast<CFishEffect>(localEffects.At(i)); spark && !spark->HasTurned() &&
                                                                         spark->GetButton() == button)
                ++turns;
        const auto& pieces = button->GetPieces();
        if (pieces.empty())
            return false;
        // With 4 pieces, no turn gives index 3, the present top; one turn gives (3 + 1) % 4 = 0,
        // two give 1, and four come back to 3.
        const std::string& shown = pieces[(pieces.size() - 1 + turns) % pieces.size()]->GetId();
        if (!shown.ends_with("_1"))
            return false;
    }
    return true;
}

// ---- puzzle ----

void CMiniFishView::Init()
{
    // The piece held back while building is uncovered now. A view built without button 3 has
    // nothing to uncover.
    CMiniGame::Init();
    if (CFishButton* third = SafeCast<CFishButton>(FindEntity("button_3")))
        for (const auto& piece : third->GetPieces())
            if (piece->GetId() == kHiddenPiece)
                piece->SetValue("draw", "true");
}

// Only the fast-forwarded ending arranges the pieces here; otherwise it answers false and leaves
// them as they stand.
bool CMiniFishView::PlayEnding(bool fastForward)
{
    if (!fastForward)
        return false;
    Solve();
    return true;
}

// Starts the animation of each right variant without running it to its end, so AllRight holds only
// after they have played out.
void CMiniFishView::Solve()
{
    for (CFishButton* button : GetButtons())
        button->Solve();
}

bool CMiniFishView::OnSkip()
{
    Solve();
    return false;
}

CView* CreateMiniFishView(TXmlNode& element, IQuest* quest) { return new CMiniFishView(element, quest); }
