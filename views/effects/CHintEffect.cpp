/*
 * Flies a particle trail along a cubic curve to a target point and sets off a burst there. Both
 * public constructors work out the target, load the animator, set the curve and then prepare the
 * three particle systems, in that order, because the preparation reads the curve's points. Update
 * then moves the trail's sources by elapsed time, releases the burst once the flight time has
 * passed, and ends the effect when the burst has no particles left. The particle systems belong to
 * the animator and are only borrowed here.
 */
#include "views/effects/CHintEffect.h"

#include "animation/CAnimator.h"
#include "animation/CInsect.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/render/TRender.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "scene/dynamic/CDynamicObject.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"
#include "scene/particles/CParticleEmitter.h"
#include "scene/particles/CParticleGizmo.h"
#include "scene/particles/CParticleSystem.h"
#include "ui/IQuest.h"
#include "views/CView.h"

namespace {
CParticleEmitterSimple* SimpleEmitter(CParticleSystem* system)
{
    return system ? dynamic_cast<CParticleEmitterSimple*>(system->GetEmitter()) : nullptr;
}

// A missing system, emitter or source makes this a no-op, so callers pass parts unchecked.
void MoveSource(CParticleSystem* system, const TVec2& at)
{
    if (CParticleGizmo* source = system && system->GetEmitter() ? system->GetEmitter()->GetSource() : nullptr)
        source->SetPos(at.x, at.y);
}

// The centre of a layer of the view's picture, else half the view's size.
TVec2 AreaCentre(IView* view, const std::string& area)
{
    if (const TLayerItem* layer = view->GetPicture() ? view->GetPicture()->FindLayer(area) : nullptr) {
        const TPoint c = layer->GetCenter();
        return TVec2(static_cast<float>(c.x), static_cast<float>(c.y));
    }
    const TRect& r = view->GetRect();
    return TVec2(static_cast<float>(r.right - r.left) * 0.5f, static_cast<float>(r.bottom - r.top) * 0.5f);
}
} // namespace

CHintEffect::CHintEffect() = default;

CHintEffect::CHintEffect(bool fromPanel, float x, float y)
{
    LogEvent("effect", "CHintEffect towards %s point %.0f %.0f", fromPanel ? "panel" : "screen", x, y);
    LoadFile();
    TVec2 targetPoint(x, y);
    // Without a quest or a current panel the point is taken as a screen point, even when fromPanel
    // is set.
    TWindow* current = fromPanel && CurrentQuest ? CurrentQuest->GetCurrentPanel() : nullptr;
    if (current) {
        panel = current;
        panelPoint = TVec2(x, y);
        // The origin at creation is the base against which PanelTarget measures the slide, so it
        // must be stored before PanelTarget is called.
        panelReference = CurrentQuest->GetPanelOrigin(current);
        targetPoint = PanelTarget();
    }
    SetCurve(targetPoint);
    SetUpParts();
}

