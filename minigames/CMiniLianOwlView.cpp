// The owl-vine puzzle: mesh vines pulled aside in the order of their chain.
#include "minigames/CMiniLianOwlView.h"

#include <set>

#include "animation/CHighlight.h"
#include "engine/audio/TSound.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "engine/window/TCursorManager.h"
#include "minigames/MiniGameUtil.h"
#include "minigames/MiniGames.h"
#include "scene/dynamic/CDynamicObject.h"
#include "scene/entities/CAnimVisual.h"

namespace {
const char* const kEnd = "end";
const char* const kMesh = "anim";
const char* const kFinish = "finish";
// The glow of a vine under the mouse.
constexpr float kGlowLevel = 0.6f, kGlowFadeIn = 0.35f, kGlowFadeOut = 0.35f;
// A rebuilt view runs its vines this far, so that their idle play is under way.
constexpr float kWarmUp = 5.0f;

void ShowCursor(const char* mode)
{
    if (CursorManager && !CursorManager->IsCursorMode(mode))
        CursorManager->SetCursorMode(mode);
}

// A mesh that can be pulled aside: it has "finish", and "finish" ends.
bool CanPlayFinish(const CDynamicObject* mesh)
{
    const CDynAnimation* finish = mesh ? mesh->FindAnimation(kFinish) : nullptr;
    return finish && !finish->loop && !mesh->GetMeshObjects().empty();
}
} // namespace

// ---- vine ----

CLianOwlEntity::CLianOwlEntity(TXmlNode& element, IView* owner_, CVisual* visual_, CMiniLianOwlView& game)
    : CMiniGameEntity(element, owner_, visual_),
      view(game),
      nextVine(element.GetAttribute("next_lian")),
      highlight(std::make_unique<CHighlight>(kGlowLevel, kGlowFadeIn, kGlowFadeOut))
{
    kind = "LIAN";
    CAnimator* animator = visual ? visual->GetAnimator() : nullptr;
    mesh = animator ? SafeCast<CDynamicObject>(animator->GetModel(kMesh)) : nullptr;
    if (mesh)
        mesh->AttachHighlight(highlight.get());
    sound = view.NewSound(view.GetVineSound());
}

CLianOwlEntity::~CLianOwlEntity() = default;

void CLianOwlEntity::Draw()
{
    CEntity::Draw();
    if (mesh)
        mesh->Render();
}

void CLianOwlEntity::Update(float dt)
{
    CEntity::Update(dt);
    if (mesh)
        mesh->Update(dt);
    highlight->Update(dt);
    // A vine without a playable "finish" changes its state at once (Play, PlayBack).
    if (state == kForward && !mesh->CheckPlaying()) {
        state = kDone;
    } else if (state == kBack && !mesh->CheckPlaying()) {
        state = kIdle;
        mesh->FinishAnimation();
    }
}

void CLianOwlEntity::Play()
{
    CMiniGame::RestartSound(sound.get(), view.GetVineSound());
    if (!CanPlayFinish(mesh)) {
        state = kDone;
        return;
    }
    if (mesh->reverse)
        mesh->SetReverse(false);
    mesh->PlayAnimation(kFinish);
    state = kForward;
}

void CLianOwlEntity::PlayBack()
{
    if (sound && sound->IsPlaying())
        sound->Stop();
    if (!CanPlayFinish(mesh)) {
        state = kIdle;
        return;
    }
    mesh->SetReverse(true);
    state = kBack;
}

void CLianOwlEntity::ShowDone()
{
    state = kDone;
    if (!CanPlayFinish(mesh))
        return;
    if (mesh->reverse)
        mesh->SetReverse(false);
    mesh->PlayAnimation(kFinish);
    mesh->FinishAnimation();
}

void CLianOwlEntity::SetHovered(bool on)
{
    hovered = on;
    highlight->SetLit(on);
}

bool CLianOwlEntity::HitPixel(int x, int y) { return visual && visual->HitTestPixel(TPoint(x, y)); }

// ---- view ----

CMiniLianOwlView::CMiniLianOwlView(TXmlNode& element, IQuest* quest) : CMiniGame(element, quest)
{
    kind = "LIANOWLGAMEVIEW";
    // Playable from its construction.
    InitFlag = true;
    SetValue("is_init", "true");
    resetSoundName = element.GetAttribute("sound_back");
    resetSound = NewSound(resetSoundName);
    CMiniLianOwlView::Load(element);
    // Solved, or won before this build (it completes when it opens): every vine aside.
    const bool won = IsWon();
    if (won)
        Solve();
    if (won)
        LogEvent("view", "%s: every vine aside", GetName().c_str());
    else
        LogEvent("view", "%s: %zu vines, the chain starts at %s", GetName().c_str(), vines.size(), expected.c_str());
}

CMiniLianOwlView::~CMiniLianOwlView() = default;

CView* CreateMiniLianOwlView(TXmlNode& element, IQuest* quest) { return new CMiniLianOwlView(element, quest); }

