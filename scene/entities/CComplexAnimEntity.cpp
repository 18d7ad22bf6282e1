/*
 * Plays the named states of an animated entity in one of two ways. With a CMaxVisual (dynamic)
 * most of the work goes to CAnimEntity; otherwise a state is a cross-fade from the picture on the
 * model "entity" to the one on "finish". PlayAnimation starts a state, Update notices its end, and
 * FinishLayeredState runs the script's "OnComplete" and moves on to the next. Progress is kept in
 * string values such as "animation", "loop" and "finished". A script may delete the entity, so a
 * weak pointer to it is held across such calls.
 */
#include "scene/entities/CComplexAnimEntity.h"

#include "animation/CAnimFunction.h"
#include "animation/CHighlight.h"
#include "animation/CSpriteAnimModel.h"
#include "engine/assets/TAssetManager.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/IRenderDevice.h"
#include "engine/render/TRender.h"
#include "engine/util/EventLog.h"
#include "engine/util/StringUtil.h"
#include "engine/window/TWindowManager.h"
#include "scene/IView.h"
#include "scene/dynamic/CDynamicObject.h"
#include "scene/effects/CLightenEffect.h"
#include "scene/entities/CAnimVisual.h"
#include "ui/IQuest.h"

namespace {
// The shared render texture's size (as the dynamic objects' snapshots use it).
constexpr int kBufferWidth = 1024, kBufferHeight = 768;
// A mesh entity fades in and out at this many transparency units a second.
constexpr float kAppearSpeed = 2.0f;

std::string SpeedText(float speed) { return Format("%8.5f", static_cast<double>(speed)); }

// Moves the second key of a fade function to time t.
void MoveSecondKey(CAnimator::CAnim& fade, const char* function, float t)
{
    auto* f = SafeCast<CAnimFunction1D>(fade.FindFunction(function));
    // A function that is absent, of another type or with fewer than two keys is left as it is.
    if (f && f->spline.keys.size() > 1)
        f->spline.keys[1].t = t;
}
} // namespace

CComplexAnimEntity::CComplexAnimEntity(TXmlNode& element, IView* owner, CVisual* visual)
    : CAnimEntity(element.GetAttribute("id"), owner, visual)
{
    draw = true;
    // Settled before the attributes are read, because SetValue treats keys differently for the two
    // kinds.
    dynamic = SafeCast<CMaxVisual>(visual) != nullptr;
    std::string key, value;
    // The element keeps its own reading position, so it is put back before the loop and again
    // after it.
    element.ResetAttributes();
    while (element.NextAttribute(key, value))
        if (key != "id")
            SetValue(key, value);
    element.ResetAttributes();
    // The states' default: read as the mesh reads it (AddDynamicModel), 1 unless a number above 0.
    const std::string speedText = element.GetAttribute("speed");
    const float defaultSpeed = ReadAnimSpeed(GetId(), speedText);
    // Without a speed the cross-fade keeps its own timing.
    if (!dynamic && !speedText.empty())
        SetFadeSpeed(defaultSpeed);
    hovered = false;
    // This layer, or the one named like the entity, fills in wherever a state names none.
    std::string defaultLayer = element.GetAttribute("level");
    if (defaultLayer.empty())
        defaultLayer = id;
    TXmlNode* child = nullptr;
    element.RestartChildren();
    while (element.NextChild(&child)) {
        if (child->IsName("ENTRY"))
            ReadEntry(*child);
        else if (child->IsName("STATE"))
            ReadState(*child, defaultSpeed, defaultLayer);
    }
    element.RestartChildren();
    // An element without states gets one whose two layers are the same, so the code that starts
    // the first state has one to start.
    if (states.empty())
        states.push_back({"default", defaultLayer, defaultLayer, defaultSpeed, false});
    // Has to follow the states, since it looks up the current one and shows its layer.
    RestoreAnimation();
    LoadLight(element);
}

// Creates each child through the view, then takes it out of the view's list and keeps it attached
// here, so that it has a single owner. A child the view cannot find by its id afterwards is passed
// over.
void CComplexAnimEntity::ReadEntry(TXmlNode& entry)
{
    if (!owner)
        return;
    TXmlNode* child = nullptr;
    entry.RestartChildren();
    while (entry.NextChild(&child)) {
        owner->CreateEntity(*child);
        CBaseEntity* made = owner->FindEntity(child->GetAttribute("id"));
        if (std::unique_ptr<CBaseEntity> taken = made ? owner->DetachEntity(made) : nullptr)
            KeepAttached(std::move(taken), owner);
    }
}

