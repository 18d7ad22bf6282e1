/*
 * Runs the guide's appearance as a small state machine over two animations. Show queues a phrase,
 * dresses the figure and starts "show"; Advance steps the animations, gives the idle bubble one
 * phrase at a time, starts "hide" once the queue is empty and calls Leave when that ends. The flag
 * done gates both Update and Advance, so nothing moves before the first Show or after Leave. If
 * the scene ends midway, FlushEvents turns what is still owed into events.
 */
#include "quest/Professor.h"

#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/window/TCursorManager.h"
#include "quest/CEventManager.h"
#include "quest/CQuest.h"
#include "scene/dynamic/CDynamicObject.h"
#include "ui/TQuestEvent.h"
#include "views/CView.h"
#include "views/effects/CCharacterEffect.h"

namespace {
const char* const kAnimatorFile = "effects/professor.xml";
const char* const kBubbleFile = "effects/character.xml";
const char* const kFigure = "professor";

// The figure's body parts: what the guide holds shows which item it brings.
struct SDress {
    const char* item;  // "" for any other item
    // Unused slots are null, so the loops in DressFor test each entry before using it.
    const char* shown[4];
    const char* hidden[5];
};
// The row with the empty item must stay third: DressFor takes index 2 as its default.
const SDress kDresses[] = {
    {"vial3", {"arm", "flask"}, {"key", "shoulder", "forearm", "cepohca", "blik6"}},
    {"key_case", {"arm", "key"}, {"flask", "shoulder", "forearm", "cepohca", "blik6"}},
    {"", {"shoulder", "forearm", "cepohca", "blik6"}, {"arm", "flask", "key"}},
};
} // namespace

Professor::Professor(CQuest* owner) : scene(owner)
{
    SetName("professor");
    SetRect(TRect(0, 0, 1280, 768));
    animator.Load(kAnimatorFile, false);
    if (!GetFigure())
        LogError("guide: %s has no mesh \"%s\": the guide talks without a figure", kAnimatorFile, kFigure);
    StartStage("show");
    bubble = std::make_unique<CCharacterEffect>(kBubbleFile, kBubbleX, kBubbleY, true);
}

Professor::~Professor() = default;

CDynamicObject* Professor::GetFigure() { return SafeCast<CDynamicObject>(animator.GetModel(kFigure)); }

void Professor::Show(const std::string& first, const std::string& newItem, const std::string& newItemText)
{
    done = false;
    phrases.push_back(first);
    item = newItem;
    itemText = newItemText;
    DressFor(item);
    StartStage("show");
    LogEvent("guide", "show%s%s", item.empty() ? "" : " with ", item.c_str());
}

void Professor::AddPhrase(const std::string& next) { phrases.push_back(next); }

void Professor::DressFor(const std::string& held)
{
    CDynamicObject* figure = GetFigure();
    if (!figure)
        return;
    // A held item that matches no row keeps this default; an empty one finds the same row in the
    // loop.
    const SDress* dress = &kDresses[2];
    for (const SDress& d : kDresses)
        if (held == d.item) {
            dress = &d;
            break;
        }
    for (const char* part : dress->shown)
        if (part)
            figure->ShowObject(part);
    for (const char* part : dress->hidden)
        if (part)
            figure->HideObject(part);
}

void Professor::StartStage(const std::string& name)
{
    stage = name;
    animator.SetAnimation(name);
}

bool Professor::StageFinished(const std::string& name)
{
    CAnimator::CAnim* anim = animator.GetAnimation(name);
    if (stage != name)
        return false;
    // A stage has ended when its animation is absent, is no longer the current one, or has stopped
    // playing. The first case lets a guide whose file lacks "hide" still leave.
    return !anim || animator.GetCurrentAnimation() != anim || !anim->IsPlaying();
}

void Professor::FlushEvents()
{
    CEventManager* events = scene ? scene->GetEventManager() : nullptr;
    if (!events)
        return;
    events->Post(TQuestEvent("prof_talk"), 0);
    LogEvent("guide", "interrupted: prof_talk%s%s waits in OPENERS", item.empty() ? "" : " and show_acquire ",
             item.c_str());
    if (item.empty())
        return;
    TQuestEvent acquire("show_acquire");
    acquire.params.push_back(item);
    if (!itemText.empty())
        acquire.params.push_back(itemText);
    events->Post(acquire, 0);
    // The item now travels in the event; left in place, a later Leave would hand it over a second
    // time.
    item.clear();
}

void Professor::Update(float dt)
{
    if (done)
        return;
    Advance(dt);
    // The phrase's time is the player's: the bubble moves once a frame, here.
    if (bubble)
        bubble->Update(dt);
}

void Professor::Advance(float dt)
{
    if (done)
        return;
    animator.UpdateModels(dt);
    animator.UpdateAnimations(dt);
    const bool bubbleIdle = !bubble || bubble->IsIdle();
    if (bubbleIdle)
        phrase.clear();
    // The stage stays "show" while the guide talks, so this branch opens again each time the
    // bubble falls idle. With two queued phrases it is entered three times: twice to speak, then
    // once to start "hide".
    if (bubbleIdle && StageFinished("show")) {
        if (phrases.empty()) {
            StartStage("hide");
            LogEvent("guide", "leaving");
        } else {
            phrase = phrases.front();
            phrases.pop_front();
            LogEvent("guide", "says %s", phrase.c_str());
            if (bubble && !bubble->SetText(phrase, kPhraseSeconds))
                LogError("guide: the string table has no text for the phrase \"%s\"", phrase.c_str());
        }
    }
    // Tested after the branch above, so a "hide" that is missing from the file leads to Leave in
    // the same call.
    if (StageFinished("hide"))
        Leave();
    KeepOnTop();
}

void Professor::KeepOnTop()
{
    TWindow* panel = scene ? scene->GetCurrentPanel() : nullptr;
    // Already in place: a reorder would cut the window tree's update of the
    // scene's children short for this frame.
    if (TWindow* owner = GetParent()) {
        const auto& children = owner->GetChildren();
        const size_t n = children.size();
        const bool panelAbove = panel && panel->GetParent() == owner;
        // The last child is the topmost. In place means last of all, or second to last when the
        // current panel is a sibling and is itself last.
        if (panelAbove ? n >= 2 && children[n - 1] == panel && children[n - 2] == this : children.back() == this)
            return;
    }
    // The guide goes up first and the panel after it, which leaves the panel above the guide.
    BringToFront();
    if (panel)
        panel->BringToFront();
}

void Professor::Leave()
{
    done = true;
    // Emptied before the script call below, so a phrase queued during that call is not lost.
    phrases.clear();
    LogEvent("guide", "leaves");
    if (!scene)
        return;
    if (CView* view = scene->GetCurrentView())
        view->CallScript("OnProfTalk", "", "");
    if (!item.empty()) {
        // The copy lets the member be cleared before the scene is called, so the item is no longer
        // pending while AcquireItem runs.
        const std::string given = item;
        item.clear();
        scene->AcquireItem(given, itemText);
    }
}

void Professor::Draw()
{
    animator.Render();
    if (bubble)
        bubble->Draw();
}

bool Professor::OnMouseDown(int, int)
{
    // Only a fully shown bubble is cut short, so a phrase is never skipped unseen.
    if (bubble && bubble->GetAnimator().GetFloat("bubble.trans") == 1.0f)
        bubble->CutShort();
    return true;
}

bool Professor::OnMouseMove(int, int)
{
    // The mode is set just when it differs, not on each mouse move.
    if (CursorManager && CursorManager->GetCursorMode() != "default")
        CursorManager->SetCursorMode("default");
    return true;
}
