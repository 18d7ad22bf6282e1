// The flower-vine puzzle: buds opened vine by vine; a vine whose buds are all
// open fades away, and every vine gone solves it.
#include "minigames/CLianGameView.h"

#include <algorithm>

#include "animation/CAnimator.h"
#include "animation/CHighlight.h"
#include "animation/CSpriteAnimModel.h"
#include "engine/audio/TSound.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "minigames/MiniGameUtil.h"
#include "minigames/MiniGames.h"
#include "scene/entities/CVisual.h"
#include "views/effects/CLianFlowerEffect.h"

namespace {
const char* const kVineTag = "LIANCOMPLEX";
const char* const kBudTag = "LIANFLOWER";
// The view value that holds the id of the vine begun but not complete, empty when there is none.
const char* const kInProgress = "mLian";
// A click opens only nearly opaque pixels of a bud; the glow follows fainter ones.
constexpr int kClickAlpha = 250;
constexpr int kHoverAlpha = 30;
// The bud's glow.
constexpr float kGlowLevel = 0.5f, kGlowFadeIn = 0.5f, kGlowFadeOut = 0.5f;
// A bud shrinks away and grows back at twice this per second; under the
// mouse a closed bud swells to kSwollen at this pace.
constexpr float kSwellPace = 1.0f;
// A bud of normal size is gone after half a second, one swollen to 1.2 after 0.6 s.
constexpr float kOpenPace = 2.0f;
constexpr float kSwollen = 1.2f;
} // namespace

// ---- bud ----

CLianFlowerEntity::CLianFlowerEntity(TXmlNode& element, IView* owner_, CVisual* visual_, CVisual* blossom_,
                                     CLianComplexEntity& vine_, const std::string& soundName_)
    : CMiniGameEntity(element, owner_, visual_),
      blossom(blossom_),
      highlight(std::make_unique<CHighlight>(kGlowLevel, kGlowFadeIn, kGlowFadeOut)),
      soundName(soundName_),
      vine(&vine_)
{
    kind = kBudTag;
    if (visual)
        visual->AttachHighlight(highlight.get());
    // The blossom stays hidden until the bud shrinks; its alpha is then 1 minus the scale.
    SetBlossomAlpha(0);
    if (auto* game = SafeCast<CMiniGame>(owner))
        sound = game->NewSound(soundName);
}

CLianFlowerEntity::~CLianFlowerEntity() = default;

bool CLianFlowerEntity::OnClick(int x, int y)
{
    // A bud that is open or still growing back takes no click. The test of the scale also keeps
    // the division below from dividing by zero.
    if (open || closing || !visual || scale <= 0)
        return false;
    // The point in the bud's unscaled frame, about its position.
    const TPoint pos = visual->GetPos();
    // Undoes the scaling about the position: with the bud at 100 and a scale of 1.2, a click at
    // 112 is tested at 110.
    const TPoint q(pos.x + static_cast<int>((x - pos.x) / scale), pos.y + static_cast<int>((y - pos.y) / scale));
    if (!HitTestAlpha(q, kClickAlpha))
        return false;
    // Must be set before the vine is told, since OnBudOpened counts this bud among the open ones.
    open = true;
    LogEvent("view", "%s: bud %s opens", owner->GetName().c_str(), id.c_str());
    if (auto* sprite = SafeCast<CSpriteAnimModel>(visual->GetAnimator()->GetModel("entity")))
        AddEffect(new CLianFlowerEffect(sprite, this));
    CMiniGame::RestartSound(sound.get(), soundName);
    if (CLianComplexEntity* stem = GetVine())
        stem->OnBudOpened(*this);
    return true;
}

CLianComplexEntity* CLianFlowerEntity::GetVine() const { return owner ? vine.In(*owner) : nullptr; }

bool CLianFlowerEntity::OnHover(int, int, int x, int y)
{
    return FollowHover(*highlight, hovered, HitTestAlpha(TPoint(x, y), kHoverAlpha));
}

void CLianFlowerEntity::Draw()
{
    CEntity::Draw();
    if (blossom)
        blossom->Render();
}

// Three cases in order of rank: a closing bud grows back even though it still counts as open, a
// closed one swells or settles with the mouse, and an open one shrinks while its blossom appears.
// Once the scale is 0 the open case does nothing more, which leaves the blossom's alpha to the
// vine.
void CLianFlowerEntity::Update(float dt)
{
    CEntity::Update(dt);
    if (blossom)
        blossom->Update(dt);
    if (closing) {
        // Only the flags change here; the closed case brings the scale back down to 1 in later
        // frames if the mouse is away.
        if (scale > 1) {
            // A swollen bud is simply closed again.
            closing = open = false;
        } else {
            // A bud closed while already at scale 1 ends its closing in this same frame, so Close
            // may be called on buds that were never opened.
            SetScale(std::min(1.0f, scale + kOpenPace * dt));
            // The last step fades the blossom too: cleared first, it would stay faintly over the bud.
            if (fadeBlossom)
                SetBlossomAlpha(std::max(0.0f, 1 - scale));
            if (scale >= 1)
                closing = open = fadeBlossom = false;
        }
    } else if (!open) {
        if (hovered && scale < kSwollen)
            SetScale(std::min(kSwollen, scale + kSwellPace * dt));
        else if (!hovered && scale > 1)
            SetScale(std::max(1.0f, scale - kSwellPace * dt));
    } else if (scale > 0) {
        SetScale(std::max(0.0f, scale - kOpenPace * dt));
        SetBlossomAlpha(std::max(0.0f, 1 - scale));
    }
    highlight->Update(dt);
}

