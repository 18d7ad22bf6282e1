#include "ui/dialogs/TWindowFader.h"

#include "animation/CCellSpriteModel.h"
#include "engine/assets/TAssetManager.h"
#include "engine/render/TRender.h"
#include "engine/render/TTexture.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/window/TCursorManager.h"
#include "engine/window/TWindowManager.h"
#include "ui/IQuest.h"
#include "ui/dialogs/TDialog.h"

namespace {

// The screen capture of the base fader: two 1024 × 768 halves of the canvas.
constexpr int kCaptureWidth = 1024;
constexpr int kCaptureHeight = 768;
// The largest side of a dialog's capture texture.
constexpr int kMaxDialogCapture = 2048;

// The scene's HUD panel stays above a dialog shown in the scene.
void BringPanelToFront(IQuest* quest)
{
    if (TWindow* panel = quest->GetCurrentPanel())
        panel->BringToFront();
}

} // namespace

TWindowFader::TWindowFader() { SetName("fader"); }

TWindowFader::~TWindowFader() = default;

void TWindowFader::LoadAnimators(const std::string& windowFile, const std::string& backFile)
{
    // Both animators read their files over the asset manager's default layered image.
    TLayeredImage* layers = AssetManager() ? AssetManager()->DefaultLayers() : nullptr;
    LoadAnimator(windowFile, layers);
    BackAnimator.layeredImage = layers;
    BackAnimator.Load(backFile, false);
}

void TWindowFader::Draw()
{
    BackAnimator.Render();
    // The picture stands in for the content until the content is live.
    if (!HasChildren())
        animator.Render();
}

void TWindowFader::UpdateAnimators(float dt)
{
    animator.UpdateModels(dt);
    animator.UpdateAnimations(dt);
    BackAnimator.UpdateModels(dt);
    BackAnimator.UpdateAnimations(dt);
}

bool TWindowFader::AnimationEnded(const std::string& animation)
{
    CAnimator::CAnim* current = animator.GetCurrentAnimation();
    if (!current || current->name != animation || current->IsPlaying())
        return false;
    animator.StopAnimation();
    return true;
}

void TWindowFader::MakePendingLive()
{
    std::vector<std::unique_ptr<TWindow>> pending;
    pending.swap(PendingWindows);
    for (auto& window : pending)
        AddChild(window.release());
    LogEvent("dialog", "live %s", ContentName().c_str());
}

void TWindowFader::Update(float dt)
{
    if (CloseRequested)
        Hide();
    UpdateAnimators(dt);
    if (AnimationEnded("show"))
        MakePendingLive();
    // The base fader does not close itself: its owner does.
    if (AnimationEnded("hide"))
        finishedHiding = true;
}

bool TWindowFader::OnMouseDown(int, int)
{
    RequestClose();
    return true;
}

bool TWindowFader::OnMouseMove(int, int) { return false; }

bool TWindowFader::OnPreMouseDown(int, int)
{
    // The player pressed at what was on screen before: no content there yet.
    pressBeforeLive = !HasChildren();
    return pressBeforeLive;
}

bool TWindowFader::OnPreMouseUp(int, int)
{
    // A button fires on a release over it wherever its press began.
    const bool taken = pressBeforeLive;
    pressBeforeLive = false;
    return taken;
}

void TWindowFader::AddPending(TWindow* window)
{
    if (!window || HasChildren())
        return;
    PendingWindows.emplace_back(window);
}

void TWindowFader::Show()
{
    if (animator.GetCurrentAnimationName() == "show")
        return;
    LogEvent("dialog", "open %s", ContentName().c_str());
    // Opened by a press (the player area of the main menu): its release is not one on the content.
    pressBeforeLive = WindowManager && WindowManager->IsLeftDown();
    animator.SetAnimation("show");
    BackAnimator.SetAnimation("show");
    Capture();
    Update(0);
}

void TWindowFader::RequestClose() { CloseRequested = true; }

void TWindowFader::Hide()
{
    CloseRequested = false;
    // Asked to close while "show" still plays: the pending windows animate out
    // as they are. Without children or pending windows there is nothing to hide.
    if (!HasChildren() && (PendingWindows.empty() || animator.GetCurrentAnimationName() != "show"))
        return;
    std::vector<TWindow*> live = children;
    for (TWindow* child : live) {
        RemoveChild(child);
        PendingWindows.emplace_back(child);
    }
    LogEvent("dialog", "hide %s", ContentName().c_str());
    Capture();
    animator.SetAnimation("hide");
    BackAnimator.SetAnimation("hide");
    Update(0);
}

void TWindowFader::Close()
{
    if (WindowManager)
        WindowManager->Close(this);
}

void TWindowFader::Capture()
{
    TAssetManager* assets = AssetManager();
    if (!captures[0].GetRaw() && assets) {
        captures[0] = assets->CreateTexture(kCaptureWidth, kCaptureHeight, kTextureTarget, "fader1");
        captures[1] = assets->CreateTexture(kCaptureWidth, kCaptureHeight, kTextureTarget, "fader2");
    }
    if (RenderContext && RenderContext->BeginCapture(captures[0], captures[1])) {
        for (auto& window : PendingWindows) {
            window->UpdateTree(0);
            window->RenderTree();
        }
        RenderContext->EndCapture();
    }
    if (auto* picture = SafeCast<CBackSpriteAnimModel>(animator.GetModel("window")))
        picture->SetTextures(captures[0], captures[1]);
}

