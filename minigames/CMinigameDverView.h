#pragma once
#include <map>
#include <memory>
#include <string>

#include "animation/CInsect.h"
#include "minigames/MiniGameUtil.h"
#include "scene/entities/CMiniGameEntity.h"
#include "views/CMiniGame.h"

class CHighlight;
class CMinigameDverBoxEntity;
class TSoundInstance;

// A home position of the door-box puzzle, one per BOX: the box that starts
// there (its name) and the box that belongs there now.
struct DverSlot {
    bool arrived = false;  // a gliding box has come to rest here
    std::string name;
    TPiece<CMinigameDverBoxEntity> box;
    // The box gliding here during a turn.
    TPiece<CMinigameDverBoxEntity> incoming;
    float x = 0, y = 0;                     // the box's position as it was made
};

// A box ("BOX"): glides from slot to slot along an eased straight line.
class CMinigameDverBoxEntity : public CMiniGameEntity {
    QM_CLASS(CMinigameDverBoxEntity, CEntity)
public:
    CMinigameDverBoxEntity(TXmlNode& element, IView* owner, CVisual* visual);

    void Update(float dt) override;
    // Glides to where the target slot's present box stands; on arrival the slot holds this box.
    void MoveTo(DverSlot& target);

    bool IsMoving() const { return moving; }
    float GetDuration() const { return duration; }

private:
    bool moving = false;
    float duration = 0;
    float elapsed = 0;
    DverSlot* target = nullptr;
    BezierCurve curve;
};

// A knob ("ROTATOR"): governs the four slots of a square (values "s1" .. "s4");
// a click swings it and moves their boxes one corner on, s1 → s2 → s4 → s3 → s1.
// An inactive knob ("isactive" not "true") is not drawn, clicked or lit.
class CMinigameDverRotatorEntity : public CMiniGameEntity {
    QM_CLASS(CMinigameDverRotatorEntity, CEntity)
public:
    CMinigameDverRotatorEntity(TXmlNode& element, IView* owner, CVisual* visual, const std::string& soundName);
    ~CMinigameDverRotatorEntity() override;

    void Draw() override;
    void Update(float dt) override;

    // A click on the active knob turns it: true.
    bool OnViewClick(const TPoint& point);
    // The glow follows the mouse over an active knob (true while over it).
    bool OnViewHover(int x, int y);
    // Takes the slots its values name from the view's slots.
    void AssignSlots(std::map<std::string, std::unique_ptr<DverSlot>>& slots);
    void SetActive(bool on);
    bool IsActive();
    // The animated turn: the swing, the sound and four glides.
    void Turn();
    // The same cycle at once, without sound, swing or glide.
    void TurnInstantly();
    // Attaches its glow to the knob's picture with the levels given.
    void SetHighlight(std::unique_ptr<CHighlight> glow);

    bool IsTurning() const { return turning; }
    bool IsAwaiting() const { return awaiting; }
    // All four slots name boxes of the view.
    bool HasSlots() const { return s1 && s2 && s3 && s4; }
    CHighlight* GetHighlight() const { return highlight.get(); }

private:
    DverSlot *s1 = nullptr, *s2 = nullptr, *s3 = nullptr, *s4 = nullptr;
    bool awaiting = false;
    std::unique_ptr<TSoundInstance> sound;
    std::string soundName;
    float elapsed = 0;
    bool turning = false;
    float duration = 0;
    std::unique_ptr<CHighlight> highlight;
};

// The door-box puzzle ("MINIGAMEDVERVIEW"): boxes on fixed positions and knobs
// that each turn the four boxes at the corners of a square one corner on. It
// is solved when every position holds the box that started there. The
// arrangement is not saved: every build puts the boxes home and shuffles them
// with "randomize" random turns, the generator seeded from the clock.
class CMinigameDverView : public CMiniGame {
    QM_CLASS(CMinigameDverView, CMiniGame)
public:
    CMinigameDverView(TXmlNode& element, IQuest* quest);
    ~CMinigameDverView() override;

    // ---- view ----
    // "randomize", the boxes and knobs, their slots, then the shuffle.
    void Load(TXmlNode& element) override;
    void CreateEntity(TXmlNode& element) override;
    // Turns the knobs under the point while started, unsolved and no turn runs.
    bool OnMouseDown(int x, int y) override;
    bool OnMouseMove(int x, int y) override;

    // Finishes the puzzle when every slot holds its own box.
    void CheckBoxes();
    // randomize instant turns of knobs drawn at random (inactive ones too).
    void Shuffle();
    // True when every slot holds its own box.
    bool IsSolved() const;
    // Every slot will hold its own box once the glides under way have arrived.
    bool EndsSolved() const;

    void SetReady(bool on) { ready = on; }
    bool IsReady() const { return ready; }
    int GetRandomize() const { return randomize; }
    const std::map<std::string, std::unique_ptr<DverSlot>>& GetSlots() const { return slots; }
    CMinigameDverRotatorEntity* FindRotator(const std::string& id) const;

private:
    std::map<std::string, TPiece<CMinigameDverRotatorEntity>> rotators;  // every loop in id order
    std::map<std::string, std::unique_ptr<DverSlot>> slots;
    int randomize = 50;
    std::string sound;
    bool ready = true;
};