CHintEffect::CHintEffect(CBaseEntity* entity) : target(entity)
{
    LogEvent("effect", "CHintEffect towards %s", entity ? entity->GetId().c_str() : "(none)");
    IView* view = entity ? entity->GetOwner() : nullptr;
    auto* visual = entity ? entity->GetVisual() : nullptr;
    // This leaves before LoadFile, so the animator stays null and the parts stay empty. Update,
    // Draw and the destructor all accept that state.
    if (!visual) {
        LogError("hint sparkle: %s has no visual to aim at", entity ? entity->GetId().c_str() : "(none)");
        SetDone();
        return;
    }
    const std::string area = entity->GetValue("area");
    // The parts are joined by colons: view "a", entity "b" and area "c" give "a:b:c", and without
    // an area the key is "a:b". Without a view the key starts at the entity's id.
    const std::string key = (view ? view->GetName() + ":" : std::string()) + entity->GetId() +
                            (area.empty() ? std::string() : ":" + area);
    IQuest* quest = view ? view->GetQuest() : CurrentQuest;
    TVec2 point = quest ? quest->GetHintPoint(key) : TVec2(0, 0);
    // A point of exactly (0, 0) counts as no entry in the hint table, and the position is then
    // worked out from the entity: area layer or mesh first, then the cached or plain position of
    // the visual.
    if (point.x == 0 && point.y == 0) {
        auto* mesh = SafeCast<CDynamicObject>(visual->GetHandle("anim"));
        if (mesh && !area.empty() && view) {
            point = AreaCentre(view, area);
        } else if (mesh) {
            const TRect b = mesh->GetBounds("", true);
            const TPoint centre(b.left + (b.right - b.left) / 2, b.top + (b.bottom - b.top) / 2);
            auto* hittable = SafeCast<CEntity>(entity);
            // The middle of the bounding box may lie in a gap of the picture, so it is used only
            // when the entity is really hit there. Otherwise the mesh supplies its visible centre.
            if (hittable && hittable->HitTest(centre))
                point = TVec2(static_cast<float>(centre.x), static_cast<float>(centre.y));
            else
                mesh->GetVisibleCenter(point);
        } else if (!visual->HasTextures() && !area.empty() && view) {
            point = AreaCentre(view, area);
        } else if (const TVec2* cached = visual->GetCachedPos()) {
            point = *cached;
        } else {
            const TPoint p = visual->GetPos();
            point = TVec2(static_cast<float>(p.x), static_cast<float>(p.y));
        }
    }
    // Up to here the point is in the view's own coordinates. The curve needs screen coordinates,
    // so the view's mapping and then its absolute offset are applied below.
    TPoint screen(TruncToInt(point.x), TruncToInt(point.y));
    if (view) {
        view->ViewToScreen(screen);
        screen.x += view->GetAbsRect().left;
        screen.y += view->GetAbsRect().top;
        // Hints are searched in probe mode, where opening a view is only noted:
        // the sparkle's view must really open.
        if (quest && view != quest->GetCurrentView() && view != quest->GetPopupView()) {
            // The old probe mode is put back after the view is opened, so the search that created
            // this effect carries on in the mode it had.
            const bool probe = quest->probeMode;
            quest->probeMode = false;
            LogEvent("view", "hint opens %s", view->GetName().c_str());
            quest->OpenView(view->GetName(), "");
            quest->probeMode = probe;
        }
    }
    LoadFile();
    TVec2 targetPoint(static_cast<float>(screen.x), static_cast<float>(screen.y));
    // With black bars at the sides, a target off the visible width moves in
    // by quarter widths of the entity, at most twice each way.
    const float left = RenderContext ? static_cast<float>(RenderContext->viewport.left) : 0;
    const TVec2* size = visual->GetCachedSize();
    // With a bar of 100, an entity 80 wide and a target at x = -130, the step is 20: the target
    // moves to -110, then to -90, and stops. The right side mirrors this with the limit at width
    // minus the bar.
    if (left > 0 && size) {
        const float width = RenderContext->GetDisplaySize().x, step = size->x * 0.25f;
        for (int i = 0; i < 2 && targetPoint.x < -left; ++i)
            targetPoint.x += step;
        for (int i = 0; i < 2 && targetPoint.x > width - left; ++i)
            targetPoint.x -= step;
    }
    SetCurve(targetPoint);
    SetUpParts();
}

CHintEffect::~CHintEffect() { delete animator; }

// Replaces any animator loaded before, and fetches the parts again because the old pointers died
// with it. A part the file lacks, or one of another type, becomes null and is caught in
// SetUpParts.
void CHintEffect::LoadFile(const char* file)
{
    delete animator;
    animator = new CAnimator();
    animator->Load(file, false);
    animator->SetAnimation("done");
    for (int i = 0; i < 3; ++i)
        parts[i] = SafeCast<CParticleSystem>(animator->GetModel("part" + std::to_string(i + 1)));
}

// Shifts the stored point by as much as the panel has moved since creation: with a reference left
// of 0 and a current left of 40, a point at x = 300 becomes 340.
TVec2 CHintEffect::PanelTarget() const
{
    const TWindow* p = panel.GetRaw();
    if (!p)
        return panelPoint;
    const TRect& r = p->GetRect();
    return TVec2(panelPoint.x + static_cast<float>(r.left - panelReference.x),
                 panelPoint.y + static_cast<float>(r.top - panelReference.y));
}

