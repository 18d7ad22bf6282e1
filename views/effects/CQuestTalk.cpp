#include "views/effects/CQuestTalk.h"

#include "engine/assets/TAssetManager.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/TStringTable.h"
#include "engine/text/CText.h"
#include "engine/text/TFontManager.h"
#include "engine/util/EventLog.h"
#include "scene/IView.h"
#include "scene/effects/EffectAnimation.h"
#include "ui/IQuest.h"
#include "ui/dialogs/CreateLayerModels.h"

CQuestTalk* CurrentQuestTalk = nullptr;

namespace {

const char* const kFolder = "dialogs/text_back/";
const char* const kTextModel = "_$text";
// A full fade-out takes this long; a partial one proportionally less.
constexpr float kFadeSeconds = 0.35f;

// The view of the quest's open close-up, null when none is open.
TWindow* PopupView() { return CurrentQuest ? CurrentQuest->GetPopupView() : nullptr; }

} // namespace

CQuestTalk::CQuestTalk()
{
    CurrentQuestTalk = this;
    if (TAssetManager* assets = AssetManager())
        layers = assets->GetLayers(kFolder);
    animator.layeredImage = layers;
    animator.Load(std::string(kFolder) + "animator.xml", false);
    if (layers)
        CreateLayerModels(animator, *layers);
    if (auto* text = SafeCast<CText>(animator.GetModel(kTextModel)); text && FontManager) {
        TTextStyle style = *FontManager->GetStyle("questtalk");
        if (const TLayerItem* box = layers ? layers->FindLayer(kTextModel) : nullptr) {
            style.width = static_cast<int16_t>(box->right - box->left);
            style.height = static_cast<int16_t>(box->bottom - box->top);
        }
        text->SetStyle(style);
    }
    animator.SetAnimation("init");
    Update(0.1f);
}

CQuestTalk::~CQuestTalk()
{
    // A second panel may have taken the global over: leave it to that one.
    if (CurrentQuestTalk == this)
        CurrentQuestTalk = nullptr;
}

float CQuestTalk::TextAlpha() { return animator.GetFloat(std::string(kTextModel) + ".trans"); }

bool CQuestTalk::IsShown() { return TextAlpha() > 0.01f; }

bool CQuestTalk::Say(const std::string& text)
{
    sayView = PopupView();
    std::string shown = GetString(text);
    if (shown.empty())
        shown = text;
    if (shown.empty())
        return false;
    if (IsAnimationPlaying(animator)) {
        if (TextAlpha() > 0.99f) {
            pendingText = text;
            HideAtOnce();
        }
        return false;
    }
    pendingText.clear();
    if (auto* model = SafeCast<CText>(animator.GetModel(kTextModel)))
        model->SetText(shown);
    animator.SetAnimation("show");
    LogEvent("effect", "CQuestTalk says %s", text.c_str());
    return true;
}

void CQuestTalk::StartFadeOut()
{
    const float t = TextAlpha();
    PlayFadeFrom(animator, "hide", "hide", t, t * kFadeSeconds, 1);
}

void CQuestTalk::HideOnViewChange()
{
    if (PopupView() == sayView.GetRaw())
        return;
    LogEvent("effect", "CQuestTalk fades: the view changed");
    // From nothing the fade is over at once. Left running, it would count as
    // a fade until the panel's next update and hold back the next remark;
    // while a film or a switch covers the scene, the remark said then (the
    // closing words after the last close-up) would be lost.
    if (IsShown())
        StartFadeOut();
    else
        HideAtOnce();
}

void CQuestTalk::FollowPopupView()
{
    TWindow* popup = PopupView();
    if (popup == seenView.GetRaw())
        return;
    seenView = popup;
    if (IsShown())
        HideOnViewChange();
}

void CQuestTalk::HideAtOnce()
{
    StartFadeOut();
    for (int i = 0; i < 20; ++i) {
        animator.UpdateModels(0.1f);
        animator.UpdateAnimations(0.1f);
    }
}

bool CQuestTalk::IsAtRest() const
{
    if (PopupView() != seenView.GetRaw() || !animator.IsAtRest())
        return false;
    // After a fade-out the update says the waiting text (or notes the view of an empty one).
    const CAnimator::CAnim* current = animator.GetCurrentAnimation();
    if (current && current->GetName() == "hide" && !IsAnimationPlaying(const_cast<CAnimator&>(animator)))
        return pendingText.empty() && PopupView() == sayView.GetRaw();
    return true;
}

void CQuestTalk::Update(float dt)
{
    animator.Update(dt);
    const CAnimator::CAnim* current = animator.GetCurrentAnimation();
    if (current && current->GetName() == "hide" && !IsAnimationPlaying(animator)) {
        const std::string text = pendingText;
        pendingText.clear();
        Say(text);
    }
}