// Only sets the flags; Update does the growing. Without the fade the blossom's alpha stays as it
// is.
void CLianFlowerEntity::Close(bool fade)
{
    closing = true;
    fadeBlossom = fade;
}

// The end of the opening without its animation: at scale 0 Update has nothing left to shrink and
// OnClick refuses the bud.
void CLianFlowerEntity::ShowOpen(float blossomAlpha)
{
    open = true;
    closing = fadeBlossom = false;
    SetScale(0);
    SetBlossomAlpha(blossomAlpha);
}

void CLianFlowerEntity::SetBlossomAlpha(float alpha)
{
    if (blossom)
        blossom->SetFloat("entity.trans", alpha);
}

void CLianFlowerEntity::SetScale(float s)
{
    scale = s;
    if (visual)
        visual->SetFloat("entity.scale", scale);
}

// ---- vine ----

CLianComplexEntity::CLianComplexEntity(TXmlNode& element, IView* owner_, CVisual* visual_, CLianGameView& game)
    : CMiniGameEntity(element, owner_, visual_), view(game)
{
    kind = kVineTag;
}

void CLianComplexEntity::Update(float dt)
{
    CEntity::Update(dt);
    // Both levels start at 1 and lose dt each frame, so vine and blossoms vanish together after
    // one second. If the vine is being restored meanwhile, its own level is left to the branch
    // below and only the blossoms go on fading.
    if (fading) {
        if (!restoring) {
            SetVineAlpha(std::max(0.0f, vineAlpha - dt));
            if (vineAlpha <= 0)
                fading = false;
        }
        blossomAlpha = std::max(0.0f, blossomAlpha - dt);
        if (blossomAlpha <= 0)
            fading = false;
        for (CLianFlowerEntity* bud : GetBuds())
            bud->SetBlossomAlpha(blossomAlpha);
    }
    if (restoring) {
        // A vine that was fully visible passes 1 in the first frame and is done; one faded to 0
        // needs a second.
        vineAlpha += dt;
        if (vineAlpha > 1) {
            vineAlpha = 1;
            restoring = false;
        }
        SetVineAlpha(vineAlpha);
    }
}

// Writes one child for each bud ever added, in the order they were added. A bud that has left the
// view is written from its kept element, so the vine does not lose it on saving.
void CLianComplexEntity::Save(TXmlNode& element)
{
    CMiniGameEntity::Save(element);
    for (size_t i = 0; i < buds.size(); ++i) {
        TXmlNode* child = element.AddChild(kBudTag);
        if (!child)
            continue;
        if (CLianFlowerEntity* bud = owner ? buds[i].In(*owner) : nullptr)
            bud->Save(*child);
        else
            CopyElementInto(*budElements[i], *child);
    }
    element.Flush();
}

// The two lists grow together: Save relies on the same index meaning the same bud in both.
void CLianComplexEntity::AddBud(CLianFlowerEntity* bud, TXmlNode& element)
{
    buds.emplace_back(bud);
    budElements.push_back(std::make_unique<TXmlNode>());
    budElements.back()->Assign(element);
}

// Called once the bud is marked open. It either completes the vine, makes it the one in progress,
// or closes it together with another vine already begun.
void CLianComplexEntity::OnBudOpened(CLianFlowerEntity& bud)
{
    if (fading || restoring)
        return;
    if (AllOpen()) {
        // Cleared so that the next vine can be begun without counting as a change of vine.
        view.SetValue(kInProgress, "");
        vineAlpha = blossomAlpha = 1;
        fading = true;
        LogEvent("view", "%s: vine %s is complete and fades", view.GetName().c_str(), id.c_str());
        view.CheckWin();
        return;
    }
    // With "a" in progress, a bud opened on vine "b" stores "b" and closes both vines. The clicked
    // bud alone stays open, so "b" counts as begun with that bud.
    const std::string current = view.GetValue(kInProgress);
    view.SetValue(kInProgress, id);
    if (current.empty() || current == id)
        return;
    LogEvent("view", "%s: vine %s begun while %s was in progress: both close", view.GetName().c_str(), id.c_str(),
             current.c_str());
    if (CLianComplexEntity* other = view.FindVine(current))
        other->Close(nullptr);
    Close(&bud);
}

