#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/util/TMath.h"
#include "views/CMiniGame.h"
#include "views/TPiece.h"

class CBrickGameEntity;
class CEntity;
class TSoundInstance;

// The falling-bricks puzzle ("BRICKGAMEVIEW"): a picture cut into bricks that
// were swapped around. A click picks a brick up, a click on another brick
// swaps the two, a click elsewhere puts it back. Once every brick stands in
// its own slot the completion burst plays; then the bricks and the wall
// "stena" fall out of the picture, and a fall of 520 units solves the puzzle
// and ends there (the design lets it fall on for ever: a done view saved
// after it, its wall ever lower, fell again from there at every start). A
// solved puzzle is built fallen, its wall where the save left it.
// An unsolved arrangement is not saved: every load shuffles anew.
// The bricks and the wall are held weakly: a brick that has left the view
// leaves its slot empty, and the picture is never whole without it.
class CBrickGameView : public CMiniGame {
    QM_CLASS(CBrickGameView, CMiniGame)
public:
    CBrickGameView(TXmlNode& element, IQuest* quest);
    ~CBrickGameView() override;

    // ---- view ----
    // The fall speed, the bricks, then the shuffle of an unsolved puzzle and the wall.
    void Load(TXmlNode& element) override;
    // Makes the bricks ("BRICK"); the view's own factory made everything else.
    void CreateEntity(TXmlNode& element) override;
    bool OnMouseDown(int x, int y) override;
    bool OnMouseMove(int x, int y) override;
    // The fall, once released, up to 520 units; there, Finish every frame.
    void Update(float dt) override;

    // ---- puzzle ----
    // Stops the bricks where they are and lets everything fall; fast forward
    // falls five seconds at once. Always true: the fall finishes the puzzle.
    bool PlayEnding(bool fastForward) override;

    // Every slot holds its own brick, standing in the view.
    bool IsSolved() const;
    // The slot id holding the brick, "" when none.
    std::string FindSlotOf(const CBrickGameEntity* brick) const;
    // One silent swap of two random slots (nothing when both draws agree).
    void ShuffleStep();
    // Swaps the bricks of the slots at those places of the slot list, as two clicks would.
    void SwapSlots(size_t i, size_t j);

    // The lifted brick while it stands in the view.
    CBrickGameEntity* GetSelectedBrick() const;
    // The bricks standing in the view, in creation order.
    std::vector<CBrickGameEntity*> GetBricks() const;
    // The slots whose brick stands in the view, with that brick.
    std::map<std::string, CBrickGameEntity*> GetSlots() const;
    float GetFallSpeed() const { return fallSpeed; }
    bool IsReleased() const { return released; }

    static constexpr int kShuffleSteps = 50;
    static constexpr float kFallDistance = 520;
    // For a view that names no "fall_speed": the fall takes a little over 2.5 s.
    static constexpr float kDefaultFallSpeed = 200;
    static constexpr int kBrickLevel = 5;
    static constexpr int kLiftedLevel = 6;
    static constexpr int kHighlightLevel = 8;

    float FallOffset = 0;

private:
    // A click while no brick is held: the first brick hit is lifted.
    void PickUp(int x, int y);
    // A click while a brick is held: a swap with the first other brick hit, else the brick goes back.
    void PutDown(int x, int y);
    // Every brick's highlight after what lies under the point.
    void HoverBricks(int x, int y);
    // Logs the arrangement: the brick in each slot, the slots in the
    // picture's order ("-" for a slot whose brick has left).
    void LogArrangement();
    // Restarts a sound while sounds are on (not during the shuffle).
    void Restart(TSoundInstance* sound, const std::string& name);
    // A solved puzzle as its fall left it: the bricks 520 below their places,
    // the wall where it was saved.
    void ShowFallen();

    TPiece<CBrickGameEntity> SelectedBrick;
    std::vector<TPiece<CBrickGameEntity>> bricks;
    TPoint savedPos;
    std::vector<std::string> slotIds;
    std::map<std::string, TPiece<CBrickGameEntity>> BrickSlots;
    TPiece<CEntity> wall;  // "stena"
    float wallHeight = 0;
    float fallSpeed = 0;
    std::string pickName, dropName;
    std::unique_ptr<TSoundInstance> pickSound, dropSound;
    bool released = false;
    bool soundsOn = true;
};

// The view factory's maker for the tag "BRICKGAMEVIEW".
CView* CreateBrickGameView(TXmlNode& element, IQuest* quest);
