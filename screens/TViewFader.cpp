/*
 * Runs a close-up popup from opening to closing. The quest's view first waits in PendingWindows
 * while a picture of it, captured into a texture, plays "show"; when that ends, Update makes the
 * view a live child and calls its OnOpen. A close request is met in Update by Hide, which moves
 * the view back to the pending list, captures it again and plays "hide", after which Close
 * detaches it and calls its OnClose. The pending list holds unique_ptrs although the quest owns
 * the view, so its entry has to be released, not destroyed, on every way out.
 */
#include "screens/TViewFader.h"

#include <algorithm>

#include "animation/CSpriteAnimModel.h"
#include "engine/assets/TAssetManager.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/TStringTable.h"
#include "engine/render/IRenderDevice.h"
#include "engine/render/TRender.h"
#include "engine/render/TTexture.h"
#include "engine/text/CText.h"
#include "engine/text/TFontManager.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/window/TWindowManager.h"
#include "scene/IView.h"
#include "scene/entities/CBaseEntity.h"
#include "ui/IQuest.h"
#include "ui/dialogs/CreateLayerModels.h"
#include "views/CMiniGame.h"
#include "views/effects/CMiniFinish.h"
#include "views/effects/CMiniHint.h"
#include "views/effects/CQuestTalk.h"

namespace {

// Clicks at or below this line belong to the HUD bar.
constexpr int kHudTop = 640;
// The mouse events the buttons are offered.
enum EButtonEvent { kButtonDown, kButtonUp, kButtonMove };
// The largest side of a view's capture texture.
constexpr int kMaxViewCapture = 2048;

// One row of the frame table. The folder keeps its trailing slash because it goes to GetLayers
// unchanged.
struct SFrameSize {
    int width, height;
    const char* folder;
};
const SFrameSize kFrameSizes[] = {
    {510, 510, "view_back/mini/"},          {450, 500, "view_back/mini_450_500/"},
    {500, 600, "view_back/mini_500_600/"},  {510, 375, "view_back/mini_510_375/"},
    {1024, 548, "view_back/mini_1024_548/"}, {600, 510, "view_back/mini_600_510/"},
};

} // namespace

std::string ViewFrameFolder(int width, int height, const std::string& defaultFolder)
{
    // Tested before the table and without the height, so 800 x 600 and 800 x 400 both get the
    // caller's folder.
    if (width == 800)
        return defaultFolder;
    // Both sides must match: 510 x 375 gives "view_back/mini_510_375/", while 510 x 400 matches no
    // row.
    for (const SFrameSize& size : kFrameSizes)
        if (size.width == width && size.height == height)
            return size.folder;
    // A listed width with another height has no frame of its own: no frame.
    return std::string();
}

TViewFader* FindPopupFader(const IQuest& quest)
{
    // The most recent child comes last.
    const std::vector<TWindow*>& children = quest.GetChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto* fader = SafeCast<TViewFader>(*it); fader && fader->GetPopupView())
            return fader;
    return nullptr;
}

IView* FindPopupView(const IQuest& quest)
{
    TViewFader* fader = FindPopupFader(quest);
    return fader ? fader->GetPopupView() : nullptr;
}

void CloseViewFaders(IQuest& quest)
{
    // Each close takes the fader out of the scene's children: walk a copy, the topmost first.
    std::vector<TViewFader*> faders;
    const std::vector<TWindow*>& children = quest.GetChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto* fader = SafeCast<TViewFader>(*it))
            faders.push_back(fader);
    // Close is called directly, so no "hide" animation plays and the wait for the quest to be the
    // top window does not apply.
    for (TViewFader* fader : faders)
        fader->Close();
}