void CComplexAnimEntity::ReadState(TXmlNode& state, float defaultSpeed, const std::string& defaultLayer)
{
    AnimStateDef def;
    def.name = state.GetAttribute("name");
    def.start_layer = state.GetAttribute("start_layer");
    def.finish_layer = state.GetAttribute("finish_layer");
    def.speed = static_cast<float>(
        ReadNumber("entity", GetId(), "STATE " + def.name + " speed", state.GetAttribute("speed"), kSpeedRange));
    def.loop = state.GetAttribute("loop") == "true";
    // Zero, negative and not-a-number speeds all take the default, because SetFadeSpeed later
    // divides by the speed.
    if (!(def.speed > 0))
        def.speed = defaultSpeed;
    if (def.start_layer.empty())
        def.start_layer = defaultLayer;
    if (def.finish_layer.empty())
        def.finish_layer = defaultLayer;
    states.push_back(def);
}

// The first of several states with the same name wins. The result points into the vector: callers
// compare it with the last element and step to the next by adding 1, so it must not be kept across
// a change of the states.
const AnimStateDef* CComplexAnimEntity::FindState(const std::string& name) const
{
    for (const AnimStateDef& s : states)
        if (s.name == name)
            return &s;
    return nullptr;
}

// ---- entity ----

bool CComplexAnimEntity::CallScript(const std::string& name, const std::string& first, const std::string& second)
{
    // An item this entity has taken already is not offered to its script again.
    if (!first.empty() && GetValue(first) == "applied")
        return false;
    return CAnimEntity::CallScript(name, first, second);
}

void CComplexAnimEntity::Update(float dt)
{
    TSafePointer<CBaseEntity*> self(this);
    effects.Update(dt);
    if (playing && visual) {
        visual->Update(dt);
        // The flag still set while nothing runs any more is how the end of an animation is
        // noticed.
        if (!IsAnimating()) {
            // A looping layered state just starts its fade again, and "OnComplete" is not called
            // until "loop" stops being "true".
            if (!dynamic && GetValue("loop") == "true")
                visual->PlayAnimation("fade");
            else
                OnAnimationFinished();
        }
    }
    // OnComplete may have deleted the entity.
    if (self && GetHighlight())
        GetHighlight()->Update(dt);
}

bool CComplexAnimEntity::IsAtRest()
{
    // The highlight counts too: a fade or pulse changes the picture even while no state plays.
    const CHighlight* glow = GetHighlight();
    return !playing && effects.Empty() && (!glow || (!glow->fadingIn && !glow->fadingOut && !glow->pulse));
}

void CComplexAnimEntity::SetValue(const std::string& key, const std::string& value)
{
    // The base handles the value for both kinds; what follows only carries it over to the mesh.
    CEntity::SetValue(key, value);
    if (!dynamic)
        return;
    auto* max = SafeCast<CMaxVisual>(visual.get());
    // The key "_arm" with value "1" shows the mesh object "arm", and any other value hides it. A
    // lone "_" names no object and is not treated this way.
    if (key.size() > 1 && key[0] == '_') {
        if (max)
            max->ShowObject(key.substr(1), value == "1");
        return;
    }
    CDynamicObject* anim = AnimModel();
    if (key != "draw" || !anim)
        return;
    // "appear" and "fade" are read at this moment, so they have to be set before "draw". The fade
    // starts from fully transparent whatever came before, and at 2 units a second takes half a
    // second.
    if (value == "true" && GetValue("appear") == "true") {
        anim->trans.Set(0);
        anim->FadeIn(kAppearSpeed, 1.0f);
        visual->Update(0);
    } else if (value != "true" && GetValue("fade") == "true") {
        anim->trans.Set(1);
        anim->FadeOut(kAppearSpeed, 0.0f);
        visual->Update(0);
    }
}

