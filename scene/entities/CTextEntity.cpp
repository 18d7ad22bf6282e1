/*
 * Builds the two text entities of a scene layer and drives the scrolling one. The factory
 * functions give a visual the layer's centre and size, and the entity constructors read that size
 * back to set up the text model "entity" in the visual's animator. For the scrolling entity,
 * ShowPhrase starts a phrase, repeated HidePhrase calls move or end it, and Update notices the end
 * of "hide" and reports it to the script. Between those two updates inProgress is false while the
 * value "in_proc" is still "true", which marks the report as due.
 */
#include "scene/entities/CTextEntity.h"

#include <algorithm>
#include <cmath>

#include "animation/CAnimFunction.h"
#include "animation/CAnimator.h"
#include "animation/CSpriteProgressText.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/TStringTable.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "engine/text/CText.h"
#include "engine/text/TFontManager.h"
#include "engine/window/TWindow.h"
#include "scene/IView.h"

namespace {
// The registered style of that name ("default" for an unknown one).
TTextStyle StyleNamed(const std::string& name)
{
    // Returns a copy, so the sizes and alignments the entities write later stay out of the
    // registered style. Without a font manager the result is a default style too.
    TTextStyle* style = FontManager ? FontManager->GetStyle(name) : nullptr;
    return style ? *style : TTextStyle();
}

CText* TextModel(CVisual* visual)
{
    CAnimator* animator = visual ? visual->GetAnimator() : nullptr;
    return animator ? SafeCast<CText>(animator->GetModel("entity")) : nullptr;
}

// The text visual of a text entity, centred on the layer and as large as it.
CTextVisual* LayerTextVisual(TXmlNode& element, IView* view, const TLayerItem& layer)
{
    auto* visual = new CTextVisual(element.GetAttribute("progress") == "true");
    visual->SetLayers(view ? view->GetPicture() : nullptr);
    visual->level = layer.index;
    const TPoint centre = layer.GetCenter();
    visual->SetVector("entity.pos", static_cast<float>(centre.x), static_cast<float>(centre.y));
    visual->SetVector("size", static_cast<float>(layer.right - layer.left),
                      static_cast<float>(layer.bottom - layer.top));
    return visual;
}
} // namespace

CTextVisual::CTextVisual(bool progress)
{
    NewAnimator();
    if (progress)
        animator->AddModelBack(new CSpriteProgressText(animator.get(), "entity", false));
    else
        animator->AddModelBack(new CText(animator.get(), "entity"));
}

CText* CTextVisual::GetText() { return TextModel(this); }

CTextEntity::CTextEntity(TXmlNode& element, CVisual* visual_, IView* owner_) : CEntity(element, owner_, visual_)
{
    kind = "TEXT";
    active = false;
    CText* text = TextModel(visual.get());
    if (!text)
        return;
    text->SetStyle(StyleNamed(element.GetAttribute("style")));
    const TVec2 size = visual->GetVector("size");
    // Written after SetStyle, so the layer's size counts whatever width and height the named style
    // carries.
    text->style.width = static_cast<int16_t>(size.x);
    text->style.height = static_cast<int16_t>(size.y);
    const std::string key = id + "_label";
    const std::string label = GetString(key);
    // An id "title" looks up "title_label". Only this branch keeps the alignment of the style; a
    // fallback text is centred.
    if (!label.empty()) {
        text->SetText(label);
    } else {
        text->style.alignX = 1;
        text->style.alignY = 1;
        const std::string own = GetValue("text");
        text->SetText(own.empty() ? key : own);
    }
    if (auto* progress = SafeCast<CSpriteProgressText>(text))
        progress->AttachToWindow(owner);
}

void CTextEntity::SetText(const std::string& text)
{
    SetValue("text", text);
    CText* model = TextModel(visual.get());
    if (text.empty() || !model)
        return;
    model->style.alignX = 1;
    model->style.alignY = 1;
    model->SetText(text);
}

CScrollTextEntity::CScrollTextEntity(TXmlNode& element, IView* owner_, CVisual* visual_)
    : CEntity(element, owner_, visual_)
{
    kind = "SCROLLTEXT";
    active = false;
    if (!visual)
        return;
    visual->LoadAnimator("effects/scroll_text.xml");
    CText* text = GetText();
    if (text) {
        text->SetStyle(StyleNamed(element.GetAttribute("style")));
        text->style.alignY = 0;
    }
    const TPoint at = visual->GetPos();
    const TVec2 size = visual->GetVector("size");
    const float x = static_cast<float>(at.x), y = static_cast<float>(at.y);
    // The position is the centre: (400, 300) with a size of (200, 100) gives the rectangle 300,
    // 250 to 500, 350.
    clipRect = TRect(static_cast<int>(x - size.x / 2), static_cast<int>(y - size.y / 2),
                     static_cast<int>(x + size.x / 2), static_cast<int>(y + size.y / 2));
    if (owner) {
        auto* window = new TClipper();
        window->SetRect(clipRect);
        owner->AddChild(window);
        clipper = window;
    }
    // The text box is ten visible boxes tall, its top at the top of the clip rectangle.
    if (text) {
        text->style.width = static_cast<int16_t>(size.x);
        // With a box 100 high whose top is at 250, the text box is 1000 high and its centre goes
        // to 250 + 500 = 750, so its top is at 250 again. Ten times the height has to fit an
        // int16_t, which limits the box to a height of 3276.
        text->style.height = static_cast<int16_t>(10 * size.y);
    }
    visual->SetVector("pos.h", clipRect.left + size.x / 2, clipRect.top + 5 * size.y);
    SetValue("in_proc", "false");
    const std::string phrase = GetValue("frase");
    if (!phrase.empty())
        ShowPhrase(phrase);
}

