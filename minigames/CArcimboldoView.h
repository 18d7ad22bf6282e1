#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/util/TMath.h"
#include "minigames/MiniGameUtil.h"
#include "scene/entities/CEntity.h"
#include "views/CMiniGame.h"

class CArchiLetterEntity;
class CArcimboldoView;
class CHighlight;

// One of the eleven places of the letter row: the tile standing in it (null
// while empty), where a tile stands in it (the place of the tile that stood
// there when the view was built) and the place before it (none for slot 0).
struct SArchiSlot {
    TPiece<CArchiLetterEntity> tile;
    float homeX = 0, homeY = 0;
    SArchiSlot* prev = nullptr;
};

// A letter tile ("LETTER"): it slides toward slot 0 into every gap before it,
// is carried by the arm, and glows under the mouse ("inc", "dec", "max_trans").
// Its letter is "ch". Saved as a plain entity with its visual.
class CArchiLetterEntity : public CEntity {
    QM_CLASS(CArchiLetterEntity, CEntity)
public:
    CArchiLetterEntity(TXmlNode& element, IView* owner, CVisual* visual);
    ~CArchiLetterEntity() override;

    void Draw() override;
    void Update(float dt) override;

    // Starts the glide to that slot's place (about a third of a second).
    void MoveTo(SArchiSlot& slot);
    void SetLit(bool on);
    // Stands at once on the place of its slot.
    void PlaceOn(const SArchiSlot& slot);
    TVec2 GetPosition() const;
    void SetPosition(const TVec2& at);

    std::string letter;
    float targetX = 0, targetY = 0, curX = 0, curY = 0;
    float remaining = 0;
    float velX = 0, velY = 0;
    bool moving = false;
    bool carried = false;
    SArchiSlot* curSlot = nullptr;
    SArchiSlot* prevSlot = nullptr;

private:
    std::unique_ptr<CHighlight> glow;
};

// The mechanical arm ("ARROW"): it turns at "speed" radians a second to aim
// at a pair of tiles, reaches out, pulls them back, swings round to the end
// of the row and sets them down in slots 9 and 10.
class CArchiArrowEntity : public CEntity {
    QM_CLASS(CArchiArrowEntity, CEntity)
public:
    CArchiArrowEntity(TXmlNode& element, IView* owner, CVisual* visual, CArcimboldoView* game);
    ~CArchiArrowEntity() override;

    void Update(float dt) override;

    // Turns toward the midpoint of two points; the next reach goes there.
    void Aim(float x1, float y1, float x2, float y2);
    // Aims at the two tiles and fetches them once turned.
    void Fetch(CArchiLetterEntity* firstTile, CArchiLetterEntity* secondTile);
    bool IsIdle() const { return state == kIdle && !fetchPending; }

    enum { kIdle = -1, kTurned = 0, kReach = 1, kPullBack = 2, kTurn = 3, kWait = 4, kPut = 5, kReturn = 6 };

    float curAngle = 0, targetAngle = 0, remainingAngle = 0;
    float speed = 0;
    int state = kIdle;
    TVec2 goal, home, hand, step;
    TPiece<CArchiLetterEntity> first, second;
    bool fetchPending = false;

private:
    // One frame of the turn toward the target angle; true once arrived (the
    // remaining angle no longer shrinks, and the angle is set to the target).
    bool TurnStep(float dt);
    // The hand moves by step × dt forward (or back); the picture follows.
    void MoveHand(float dt, float direction);
    // The hand is within the distance of the point, or has gone past it along the step.
    bool Reached(const TVec2& point, float within, float direction) const;
    // States 4 to 6: the pair (those of it still in the view) is set down at
    // the end of the row and the hand comes back.
    void Deliver(CArcimboldoView& view, CArchiLetterEntity* one, CArchiLetterEntity* two, float dt);
    // Its puzzle while the arm stands in it, else null.
    CArcimboldoView* Game() const;

    CArcimboldoView* game;
};

// The letter-tile puzzle ("ARCIMBOLDOVIEW"): eleven tiles in a row of eleven
// slots. A click on a tile has the arm take it and its right neighbour out,
// the tiles after them slide left by two places and the arm sets the pair down
// at the end in the same order. The row read from slot 0 to slot 10 spelling
// "archimboldo" solves it. Every build of an unfinished game shuffles the row
// anew (seeded with the time); slot 0 never takes part in the shuffle. It has no class id of
// its own: its kind tells it apart.
class CArcimboldoView : public CMiniGame {
public:
    CArcimboldoView(TXmlNode& element, IQuest* quest);
    ~CArcimboldoView() override;

    // Makes the tiles ("LETTER") and the arm ("ARROW").
    void CreateEntity(TXmlNode& element) override;
    // The base's loading, then the slots chained and, unless finished, shuffled.
    void Load(TXmlNode& element) override;
    bool OnMouseDown(int x, int y) override;
    bool OnMouseMove(int x, int y) override;

    // The row's letters from slot 0 to 10 spelling the word finishes the puzzle.
    void CheckWord();
    // The letters of the row, slot 0 first, with that text for an empty slot.
    std::string Row(const char* empty = "-") const;
    // The letters of the row once the arm has carried the tiles of slots e
    // and e + 1 to its end and the others have closed up.
    std::string RowAfterFetch(int e) const;
    SArchiSlot* GetSlot(int n) const;
    // The tile of the slot while it stands in the view.
    CArchiLetterEntity* TileIn(const SArchiSlot& slot) const { return slot.tile.In(*this); }
    // Exchanges the tiles of two slots, each standing on its new slot's place.
    void SwapSlots(int a, int b);
    void Shuffle();

    // The slot a draw of the generator (0 to 32767) exchanges with: 1 to 10.
    static int ShuffleSlot(int draw);

    // The pieces standing in the view.
    CArchiArrowEntity* GetArm() const { return arm.In(*this); }
    std::map<std::string, CArchiLetterEntity*> GetTiles() const { return PresentIn(tiles, *this); }
    bool IsPlayable() const { return playable; }

    static constexpr int kSlots = 11;
    static constexpr const char* kWord = "archimboldo";

private:
    // The highest slot whose tile is under the point, -1 when none.
    int SlotUnder(int x, int y);

    std::map<std::string, TPiece<CArchiLetterEntity>> tiles;
    std::map<int, std::unique_ptr<SArchiSlot>> slots;
    TPiece<CArchiArrowEntity> arm;
    bool hoverFlag = false;
    // A row with every slot filled and an arm: otherwise the tiles are only shown.
    bool playable = false;
};