void CHintEffect::SetCurve(const TVec2& targetPoint)
{
    IHudBar* bar = CurrentQuest ? CurrentQuest->GetHudBar() : nullptr;
    const TVec2 flask = bar ? bar->GetFlaskPoint() : TVec2(kDefaultFlaskX, kDefaultFlaskY);
    const float scaleY = RenderContext ? RenderContext->scaleY : 1.0f;
    const TRect viewport = RenderContext ? RenderContext->viewport : TRect(0, 0, 1280, 768);
    points[0] = flask;
    // The second point lies straight above the flask and the third straight above or below the
    // target, so the path leaves and arrives vertically. The rise follows the vertical scale: at
    // 0.5 it is 60 instead of 120.
    points[1] = TVec2(flask.x, flask.y - kRise * scaleY);
    points[2] = TVec2(targetPoint.x, static_cast<float>((viewport.bottom - viewport.top) / 2));
    points[3] = targetPoint;
}

void CHintEffect::SetUpParts()
{
    // All three parts are required. Ending here also keeps Update from running, as it returns at
    // once for a finished effect.
    if (!parts[0] || !parts[1] || !parts[2]) {
        LogErrorOnce("%s: particle systems part1, part2 and part3 are needed: the sparkle ends at once",
                     animator ? animator->GetFileName().c_str() : kFile);
        SetDone();
        return;
    }
    for (int i = 0; i < 2; ++i) {
        MoveSource(parts[i], points[0]);
        if (CParticleEmitterSimple* emitter = SimpleEmitter(parts[i]))
            emitter->scaleMult.Set(0);
    }
    MoveSource(parts[2], points[3]);
    if (CParticleGizmo* dest = parts[2]->GetEmitter() ? parts[2]->GetEmitter()->GetDestination() : nullptr)
        dest->SetPos(points[3].x, points[3].y);
    if (CParticleEmitterSimple* burst = SimpleEmitter(parts[2])) {
        // The file's own emission is remembered before it is set to 0, and Update restores it when
        // the trail arrives. With another kind of emitter burstEmission keeps its default.
        burstEmission = burst->emission.Get();
        burst->emission.Set(0);
    }
}

void CHintEffect::Update(float dt)
{
    if (!animator || IsDone())
        return;
    // The inventory panel stays up while the sparkle flies.
    if (CurrentQuest)
        CurrentQuest->StampPanelActivity();
    // The whole curve is rebuilt each update, so the flight bends towards a sliding panel instead
    // of jumping at the end. Once the panel is gone the last curve stays.
    if (panel.GetRaw())
        SetCurve(PanelTarget());
    animator->UpdateModels(dt);
    animator->UpdateAnimations(dt);
    // Before the burst begins its system is held at zero emission and may well be empty, so
    // emptiness counts only after burstStarted. That flag is set further down, which gives the
    // burst at least until the next update.
    if (burstStarted && parts[2] && parts[2]->IsEmpty()) {
        SetDone();
        LogEvent("effect", "CHintEffect done");
    }
    BezierCurve curve{points[0], points[1], points[2], points[3]};
    TVec2 at;
    // The curve parameter is the share of the flight time used: 0.75 s of 1.5 s gives 0.5. Elapsed
    // time grows only at the end of the update, so the first one places the trail at the flask.
    CubicBezierPoint(at, curve, elapsed / kTrailTime);
    if (elapsed <= kTrailTime) {
        MoveSource(parts[0], at);
        MoveSource(parts[1], at);
    } else {
        for (int i = 0; i < 2; ++i)
            if (parts[i])
                parts[i]->StopEmission();
        // Emission is restored and OnFinish is called here once, when the burst begins, not when
        // its particles have died.
        if (!burstStarted) {
            MoveSource(parts[2], at);
            if (CParticleEmitterSimple* burst = SimpleEmitter(parts[2]))
                burst->emission.Set(burstEmission);
            OnFinish();
            burstStarted = true;
            LogEvent("effect", "CHintEffect bursts at %.0f %.0f", points[3].x, points[3].y);
        }
    }
    elapsed += dt;
}

void CHintEffect::Draw()
{
    if (animator)
        animator->Render();
}
