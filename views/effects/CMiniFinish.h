#pragma once
#include <string>

#include "engine/util/TSafePointer.h"
#include "scene/effects/CScriptEffect.h"

class CMiniGame;
class IView;

// The completion burst over a solved puzzle view ("effects/mini_finish.xml",
// animation "start"), held in that view's own effects. It records in the
// player's profile that the burst was shown; when it has burnt out (after at
// least 0.5 s) it hands the end back to the puzzle, and when it is cut short
// (the view closes) it leaves the text "OnMiniFinish('<view>');" for the
// view's next creation.
class CMiniFinish : public CScriptEffect {
    QM_CLASS(CMiniFinish, CScriptEffect)
public:
    // Becomes CurrentMiniFinish and records the burst for the game's view.
    explicit CMiniFinish(CMiniGame* game);
    // Forgets CurrentMiniFinish when it is this burst.
    ~CMiniFinish() override;

    // Done once at least 0.5 s have passed and no particle is alive.
    void Update(float dt) override;
    // The end action, once: hand back to the puzzle, or queue its completion.
    void OnFinish() override;
    const char* GetLogName() const override { return "CMiniFinish"; }

    // The puzzle view, null once it is gone.
    CMiniGame* GetGame() const;
    float GetElapsed() const { return elapsed; }
    // The end action has begun (the burst burnt out or was cut short).
    bool HasEnded() const { return finished; }

    // The burst lasts at least this long, however soon its particles die.
    static constexpr float kMinSeconds = 0.5f;

private:
    TSafePointer<IView*> game;
    std::string gameName;
    bool burstOver = false;
    float elapsed = 0;
    bool finished = false;
};

// The completion burst that is playing, or null. Puzzles do not finish again
// and the hint button offers nothing for a puzzle while it is set.
extern CMiniFinish* CurrentMiniFinish;
