// The game scene's script globals for views, scripts, films and timing.
#include <algorithm>
#include <cmath>

#include "engine/audio/CMusicPlayer.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "engine/window/TCanvasMapping.h"
#include "engine/window/TCursorManager.h"
#include "quest/CBottomPanel.h"
#include "quest/CEventManager.h"
#include "quest/CQuest.h"
#include "quest/QuestSupport.h"
#include "screens/CViewSwitcher.h"
#include "screens/TVideoWindow.h"
#include "screens/TViewFader.h"
#include "screens/menus/CGetItem.h"
#include "screens/menus/Diary.h"
#include "ui/TQuestEvent.h"
#include "ui/dialogs/TWindowFader.h"
#include "views/CMiniGame.h"
#include "views/CView.h"
#include "views/effects/CDelay.h"
#include "views/effects/CQuestTalk.h"

// ---- opening and closing views ----

namespace {
constexpr const char* kPopupAnimator = "effects/mini_view.xml";
constexpr const char* kPopupFrames = "view_back/";
// Seconds of dialog time that one forced update stands for; the updates run back to back without
// real waiting.
constexpr float kDialogCloseStep = 0.5f;
} // namespace

// Sorts the request by the view's definition: no definition leads nowhere, type "base" is a
// location and goes through the switcher, and every other type, a missing one included, opens as a
// close-up. In probe mode the target is only noted in probeLocation and nothing opens.
void CQuest::OpenView(const std::string& view, const std::string& layer)
{
    if (switching)
        return;
    TXmlNode* definition = FindViewDef(view);
    if (!definition) {
        // A view the scripts deleted is stored as a one-byte mark: the hint search must not lead there.
        TProfileStore* store = ProfileStore();
        // SaveViews writes this one-byte block for a view marked "deleted" and drops its
        // definition, so the block's size tells a deleted view from a name that was never defined.
        SBinary* mark = store ? store->FindBinary(view, store->GetCurrentUser()) : nullptr;
        if (mark && mark->GetSize() == 1)
            probePopup = view;
        return;
    }
    if (definition->GetAttribute("type") != "base") {
        OpenCloseUp(view, *definition);
        return;
    }
    // This stands before the window tests, so a probe gets its answer even while a popup or
    // another window would block a real switch.
    if (probeMode) {
        probeLocation = view;
        return;
    }
    // The switcher is a shown window: without a window manager nothing could show it.
    if (HasOpenFader(true) || !IsTopWindow(this) || !WindowManager)
        return;
    PrepareLocationSwitch();
    LogEvent("view", "switch to %s", view.c_str());
    new CViewSwitcher(this, view, layer);
    // Events that the finished effects posted for the next frame run now, during the switch.
    if (eventManager)
        eventManager->Process(2);
}

void CQuest::OpenCloseUp(const std::string& view, TXmlNode& definition)
{
    if (!probeMode && MusicPlayer())
        MusicPlayer()->SetEvents(view + "_events");
    CView* closeUp = FindLoadedView(view);
    // The probe notes the close-up whether it is loaded or not, and so logs no error for one
    // outside the current group.
    if (probeMode) {
        probeLocation = view;
        return;
    }
    if (!closeUp) {
        // A close-up belongs to the current group; one outside it would open an empty popup.
        LogError("quest: OpenView: the close-up \"%s\" is not loaded with the view the player is in",
                 view.c_str());
        return;
    }
    if (IsViewInPopup(closeUp) || closeUp == currentView) {
        // A window shows one view: a second popup would take it from the first.
        LogEvent("view", "popup %s is open already", view.c_str());
        return;
    }
    const int w = ReadWhole("view", view, definition, "w", kSizeRange);
    const int h = ReadWhole("view", view, definition, "h", kSizeRange);
    // A width of 0 keeps the view's own place and size. Otherwise it is centred across the canvas
    // but set high: with 400 units of height to spare, 100 are left above and 300 below.
    if (w != 0) {
        closeUp->MoveTo((kCanvasWidth - w) / 2, (kCanvasHeight - h) / 4);
        closeUp->SetSize(w, h);
        closeUp->CenterBackground(w, h);
    }
    LogEvent("view", "popup %s at %d %d", view.c_str(), closeUp->GetRect().left, closeUp->GetRect().top);
    new TViewFader(this, view, kPopupAnimator, kPopupFrames);
}

// The same switch as for a location in OpenView, made by CShotSwitcher. Close-ups and undefined
// names are ignored, and the game scene need not be the top window.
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
    if (HasOpenFader(true) || !WindowManager)
        return;
    PrepareLocationSwitch();
    LogEvent("view", "flash to %s", view.c_str());
    new CShotSwitcher(this, view);
    if (eventManager)
        eventManager->Process(2);
}

// Settles the old location before a switcher is created: the held item is put away, effects are
// finished, then one dialog and the current talk are closed. The flag covers only the finishing of
// effects; it is down again when the caller creates the switcher.
void CQuest::PrepareLocationSwitch()
{
    PushFromHand();
    // While set, a script run by a finishing effect cannot start a second switch.
    switching = true;
    FinishEffects();
    switching = false;
    CloseOldestDialog();
    if (CurrentQuestTalk)
        CurrentQuestTalk->HideAtOnce();
}

// ---- popups and dialogs ----

CView* CQuest::GetPopupView() const { return SafeCast<CView>(FindPopupView(*this)); }

bool CQuest::IsViewInPopup(const IView* view) const
{
    // A fader's GetPopupView may be null, and a null view would then match it.
    if (!view)
        return false;
    for (TWindow* child : GetChildren())
        if (auto* fader = SafeCast<TViewFader>(child); fader && fader->GetPopupView() == view)
            return true;
    return false;
}