TWindow* TWindowFader::FindPending(const std::string& windowName) const
{
    for (const auto& window : PendingWindows)
        if (window->GetName() == windowName)
            return window.get();
    return nullptr;
}

std::string TWindowFader::ContentName() const
{
    if (!PendingWindows.empty())
        return PendingWindows.front()->GetName();
    return children.empty() ? std::string() : children.front()->GetName();
}

TDialogFader::TDialogFader(const std::string& animatorFile, IQuest* parentQuest) : ParentQuest(parentQuest)
{
    LoadAnimators(animatorFile, "effects/fade_menu.xml");
    if (ParentQuest) {
        ParentQuest->AddChild(this);
        BringPanelToFront(ParentQuest);
    } else if (WindowManager) {
        WindowManager->Show(this);
    }
}

void TDialogFader::AddPending(TWindow* window)
{
    if (!window || FadedDialog || !PendingWindows.empty() || HasChildren())
        return;
    // A dialog has no class identity of its own (it answers as a window), so
    // the language's cast tells a dialog from another window.
    auto* dialog = dynamic_cast<TDialog*>(window);
    PendingWindows.emplace_back(window);
    FadedDialog = dialog;
    const TRect& r = window->GetRect();
    if (auto* pos = SafeCast<CVectorHandle>(animator.GetHandle("window.pos")))
        pos->Set(TVec2(r.left + r.Width() * 0.5f, r.top + r.Height() * 0.5f));
    animator.UpdateModels(0);
    animator.UpdateAnimations(0);
}

void TDialogFader::Capture()
{
    TWindow* dialog = PendingWindows.empty() ? nullptr : PendingWindows.front().get();
    if (!dialog)
        return;
    const TRect r = dialog->GetRect();
    // A dialog larger than any screen (damaged data) is not captured: the
    // picture keeps what it had.
    if (r.Width() > kMaxDialogCapture || r.Height() > kMaxDialogCapture) {
        LogErrorOnce("fader: a dialog of %d x %d is too large to capture", r.Width(), r.Height());
        return;
    }
    if (!captures[0].GetRaw() && AssetManager())
        captures[0] = AssetManager()->CreateTexture(r.Width(), r.Height(), kTextureTarget, std::string());
    if (RenderContext && RenderContext->PushRenderTarget(captures[0])) {
        dialog->SetRect(TRect(0, 0, r.Width(), r.Height()));
        dialog->UpdateTree(0);
        dialog->RenderTree();
        dialog->SetRect(r);
        RenderContext->PopRenderTarget();
    }
    if (auto* picture = SafeCast<CSpriteAnimModel>(animator.GetModel("window")))
        picture->SetTexture(captures[0]);
}

void TDialogFader::Hide()
{
    if (FadedDialog)
        FadedDialog->OnHide();
    TWindowFader::Hide();
}

void TDialogFader::Update(float dt)
{
    if (CloseRequested)
        Hide();
    UpdateAnimators(dt);
    if (AnimationEnded("show")) {
        MakePendingLive();
        BringToFront();
        if (CurrentQuest)
            BringPanelToFront(CurrentQuest);
    }
    if (AnimationEnded("hide")) {
        finishedHiding = true;
        if (GetParent())
            FinishClosing();
    }
}

void TDialogFader::CloseAtOnce()
{
    // A live dialog leaves the child list as hiding would have taken it, so
    // that FinishClosing knows whom to hand back and whom to delete.
    if (HasChildren()) {
        if (FadedDialog)
            FadedDialog->OnHide();
        for (TWindow* child : std::vector<TWindow*>(children)) {
            RemoveChild(child);
            PendingWindows.emplace_back(child);
        }
    }
    animator.StopAnimation();
    finishedHiding = true;
    FinishClosing();
}

void TDialogFader::FinishClosing()
{
    TDialog* dialog = FadedDialog;
    // The journal outlives its fader: it is handed back, not deleted.
    if (dialog && !dialog->DeleteWithFader()) {
        for (auto& window : PendingWindows)
            if (window.get() == dialog)
                window.release();
        PendingWindows.clear();
        FadedDialog = nullptr;
    }
    if (ParentQuest)
        ParentQuest->RemoveChild(this);
    Close();
    // The fader and the dialog are deleted at the next window-manager update,
    // after this call; nothing of the fader is touched once it has run.
    if (dialog) {
        LogEvent("dialog", "closed %s", dialog->GetName().c_str());
        dialog->OnClosed();
    }
}

bool TDialogFader::OnMouseMove(int, int)
{
    if (CursorManager && CursorManager->GetCursorMode() != "none")
        CursorManager->SetCursorMode("default");
    return true;
}

TAutoFader::TAutoFader()
{
    LoadAnimators("effects/window.xml", "effects/fade.xml");
    if (WindowManager)
        WindowManager->Show(this);
}

void TAutoFader::Update(float dt)
{
    TWindowFader::Update(dt);
    if (finishedHiding)
        Close();
}
