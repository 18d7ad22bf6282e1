#pragma once
#include <memory>
#include <string>

#include "scene/effects/CBaseEffect.h"

class CAnimator;
class CAnimModel;
class CText;

// The guide character's speech bubble: a localised text that fades in beside
// the character, stays for its time and (with auto-hide) fades out. Owned,
// updated and drawn by the guide's window. Its file provides the bubble
// "bubble", the text "bubble_text", "bubble.size" and the pivot "bubble_pivot.h".
class CCharacterEffect : public CBaseEffect {
    QM_CLASS(CCharacterEffect, CBaseEffect)
public:
    // A pivot of (0, 0) or less takes the pivot from the file.
    CCharacterEffect(const std::string& file, float pivotX, float pivotY, bool autoHide);
    ~CCharacterEffect() override;

    // Shows the string-table text of the key for that many seconds; false, and
    // nothing shown, when the table has no text for it.
    bool SetText(const std::string& key, float seconds);
    void Update(float dt) override;
    void Draw() override;
    const char* GetLogName() const override { return "CCharacterEffect"; }

    bool IsBubbleTransparent();
    bool IsBubbleHidden() const { return fader.state == kHidden; }
    bool IsIdle() const { return idle; }
    void HideBubbleAtOnce();
    void StartBubbleFadeOut();
    // The phrase is cut short: its time is up and the bubble fades out now.
    void CutShort();

    CAnimator& GetAnimator() { return *animator; }

private:
    enum EState { kFadingIn = 0, kShown = 1, kFadingOut = 2, kHidden = 3 };

    // The fade of the bubble and its text: in, stay, out.
    struct SBubbleFader {
        CAnimModel* bubble = nullptr;
        CText* text = nullptr;
        float elapsed = 0;
        float displayTime = 0;
        int state = kHidden;
        bool autoHide = false;
    };

    // "bubble.trans" and "bubble_text.trans", applied at once.
    void SetTransparency(float alpha);
    void StepFader(float dt);

    std::unique_ptr<CAnimator> animator;
    float displayTimeLeft = 0;
    bool idle = true;
    float pivotX = 0, pivotY = 0;
    SBubbleFader fader;
};