TViewFader::TViewFader(IQuest* quest, const std::string& viewName, const std::string& windowAnimatorFile,
                       const std::string& frameFolder)
    : ParentQuest(quest)
{
    SetName("view_fader");
    LoadAnimators(windowAnimatorFile, "effects/fade.xml");
    PopupView = quest ? quest->FindLoadedView(viewName) : nullptr;
    // An unknown view or a null quest does not stop the construction: the rectangle below is then
    // 0 x 0, which has no frame folder, and Capture returns at once.
    if (!PopupView)
        LogError("view fader: no loaded view \"%s\"", viewName.c_str());
    else
        PendingWindows.emplace_back(PopupView);
    FrameAnimator.layeredImage = nullptr;
    FrameAnimator.Load("effects/view_fader.xml", false);

    const TRect r = PopupView ? PopupView->GetRect() : TRect(0, 0, 0, 0);
    // A view at left 257 and 510 wide has its centre at x = 512. The picture and the frame are
    // both placed by this point.
    const TVec2 centre(r.left + r.Width() * 0.5f, r.top + r.Height() * 0.5f);
    frameFolderUsed = ViewFrameFolder(r.Width(), r.Height(), frameFolder);
    if (!frameFolderUsed.empty())
        BuildFrame(frameFolderUsed, centre);
    if (auto* pos = SafeCast<CVectorHandle>(animator.GetHandle("window.pos")))
        pos->Set(centre);
    // Comes after the view, the frame and the position are set, because Show captures the view and
    // starts the frame's animation at once.
    Show();
    if (ParentQuest) {
        ParentQuest->AddChild(this);
        // The fader has just been added as the last child, which is the topmost, so the panel has
        // to be raised above it again.
        if (TWindow* panel = ParentQuest->GetCurrentPanel())
            panel->BringToFront();
    }
}

TViewFader::~TViewFader()
{
    // The view belongs to the quest.
    for (auto& window : PendingWindows)
        (void)window.release();
    PendingWindows.clear();
    // A live view is a child and no longer pending, so both lists have to let it go. The loop
    // walks a copy because RemoveChild changes the children.
    for (TWindow* child : std::vector<TWindow*>(children))
        if (child == PopupView)
            RemoveChild(child);
    // The buttons were given a sprite of FrameAnimator, so they go while that animator still
    // exists.
    OkButton.reset();
    SecondButton.reset();
}

void TViewFader::ReleaseView()
{
    TWindow* view = PopupView;
    if (!view)
        return;
    for (auto& window : PendingWindows)
        if (window.get() == view)
            (void)window.release();
    // A released entry stays in the list as null; left there, it would be handed to AddChild when
    // "show" ends.
    PendingWindows.erase(std::remove(PendingWindows.begin(), PendingWindows.end(), nullptr), PendingWindows.end());
    if (view->GetParent() == this)
        RemoveChild(view);
    // From here on Capture does nothing and FindPopupFader passes this fader over.
    PopupView = nullptr;
}

void TViewFader::BuildFrame(const std::string& folder, TVec2 centre)
{
    TAssetManager* assets = AssetManager();
    TLayeredImage* image = assets ? assets->GetLayers(folder) : nullptr;
    const TLayerItem* anchor = image ? image->FindLayer("#center") : nullptr;
    // Without a frame there is no ok button either; the popup still opens, and a click above the
    // HUD line still asks it to close.
    if (!image || !anchor) {
        LogError("view fader: frame %s has no layer \"#center\"", folder.c_str());
        return;
    }
    // Has to be set before AddButton, since SetLabel looks up the label's box in this image.
    FrameAnimator.layeredImage = image;
    const TRect bounds = CreateLayerModels(FrameAnimator, *image);
    const TPoint c = anchor->GetCenter();
    // The distance from the "#center" layer to the middle of the whole frame. With bounds from 0
    // to 600 and the layer's centre at x = 290 the offset is 10, so for a view centred at 512 the
    // frame goes to 522 and its "#center" falls on 512.
    FrameOffset = TVec2(bounds.left + bounds.Width() * 0.5f - c.x, bounds.top + bounds.Height() * 0.5f - c.y);
    if (auto* pos = SafeCast<CVectorHandle>(FrameAnimator.GetHandle("pos.h")))
        pos->Set(TVec2(centre.x + FrameOffset.x, centre.y + FrameOffset.y));
    FrameAnimator.UpdateModels(0);
    FrameAnimator.UpdateAnimations(0);
    AddButton("ok");
    if (auto* shadow = SafeCast<CFloatHandle>(FrameAnimator.GetHandle("shadow_hint_trans.mult")))
        shadow->Set(0);
}

