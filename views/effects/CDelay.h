#pragma once
#include <string>

#include "engine/util/TSafePointer.h"
#include "scene/effects/CBaseEffect.h"

class IQuest;
class IView;
class TWindow;

// Runs a Lua text after a number of seconds (the script function DelayAction)
// and keeps its promise when it is cut short: the text is then left as a
// message for the view that was current, to run when that view is next made.
class CDelay : public CBaseEffect {
    QM_CLASS(CDelay, CBaseEffect)
public:
    CDelay(IQuest* quest, const std::string& text, float seconds);

    // Runs the text once the delay has passed (a delay of 0 in the first update).
    void Update(float dt) override;
    // The end action, once: the text runs when the delay has passed, else it
    // becomes a message for the view.
    void OnFinish() override;
    const char* GetLogName() const override { return "CDelay"; }

private:
    std::string text;
    float elapsed = 0;
    float delay;
    bool ranOut = false;
    // The quest's main view when the delay began; null once it is gone.
    TSafePointer<IView*> view;
    TSafePointer<TWindow*> quest;
};
