#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "quest/IPanel.h"

class CActivePanel;
class CSpriteAnimModel;
class TClipper;

// The inventory panel at the bottom of every ordinary scene: the picture
// "back" of "dialogs/panel/", the strip of carried items (a CActivePanel)
// clipped to its frame, laid out for the visible screen width, and the
// auto-hide that sinks the panel to a 45-unit strip two seconds after the
// mouse left it and brings it back when the mouse enters that strip. The
// quest owns it as one of its child windows.
class CQuestPanel : public IPanel {
    QM_CLASS(CQuestPanel, IPanel)
public:
    // Shown at once, centred on the bottom edge of the canvas.
    explicit CQuestPanel(CQuest* owner);
    // The clip window leaves the children first (when it is one): the panel owns it.
    ~CQuestPanel() override;

    // The picture, then the strip clipped to the clip window.
    void Draw() override;
    // The slide, the layout for the visible screen size, then the auto-hide.
    void Update(float dt) override;
    bool IsAtRest(TRestWake& wake) const override;
    // While an item is held: the cursor "apply" and the item under the mouse.
    bool OnMouseMove(int x, int y) override;
    // "go" rises from the hidden position (45 units left on screen) to the
    // shown one, "back" sinks there.
    void BuildMoveAnimation() override;
    // From wherever the panel stands up to the shown position, in 0.65 s from
    // fully hidden and proportionally less from part way.
    void SlideIn() override;
    void Notify(const std::string&) override {}

    TPoint GetShownPos() const { return shownPos; }
    // Activity now: the auto-hide waits its delay again from this moment.
    void StampActivity();
    CActivePanel* GetStrip() const;
    TClipper* GetClip() const { return clip.get(); }

    // How much of a hidden panel stays on screen, and how long the mouse must
    // be away before it hides.
    static constexpr int kHiddenStrip = 45;
    static constexpr uint32_t kHideDelayMs = 2000;
    static constexpr float kSlideInSeconds = 0.65f;

protected:
    // The base part of a derived panel: the fields, and a clip window that is
    // neither placed nor a child (it keeps the full canvas, so nothing is clipped).
    struct SBasePart {};
    explicit CQuestPanel(SBasePart);

    // The size the panel is laid out for: the screen, or the viewport when
    // the screen is at least as wide.
    TVec2 VisibleSize() const;
    // Lays the panel out again when the visible size changed since the last
    // layout; false when it did not.
    bool VisibleSizeChanged(TVec2& visible);
    // Places the panel, its shown rectangle, hot zone, strip area and clip for that size.
    void Layout(const TVec2& visible);
    // The panel alone: centred, docked at the bottom, its shown rectangle, hot
    // zone, shown position and the picture "back" centred in it; the
    // fallback size serves when "dialogs/panel/" has no picture "back".
    void PlacePanel(int fallbackWidth, int fallbackHeight);
    // Hides the panel after the delay outside the hot zone, shows it when the mouse enters.
    void AutoHide();
    CSpriteAnimModel* Back();
    // Makes the model "back" when the animator has none: from the layer
    // "back" of "dialogs/panel/", else from that sheet's region "back" alone
    // (the folder is also the HUD bar's, which makes a model of every layer:
    // as a region only, the panels' picture is not drawn by the bar too).
    // Put at the front or the back of the model list; null when neither exists.
    CSpriteAnimModel* MakeBack(bool atFront);

private:
    std::unique_ptr<TClipper> clip;
    uint32_t lastActivity = 0;
    TVec2 laidOut;
    TPoint shownPos;
    // Where a slide in starts: the left edge and the canvas bottom.
    TPoint slideStart;
};
