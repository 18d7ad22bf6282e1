#pragma once
#include <string>

#include "animation/CAnimator.h"
#include "engine/util/TSafePointer.h"
#include "engine/window/TWindow.h"
#include "scene/effects/CBaseEffect.h"

class TLayeredImage;
class TWindow;

// The one-line remark panel of the HUD bar, where the scripts and the game
// speak to the player ("dialogs/text_back/"): it fades a text in, fades it out
// when the scene moves on, and holds back a text said while the previous one is
// fully shown until that one has gone. Owned, updated and drawn by the HUD bar.
class CQuestTalk : public CBaseEffect {
    // No class identity of its own: it answers as an effect.
public:
    // Becomes CurrentQuestTalk.
    CQuestTalk();
    // Forgets CurrentQuestTalk when it is this panel.
    ~CQuestTalk() override;

    // Shows the localised text of the key (the text itself without one). False
    // for an empty text and while a fade runs: a text said during the fade-out
    // of a fully shown panel waits for the panel to be empty, one said during a
    // partial fade is dropped.
    bool Say(const std::string& text);
    // Fades the panel out unless the close-up it was said in is still the open
    // one; a panel that shows nothing is done with the fade at once.
    void HideOnViewChange();
    // The HUD bar's update: when another close-up has opened (or the open one
    // has closed) since the last call, a shown remark goes as HideOnViewChange
    // says, so that a remark of the location does not stay over a close-up.
    void FollowPopupView();
    // The fade-out, finished at once.
    void HideAtOnce();
    bool IsShown();

    void Update(float dt) override;
    void Draw() override { animator.Render(); }
    // FollowPopupView and Update would change nothing.
    bool IsAtRest() const;
    const char* GetLogName() const override { return "CQuestTalk"; }

    CAnimator animator;

private:
    // The animation "hide" fades from the current transparency, in a time to match.
    void StartFadeOut();
    float TextAlpha();

    TLayeredImage* layers = nullptr;   // the asset manager's
    std::string pendingText;
    // The quest's open close-up when the last text was said, null when none.
    TSafePointer<TWindow*> sayView;
    // The open close-up at the last FollowPopupView.
    TSafePointer<TWindow*> seenView;
};

// The one remark panel, or null.
extern CQuestTalk* CurrentQuestTalk;
