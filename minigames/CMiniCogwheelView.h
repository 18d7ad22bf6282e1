#pragma once
#include <map>
#include <memory>
#include <string>

#include "minigames/MiniGameUtil.h"
#include "scene/entities/CMiniGameEntity.h"
#include "views/CMiniGame.h"

class CHighlight;
class CMiniCogwheelView;

// An axle pin ("ROTATOR"): turns at the speed of the wheel on it and pulses
// while a wheel of its star type is carried.
class CCogwheelRotatorEntity : public CMiniGameEntity {
    QM_CLASS(CCogwheelRotatorEntity, CEntity)
public:
    CCogwheelRotatorEntity(TXmlNode& element, IView* owner, CVisual* visual);
    ~CCogwheelRotatorEntity() override;

    // Takes the carried wheel, or hands up the wheel it holds.
    bool OnClick(int x, int y) override;
    void Update(float dt) override;
    // Pulsing (a wheel of its type is carried) or fading out.
    void SetPulse(bool on);

    float angle = 0;
    float angularSpeed = 0;
    std::string starType;
    bool occupied = false;
    CHighlight* GetHighlight() const { return highlight.get(); }

private:
    std::unique_ptr<CHighlight> highlight;
};

// A cog wheel ("WHEEL"): sits on a pin or on the board, is carried by the
// mouse, and turns at its speed once the drive reaches it.
class CCogwheelWheelEntity : public CMiniGameEntity {
    QM_CLASS(CCogwheelWheelEntity, CEntity)
public:
    CCogwheelWheelEntity(TXmlNode& element, IView* owner, CVisual* visual);

    // Picks the wheel up (not the driving or the goal wheel); while a wheel
    // is carried the press passes on to the pin under it.
    bool OnClick(int x, int y) override;
    // Turns; the goal wheel finishes the puzzle past 2 radians either way.
    void Update(float dt) override;

    // Onto its pin: the pin's position, the pin occupied, the wheel plugged.
    void Plug();
    // The wheel's angle from its pin, and the pin's speed from the wheel.
    void Follow();
    TVec2 GetPos() const;
    // The pin it stands on, while that stands in the view.
    CCogwheelRotatorEntity* Pin() const;

    float angle = 0;
    TVec2 carryOrigin;
    std::string starType;
    int radius = 0;
    float speed = 0;
    bool driven = false;
    float speedFactor = 1;
    bool plugged = false;
    TPiece<CCogwheelRotatorEntity> pin;
    std::string startPin;
};

// The cogwheel puzzle ("MINICOGWHEEL"): cog wheels set on axle pins of their
// star type until a chain of meshing wheels carries the drive from the wheel
// "s_start" to the wheel of type "end", which finishes the puzzle once it has
// turned more than 2 radians. Wheels are placed from the description at every
// build: moved wheels are not saved, except that the solved chain is kept.
class CMiniCogwheelView : public CMiniGame {
    QM_CLASS(CMiniCogwheelView, CMiniGame)
public:
    CMiniCogwheelView(TXmlNode& element, IQuest* quest);
    ~CMiniCogwheelView() override;

    // ---- view ----
    // The wheels go onto their start pins; a started puzzle shows them and turns.
    void Load(TXmlNode& element) override;
    void CreateEntity(TXmlNode& element) override;
    // The entities' clicks, then the carried wheel to the point.
    bool OnMouseDown(int x, int y) override;
    bool OnMouseMove(int x, int y) override;
    bool OnMouseUp(int x, int y) override;

    // ---- puzzle ----
    // Shows the wheels and starts the drive.
    void Init() override;
    // Solved (by the chain or a skip), the puzzle takes no more clicks: a
    // wheel still in the hand goes back where it was taken from.
    bool Finish() override;

    // Two plugged wheels mesh when their rims overlap by more than 0 and at most 10 units.
    static bool Meshes(const CCogwheelWheelEntity& a, const CCogwheelWheelEntity& b);
    // Passes the drive from "s_start" along the chain of meshing wheels.
    void RecomputeDrive();
    // Lifts a wheel off the board or its pin; the pins of its type pulse.
    void PickUp(CCogwheelWheelEntity& wheel);
    // Lifts the wheel that stands on the pin (not the driving or the goal wheel).
    void PickUpFromPin(CCogwheelRotatorEntity& pin);
    // Drops the carried wheel on the pin when it takes it, else back on its former pin.
    void DropOn(CCogwheelRotatorEntity& pin);
    // Every plugged wheel's pin becomes its start pin ("rot"), so that the
    // solved chain is built again when the view is.
    void KeepSolvedPins();
    // The pins of that star type pulse, all others fade ("none": all fade).
    void HighlightPins(const std::string& starType);

    CCogwheelWheelEntity* GetCarried() const { return carried.In(*this); }
    CCogwheelWheelEntity* FindWheel(const std::string& id) const;
    CCogwheelRotatorEntity* FindPin(const std::string& id) const;

    static constexpr float kMeshOverlap = 10;
    static constexpr float kGoalAngle = 2;

private:
    // Every wheel shows ("draw") and the drive runs.
    void ShowWheels();
    // A carried wheel is drawn above every other wheel (the wheels let the
    // drop through to the pins); set down, it goes back to its own level.
    void Lift(CCogwheelWheelEntity& wheel);
    void Lower(CCogwheelWheelEntity& wheel);
    // The carried wheel is set down on its pin (without one, where it stands)
    // and the drive runs again.
    void SetDown(CCogwheelWheelEntity& wheel);
    // After a move: once the drive reaches the goal, the goal will turn its
    // two radians whatever comes, so the move wins and the chain is kept.
    void DecideWinWhenGoalDriven();

    std::map<std::string, TPiece<CCogwheelWheelEntity>> wheels;
    std::map<std::string, TPiece<CCogwheelRotatorEntity>> pins;
    TPiece<CCogwheelWheelEntity> carried;
    bool carrying = false;
    // The carried wheel's own level and sub-level.
    int carriedLevel = 0, carriedSubLevel = 0;
};