void TViewFader::AddButton(const std::string& name)
{
    auto* sprite = SafeCast<CSpriteAnimModel>(FrameAnimator.GetModel("_button"));
    TLayeredImage* sheet = AssetManager() ? AssetManager()->GetLayers("buttons/") : nullptr;
    if (!sprite) {
        LogError("view fader: frame %s has no sprite \"_button\"", frameFolderUsed.c_str());
        return;
    }
    auto button = std::make_unique<CBaseButton<TViewFader>>(this, sheet, name, "def");
    button->SetCallBack(&TViewFader::OnCommand);
    button->SetModel(sprite);
    if (name == "ok")
        OkButton = std::move(button);
    else
        SecondButton = std::move(button);
    // The button's name is also the string key of its label.
    SetLabel("_$button", name);
}

void TViewFader::SetLabel(const std::string& model, const std::string& key)
{
    auto* text = SafeCast<CText>(FrameAnimator.GetModel(model));
    if (!text)
        return;
    if (FontManager)
        if (TTextStyle* style = FontManager->GetStyle("buttons")) {
            // The box of the frame's layer of the model's name, as a dialog's
            // texts have: a text model made from a layer has no box of its
            // own, and nothing fits an empty box.
            TTextStyle copy = *style;
            TLayeredImage* frame = FrameAnimator.layeredImage;
            const TLayerItem* layer = frame ? frame->FindLayer(model) : nullptr;
            // A layer from left 40 to right 160 gives a box 120 wide; with no such layer the text
            // keeps the size of its present style. Only the copy changes, so other users of the
            // "buttons" style are not affected.
            copy.width = static_cast<int16_t>(layer ? layer->right - layer->left : text->style.width);
            copy.height = static_cast<int16_t>(layer ? layer->bottom - layer->top : text->style.height);
            text->SetStyle(copy);
        }
    const std::string label = GetString(key);
    // A key with no string is shown as it is, so the button does not stay blank.
    text->SetText(label.empty() ? key : label);
}

bool TViewFader::ShowPuzzleHint(IView* view)
{
    auto* puzzle = SafeCast<CMiniGame>(view);
    // Covers a null view and a view that is no puzzle as well. Close relies on the false result to
    // know that no other puzzle's hint has replaced the one on screen.
    if (!puzzle || !puzzle->IsInit() || puzzle->IsDone())
        return false;
    puzzle->ShowHint();
    return true;
}

void TViewFader::Show()
{
    // A second call while "show" is the current animation must not restart it or capture again.
    if (animator.GetCurrentAnimationName() == "show")
        return;
    LogEvent("dialog", "open %s", ContentName().c_str());
    ShowPuzzleHint(PopupView);
    animator.SetAnimation("show");
    BackAnimator.SetAnimation("show");
    FrameAnimator.SetAnimation("show");
    Capture();
    // Update steps the frame's models before its animations, so what the first call's animations
    // set can reach the models only in the second. Zero time keeps the animation at its start.
    Update(0);
    Update(0);
}

void TViewFader::Capture()
{
    TWindow* view = PopupView;
    if (!view)
        return;
    const TRect r = view->GetRect();
    // An empty or oversized view is refused before a texture is made for it; the popup then goes
    // on without a new picture.
    if (r.Width() <= 0 || r.Height() <= 0 || r.Width() > kMaxViewCapture || r.Height() > kMaxViewCapture) {
        LogErrorOnce("view fader: a view of %d x %d cannot be captured", r.Width(), r.Height());
        return;
    }
    // Created once and used again for the capture in Hide, so it keeps the size the view had at
    // the first capture.
    if (!captures[0].GetRaw() && AssetManager())
        captures[0] = AssetManager()->CreateTexture(r.Width(), r.Height(), kTextureTarget, std::string());
    if (RenderContext && RenderContext->PushRenderTarget(captures[0])) {
        // The texture is only as large as the view, so the view is moved to the origin for the
        // drawing; at its own place, say left 257, part of it would fall outside. The old
        // rectangle must be put back afterwards, or the live view would sit in the screen's
        // corner.
        view->SetRect(TRect(0, 0, r.Width(), r.Height()));
        view->UpdateRects();
        view->UpdateTree(0);
        view->RenderTree();
        view->SetRect(r);
        view->UpdateRects();
        RenderContext->PopRenderTarget();
    }
    if (auto* picture = SafeCast<CSpriteAnimModel>(animator.GetModel("window")))
        picture->SetTexture(captures[0]);
}

