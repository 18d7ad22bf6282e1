/*
 * Plays a burst over a solved puzzle view and reports its end once, in one of two ways. Update
 * marks a burst that has burnt out before calling OnFinish; a call without that mark means it was
 * cut short, and a script message is then queued under the view's name.
 */
#include "views/effects/CMiniFinish.h"

#include "animation/CAnimator.h"
#include "engine/script/TMScript.h"
#include "engine/util/EventLog.h"
#include "scene/effects/EffectAnimation.h"
#include "ui/IQuest.h"
#include "views/CMiniGame.h"

CMiniFinish* CurrentMiniFinish = nullptr;

namespace {
const char* const kFile = "effects/mini_finish.xml";
// The rectangle sources that the burst stretches over the whole puzzle view.
const char* const kSources[] = {"part", "part2", "part3", "part11", "part10"};

} // namespace

CMiniFinish::CMiniFinish(CMiniGame* view) : CScriptEffect(kFile, "start"), game(view)
{
    CurrentMiniFinish = this;
    if (!view)
        return;
    // The name is copied because the view may be gone by the time OnFinish needs it for the log
    // and the message.
    gameName = view->GetName();
    view->RecordFinish();
    const TRect rect = view->GetRect();
    for (const char* source : kSources) {
        SetVectorHandle(*animator, std::string(source) + ".src.top_left", 0, 0);
        SetVectorHandle(*animator, std::string(source) + ".src.bot_right", static_cast<float>(rect.Width()),
                        static_cast<float>(rect.Height()));
    }
    LogEvent("effect", "CMiniFinish starts over %s", gameName.c_str());
}

CMiniFinish::~CMiniFinish()
{
    // A newer burst may have taken the global pointer, and it must not be cleared by the end of an
    // older one.
    if (CurrentMiniFinish == this)
        CurrentMiniFinish = nullptr;
}

CMiniGame* CMiniFinish::GetGame() const { return SafeCast<CMiniGame>(game.GetRaw()); }

void CMiniFinish::Update(float dt)
{
    animator->UpdateModels(dt);
    animator->UpdateAnimations(dt);
    elapsed += dt;
    // The minimum time keeps the burst from ending before its first particles have appeared.
    if (elapsed > kMinSeconds && !IsDone() && !animator->HasLiveParticles()) {
        SetDone();
        burstOver = true;
        OnFinish();
    }
}

void CMiniFinish::OnFinish()
{
    if (finished)
        return;
    // Set before the puzzle is told, so that a call coming back from there returns at once.
    finished = true;
    CMiniGame* view = GetGame();
    if (burstOver) {
        LogEvent("effect", "CMiniFinish over %s ends", gameName.c_str());
        if (view)
            view->OnBurstEnded(true);
        return;
    }
    // Cut short: the puzzle completes when its view is next opened or created.
    IQuest* quest = view && view->GetQuest() ? view->GetQuest() : CurrentQuest;
    LogEvent("effect", "CMiniFinish over %s cut short", gameName.c_str());
    if (view)
        view->OnBurstEnded(false);
    if (quest && !gameName.empty())
        quest->PushMessage(gameName, "OnMiniFinish(" + LuaQuoted(gameName) + ");");
}
