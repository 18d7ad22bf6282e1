#pragma once
#include <memory>
#include <string>
#include <vector>

#include "animation/CAnimator.h"
#include "engine/util/TSafePointer.h"
#include "engine/window/TWindow.h"

class IQuest;
class TDialog;
class TTexture;

// The full-screen window that shows overlays: it holds the windows it is asked
// to show as pending windows, captures them into a picture, animates that
// picture in ("show") over an animated backdrop, and only then makes them its
// children, drawn live from that moment. Closing runs backwards: the children
// go back to the pending list, are captured again and the picture animates out
// ("hide"). A click that no child takes, once the content is live, asks it to
// close. The window manager tells faders from other shown windows by this class.
class TWindowFader : public TWindow {
    QM_CLASS(TWindowFader, TWindow)
public:
    // Loads nothing and is not shown: the derived constructors do both.
    TWindowFader();
    // Deletes the windows still pending.
    ~TWindowFader() override;

    void Draw() override;
    void Update(float dt) override;
    // Asks to close (the next Update hides); takes the press. Reached only
    // while the content is live: the pre-handler takes the other presses.
    bool OnMouseDown(int x, int y) override;
    bool OnMouseMove(int x, int y) override;
    // Until the content is live (from the press that opened the fader to the
    // end of "show"), a press is neither a click outside the content nor one
    // on it: the press and its release are taken here.
    bool OnPreMouseDown(int x, int y) override;
    bool OnPreMouseUp(int x, int y) override;

    // Takes the children back into the pending list, captures them and plays "hide".
    virtual void Hide();
    // Takes ownership of the window until it becomes a child; ignored once the
    // content is live.
    virtual void AddPending(TWindow* window);
    // Plays "show" on the captured pending windows (nothing while "show" plays).
    virtual void Show();
    // The next Update starts hiding.
    virtual void RequestClose();
    // Closes the fader through the window manager (deleted at its next update).
    virtual void Close();
    // Draws the pending windows into the two screen-half textures of the
    // window model "window" (a background sprite).
    virtual void Capture();

    // The first pending window of that name, or null.
    TWindow* FindPending(const std::string& windowName) const;
    size_t GetPendingCount() const { return PendingWindows.size(); }
    bool IsCloseRequested() const { return CloseRequested; }
    // Set once "hide" has ended.
    bool HasFinishedHiding() const { return finishedHiding; }

    // The backdrop; the window's own animator moves the captured picture.
    CAnimator BackAnimator;

protected:
    // Both animators, models then animations.
    void UpdateAnimators(float dt);
    // True once when the window animator's current animation is the named one
    // and has stopped playing; the animation is stopped so that each ending is
    // handled once.
    bool AnimationEnded(const std::string& animation);
    // The pending windows become children, in order.
    void MakePendingLive();
    // Loads the two animator files of the fader.
    void LoadAnimators(const std::string& windowFile, const std::string& backFile);
    // For the event log: the name of the first pending or live window.
    std::string ContentName() const;

    std::vector<std::unique_ptr<TWindow>> PendingWindows;
    TSafePointer<TTexture*> captures[2];
    bool CloseRequested = false;
    bool finishedHiding = false;
    // The left press now held was made before the content was live.
    bool pressBeforeLive = false;
};

// The fader of one dialog: menus, confirmations, options and the journal. Shown
// by the window manager, or as a child of the game scene beneath its HUD panel.
class TDialogFader : public TWindowFader {
    QM_CLASS(TDialogFader, TWindowFader)
public:
    // animatorFile moves the picture ("effects/window_menu.xml" for menus,
    // "effects/mini_view.xml" for the journal and the item window); the
    // backdrop is "effects/fade_menu.xml".
    TDialogFader(const std::string& animatorFile, IQuest* parentQuest);

    void Update(float dt) override;
    // The dialogs underneath keep no hover state: the cursor returns to "default".
    bool OnMouseMove(int x, int y) override;
    // Tells the dialog first.
    void Hide() override;
    // Only the first window; it becomes the faded dialog and the picture is
    // centred on it.
    void AddPending(TWindow* window) override;
    // Draws the dialog alone into a texture of its size.
    void Capture() override;

    TDialog* GetDialog() const { return FadedDialog; }
    IQuest* GetParentQuest() const { return ParentQuest; }
    // Ends the fader now, hidden or not, as the end of "hide" would: for a
    // caller that cannot wait for the animation.
    void CloseAtOnce();

protected:
    // Once "hide" has ended: detaches a dialog that outlives its fader, leaves
    // the scene, closes and tells the dialog.
    void FinishClosing();

    IQuest* ParentQuest = nullptr;   // not owned
    TDialog* FadedDialog = nullptr;  // owned through the pending or child list
};

// A fader of any window that shows itself when made and closes itself once
// "hide" has ended ("effects/window.xml" over "effects/fade.xml").
class TAutoFader : public TWindowFader {
    QM_CLASS(TAutoFader, TWindowFader)
public:
    TAutoFader();
    void Update(float dt) override;
};
