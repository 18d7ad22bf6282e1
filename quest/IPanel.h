#pragma once
#include <memory>
#include <string>

#include "engine/window/TWindow.h"

class CBottomPanel;
class CQuest;
class ICollectPanel;

// The window base of the scene's panels at the bottom of the canvas (the
// inventory and the hidden-object panel): a collect area that holds the
// content, the vertical slide in ("go") and out ("back") on the window's own
// animator, the cursor over the panel, and every mouse event passed on to the
// quest's HUD bar too. The quest owns its panels; a panel owns its area.
class IPanel : public TWindow {
    QM_CLASS(IPanel, TWindow)
public:
    IPanel();
    // Deletes the collect area.
    ~IPanel() override;

    // The window's animator, then the collect area.
    void Draw() override;
    // The slide moves the window vertically to the y of "pos" while an
    // animation is current; then the collect area updates.
    void Update(float dt) override;
    // IPanel's own part of Update and Draw at rest: its animator and its area.
    bool PanelContentAtRest() const;
    // The area and the HUD bar see the press; the panel takes it (AllowClick).
    bool OnMouseDown(int x, int y) override;
    bool OnMouseUp(int x, int y) override;
    // The HUD bar and the area see the move; the cursor follows the held item's value "cursor".
    bool OnMouseMove(int x, int y) override;

    // "go" rises from one panel height below the current position to it;
    // "back" sinks by one panel height. Run at the shown position.
    virtual void BuildMoveAnimation();
    // Starts "go" unless a slide is playing or the panel is shown already.
    virtual void SlideIn();
    // Starts "back" unless a slide is playing or the panel is hidden already.
    virtual void SlideOut();
    virtual void Notify(const std::string& text) = 0;
    // Asked by a task area before it takes a click.
    virtual bool AllowClick(int x, int y);

    bool IsSliding();
    bool IsShown() const { return shown; }
    CQuest* GetQuest() const { return quest; }
    ICollectPanel* GetCollectPanel() const { return collectPanel.get(); }
    // The canvas rectangle the panel covers when fully shown.
    const TRect& GetShownRect() const { return shownRect; }
    // The canvas rectangle in which the mouse brings a hidden panel back.
    const TRect& GetHotZone() const { return hotZone; }
    // Whether the slide file loaded with everything the slides need.
    bool CanSlide() const { return moveReady; }

protected:
    // Loads the slide file into the window's animator and checks that it has
    // the vector "pos" and the animations "go" and "back", each with a 2-D
    // function "move" of at least two keys driving "pos". False, with one
    // line on standard error, when something is missing: the panel then
    // stays where it is.
    bool LoadMoveAnimation(const std::string& file);
    // The same check of slide models already in the animator (file names them in the message).
    bool AcceptMoveAnimation(const std::string& file);
    // The canvas point of a point in the window's view coordinates.
    TPoint ToCanvas(int x, int y) const;
    // The quest's HUD bar sees the event too, at the canvas point.
    void PassToHudBar(bool (CBottomPanel::*handler)(int, int), int x, int y);
    // The first and the last key of an animation's "move".
    void SetMoveKeys(const std::string& animation, const TVec2& first, const TVec2& last);

    CQuest* quest = nullptr;
    std::unique_ptr<ICollectPanel> collectPanel;
    TRect shownRect;
    TRect hotZone;
    bool shown = false;
    bool moveReady = false;
    // "pos", read every update.
    CHandleLookup posHandle;
};
