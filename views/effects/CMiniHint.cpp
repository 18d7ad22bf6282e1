/*
 * Shows a hint text in a panel built from a layered image and fades it in and out. SetText and
 * Hide start their fades from the current opacity, so either may interrupt the other without a
 * jump. Update keeps the text box fitted to the content area, advances the fades and ends the
 * panel once the hide animation has run out.
 */
#include "views/effects/CMiniHint.h"

#include "engine/assets/TAssetManager.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/TStringTable.h"
#include "engine/text/CText.h"
#include "engine/text/TFontManager.h"
#include "engine/util/EventLog.h"
#include "scene/effects/EffectAnimation.h"
#include "ui/IQuest.h"
#include "ui/dialogs/CreateLayerModels.h"

CMiniHint* CurrentMiniHint = nullptr;

namespace {
const char* const kFolder = "dialogs/hint_mini_back/";
const char* const kTextModel = "_$text";
} // namespace

// Returns false and leaves w and h untouched when neither source gives a size, and the callers
// then keep the box they have.
bool MiniHintAreaSize(TLayeredImage* hintLayers, float& w, float& h)
{
    // The HUD content area: the collect area of the quest's current panel.
    if (TVec2 area; CurrentQuest && CurrentQuest->GetContentAreaSize(area)) {
        w = area.x;
        h = area.y;
        return true;
    }
    // A scene without panels: the box the panel's own folder lays out.
    const TLayerItem* box = hintLayers ? hintLayers->FindLayer(kTextModel) : nullptr;
    if (!box)
        return false;
    w = static_cast<float>(box->right - box->left);
    h = static_cast<float>(box->bottom - box->top);
    return true;
}

CMiniHint::CMiniHint(const std::string& text)
{
    CurrentMiniHint = this;
    if (TAssetManager* assets = AssetManager())
        layers = assets->GetLayers(kFolder);
    animator.layeredImage = layers;
    animator.Load(std::string(kFolder) + "animator.xml", false);
    if (layers)
        CreateLayerModels(animator, *layers);
    if (auto* model = SafeCast<CText>(animator.GetModel(kTextModel)); model && FontManager)
        if (TTextStyle* style = FontManager->GetStyle("questtalk"))
            model->SetStyle(*style);
    float w = 0, h = 0;
    if (MiniHintAreaSize(layers, w, h))
        SetBox(w, h);
    SetFloatHandle(animator, "trans.h", 0);
    Update(0);
    SetText(text);
    Update(0);
}

CMiniHint::~CMiniHint()
{
    if (CurrentMiniHint == this)
        CurrentMiniHint = nullptr;
}

float CMiniHint::TextAlpha() { return animator.GetFloat(std::string(kTextModel) + ".trans"); }

void CMiniHint::SetBox(float w, float h)
{
    // The untruncated size is kept for the comparison in Update. The style holds whole numbers, so
    // comparing with it would refit a box of width 300.5 on every update.
    boxWidth = w;
    boxHeight = h;
    auto* model = SafeCast<CText>(animator.GetModel(kTextModel));
    if (!model)
        return;
    TTextStyle style = model->style;
    style.width = static_cast<int16_t>(w);
    style.height = static_cast<int16_t>(h);
    model->SetStyle(style);
}

void CMiniHint::SetText(const std::string& text)
{
    // Repeating the shown text skips the lookup and the wrapping but still plays the fade in,
    // which brings back a panel that was hiding.
    if (text != shownText) {
        shownText = text;
        std::string shown = GetString(text);
        if (shown.empty())
            shown = text;
        if (auto* model = SafeCast<CText>(animator.GetModel(kTextModel)))
            model->SetText(shown);
    }
    // A full fade takes kFadeSeconds, a partial one proportionally less.
    const float t = TextAlpha();
    // At an opacity of 0.25 the remaining three quarters take 0.75 of kFadeSeconds, so the fade
    // runs at the same speed from any start.
    PlayFadeFrom(animator, "show", "show", t, (1 - t) * kFadeSeconds, 1);
    LogEvent("effect", "CMiniHint shows %s", text.c_str());
}

void CMiniHint::Hide()
{
    const float t = TextAlpha();
    // Hiding mirrors this: from an opacity of 0.25 it takes a quarter of kFadeSeconds.
    PlayFadeFrom(animator, "hide", "hide", t, t * kFadeSeconds, 1);
    LogEvent("effect", "CMiniHint hides %s", shownText.c_str());
}

void CMiniHint::HideAtOnce()
{
    // A fade out already under way is left to run on instead of being started again.
    if (animator.GetCurrentAnimationName() != "hide")
        Hide();
    // The fade runs out, then the models take its last values.
    Update(kFadeSeconds);
    // Update moves the models before the animations, so the values reached in the long step arrive
    // in the models only with this second call.
    Update(0);
}

void CMiniHint::Update(float dt)
{
    float w = 0, h = 0;
    if (MiniHintAreaSize(layers, w, h) && (w != boxWidth || h != boxHeight)) {
        SetBox(w, h);
        // Setting the same text again wraps it for the new box.
        if (auto* model = SafeCast<CText>(animator.GetModel(kTextModel)))
            model->SetText(std::string(model->text));
    }
    animator.UpdateModels(dt);
    animator.UpdateAnimations(dt);
    // The end of "show" leaves the panel standing; only a finished "hide" ends the effect.
    if (!IsDone() && !IsAnimationPlaying(animator) && animator.GetCurrentAnimationName() == "hide")
        SetDone();
}
