#pragma once
#include <string>
#include <type_traits>

#include "animation/CCellSpriteModel.h"
#include "engine/assets/TAssetManager.h"
#include "engine/render/IRenderDevice.h"
#include "engine/render/TRender.h"
#include "engine/render/TTexture.h"
#include "engine/util/EventLog.h"
#include "engine/util/TSafePointer.h"
#include "engine/window/TWindow.h"
#include "engine/window/TWindowManager.h"
#include "ui/IQuest.h"

class TVideoWindow;
class TStoryWindow;

// The capture textures of a switcher: 1024 × 768 render textures; named ones
// ("fader1", "fader2") are shared with every other user of those names.
inline void CreateSwitcherTextures(TSafePointer<TTexture*> (&textures)[2], bool named)
{
    if (TAssetManager* assets = AssetManager()) {
        textures[0] = assets->CreateTexture(1024, 768, kTextureTarget, named ? "fader1" : "");
        textures[1] = assets->CreateTexture(1024, 768, kTextureTarget, named ? "fader2" : "");
    }
}

// A short-lived full-screen window that carries the player from one screen to
// another: a captured picture of the old screen plays the first half of a
// transition ("start" or "switch"), the new screen is prepared behind it and
// captured, the second half ("end") plays, then the new screen is shown and
// the switcher closes itself (deleted at the next window-manager update).
// Neither window is owned. The class test is the window's.
template <class From, class To>
class CWindowSwitcher : public TWindow {
public:
    // The switch out of a video or a story text: unnamed captures,
    // "effects/switcher.xml", the from window captured, "start", then shown in
    // place of from. From is closed, except a video handing back to the game
    // scene, which is hidden until the switch ends and deleted then.
    CWindowSwitcher(From* from, To* to) : FromWindow(from), ToWindow(to)
    {
        SetName("switcher");
        CreateSwitcherTextures(captures, false);
        LoadAnimator("effects/switcher.xml", nullptr);
        Capture(from);
        animator.SetAnimation("start");
        UpdateAnimator(0);
        if (WindowManager)
            WindowManager->Switch(this, from, !kHidesFrom);
        LogEvent("switch", "start %s -> %s", from ? from->GetName().c_str() : "", to ? to->GetName().c_str() : "");
    }

    void Update(float dt) override
    {
        UpdateAnimator(dt);
        if (Ended("start") || Ended("switch")) {
            Capture(ToWindow);
            StartSecondHalf();
        } else if (Ended("end")) {
            Finish();
        }
    }

    // Draws the window into the two capture textures; "all" shows them in
    // every case (the previous picture when capturing fails).
    virtual void Capture(TWindow* window)
    {
        if (window && captures[0].GetRaw() && RenderContext && RenderContext->BeginCapture(captures[0], captures[1])) {
            window->UpdateTree(0);
            window->RenderTree();
            RenderContext->EndCapture();
        }
        if (auto* all = SafeCast<CBackSpriteAnimModel>(animator.GetModel("all")))
            all->SetTextures(captures[0], captures[1]);
    }

    From* GetFromWindow() const { return FromWindow; }
    To* GetToWindow() const { return ToWindow; }

protected:
    // For the derived constructors, which set both windows and do the rest.
    CWindowSwitcher() { SetName("switcher"); }

    void UpdateAnimator(float dt)
    {
        animator.UpdateModels(dt);
        animator.UpdateAnimations(dt);
    }
    // Starts "end" so that the frame drawn next already shows its first
    // values. An update runs the models before the animations, and stopping
    // the first half left the handles at that half's start values: the models
    // would draw from those for one frame (the new screen at the old screen's
    // full brightness between the fade out and the fade in).
    void StartSecondHalf()
    {
        animator.SetAnimation("end");
        UpdateAnimator(0);
        animator.UpdateModels(0);
    }
    // True once when the current animation has that name and has stopped playing.
    bool Ended(const char* animation)
    {
        CAnimator::CAnim* current = animator.GetCurrentAnimation();
        if (!current || current->GetName() != animation || current->IsPlaying())
            return false;
        animator.StopAnimation();
        return true;
    }
    // Shows the new screen and closes the switcher; a game scene then runs the
    // events queued for it during the switch.
    void Finish()
    {
        if (WindowManager) {
            WindowManager->Show(ToWindow);
            WindowManager->Close(this);
            // The finished video was only hidden so that the game could be
            // captured behind it: it goes now (its destructor lets
            // CurrentVideoWindow go), instead of lingering unowned.
            if constexpr (kHidesFrom)
                WindowManager->Close(FromWindow);
        }
        LogEvent("switch", "end %s", ToWindow ? ToWindow->GetName().c_str() : "");
        if constexpr (std::is_base_of_v<IQuest, To>)
            if (ToWindow)
                ToWindow->ProcessEvents(0);
    }

    static constexpr bool kHidesFrom = std::is_same_v<From, TVideoWindow> && std::is_base_of_v<IQuest, To>;

    From* FromWindow = nullptr;   // not owned
    To* ToWindow = nullptr;       // not owned
    TSafePointer<TTexture*> captures[2];
};