void CMiniLianOwlView::Load(TXmlNode& element)
{
    firstVine = GetValue("first_lian");
    vineSound = GetValue("lian_sound");
    expected = firstVine;
    CMiniGame::Load(element);
    SortEntities();
    for (CLianOwlEntity* vine : InView(vines, *this))
        vine->Update(kWarmUp);
    // The chain from the first vine: one line when it never reaches "end"
    // or passes a vine twice, or leaves vines out (then nothing finishes it).
    std::set<std::string> chain;
    std::string at = firstVine;
    while (at != kEnd && FindIn(vines, at) && chain.insert(at).second)
        at = FindIn(vines, at)->GetNext();
    if (at != kEnd)
        LogError("owl-vine view %s: the chain from \"%s\" %s \"%s\" and never ends: the puzzle cannot be solved",
                 GetName().c_str(), firstVine.c_str(), vines.count(at) ? "comes back to" : "breaks off at", at.c_str());
    else if (chain.size() != vines.size())
        LogError("owl-vine view %s: %zu of %zu vines are on the chain: the others keep the puzzle from finishing",
                 GetName().c_str(), chain.size(), vines.size());
}

void CMiniLianOwlView::CreateEntity(TXmlNode& element)
{
    if (!element.IsName("LIAN"))
        return;
    const std::string vineId = element.GetAttribute("id");
    auto* visual = new CMaxVisual();
    visual->SetLayers(picture);
    visual->AddDynamicModel(element);
    BindLayerVisual(vineId, "", visual);
    auto* vine = new CLianOwlEntity(element, this, visual, *this);
    AdoptPuzzleEntity(*this, *vine, &element);
    vines.emplace(vineId, vine);
    if (!CanPlayFinish(vine->GetMesh()))
        LogError("owl-vine view %s: vine %s has no mesh with an animation \"%s\" that ends (\"%s\"): it is not pulled "
                 "aside",
                 GetName().c_str(), vineId.c_str(), kFinish, element.GetAttribute("script").c_str());
}

bool CMiniLianOwlView::OnMouseDown(int x, int y)
{
    CView::OnMouseDown(x, y);
    ClickVine(x, y);
    return true;
}

bool CMiniLianOwlView::OnMouseMove(int x, int y)
{
    CView::OnMouseMove(x, y);
    HoverVines(x, y);
    return true;
}

void CMiniLianOwlView::Update(float dt)
{
    CView::Update(dt);
    if (resetting && AllIn(CLianOwlEntity::kIdle)) {
        resetting = false;
        expected = firstVine;
        LogEvent("view", "%s: the vines are back: the chain starts at %s", GetName().c_str(), expected.c_str());
    }
    // A vine gone from the view is never done: the puzzle is won only whole.
    if (chainEnded && AllInView(vines, *this) && AllIn(CLianOwlEntity::kDone)) {
        Finish();
        chainEnded = false;
    }
}

void CMiniLianOwlView::Solve()
{
    for (CLianOwlEntity* vine : InView(vines, *this))
        vine->ShowDone();
    resetting = false;
    chainEnded = false;
    expected = kEnd;
}

void CMiniLianOwlView::ClickVine(int x, int y)
{
    if (resetting)
        return;
    CLianOwlEntity* hit = nullptr;
    for (CLianOwlEntity* vine : InView(vines, *this))
        if (vine->GetState() == CLianOwlEntity::kIdle && vine->HitPixel(x, y)) {
            hit = vine;
            break;
        }
    if (!hit)
        return;
    if (hit->GetId() == expected) {
        LogEvent("view", "%s: vine %s pulled aside", GetName().c_str(), hit->GetId().c_str());
        expected = hit->GetNext();
        hit->Play();
        if (expected == kEnd) {
            chainEnded = true;
            // The last vine of the chain wins: the vines still moving aside
            // cannot lose it (a vine gone from the view wins nothing).
            if (AllInView(vines, *this))
                DecideWin();
        }
        return;
    }
    LogEvent("view", "%s: vine %s is not next: the vines go back", GetName().c_str(), hit->GetId().c_str());
    resetting = true;
    for (CLianOwlEntity* vine : InView(vines, *this))
        if (vine->GetState() != CLianOwlEntity::kIdle)
            vine->PlayBack();
    RestartSound(resetSound.get(), resetSoundName);
}

void CMiniLianOwlView::HoverVines(int x, int y)
{
    if (resetting)
        return;
    const std::vector<CLianOwlEntity*> inView = InView(vines, *this);
    for (CLianOwlEntity* vine : inView) {
        if (!vine->HitPixel(x, y)) {
            vine->SetHovered(false);
            continue;
        }
        for (CLianOwlEntity* other : inView)
            other->SetHovered(false);
        vine->SetHovered(true);
        ShowCursor("hand");
        return;
    }
    ShowCursor("default");
}

bool CMiniLianOwlView::AllIn(int state) const
{
    for (CLianOwlEntity* vine : InView(vines, *this))
        if (vine->GetState() != state)
            return false;
    return true;
}
