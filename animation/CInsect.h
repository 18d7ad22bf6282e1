#pragma once
#include <string>
#include <vector>

#include "animation/CSpriteAnimModel.h"

class TTexture;

// A resting spot of an insect, in canvas units.
struct IdleRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// A cubic Bézier curve of four control points.
struct BezierCurve {
    TVec2 p0, p1, p2, p3;
};

// The point of the curve at parameter t (0..1).
void CubicBezierPoint(TVec2& out, const BezierCurve& curve, float t);
void LerpPoint(TVec2& out, const TVec2& p0, const TVec2& p1, float t);
// A random point of a random rectangle of the list; (−1, −1) for an empty list.
void RandomPointInRects(const std::vector<IdleRect>& rects, TVec2& out);

// A dragonfly or butterfly flitting over a scene: a sprite model that hovers,
// flies to random spots of its flight area along smooth curves, now and then
// settles on a resting spot with its resting picture, leaves the screen at one
// side every so often and comes back. The animator of the insect visual owns it.
// Every random draw goes through the engine's generator, in a fixed order, so a
// seeded run replays exactly.
class CInsect : public CSpriteAnimModel {
    QM_CLASS(CInsect, CSpriteAnimModel)
public:
    enum InsectState : int {
        Inactive = -1,  // no flight area yet
        Stay = 0,       // hovering or resting
        Fly = 1,
        FlyToIdle = 2,  // flying to a resting spot
        Away = 3,       // outside the screen
    };

    CInsect(const std::string& name, CAnimator* owner);
    ~CInsect() override;

    // Settings of insects made by the factory from an animator file.
    void LoadXml(TXmlNode& node) override;
    void Render() override;
    void Update(float dt) override;

    virtual void ChooseTarget(TVec2& out);
    virtual void OnIdle() {}
    virtual void OnStateChange() {}
    virtual float FlightTime(float tx, float ty, float px, float py);
    virtual float IdleTime();

    // Starts the behaviour: the insect waits just beside the left edge, then flies in.
    void SetFlightArea(int left, int top, int right, int bottom);
    void AddIdleRect(int x0, int y0, int x1, int y1);
    // A hovering or resting insect takes off on the next update; a flying one ignores it.
    void Scare();
    void Restart();
    int IdleRectCount() const { return static_cast<int>(idleRects.size()); }

    // Public like the sprite model's flags: the entities and tools read them.
    TSafePointer<TTexture*> flyTexture;
    TSafePointer<TTexture*> idleTexture;
    std::vector<IdleRect> idleRects;
    float area[4] = {0, 0, 0, 0};  // left, top, right, bottom
    float stateTimer = 0;
    float maxTimeStay = 1.5f, minTimeStay = 0.5f;
    float maxTimeFly = 1.5f, minTimeFly = 0.5f;
    float maxTimeIdle = 5.0f, minTimeIdle = 3.0f;
    float maxGap = 15, maxAway = 5, minGap = 10, minAway = 3;
    float duration = 0;
    float chanceIdle = 0.5f;
    // Seconds until the insect leaves the screen; while it is away, until it returns.
    float leaveTimer = 0;
    // Depth factor: the picture is scaled and the flights slowed by it.
    float distance = 1.0f;
    int state = Inactive;
    BezierCurve path;
    BezierCurve ease;
    bool active = false;
    bool flip = false;
    bool leaving = false;
    bool leaveRequested = false;

protected:
    // Steps shared by the visual's insects: leave timer, colour, depth and easing curve.
    void LoadCommonSettings(TXmlNode& node);
    // Gap timer and colour, the part of the common settings the factory insect shares.
    void LoadGapAndColor(TXmlNode& node);
    // "distance" and the picture scale divided by it.
    void LoadDistance(TXmlNode& node);
    // The three time ranges and "chance_idle", each kept at its default when absent.
    struct STimeDefaults {
        float maxStay, minStay, maxFly, minFly, maxIdle, minIdle, chanceIdle;
    };
    void LoadTimes(TXmlNode& node, const STimeDefaults& defaults);
    // The resting picture named by "texture_idle", else the fallback name ("" for none).
    void LoadIdleTexture(TXmlNode& node, const std::string& fallback);
    void SetFlyTexture(const std::string& textureName);

private:
    void BeginLeave();
    void TakeOff(const TVec2& from, const TVec2& to);
    // Moves along the current path at the eased parameter of stateTimer / duration.
    void FlightStep();
    void UpdateStay(float dt);
    // False when the update ends here (the insect has just left the screen).
    bool UpdateFly(float dt);
    void UpdateFlyToIdle(float dt);
    void UpdateAway();
    float HoverTime();
};

// The dragonfly of scenery entities: the base behaviour with its own defaults.
class CInsectDragonfly : public CInsect {
public:
    CInsectDragonfly(const std::string& name, CAnimator* owner);
    ~CInsectDragonfly() override;
    void LoadSettings(TXmlNode& node);
};

// The butterfly of scenery entities: fixed-length hops, a first departure
// after 30 seconds and long absences.
class CInsectButterfly : public CInsect {
public:
    CInsectButterfly(const std::string& name, CAnimator* owner);
    ~CInsectButterfly() override;
    void LoadSettings(TXmlNode& node);
    void ChooseTarget(TVec2& out) override;
    float FlightTime(float tx, float ty, float px, float py) override;

    float lenStep = 100;
};