void CComplexAnimEntity::Save(TXmlNode& element)
{
    CAnimEntity::Save(element);
    // Written in the form ReadState reads, including the default state made for an element that
    // had none.
    for (const AnimStateDef& s : states)
        if (TXmlNode* state = element.AddChild("STATE")) {
            state->AddAttribute("name", s.name);
            state->AddAttribute("start_layer", s.start_layer);
            state->AddAttribute("finish_layer", s.finish_layer);
            state->AddAttribute("speed", SpeedText(s.speed));
            // An empty text reads back as not looping, just as "false" would.
            state->AddAttribute("loop", s.loop ? "true" : "");
        }
    element.Flush();
}

// ---- states ----

bool CComplexAnimEntity::IsAnimating()
{
    if (dynamic)
        return CAnimEntity::IsAnimating();
    CAnimator* animator = visual ? visual->GetAnimator() : nullptr;
    CAnimator::CAnim* current = animator ? animator->GetCurrentAnimation() : nullptr;
    return current && current->IsPlaying();
}

void CComplexAnimEntity::BeginAnimation()
{
    ShowShine(false);
    if (dynamic) {
        if (const AnimStateDef* state = FindState(GetValue("animation")))
            SetValue("speed", SpeedText(state->speed));
        CAnimEntity::BeginAnimation();
        return;
    }
    playing = true;
    // A fade already running is left to go on; otherwise the first state starts, whatever
    // "animation" holds.
    if (!IsAnimating() && !states.empty()) {
        PlayAnimation(states.front().name);
        if (states.front().loop)
            SetValue("loop", "true");
    }
}

void CComplexAnimEntity::PlayAnimation(const std::string& name)
{
    std::string target = name;
    // An empty name asks for the state after the current one: with states a, b, c and "animation"
    // at a, it plays b. At c, or when the current name is unknown, nothing happens.
    if (target.empty()) {
        const AnimStateDef* current = FindState(GetValue("animation"));
        if (!current || current == &states.back())
            return;
        target = (current + 1)->name;
    }
    const AnimStateDef* state = FindState(target);
    if (!state)
        return;
    if (dynamic) {
        SetValue("speed", SpeedText(state->speed));
        CAnimEntity::PlayAnimation(target);
        return;
    }
    // A running looping state is not interrupted.
    if (GetValue("loop") == "true" && IsAnimating())
        return;
    if (visual)
        visual->PlayAnimation("fade");
    SetValue("loop", state->loop ? "true" : "");
    SetValue("animation", target);
    // Both are reset on each start, so that FinishLayeredState calls "OnComplete" again for this
    // run.
    SetValue("finished", "false");
    SetValue("oncomplete_done", "false");
    SetValue("reverse", "");
    // The model "entity" keeps the old picture while this one fades in, and takes it over in
    // FinishLayeredState. The state's start_layer plays no part here; only RestoreAnimation shows
    // it.
    ShowLayerNamed(state->finish_layer, "finish");
    SetFadeSpeed(state->speed);
}

// A layered loop is not cut off: the running fade plays to its end, and Update then finishes the
// state. The argument matters only to the dynamic kind.
void CComplexAnimEntity::StopLoop(bool finish)
{
    if (dynamic)
        CAnimEntity::StopLoop(finish);
    else
        SetValue("loop", "false");
}

void CComplexAnimEntity::OnAnimationFinished()
{
    TSafePointer<CBaseEntity*> self(this);
    if (dynamic)
        CAnimEntity::OnAnimationFinished();
    else
        FinishLayeredState();
    // OnComplete may have deleted the entity.
    if (self)
        RefreshOwnerHover();
}