void TViewFader::Hide()
{
    // Cleared first, because the Update(0) below would otherwise see the request and enter Hide
    // again.
    CloseRequested = false;
    if (HasChildren()) {
        // The view goes back to the pending list so that the captured picture alone is animated.
        // Close later finds it there and releases it.
        for (TWindow* child : std::vector<TWindow*>(children)) {
            PendingWindows.emplace_back(child);
            RemoveChild(child);
        }
        LogEvent("dialog", "hide %s", ContentName().c_str());
        Capture();
        animator.SetAnimation("hide");
        BackAnimator.SetAnimation("hide");
        FrameAnimator.SetAnimation("hide");
        Update(0);
    }
    // The rules and the HUD's puzzle mode leave as the popup starts to go, not when the animation
    // ends. Close checks for "hide" so as not to reset the HUD mode a second time.
    if (SafeCast<CMiniGame>(PopupView)) {
        if (CurrentMiniHint)
            CurrentMiniHint->Hide();
        SetHudMiniGameMode(false);
    }
}

void TViewFader::Update(float dt)
{
    // While another window covers the quest (a video, the guide) the close waits.
    if (CloseRequested && (!WindowManager || !GetParent() || WindowManager->TopWindow() == GetParent()))
        Hide();
    UpdateAnimators(dt);
    FrameAnimator.UpdateModels(dt);
    FrameAnimator.UpdateAnimations(dt);
    // The frame follows the animated picture.
    const TVec2 p = animator.GetVector("window.pos");
    // The offset shrinks with the frame: at scale 0.5 an offset of 10 counts as 5, which keeps
    // "#center" on the middle of the picture.
    const float s = FrameAnimator.GetFloat("scale.h");
    if (auto* pos = SafeCast<CVectorHandle>(FrameAnimator.GetHandle("pos.h")))
        pos->Set(TVec2(p.x + FrameOffset.x * s, p.y + FrameOffset.y * s));
    if (AnimationEnded("show")) {
        // The list is emptied before the loop, so an OnOpen that leads back into this fader finds
        // no view still pending.
        std::vector<std::unique_ptr<TWindow>> pending;
        pending.swap(PendingWindows);
        for (auto& window : pending) {
            TWindow* live = window.release();
            AddChild(live);
            if (auto* view = SafeCast<IView>(live))
                view->OnOpen();
        }
        LogEvent("dialog", "live %s", ContentName().c_str());
    }
    // An item in the hand that belongs to the closing view leaves the hand while "hide" plays;
    // items of other owners stay.
    if (animator.GetCurrentAnimationName() == "hide" && ParentQuest)
        if (CBaseEntity* held = ParentQuest->GetHandItem(); held && PopupView && held->GetOwner() == PopupView)
            ParentQuest->PushFromHand();
    if (AnimationEnded("hide"))
        Close();
}

