#pragma once
#include <memory>
#include <string>
#include <vector>

#include "animation/CHandle.h"
#include "engine/assets/TTextureRef.h"
#include "engine/data/NumberRead.h"
#include "scene/particles/TGridMap.h"

class CAnimator;
class CParticleLight;
class CParticleSystem;
class CSpriteAnimModel;

// An emission shape: where a particle is born (the source, handle "src") or
// where it heads (the destination, "dest"). A child handle of its particle
// system, so animations move it through "pos" and the kind's own handles.
// Owned by the emitter.
class CParticleGizmo : public CHandle {
    QM_CLASS(CParticleGizmo, CHandle)
public:
    CParticleGizmo(const std::string& name, CParticleSystem* system);
    ~CParticleGizmo() override;

    // Reads the kind's attributes from a SOURCE or DEST element.
    void LoadXml(TXmlNode&) override {}
    // A random point of the shape in canvas units; (−1, −1): no point found,
    // and the emitter drops the particle.
    virtual TVec2 GetRandomPoint() = 0;
    // The points GetRandomPoint may try for one answer, each a test of a picture.
    virtual int PointTries() const { return 1; }
    virtual void DrawDebug() {}
    void SetPos(float x, float y) { pos.Set(TVec2(x, y)); }

    CVectorHandle pos;

protected:
    // A number of the shape's element held in its range; the line names the
    // system and the shape ("leaves src").
    float Number(const TXmlNode& node, const char* key, SNumberRange range) const;
    // "pos" := (x, y) of the element.
    void LoadPos(const TXmlNode& node);

    CParticleSystem* system;
};

// Always its position.
class CParticleGizmoPoint : public CParticleGizmo {
    QM_CLASS(CParticleGizmoPoint, CParticleGizmo)
public:
    using CParticleGizmo::CParticleGizmo;
    void LoadXml(TXmlNode& node) override;
    TVec2 GetRandomPoint() override { return pos.Get(); }
};

// A point of a disc of radius "r" about the position.
class CParticleGizmoCircle : public CParticleGizmo {
    QM_CLASS(CParticleGizmoCircle, CParticleGizmo)
public:
    CParticleGizmoCircle(const std::string& name, CParticleSystem* system);
    ~CParticleGizmoCircle() override;
    void LoadXml(TXmlNode& node) override;
    TVec2 GetRandomPoint() override;

    CFloatHandle r;
};

// A point of the rectangle "top_left" to "bot_right", moved by the position.
class CParticleGizmoRect : public CParticleGizmo {
    QM_CLASS(CParticleGizmoRect, CParticleGizmo)
public:
    CParticleGizmoRect(const std::string& name, CParticleSystem* system);
    ~CParticleGizmoRect() override;
    void LoadXml(TXmlNode& node) override;
    TVec2 GetRandomPoint() override;

    CVectorHandle topLeft;
    CVectorHandle bottomRight;
};

// An opaque pixel of a picture centred on the position: a texture by name, or
// (batch "true") a sprite-sheet region of the animator's layered picture
// placed at the centre of the layer of the same name.
class CParticleGizmoTexture : public CParticleGizmo {
    QM_CLASS(CParticleGizmoTexture, CParticleGizmo)
public:
    // Tries before a picture that shows no opaque pixel gives up.
    static constexpr int kMaxTries = 50;

    CParticleGizmoTexture(const std::string& name, CParticleSystem* system, CAnimator* animator);
    void LoadXml(TXmlNode& node) override;
    int PointTries() const override { return kMaxTries; }
    TVec2 GetRandomPoint() override;

    TTextureRef texture;

private:
    CAnimator* animator;
};

// A point of a point grid (source only): brighter cells emit more often.
class CParticleGizmoExtImage : public CParticleGizmo {
    QM_CLASS(CParticleGizmoExtImage, CParticleGizmo)
public:
    using CParticleGizmo::CParticleGizmo;
    void LoadXml(TXmlNode& node) override;
    TVec2 GetRandomPoint() override { return grid.RandomPoint(); }

    TGridMap grid;
};

// A point on one of a list of sprite models where its picture is opaque
// enough (source only); light particles are born there and glow on it.
class CParticleGizmoLightFly : public CParticleGizmo {
    QM_CLASS(CParticleGizmoLightFly, CParticleGizmo)
public:
    static constexpr int kMaxTries = 50;

    CParticleGizmoLightFly(const std::string& name, CParticleSystem* system, CAnimator* animator);
    void LoadXml(TXmlNode& node) override;
    int PointTries() const override { return kMaxTries; }
    TVec2 GetRandomPoint() override;
    // The same, also telling the particle which sprite model it was born on.
    TVec2 RandomLightPoint(CParticleLight& particle);

    int minAlpha = 0;
    // Sprite models of the animator, watched: a model that goes is skipped.
    std::vector<TSafePointer<CHandle*>> sprites;

private:
    TVec2 RandomPointOn(CSpriteAnimModel*& chosen);

    CAnimator* animator;
};

// The shape a SOURCE ("src") or DEST ("dest") element of this type names, or
// null for a type that is not known there (a destination takes only
// "circle", "point", "rect" and "image").
std::unique_ptr<CParticleGizmo> MakeParticleGizmo(const std::string& type, bool source, CParticleSystem* system);