// Makes the finish layer the resting picture, calls "OnComplete" and then starts a following
// state. The order matters, because the script may inspect the values, start another animation or
// delete the entity.
void CComplexAnimEntity::FinishLayeredState()
{
    // Cleared before the script runs, so that an animation started from "OnComplete" is not
    // switched off again afterwards.
    playing = false;
    // Copied, because the script may change "animation"; the follow-on is counted from the state
    // that has just ended.
    const std::string current = GetValue("animation");
    ReleaseAttached(false);
    SetValue("finished", "true");
    const AnimStateDef* state = FindState(current);
    if (state)
        ShowLayerNamed(state->finish_layer, "entity");
    if (GetValue("oncomplete_done") != "true") {
        // Marked before the call, so that a script which finishes the entity again from inside
        // "OnComplete" does not call itself a second time.
        SetValue("oncomplete_done", "true");
        TSafePointer<CBaseEntity*> self(this);
        CallScript("OnComplete", current, "");
        if (!self)
            return;
    }
    if (GetValue("auto") == "false" || !state)
        return;
    // Looked up afresh, since the earlier pointer dates from before the script ran.
    state = FindState(current);
    // With states a, b, c the end of b starts c; the end of c starts a when "cycle" is "true" and
    // otherwise nothing.
    if (state && state != &states.back()) {
        // PlayAnimation leaves this flag alone for layered states, and Update advances the visual
        // only while it is set.
        playing = true;
        PlayAnimation((state + 1)->name);
    } else if (state && GetValue("cycle") == "true") {
        playing = true;
        PlayAnimation(states.front().name);
    }
}

void CComplexAnimEntity::RefreshOwnerHover()
{
    IView* view = owner;
    if (!view)
        return;
    // Only the view the player looks at, with nothing over it, hovers again.
    IQuest* scene = view->GetQuest();
    // A popup or another window on top covers the view. Without a window manager only the popup
    // counts, and without a quest the view is taken as uncovered.
    const bool covered = scene && (scene->GetPopupView() || (WindowManager && WindowManager->TopWindow() != scene));
    if (covered)
        view->ForgetHover();
    else
        view->RefreshHover();
}

void CComplexAnimEntity::FinishNow()
{
    if (dynamic) {
        CAnimEntity::FinishNow();
        return;
    }
    // A looping state is left running.
    if (GetValue("loop") == "true")
        return;
    TSafePointer<CBaseEntity*> self(this);
    // Takes the same way as a natural end, so "OnComplete" runs and the next state may start.
    OnAnimationFinished();
    // The finish may have started a looping state; with "loop" off it plays through once and ends.
    if (self)
        SetValue("loop", "false");
}

void CComplexAnimEntity::ReverseAnimation(const std::string& name)
{
    // Layered states ignore the request.
    if (dynamic)
        CAnimEntity::ReverseAnimation(name);
}

void CComplexAnimEntity::LoadLight(TXmlNode& element)
{
    if (dynamic) {
        CAnimEntity::LoadLight(element);
        return;
    }
    const std::string maxLight = element.GetAttribute("max_light");
    auto* sprite = visual ? SafeCast<CSpriteAnimModel>(visual->GetHandle("entity")) : nullptr;
    if (maxLight.empty() || !sprite)
        return;
    // Stored in the entity first, because the sprite is then given what GetHighlight returns.
    SetHighlight(NewHighlight(element));
    sprite->SetHighlight(GetHighlight());
}

void CComplexAnimEntity::RestoreAnimation()
{
    if (dynamic) {
        CAnimEntity::RestoreAnimation();
        return;
    }
    // A name that came with the element is kept; only an empty one falls back to the first state.
    if (GetValue("animation").empty() && !states.empty())
        SetValue("animation", states.front().name);
    if (const AnimStateDef* state = FindState(GetValue("animation")))
        ShowLayerNamed(state->start_layer, "entity");
    if (GetValue("loop") == "true")
        BeginAnimation();
    SetValue("reverse", "");
}

bool CComplexAnimEntity::CanBreak()
{
    if (dynamic)
        return CAnimEntity::CanBreak();
    // An idle or looping state may be interrupted; one that plays once must allow it through
    // "allow_break".
    return !playing || GetValue("loop") == "true" || GetValue("allow_break") == "true";
}

// ---- pictures ----

void CComplexAnimEntity::SetObjectVisible(const std::string& object, const std::string& flag)
{
    if (!dynamic)
        return;
    const char* shown = flag == "true" ? "1" : "0";
    // Going through SetValue both switches the mesh object and records the choice under "_" and
    // the object's name.
    SetValue("_" + object, shown);
    LogEvent("value", "%s._%s = %s", GetId().c_str(), object.c_str(), shown);
}

void CComplexAnimEntity::ResetFade()
{
    if (dynamic || !visual)
        return;
    // Weak pointers held to the two transparencies are nulled before the values are set: the
    // current picture opaque, the incoming one invisible.
    for (const char* path : {"entity.trans", "finish.trans"})
        if (CHandle* h = visual->GetHandle(path))
            h->GetSafeRegistry().ReleaseAll();
    visual->SetFloat("entity.trans", 1.0f);
    visual->SetFloat("finish.trans", 0.0f);
}

