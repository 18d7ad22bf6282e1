#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animation/CInsect.h"
#include "scene/entities/CMiniGameEntity.h"
#include "minigames/MiniGameUtil.h"
#include "views/CMiniGame.h"

class CHighlight;
class CMiniMicroscopeBacteriaEntity;
class CMiniMicroscopeCollectorEntity;
class CMiniMicroscopeView;

// The slide under the microscope ("BACK"): half transparent, it runs one
// closed loop from its rest position and back every "speed" seconds, each
// loop bulging towards a random point within "radius". A loop time that is
// not positive keeps it at rest.
class CMiniMicroscopeBackEntity : public CMiniGameEntity {
    QM_CLASS(CMiniMicroscopeBackEntity, CEntity)
public:
    CMiniMicroscopeBackEntity(TXmlNode& element, IView* owner, CVisual* visual);
    ~CMiniMicroscopeBackEntity() override;

    void Update(float dt) override;

    BezierCurve curve;
    float time = 0;
    float period = 0;
    float radius = 0;

private:
    // P2 towards a random point within the radius: the angle, then the y and x fractions.
    void NewBulge();
};

// How a spawner's bacteria move: read once from the spawner's element.
struct SMicroscopeMotion {
    float timerMax = 0, timerMin = 0;
    float maxSize = 0, minSize = 0;
    float speed = 0;
    float angleSpeed = 0, sizeSpeed = 0;
};

// One swimming bacterium of a spawner: its own visual on the layer of its
// kind, turning, pulsing in size and wandering inside the spawner's circle.
struct SMicroscopeBacterium {
    SMicroscopeBacterium(CView& view, const SMicroscopeMotion& motion, const std::string& kind,
                         CMiniMicroscopeBacteriaEntity* owner);
    ~SMicroscopeBacterium();

    void Update(float dt);
    // The caught bacterium shrinks and fades at twice the second; gone, it is
    // reborn at a random point, fading in.
    void Shrink(float dt);
    void Catch();
    void StartRecycle();
    void SetPos(float x, float y);
    // Swimming, shown and its picture under the point.
    bool HitTest(const TPoint& point);

    // 0 swimming, 1 fading out for a respawn, 2 fading in after one, 3 caught.
    int state = 0;
    CMiniMicroscopeBacteriaEntity* owner;
    float timer = 0, interval = 0;
    float timerMax = 0, timerMin = 0;
    float maxSize = 0, minSize = 0;
    float scale = 0, angle = 0;
    TVec2 velocity;
    float speed = 0;
    float angleVelocity = 0, scaleVelocity = 0;
    float angleSpeed = 0, sizeSpeed = 0;
    float alpha = 1;
    TVec2 position;
    std::unique_ptr<CVisual> visual;
    std::unique_ptr<CHighlight> highlight;
    std::string kind;

private:
    // A new course: its length, velocity, turning and pulsing, drawn in this order.
    void NewCourse();
};

// A spawner of bacteria ("BACTERY"): "count" bacteria of its kinds ("id",
// "id2" .. "id5", drawn at random) inside the circle of "r" about ("x", "y").
// With "recycle" one of them now and then fades out and reappears elsewhere,
// and with "collect" as well a click catches one. Its own picture is not shown.
class CMiniMicroscopeBacteriaEntity : public CMiniGameEntity {
    QM_CLASS(CMiniMicroscopeBacteriaEntity, CEntity)
public:
    CMiniMicroscopeBacteriaEntity(TXmlNode& element, IView* owner, CVisual* visual, CMiniMicroscopeView* game);
    ~CMiniMicroscopeBacteriaEntity() override;

    bool OnClick(int x, int y) override;
    void Draw() override;
    void Update(float dt) override;

    // A random point of the circle: the angle, then the x and y fractions.
    TVec2 RandomSpawnPoint();
    bool IsInside(float x, float y) const;

    float spawnRadius = 0;
    TVec2 spawnCentre;
    std::vector<std::unique_ptr<SMicroscopeBacterium>> bacteria;
    bool recycle = false;
    std::vector<std::string> kinds;
    float recycleTimer = 0;
    float respawnTime = 1;
    SMicroscopeMotion motion;
    bool collect = false;

private:
    CMiniMicroscopeView* game;
};

// A slot of a collector: its picture fades in over a second once lit.
struct SCollectorSlot {
    SCollectorSlot(CView& view, const std::string& layer, CMiniMicroscopeCollectorEntity* collector);
    ~SCollectorSlot();

    void Update(float dt);

    CMiniMicroscopeCollectorEntity* collector;
    std::unique_ptr<CVisual> visual;
    bool lit = false;
    float time = 0;
};

// A collector ("COLLECTOR") of the kind its "parent" names: "count" slots on
// the layers of its id + "_1" .. "_<count>", lit one per catch; full one
// second after its last slot lit. Its own picture is not shown.
class CMiniMicroscopeCollectorEntity : public CMiniGameEntity {
    QM_CLASS(CMiniMicroscopeCollectorEntity, CEntity)
public:
    CMiniMicroscopeCollectorEntity(TXmlNode& element, IView* owner, CVisual* visual, CMiniMicroscopeView* game);
    ~CMiniMicroscopeCollectorEntity() override;

    void Draw() override;
    void Update(float dt) override;

    // One more caught: the next slot lights (nothing once every slot has).
    void Add();
    // Every slot caught and lit: full, and the view's completion test.
    void CheckFull();
    // Full, or every slot caught (full once the last has lit).
    bool EndsFull() const { return full || (count > 0 && caught >= count); }

    std::map<int, std::unique_ptr<SCollectorSlot>> slots;
    int caught = 0;
    int count = 0;
    std::string parent;
    bool full = false;

private:
    CMiniMicroscopeView* game;
};

// The microscope puzzle ("MINIMICROSCOPEVIEW"): bacteria swim on a drifting
// slide; a click catches one and lights a slot of the collector of its kind;
// every collector full finishes the puzzle. Nothing of the catching is saved.
// It has no class id of its own.
class CMiniMicroscopeView : public CMiniGame {
public:
    CMiniMicroscopeView(TXmlNode& element, IQuest* quest);
    ~CMiniMicroscopeView() override;

    // Makes the slide ("BACK"), the spawners ("BACTERY") and the collectors ("COLLECTOR").
    void CreateEntity(TXmlNode& element) override;

    // A caught bacterium of that kind: its collector lights a slot (none when it has left the view).
    void Collect(const std::string& kind);
    // Every collector in the view and full finishes the puzzle (once).
    void CheckCollectors();
    // Every collector in the view, and full (ending: once its slots have lit).
    bool AllFull(bool ending) const;

    // The collectors by the kind they take; the first of a kind only. Held
    // weakly: a collector may leave the view (a script, the hand).
    std::map<std::string, TPiece<CMiniMicroscopeCollectorEntity>> collectors;
};