void CLianComplexEntity::Close(CLianFlowerEntity* except)
{
    restoring = true;
    // Blossoms dissolve only on a vine that was not complete. On a complete one they may have
    // faded already, and 1 minus the scale would bring them back for a moment as the buds grow.
    const bool complete = AllOpen();
    for (CLianFlowerEntity* bud : GetBuds())
        if (bud != except)
            bud->Close(bud->IsOpen() && !complete);
}

// The state after the fade, set at once. The buds still count as open, so AllOpen holds for a vine
// that is gone.
void CLianComplexEntity::ShowGone()
{
    fading = restoring = false;
    vineAlpha = blossomAlpha = 0;
    SetVineAlpha(0);
    for (CLianFlowerEntity* bud : GetBuds())
        bud->ShowOpen(0);
}

// A bud missing from the view makes this false, while a vine without buds passes, as there is none
// left to open.
bool CLianComplexEntity::AllOpen() const
{
    if (!owner || !AllInView(buds, *owner))
        return false;
    const std::vector<CLianFlowerEntity*> inView = GetBuds();
    return std::all_of(inView.begin(), inView.end(), [](const CLianFlowerEntity* bud) { return bud->IsOpen(); });
}

std::vector<CLianFlowerEntity*> CLianComplexEntity::GetBuds() const
{
    return owner ? InView(buds, *owner) : std::vector<CLianFlowerEntity*>();
}

void CLianComplexEntity::SetVineAlpha(float alpha)
{
    vineAlpha = alpha;
    if (visual)
        visual->SetFloat("entity.trans", vineAlpha);
}

// ---- view ----

CLianGameView::CLianGameView(TXmlNode& element, IQuest* quest) : CMiniGame(element, quest)
{
    kind = "LIANGAMEVIEW";
    // Must be read before Load, which makes the buds and hands each of them this sound.
    budSound = element.GetAttribute("sound");
    Load(element);
    // Playable from its construction.
    InitFlag = true;
    SetValue("is_init", "true");
    // Solved, or won before this build (it completes when it opens): every vine gone.
    const bool won = IsWon();
    // Has to follow Load, as the vines and their buds must exist before they can be shown as gone.
    if (won)
        for (CLianComplexEntity* vine : GetVines())
            vine->ShowGone();
    if (vines.empty())
        LogError("flower-vine view %s: no %s element: nothing to open", GetName().c_str(), kVineTag);
    LogEvent("view", "%s: %zu vines%s", GetName().c_str(), vines.size(), won ? ", every one gone" : "");
}

CLianGameView::~CLianGameView() = default;

CView* CreateLianGameView(TXmlNode& element, IQuest* quest) { return new CLianGameView(element, quest); }

void CLianGameView::CreateEntity(TXmlNode& element)
{
    if (!element.IsName(kVineTag))
        return;
    const std::string defModel = element.GetAttribute("defModel");
    const std::string vineId = element.GetAttribute("id");
    // The vine's picture is the layer named by "defModel", or the one named by its id when that is
    // empty.
    auto* vine = new CLianComplexEntity(element, this, NewLayerVisual(defModel.empty() ? vineId : defModel), *this);
    TXmlNode* child = nullptr;
    // Starts the walk from the first child, wherever an earlier reading of the element stopped.
    element.RestartChildren();
    while (element.NextChild(&child))
        if (child->IsName(kBudTag))
            MakeBud(*child, *vine);
    // Works here because MakeBud has already put the buds into the view; GetBuds returns only
    // those standing in it.
    if (vine->GetBuds().empty())
        LogError("flower-vine view %s: vine %s has no %s: it counts as open", GetName().c_str(), vineId.c_str(),
                 kBudTag);
    vines.emplace_back(vine);
    AdoptPuzzleEntity(*this, *vine, &element);
}

// The bud needs its vine as an argument because the two refer to each other: the bud reports its
// opening to the vine, and the vine closes and fades the bud.
void CLianGameView::MakeBud(TXmlNode& element, CLianComplexEntity& vine)
{
    const std::string budId = element.GetAttribute("id");
    CVisual* visual = NewLayerVisual(budId);
    CVisual* blossom = NewLayerVisual(element.GetAttribute("bid"));
    auto* bud = new CLianFlowerEntity(element, this, visual, blossom, vine, budSound);
    // Saved by its vine.
    bud->persistent = false;
    vine.AddBud(bud, element);
    AdoptPuzzleEntity(*this, *bud, nullptr);
}

void CLianGameView::CheckWin()
{
    // The win is decided when the last bud opens, not when the last vine has faded. A vine that
    // has left the view prevents it.
    const std::vector<CLianComplexEntity*> inView = GetVines();
    const bool won = AllInView(vines, *this) &&
                     std::all_of(inView.begin(), inView.end(), [](const CLianComplexEntity* v) { return v->AllOpen(); });
    FinishWhenWon(won);
}

CLianComplexEntity* CLianGameView::FindVine(const std::string& id) const
{
    for (CLianComplexEntity* vine : GetVines())
        if (vine->GetId() == id)
            return vine;
    return nullptr;
}
