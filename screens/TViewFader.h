#pragma once
#include <memory>
#include <string>

#include "ui/dialogs/IButton.h"
#include "ui/dialogs/TWindowFader.h"

class IQuest;
class IView;

// The close-up popup of the game: a view that is not a location shown inside a
// fader over the current location, in a decorative frame chosen by the view's
// size, with an "ok" button that closes it. Clicks in the HUD band go on to the
// HUD bar; input is swallowed while a puzzle's completion effect plays. A child
// of the game scene, which owns the view: the fader never deletes it.
class TViewFader : public TWindowFader {
    QM_CLASS(TViewFader, TWindowFader)
public:
    // The quest passes "effects/mini_view.xml" and "view_back/". Shows itself
    // and becomes a child of the quest beneath its HUD panel.
    TViewFader(IQuest* quest, const std::string& viewName, const std::string& windowAnimatorFile,
               const std::string& frameFolder);
    // Lets the view go (the quest owns it), then the buttons and the frame.
    ~TViewFader() override;

    void DrawOverlay() override;
    void Update(float dt) override;
    // A click nobody took: above the HUD band it closes, in the band it goes to the HUD bar.
    bool OnMouseDown(int x, int y) override;
    bool OnMouseUp(int x, int y) override;
    bool OnMouseMove(int x, int y) override;
    bool OnPreMouseDown(int x, int y) override;
    bool OnPreMouseUp(int x, int y) override;
    bool OnPreMouseMove(int x, int y) override;

    void Hide() override;
    void Show() override;
    // Detaches the view, leaves the quest, closes and runs the view's OnClose.
    void Close() override;
    // Draws the view alone into a texture of its size.
    void Capture() override;

    // The ok button's action: "ok" asks to close.
    void OnCommand(const std::string& command);

    IView* GetPopupView() const { return PopupView; }
    // For the scene that is being destroyed and deletes its views itself: the
    // view leaves the popup at once, which then shows nothing.
    void ReleaseView();
    TVec2 GetFrameOffset() const { return FrameOffset; }
    CBaseButton<TViewFader>* GetOkButton() const { return OkButton.get(); }
    // The frame folder of the fader's view size ("" for none).
    const std::string& GetFrameFolder() const { return frameFolderUsed; }

    // The frame animator: drawn over the live view.
    CAnimator FrameAnimator;

private:
    // Builds the frame's models from the folder and centres them on the view.
    void BuildFrame(const std::string& folder, TVec2 centre);
    // The button on the frame's sprite "_button" and its label.
    void AddButton(const std::string& name);
    void SetLabel(const std::string& model, const std::string& key);
    // The mouse event offered to the buttons; true when one took it.
    bool OfferToButtons(int type, int x, int y);
    // The view's puzzle hint comes back when the puzzle is started and
    // unsolved; false when it does not.
    static bool ShowPuzzleHint(IView* view);

    TVec2 FrameOffset{0, 0};
    IQuest* ParentQuest = nullptr;   // not owned
    IView* PopupView = nullptr;      // owned by the quest
    std::unique_ptr<CBaseButton<TViewFader>> OkButton;
    // Filled only for a button not named "ok", which nothing creates.
    std::unique_ptr<CBaseButton<TViewFader>> SecondButton;
    std::string frameFolderUsed;
};

// The frame folder for a view of that size: defaultFolder for 800 wide, the
// listed "view_back/mini..." folders, "" (no frame) for any other size — a
// listed width with an unlisted height included.
std::string ViewFrameFolder(int width, int height, const std::string& defaultFolder);

// The topmost view fader among the quest's children that shows a view
// (faders without a view are passed over), null when none.
TViewFader* FindPopupFader(const IQuest& quest);
// The view that fader shows, null when none.
IView* FindPopupView(const IQuest& quest);
// Closes every open view fader of the quest at once, the topmost first.
void CloseViewFaders(IQuest& quest);
