#pragma once
#include <map>
#include <memory>
#include <string>

#include "animation/CInsect.h"
#include "minigames/MiniGameUtil.h"
#include "scene/entities/CMiniGameEntity.h"
#include "views/CMiniGame.h"

class CHighlight;
class CMiniKnightView;
class CVisual;

// A cell of the knight board ("CELL"): the knight standing on it, the colour
// a knight must have there ("color", none: any), the two cells a knight
// jumps to from it ("c1", "c2") and its glow.
class CKnightCellEntity : public CMiniGameEntity {
    QM_CLASS(CKnightCellEntity, CEntity)
public:
    enum EState { kFree = 0, kTarget = 1, kOccupied = 2 };

    CKnightCellEntity(TXmlNode& element, IView* owner, CVisual* visual, CMiniKnightView* game);
    ~CKnightCellEntity() override;

    // The view's click on the cell: a hit on its picture's pixels goes to
    // the view's rule and answers true. (The entity's own click slot stays
    // CEntity's: the view offers every click to every cell itself.)
    bool Click(int x, int y);
    // An occupied cell glows under the mouse while nothing is selected.
    void HoverTest(int x, int y);
    void Update(float dt) override;

    // A free cell starts pulsing as a place to jump to.
    void Mark();
    // A cell marked to jump to stops pulsing.
    void Unmark();
    // The glow fades in or out.
    void Glow(bool on);
    // A knight stands here (empty id: none).
    void SetKnight(const std::string& knight);

    CHighlight* GetHighlight() const { return highlight.get(); }
    // The point a knight stands at on this cell: the position of its sprite.
    TVec2 StandPoint() const;

    std::string knightId, colour, c1, c2;
    int state = kFree;
    bool hovered = false;

private:
    // Its puzzle while it stands in it, else null.
    CMiniKnightView* Game() const;

    CMiniKnightView* game;
    std::unique_ptr<CHighlight> highlight;
};

// A knight ("KNIGHT") of a colour ("color"); it jumps from cell to cell in a
// second along a curve that goes across first.
class CKnightGameEntity : public CMiniGameEntity {
    QM_CLASS(CKnightGameEntity, CEntity)
public:
    CKnightGameEntity(TXmlNode& element, IView* owner, CVisual* visual, CMiniKnightView* game);

    void Update(float dt) override;
    // From the point a to the point b: level 9 while in the air.
    void Jump(const TVec2& a, const TVec2& b);

    std::string colour;
    int jumping = 0;
    float time = 0;
    BezierCurve path;

    static constexpr int kRestLevel = 8;
    static constexpr int kJumpLevel = 9;
    static constexpr int kLandedLevel = 5;
    static constexpr float kJumpTime = 1.0f;

private:
    // Its puzzle while it stands in it, else null.
    CMiniKnightView* Game() const;

    CMiniKnightView* game;
};

// The knight puzzle ("MINIKNIGHTVIEW"): a click on a knight's cell selects
// it and makes the free cells it jumps to pulse; a click on one of them makes
// the knight jump there. Solved when every coloured cell holds a knight of
// its colour. The knights' places are not saved: a rebuilt puzzle starts from
// the data again.
class CMiniKnightView : public CMiniGame {
    QM_CLASS(CMiniKnightView, CMiniGame)
public:
    enum EState { kIdle = 0, kSelected = 1, kJumping = 3 };

    CMiniKnightView(TXmlNode& element, IQuest* quest);
    ~CMiniKnightView() override;

    // ---- view ----
    // CELL and KNIGHT; other tags make nothing.
    void CreateEntity(TXmlNode& element) override;
    // The click goes to every cell, in id order; always true.
    bool OnMouseDown(int x, int y) override;
    // The hover test of every cell; always true.
    bool OnMouseMove(int x, int y) override;

    // ---- puzzle ----
    // The base's start, then the knight "knight_white_1" is shown.
    void Init() override;

    // The rule of a click on a cell that the click hit.
    void ClickCell(CKnightCellEntity& cell);
    // A knight has landed: the view is idle again and the win test runs.
    void Landed();
    // Finishes the puzzle when every coloured cell holds a knight of its colour.
    void CheckWin();
    // Every coloured cell holds (or awaits in a jump) a knight of its colour.
    bool KnightsOnTheirColours() const;

    CKnightCellEntity* FindCell(const std::string& id) const;
    CKnightGameEntity* FindKnight(const std::string& id) const;
    CKnightCellEntity* GetSelectedCell() const { return selectedCell.In(*this); }
    int GetState() const { return state; }

    static constexpr int kCellLevel = 5;

private:
    // The cells C jumps to (those the map has).
    void MarkTargets(CKnightCellEntity& cell, bool on);
    // Cells naming no knight, or a knight another cell holds, are empty.
    void CheckCellKnights();
    // A solved puzzle shows its knights on the cells of their colour.
    void StandSolved();

    std::map<std::string, TPiece<CKnightCellEntity>> cells;
    std::map<std::string, TPiece<CKnightGameEntity>> knights;
    TPiece<CKnightCellEntity> selectedCell;
    int state = kIdle;
};
