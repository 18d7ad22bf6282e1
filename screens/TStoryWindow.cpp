/*
 * Shows a text between two videos and moves on by itself. Update adds up the time and, once it
 * passes kStoryTime, builds the follow-up video window and a switcher to it. Quitting goes through
 * SaveVideoResumePoint, shared with the video window, which records the view and queues the script
 * step to resume with.
 */
#include "screens/TStoryWindow.h"

#include "engine/data/TProfileStore.h"
#include "engine/script/TMScript.h"
#include "engine/text/CText.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "screens/CVideoSwitcher.h"
#include "screens/TVideoWindow.h"
#include "ui/IQuest.h"
#include "views/CView.h"

namespace {
// How long the text stands before the follow-up video.
constexpr float kStoryTime = 12.0f;
} // namespace

TStoryWindow::TStoryWindow(IQuest* quest_, const std::string& windowName, const std::string& followUp_,
                           const std::string& targetView_)
    : quest(quest_), followUp(followUp_), targetView(targetView_)
{
    SetName(windowName);
    LoadAnimator("effects/story_text.xml", nullptr);
}

void TStoryWindow::SetText(const std::string& text)
{
    if (auto* model = SafeCast<CText>(animator.GetModel("text")))
        model->SetText(text);
    else
        LogErrorOnce("story: effects/story_text.xml has no text model \"text\"");
}

void TStoryWindow::Update(float dt)
{
    animator.UpdateModels(dt);
    animator.UpdateAnimations(dt);
    time += dt;
    // The window can still be updated after the switch has begun; without the flag each such
    // update would create another video and switcher.
    if (time > kStoryTime && !switched) {
        switched = true;
        LogEvent("film", "story %s ends after %.2f s", GetName().c_str(), time);
        // With the last argument empty, the video window takes targetView as its target and has no
        // follow-up of its own, so the chain ends there.
        auto* next = new TVideoWindow(quest, GetName(), followUp, targetView, "");
        // The pointer isn't kept: the switcher registers itself with the window manager, which
        // also closes this window.
        new CVideoSwitcher<TStoryWindow, TVideoWindow>(this, next);
    }
}

void TStoryWindow::SaveOnQuit() { SaveVideoResumePoint(quest, GetName(), followUp, targetView); }

void SaveVideoResumePoint(IQuest* quest, const std::string& windowName, const std::string& followUp,
                          const std::string& targetView)
{
    const std::string name = followUp.empty() ? windowName : followUp;
    std::string view = targetView;
    // With no target and no current view, the name stays empty and is stored as such.
    if (view.empty() && quest && quest->GetCurrentView())
        view = quest->GetCurrentView()->GetName();
    if (TProfileStore* store = ProfileStore())
        store->SetString("cur_view_force", view, store->GetCurrentUser());
    // The message is script source, so the name goes in quoted: a follow-up "b" gives
    // RunGlobal('OnCloseVideo','b');
    if (quest)
        quest->PushMessage(view, "RunGlobal('OnCloseVideo'," + LuaQuoted(name) + ");");
    LogEvent("film", "quit: resume in %s with OnCloseVideo %s", view.c_str(), name.c_str());
}
