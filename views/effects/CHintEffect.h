#pragma once
#include <string>

#include "engine/util/TMath.h"
#include "engine/util/TSafePointer.h"
#include "scene/effects/CBaseEffect.h"
#include "scene/entities/CBaseEntity.h"

class CAnimator;
class CParticleSystem;
class TWindow;

// The hint sparkle: it rises from the flask of the HUD bar, flies along a
// Bézier curve through the middle height of the screen and bursts over its
// target, a point (of the screen, or of the current panel, followed while the
// panel slides) or an entity (the point comes from the hint table, its area
// layer, its mesh or its visual; its view is opened when it is not on screen).
// The hint searches create it and add it to the quest's effects.
class CHintEffect : public CBaseEffect {
    QM_CLASS(CHintEffect, CBaseEffect)
public:
    static constexpr const char* kFile = "effects/hint_effect_single.xml";
    static constexpr float kTrailTime = 1.5f;
    static constexpr float kRise = 120.0f;
    static constexpr float kDefaultBurst = 50.0f;

    // The flask's point in a scene without a HUD bar.
    static constexpr float kDefaultFlaskX = 64, kDefaultFlaskY = 704;

    // Towards a point: of the quest's current panel (fromPanel), else of the screen.
    CHintEffect(bool fromPanel, float x, float y);
    // Towards an entity, which must have a visual.
    explicit CHintEffect(CBaseEntity* entity);
    ~CHintEffect() override;

    void Update(float dt) override;
    void Draw() override;
    const char* GetLogName() const override { return "CHintEffect"; }

    // The entity aimed at (null for a point or once it is gone).
    CBaseEntity* GetTarget() const { return target.GetRaw(); }
    // The control points of the curve: flask, rise, middle height, target.
    const TVec2* GetCurve() const { return points; }
    bool IsBurstStarted() const { return burstStarted; }
    float GetBurstEmission() const { return burstEmission; }
    CParticleSystem* GetPart(int i) const { return parts[i]; }

protected:
    // For kinds that load their own file and reuse the update.
    CHintEffect();
    // The animator of that effects file playing "done", and its parts part1..part3.
    void LoadFile(const char* file = kFile);
    // The trail's sources at the curve's start with their scale at 0, the
    // burst's source and destination at its end with its emission held at 0.
    void SetUpParts();

    std::string text;
    CAnimator* animator = nullptr;
    TVec2 points[4];
    float elapsed = 0;
    CParticleSystem* parts[3] = {nullptr, nullptr, nullptr};
    bool burstStarted = false;
    float burstEmission = kDefaultBurst;

private:
    // P0..P3 for the target (the flask point and viewport read now).
    void SetCurve(const TVec2& targetPoint);
    TVec2 PanelTarget() const;

    TVec2 panelPoint;
    TSafePointer<TWindow*> panel;
    TPoint panelReference;
    TSafePointer<CBaseEntity*> target;
};