CScrollTextEntity::~CScrollTextEntity()
{
    // A view that died first took the clipper with it.
    if (clipper && owner) {
        TWindow* window = clipper.GetRaw();
        owner->RemoveChild(window);
        delete window;
    }
}

CText* CScrollTextEntity::GetText() { return TextModel(visual.get()); }

float CScrollTextEntity::CurrentShift()
{
    CAnimator* animator = visual ? visual->GetAnimator() : nullptr;
    return animator ? animator->GetVector("pos.shift").y : 0;
}

void CScrollTextEntity::SetMoveKeys(const std::string& animation, const TVec2& from, const TVec2& to)
{
    CAnimator::CAnim* anim = visual ? visual->GetAnimation(animation) : nullptr;
    auto* move = anim ? SafeCast<CAnimFunction2D>(anim->FindFunction("move")) : nullptr;
    if (!move || move->spline.keys.size() < 2)
        return;
    move->spline.keys[0].value = from;
    move->spline.keys[1].value = to;
}

void CScrollTextEntity::ShowPhrase(const std::string& key)
{
    if (inProgress)
        return;
    phraseKey = key;
    SetValue("frase", key);
    const std::string shown = GetString(key);
    if (CText* text = GetText()) {
        text->SetText(shown.empty() ? key : shown);
        const int a = text->style.lineHeight, b = text->style.linePadding;
        // A line height of 20 with a padding of 2 gives 20 + 20 * 2 / 10 = 24. A height of 0 gives
        // 1, so a step is never zero for want of a line height.
        lineStep = a == 0 ? 1 : static_cast<int>(a + a * b / 10.0);
        // A text 340 high in a box of 100 leaves 240 to scroll; one that fits leaves 0, and the
        // first HidePhrase then hides it.
        scrollDistance = std::max(0, static_cast<int>(text->style.measuredHeight - visual->GetVector("size").y));
    }
    // Starts from the shift the last phrase ended on and goes back to 0, the top of the text.
    SetMoveKeys("show", TVec2(0, CurrentShift()), TVec2(0, 0));
    visual->PlayAnimation("show");
    inProgress = true;
    SetValue("in_proc", "true");
}

void CScrollTextEntity::HidePhrase()
{
    if (!inProgress || !visual || !visual->GetAnimator())
        return;
    const float d = std::fabs(CurrentShift());
    if (d >= static_cast<float>(scrollDistance)) {
        const std::string current = visual->GetAnimator()->GetCurrentAnimationName();
        if (current == "move" || current == "show")
            visual->PlayAnimation("hide");
        return;
    }
    // Up is negative. With a step of 24 and a distance of 240, ten completed moves go from 0 to
    // -240 and the eleventh call hides the phrase. A call during a move starts from the shift
    // reached so far: at -12 the new goal is -36.
    SetMoveKeys("move", TVec2(0, -d), TVec2(0, -(static_cast<float>(lineStep) + d)));
    visual->PlayAnimation("move");
}

void CScrollTextEntity::Update(float dt)
{
    CEntity::Update(dt);
    if (inProgress) {
        CAnimator* animator = visual ? visual->GetAnimator() : nullptr;
        CAnimator::CAnim* current = animator ? animator->GetCurrentAnimation() : nullptr;
        // Only the flag is cleared here; "in_proc" stays "true", so the next update gets past this
        // block and makes the report.
        if (current && current->GetName() == "hide" && !current->IsPlaying())
            inProgress = false;
        return;
    }
    if (GetValue("in_proc") != "true")
        return;
    // Both values are reset before the script runs, so a phrase it starts from the hook keeps the
    // values ShowPhrase sets.
    SetValue("in_proc", "false");
    SetValue("frase", "");
    CallScript("OnFraseComplete", phraseKey, "");
}

void CScrollTextEntity::Draw()
{
    if (!RenderContext || !clipper) {
        CEntity::Draw();
        return;
    }
    RenderContext->PushState();
    clipper->ApplyClip();
    CEntity::Draw();
    RenderContext->PopState();
}

CEntity* MakeTextEntity(TXmlNode& element, IView* view, const TLayerItem& layer)
{
    auto* entity = new CTextEntity(element, LayerTextVisual(element, view, layer), view);
    entity->SetValue("pick", "false");
    return entity;
}

CEntity* MakeScrollTextEntity(TXmlNode& element, IView* view, const TLayerItem& layer)
{
    return new CScrollTextEntity(element, view, LayerTextVisual(element, view, layer));
}