void TViewFader::Close()
{
    // A puzzle close-up on top that closes without its hide (a script, a
    // switch, a film) takes its rules and the small flask with it now.
    const bool puzzleOnTop = SafeCast<CMiniGame>(PopupView) && ParentQuest && FindPopupFader(*ParentQuest) == this;
    // Read before StopAnimation, which may drop the current name. The test above is just as early
    // because FindPopupFader cannot return this fader once it has left the quest.
    const bool hidden = animator.GetCurrentAnimationName() == "hide";
    animator.StopAnimation();
    // The view is pending during "show" and "hide" and a child in between, so both places are
    // searched. It may be null after ReleaseView.
    TWindow* v = !PendingWindows.empty() ? PendingWindows.front().get() : (children.empty() ? nullptr : children.front());
    if (v) {
        if (v->GetParent() == this)
            RemoveChild(v);
        for (auto& window : PendingWindows)
            if (window.get() == v)
                (void)window.release();
    }
    // Must come before the search at the end of this method, which looks for the close-up below
    // this one.
    if (ParentQuest && GetParent() == ParentQuest)
        ParentQuest->RemoveChild(this);
    TWindowFader::Close();
    if (CurrentQuestTalk)
        CurrentQuestTalk->HideOnViewChange();
    LogEvent("dialog", "closed %s", v ? v->GetName().c_str() : "");
    // Runs when the view is detached and the fader has left the quest, so OnClose finds the scene
    // without this popup.
    if (auto* view = SafeCast<IView>(v))
        view->OnClose();
    // Clearing the list without releasing first would delete windows this fader does not own.
    for (auto& window : PendingWindows)
        (void)window.release();
    PendingWindows.clear();
    children.clear();
    finishedHiding = true;
    if (puzzleOnTop && !hidden)
        SetHudMiniGameMode(false);
    // A started puzzle close-up below this one gets its hint back; else the
    // rules leave with this close-up, before anything captures the scene.
    if (!ShowPuzzleHint(ParentQuest ? FindPopupView(*ParentQuest) : nullptr) && puzzleOnTop && CurrentMiniHint)
        CurrentMiniHint->HideAtOnce();
}

void TViewFader::DrawOverlay() { FrameAnimator.Render(); }

bool TViewFader::OfferToButtons(int type, int x, int y)
{
    // The ok button is asked first, and the first button to take the event ends the round.
    for (CBaseButton<TViewFader>* button : {OkButton.get(), SecondButton.get()}) {
        if (!button)
            continue;
        const bool taken = type == kButtonDown ? button->OnMouseDown(x, y)
                           : type == kButtonUp ? button->OnMouseUp(x, y)
                                              : button->OnMouseMove(x, y);
        if (taken)
            return true;
    }
    return false;
}

// While CurrentMiniFinish is set the event counts as taken and the buttons do not even see it.
bool TViewFader::OnPreMouseDown(int x, int y) { return CurrentMiniFinish || OfferToButtons(kButtonDown, x, y); }
bool TViewFader::OnPreMouseUp(int x, int y) { return CurrentMiniFinish || OfferToButtons(kButtonUp, x, y); }
bool TViewFader::OnPreMouseMove(int x, int y) { return CurrentMiniFinish || OfferToButtons(kButtonMove, x, y); }

bool TViewFader::OnMouseMove(int x, int y)
{
    for (CBaseButton<TViewFader>* button : {OkButton.get(), SecondButton.get()})
        if (button)
            return button->OnMouseMove(x, y);
    return false;
}

bool TViewFader::OnMouseDown(int x, int y)
{
    // With the line at 640, a click at y = 639 closes and one at y = 640 goes to the HUD bar.
    // Either way it is reported as taken.
    if (y < kHudTop)
        RequestClose();
    else if (ParentQuest && ParentQuest->GetHudBar())
        ParentQuest->GetHudBar()->OnMouseDown(x, y);
    return true;
}

bool TViewFader::OnMouseUp(int x, int y)
{
    // Unlike a press, a release goes to both the buttons and the HUD bar wherever it falls, so a
    // press begun in the bar can end outside it.
    OfferToButtons(kButtonUp, x, y);
    if (ParentQuest && ParentQuest->GetHudBar())
        ParentQuest->GetHudBar()->OnMouseUp(x, y);
    return true;
}

void TViewFader::OnCommand(const std::string& command)
{
    // This only asks; the popup starts to hide in a later Update, not inside the button's own
    // callback.
    if (command == "ok")
        RequestClose();
}