void CQuest::ClosePopups() { CloseViewFaders(*this); }

// Walks the children from the end, so with several dialogs the last in the list is found, while
// CloseOldestDialog takes the first.
TDialogFader* CQuest::FindDialogFader() const
{
    const std::vector<TWindow*>& children = GetChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto* fader = SafeCast<TDialogFader>(*it))
            return fader;
    return nullptr;
}

// Looks only at the last view fader in the child list. False also means that no popup is open, so
// it does not prove that a popup has content.
bool CQuest::IsPopupEmpty() const
{
    const std::vector<TWindow*>& children = GetChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto* fader = SafeCast<TViewFader>(*it))
            return !fader->HasChildren();
    return false;
}

void CQuest::CloseOldestDialog()
{
    TDialogFader* dialog = nullptr;
    for (TWindow* child : GetChildren())
        if ((dialog = SafeCast<TDialogFader>(child)))
            break;
    if (!dialog)
        return;
    LogEvent("dialog", "close before the switch %s", dialog->GetDialog() ? dialog->GetDialog()->GetName().c_str() : "");
    dialog->RequestClose();
    // A dialog that never hides (no "hide" animation, or covered by another
    // window) would hold the game here for ever: a few seconds, then at once.
    for (int i = 0; i < kDialogCloseUpdates && !dialog->HasFinishedHiding(); ++i)
        dialog->Update(kDialogCloseStep);
    if (!dialog->HasFinishedHiding()) {
        LogError("quest: a dialog did not hide within %d s: closed at once",
                 static_cast<int>(kDialogCloseUpdates * kDialogCloseStep));
        dialog->CloseAtOnce();
    }
}

// An empty name closes the first popup found. Only one popup is closed per call, and the walk over
// the children ends with it.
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

// Faders are matched by their dialog, which can be null, so the search runs only when there is a
// journal to compare with.
void CQuest::AcquireItem(const std::string& item, const std::string& second)
{
    if (probeMode)
        return;
    LogEvent("quest", "AcquireItem %s%s%s", item.c_str(), second.empty() ? "" : " ", second.c_str());
    // The open journal makes way for the item.
    if (Diary* journal = hudBar ? hudBar->GetDiary() : nullptr)
        for (TWindow* child : GetChildren())
            if (auto* fader = SafeCast<TDialogFader>(child); fader && fader->GetDialog() == journal)
                fader->RequestClose();
    // The journal was only asked to close, so it may still be hiding when the item's window opens.
    OpenGetItem(this, item, second);
}

// Only sets a mark on a loaded view, which stays loaded and usable. SaveViews later turns the mark
// into the stored one-byte block, unless a message still waits for the view; then it is saved like
// any other. A view that is not loaded is left as it is.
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
    // The answer is text for the script. "false" may mean probe mode, a view that is not loaded or
    // a function that said no; the script cannot tell them apart.
    if (probeMode)
        return "false";
    CView* loaded = FindLoadedView(view);
    if (!loaded)
        return "false";
    const bool answer = loaded->CallScript(function, first, second);
    LogEvent("hook", "%s %s -> %s", function.c_str(), view.c_str(), answer ? "true" : "false");
    return answer ? "true" : "false";
}

// The text is queued even when the view is loaded, and equal messages are kept as separate
// entries. SaveState stores the queue with the player's progress.
void CQuest::PushMessage(const std::string& view, const std::string& text)
{
    if (probeMode)
        return;
    pendingMessages.emplace_back(view, text);
}

// A loaded view changes only if its "active" is exactly "false"; any other value, an empty one
// included, stays. For a view not loaded the name waits in activatedViews, once however often it
// is asked for, until ApplyPendingActivation uses it up.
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

// Call this once the view is loaded: the waiting name is removed in any case, so an activation is
// applied at most once.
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

// Tells only whether an activation still waits. A view activated while loaded, or one whose
// activation has been applied, gives false.
bool CQuest::IsViewActivated(const std::string& view) const
{
    return std::find(activatedViews.begin(), activatedViews.end(), view) != activatedViews.end();
}

// ---- films and timing ----

void CQuest::ShowFilm(const std::string& name, const std::string& video, const std::string& view)
{
    if (probeMode)
        return;
    // The item is put away before the cursor is reset, because CQuestPanel::OnMouseMove sets the
    // cursor "apply" again for as long as an item is held.
    PushFromHand();
    if (CursorManager)
        CursorManager->SetCursorMode("default");
    PlayFilm(name, video, view, "");
}

void CQuest::ShowFilmDouble(const std::string& a1, const std::string& a2, const std::string& a3,
                            const std::string& a4)
{
    // Nothing plays in this call: the four arguments travel in their order inside the event, and
    // without an event manager the request is dropped.
    if (probeMode || !eventManager)
        return;
    eventManager->Post(TQuestEvent("video_next_event").Add(a1).Add(a2).Add(a3).Add(a4), 2);
}

void CQuest::DelayAction(const std::string& seconds, const std::string& text)
{
    if (probeMode)
        return;
    // "nan" or "inf" would keep the text waiting for ever: like any text that is no number, at once.
    const double delay = ReadNumber("script", "DelayAction", "seconds", seconds, kTimeRange);
    AddEffect(new CDelay(this, text, static_cast<float>(delay)));
}

// Only the top window is tested for a video. With another window above it, or without a window
// manager, the request goes straight to the music player.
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
    LogEvent("sound", "event %s %s", name.c_str(), flag.c_str());
    if (MusicPlayer())
        MusicPlayer()->OnSoundEvent(name, flag);
}