void CComplexAnimEntity::SetFadeSpeed(float speed)
{
    // Keeps the divisions below away from zero; without a fade animation there is nothing to
    // retime.
    if (dynamic || !(speed > 0) || !visual)
        return;
    CAnimator::CAnim* fade = visual->GetAnimation("fade");
    if (!fade)
        return;
    // At speed 2 the "first" key moves to 0.25 seconds and the "second" to 0.5. With "instant"
    // only "second" moves, to 0.05, and "first" keeps its timing.
    if (GetValue("instant") == "true") {
        MoveSecondKey(*fade, "second", 0.1f / speed);
        return;
    }
    MoveSecondKey(*fade, "first", 0.5f / speed);
    MoveSecondKey(*fade, "second", 1.0f / speed);
}

bool CComplexAnimEntity::ShowLayerNamed(const std::string& layerName, const std::string& model)
{
    TLayeredImage* picture = owner ? owner->GetPicture() : nullptr;
    const TLayerItem* layer = picture ? picture->FindLayer(layerName) : nullptr;
    // When the picture or the layer is missing, the model keeps what it showed before and the
    // caller gets false.
    if (layer)
        ShowLayer(*layer, model);
    return layer != nullptr;
}

void CComplexAnimEntity::ShowLayer(const TLayerItem& layer, const std::string& model)
{
    if (!visual)
        return;
    TLayeredImage* picture = owner ? owner->GetPicture() : nullptr;
    const std::string viewName = owner ? owner->GetName() : std::string();
    visual->SetTextureRegion(picture ? picture->FindRegion(layer.name) : nullptr, viewName + "!" + layer.name,
                             model);
    const TPoint centre = layer.GetCenter();
    visual->SetVector(model + ".pos", static_cast<float>(centre.x), static_cast<float>(centre.y));
    // The size follows only the resting picture; an incoming "finish" layer of another size leaves
    // it unchanged.
    if (model == "entity")
        visual->SetVector("size", static_cast<float>(layer.right - layer.left),
                          static_cast<float>(layer.bottom - layer.top));
    // The area may have changed with the picture, so the first shine effect found is bound to it
    // again; further ones are not looked for.
    for (int i = 0; i < effects.Count(); ++i)
        if (CLightenEffect* shine = SafeCast<CLightenEffect>(effects.At(i))) {
            shine->BindArea();
            break;
        }
    // Lets the visual take up the new values without moving its animation on.
    visual->Update(0);
}

void CComplexAnimEntity::RenderSnapshot(TSafePointer<TTexture*>& texture, TRect& rect, TVec2& centre,
                                        const std::string& objectName)
{
    if (dynamic) {
        CAnimEntity::RenderSnapshot(texture, rect, centre, objectName);
        return;
    }
    const TRect r = visual ? visual->GetBounds() : TRect();
    TAssetManager* manager = AssetManager();
    texture = manager ? manager->CreateTexture(kBufferWidth, kBufferHeight, kTextureTarget, "buffer")
                      : TSafePointer<TTexture*>();
    if (RenderContext && RenderContext->PushRenderTarget(texture)) {
        // Shifts the entity's top left corner to the corner of the texture, so that its place in
        // the scene does not push it off the buffer.
        TMatrix4 move;
        move.Translate(-static_cast<float>(r.left), -static_cast<float>(r.top));
        RenderContext->SetTransforms(move * RenderContext->GetTransform(2), RenderContext->GetTransform(0),
                                     RenderContext->GetTransform(1));
        Draw();
        RenderContext->PopRenderTarget();
    }
    // The rectangle is measured in the texture and the centre in the coordinates of the bounds:
    // bounds from (300, 200) to (400, 260) give a rectangle of 100 by 60 at the origin and the
    // centre (350, 230). Both are set even when nothing could be drawn.
    const int width = r.right - r.left, height = r.bottom - r.top;
    rect = TRect(0, 0, width, height);
    centre = TVec2(static_cast<float>(r.left + width / 2), static_cast<float>(r.top + height / 2));
}
