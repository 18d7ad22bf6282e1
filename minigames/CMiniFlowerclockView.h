#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/util/TMath.h"
#include "minigames/MiniGameUtil.h"
#include "scene/entities/CMiniGameEntity.h"
#include "views/CMiniGame.h"

class CHighlight;
class CMiniFlowerclockView;

// A flower of the flower clock ("CVET"): it stands on one of the twelve ring
// places ("cur_pos") and belongs where its layer put it; it glides in 0.3 s
// to a new position while turning, and glows under the mouse while it may be
// taken.
class CMiniFlowerclockCvetEntity : public CMiniGameEntity {
    QM_CLASS(CMiniFlowerclockCvetEntity, CEntity)
public:
    // place: its place on the ring, read by the view.
    CMiniFlowerclockCvetEntity(TXmlNode& element, IView* owner, CVisual* visual, int place);
    ~CMiniFlowerclockCvetEntity() override;

    void Update(float dt) override;

    // No flower is lifted, this one is, or its place is next to the hole on the ring.
    bool CanPick() const;
    // Within 5 of its home in x and in y, turned by less than 5 whole degrees.
    bool IsAtHome() const;
    // At home once its move under way has ended.
    bool EndsAtHome() const;
    // The glow under the mouse; true while the mouse is over a flower that may be taken.
    bool OnViewHover(const TPoint& point);
    // Glides from where it stands to `to`, turning from its angle to `toAngle`.
    void MoveTo(const TVec2& to, float toAngle);
    // Shows its place in the ring: position and angle at once.
    void Place(const TVec2& at, float newAngle);

    TVec2 GetPosition() const;
    float GetAngle() const { return angle; }
    bool IsMoving() const { return moving; }
    const TVec2& GetHome() const { return home; }
    bool IsHovered() const { return hovered; }
    CHighlight* GetHighlight() const { return highlight.get(); }

    // The ring place (0 .. 11) and whether it is the lifted flower.
    int place = 0;
    bool lifted = false;
    // "right_cvet": kept and saved; no rule reads it.
    std::string rightPlace;

    static constexpr float kMoveSeconds = 0.3f;

private:
    CMiniFlowerclockView* View() const;
    // A flower standing there, turned by that angle, is home.
    bool IsHomeAt(const TVec2& at, float turned) const;
    // The end of a glide: the shutters open once the game is done, else the
    // hole is free again, the view checks the flowers and a flower at home chimes.
    void Arrive();

    std::unique_ptr<CHighlight> highlight;
    bool hovered = false;
    float angle = 0;
    bool moving = false;
    float elapsed = 0;
    TVec2 start, end;
    float startAngle = 0, endAngle = 0;
    TVec2 home;
};

// A shutter over the clock ("STVORKA"): opening, it slides straight away from
// the hole for two seconds, ending three times as far from it as it started.
class CMiniFlowerclockStvorEntity : public CMiniGameEntity {
    QM_CLASS(CMiniFlowerclockStvorEntity, CEntity)
public:
    CMiniFlowerclockStvorEntity(TXmlNode& element, IView* owner, CVisual* visual);

    void Update(float dt) override;
    void Open(const TVec2& from);
    bool IsOpening() const { return opening; }

    static constexpr float kOpenSeconds = 2;

private:
    bool opening = false;
    float elapsed = 0;
    TVec2 start, end;
};

// The flower-clock puzzle ("MINIFLOWERCLOCKVIEW"): twelve flowers on the ring
// of a clock face. A click lifts a flower into the middle, leaving a hole;
// a flower next to the hole slides into it, moving the hole; a click on the
// lifted flower puts it into the hole. A flower turns 30 degrees for each
// place it moves along the ring. Every flower home and none lifted solves it,
// and the shutters over the middle slide open (the dragonfly under them may
// then be taken). The arrangement is never saved: a build shuffles anew.
// It answers the class test as CMiniGame.
class CMiniFlowerclockView : public CMiniGame {
public:
    CMiniFlowerclockView(TXmlNode& element, IQuest* quest);

    void CreateEntity(TXmlNode& element) override;
    bool OnMouseDown(int x, int y) override;
    bool OnMouseMove(int x, int y) override;
    void Update(float dt) override;

    // The base's; once that completes the game the dragonfly may be taken.
    bool Finish() override;
    // Opens the shutters (at once with fastForward); the view finishes itself when they stop.
    bool PlayEnding(bool fastForward) override;
    // Puts a lifted flower back; the caller finishes the game.
    bool OnSkip() override;

    // randomize random exchanges of two flowers (places, positions and angles).
    void Shuffle();
    // With no flower lifted and every flower home: Finish.
    void CheckFlowers();
    // No flower lifted and every flower home, now or (ending) once the moves
    // under way have ended.
    bool AllHome(bool ending) const;
    void OpenShutters();

    // The pieces standing in the view.
    std::map<std::string, CMiniFlowerclockCvetEntity*> GetFlowers() const { return PresentIn(flowers, *this); }
    std::map<std::string, CMiniFlowerclockStvorEntity*> GetShutters() const { return PresentIn(shutters, *this); }
    CMiniFlowerclockCvetEntity* GetLifted() const { return lifted.In(*this); }
    int GetLiftedPlace() const { return liftedPlace; }
    const TVec2& GetHole() const { return hole; }
    bool IsFree() const { return free; }
    bool IsBusy() const { return busy; }
    // A flower's move ended: clicks are taken again.
    void SetBusy(bool on) { busy = on; }
    bool IsOpening() const { return opening; }
    int GetRandomize() const { return randomize; }

    static constexpr int kPlaces = 12;

private:
    // A click on F by the state: lift it, put it back, or slide it into the hole.
    void Take(CMiniFlowerclockCvetEntity& flower, bool markBusy);
    void LogArrangement(const char* when);

    std::map<std::string, TPiece<CMiniFlowerclockCvetEntity>> flowers;
    std::map<std::string, TPiece<CMiniFlowerclockStvorEntity>> shutters;
    int randomize = 50;
    bool free = true;
    TPiece<CMiniFlowerclockCvetEntity> lifted;
    bool busy = false;
    bool opening = false;
    int liftedPlace = 0;
    TVec2 hole;
};

// Two ring places are neighbours when they differ by 1 or by 11.
bool AreRingNeighbours(int a, int b);
// A step along the ring as the flowers count it: a difference above 10
// becomes 10 - d, one below -10 gets 12 added.
int NormaliseRingStep(int d);
