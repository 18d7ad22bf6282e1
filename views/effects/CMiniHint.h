#pragma once
#include <string>

#include "animation/CAnimator.h"
#include "scene/effects/CBaseEffect.h"

class TLayeredImage;

// The rules text of a puzzle view, shown on the panel "dialogs/hint_mini_back/"
// across the HUD content area while the puzzle is open. There is one at a
// time (CurrentMiniHint); it lives in the quest's effect list so that it
// outlives the puzzle view, and the quest's overlay renders it under the HUD bar.
class CMiniHint : public CBaseEffect {
    // No class identity of its own: it is found through CurrentMiniHint.
public:
    // Becomes CurrentMiniHint and fades in the text of the key.
    explicit CMiniHint(const std::string& text);
    // Forgets CurrentMiniHint when it is this panel.
    ~CMiniHint() override;

    // Shows the localised text of the key (the key itself when the string
    // table has none) and fades in from the current transparency; the text
    // already shown only restarts the fade.
    void SetText(const std::string& text);
    // Fades out from the current transparency; the panel is done once faded.
    void Hide();
    // The fade out run to its end now: the panel is gone from the next frame drawn.
    void HideAtOnce();

    void Update(float dt) override;
    // Draws nothing: the quest's overlay calls Render at the panel's depth.
    void Draw() override {}
    void Render() { animator.Render(); }
    const char* GetLogName() const override { return "CMiniHint"; }

    const std::string& GetShownText() const { return shownText; }
    // The transparency of the text model.
    float TextAlpha();

    static constexpr float kFadeSeconds = 0.5f;

    CAnimator animator;

private:
    // Lays the text out again for a content area of w x h.
    void SetBox(float w, float h);

    TLayeredImage* layers = nullptr;  // the asset manager's
    float boxWidth = 0, boxHeight = 0;
    std::string shownText;
};

// The one puzzle hint panel, or null.
extern CMiniHint* CurrentMiniHint;

// The size of the content area the puzzle hint is laid out for: the collect
// area of the quest's current panel; without one, the size of the "_$text"
// layer of the hint folder.
// False when neither is known.
bool MiniHintAreaSize(TLayeredImage* hintLayers, float& w, float& h);
