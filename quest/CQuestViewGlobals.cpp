// The game scene's script globals for views, scripts, films and timing.
#include <algorithm>
#include <cmath>

#include "engine/audio/CMusicPlayer.h"
#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/StringUtil.h"
#include "engine/window/TCursorManager.h"
#include "quest/CEventManager.h"
#include "quest/CQuest.h"
#include "quest/QuestSupport.h"
#include "ui/TQuestEvent.h"
#include "ui/TVideoWindow.h"
#include "ui/dialogs/TViewFader.h"
#include "ui/menus/CGetItem.h"
#include "views/CMiniGame.h"
#include "views/CView.h"
#include "views/effects/CDelay.h"

// ---- opening and closing views ----

void CQuest::OpenView(const std::string& view, const std::string& layer)
{
    if (switching)
        return;
    TXmlNode* definition = FindViewDef(view);
    if (!definition) {
        // A view the scripts deleted is stored as a one-byte mark: the hint search must not lead there.
        TProfileStore* store = ProfileStore();
        SBinary* mark = store ? store->FindBinary(view, store->GetCurrentUser()) : nullptr;
        if (mark && mark->GetSize() == 1)
            probePopup = view;
        return;
    }
    if (definition->GetAttribute("type") == "base") {
        if (probeMode) {
            probeLocation = view;
            return;
        }
        if (HasOpenFader(true) || !IsTopWindow(this))
            return;
        LogUnbuiltGlobal("OpenView", {view, layer});
        return;
    }
    if (!probeMode && MusicPlayer())
        MusicPlayer()->SetEvents(view + "_events");
    if (probeMode) {
        probeLocation = view;
        return;
    }
    LogUnbuiltGlobal("OpenView", {view, layer});
}

void CQuest::OpenViewShot(const std::string& view)
{
    if (switching)
        return;
    TXmlNode* definition = FindViewDef(view);
    if (!definition || definition->GetAttribute("type") != "base")
        return;
    if (probeMode) {
        probeLocation = view;
        return;
    }
    if (!HasOpenFader(true))
        LogUnbuiltGlobal("OpenViewShot", {view});
}

CView* CQuest::GetPopupView() const { return SafeCast<CView>(FindPopupView(*this)); }

void CQuest::CloseView(const std::string& view)
{
    if (probeMode)
        return;
    for (TWindow* child : GetChildren()) {
        auto* fader = SafeCast<TViewFader>(child);
        IView* shown = fader ? fader->GetPopupView() : nullptr;
        if (shown && (view.empty() || shown->GetName() == view)) {
            LogEvent("view", "close popup %s", shown->GetName().c_str());
            fader->Close();
            return;
        }
    }
}

void CQuest::InitMiniGame(const std::string& view) { InitMiniGameView(*this, view); }

void CQuest::AcquireItem(const std::string& item, const std::string& second)
{
    if (probeMode)
        return;
    LogEvent("quest", "AcquireItem %s%s%s", item.c_str(), second.empty() ? "" : " ", second.c_str());
    // The journal, which would have to close first, comes with the HUD bar.
    OpenGetItem(this, item, second);
}

void CQuest::DeleteView(const std::string& view)
{
    if (probeMode)
        return;
    if (CView* loaded = FindLoadedView(view)) {
        loaded->SetValue("deleted", "true");
        LogEvent("value", "view %s.deleted = true", view.c_str());
    }
}

// ---- scripts ----

std::string CQuest::RunGlobalView(const std::string& view, const std::string& function, const std::string& first,
                                  const std::string& second)
{
    if (probeMode)
        return "false";
    CView* loaded = FindLoadedView(view);
    if (!loaded)
        return "false";
    const bool answer = loaded->CallScript(function, first, second);
    LogEvent("hook", "%s %s -> %s", function.c_str(), view.c_str(), answer ? "true" : "false");
    return answer ? "true" : "false";
}

void CQuest::PushMessage(const std::string& view, const std::string& text)
{
    if (probeMode)
        return;
    pendingMessages.emplace_back(view, text);
}

void CQuest::Activise(const std::string& view)
{
    if (probeMode)
        return;
    if (CView* loaded = FindLoadedView(view)) {
        if (loaded->GetValue("active") == "false")
            loaded->SetValue("active", "true");
        return;
    }
    if (std::find(activatedViews.begin(), activatedViews.end(), view) == activatedViews.end())
        activatedViews.push_back(view);
}

void CQuest::ApplyPendingActivation(const std::string& view)
{
    auto it = std::find(activatedViews.begin(), activatedViews.end(), view);
    if (it == activatedViews.end())
        return;
    CView* loaded = FindLoadedView(view);
    if (loaded && loaded->GetValue("active") == "false")
        loaded->SetValue("active", "true");
    activatedViews.erase(it);
}

bool CQuest::IsViewActivated(const std::string& view) const
{
    return std::find(activatedViews.begin(), activatedViews.end(), view) != activatedViews.end();
}

// ---- films and timing ----

void CQuest::ShowFilm(const std::string& name, const std::string& video, const std::string& view)
{
    if (probeMode)
        return;
    PushFromHand();
    if (CursorManager)
        CursorManager->SetCursorMode("default");
    PlayFilm(name, video, view, "");
}

void CQuest::ShowFilmDouble(const std::string& a1, const std::string& a2, const std::string& a3,
                            const std::string& a4)
{
    if (probeMode || !eventManager)
        return;
    eventManager->Post(TQuestEvent("video_next_event").Add(a1).Add(a2).Add(a3).Add(a4), 2);
}

void CQuest::DelayAction(const std::string& seconds, const std::string& text)
{
    if (probeMode)
        return;
    double delay = ParseDouble(seconds);
    // "nan" or "inf" would keep the text waiting for ever: like any text that is no number, at once.
    if (!std::isfinite(delay) || !std::isfinite(static_cast<float>(delay)))
        delay = 0;
    AddEffect(new CDelay(this, text, static_cast<float>(delay)));
}

void CQuest::SoundEvent(const std::string& name, const std::string& flag)
{
    if (probeMode)
        return;
    // During a video the request waits for the return to a view.
    if (WindowManager && SafeCast<TVideoWindow>(WindowManager->TopWindow())) {
        if (eventManager)
            eventManager->Post(TQuestEvent("sound_event").Add(name).Add("true"), 0);
        return;
    }
    if (MusicPlayer())
        MusicPlayer()->OnSoundEvent(name, flag);
}
