#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/util/TMath.h"
#include "engine/util/TSafePointer.h"
#include "scene/entities/CMiniGameEntity.h"
#include "views/CMiniGame.h"

class CHighlight;
class CMiniTowersView;
class CVisual;

// A piece of the tower puzzle, or a base ("TOWER"; the bases "buf", "dest"
// and the start base have no piece under them). Its "order" decides what it
// may lie on: only something of a lower order. The shadow it draws over
// itself while a piece lies on it, and its glow under the mouse, are its own.
class CMiniTower : public CMiniGameEntity {
public:
    // Takes both visuals over.
    CMiniTower(TXmlNode& element, IView* owner, CVisual* visual, CVisual* shadow, CMiniTowersView* game);
    ~CMiniTower() override;

    // A hit with an empty hand tries to take the piece.
    bool OnClick(int x, int y) override;
    // Top pieces that fit glow under the mouse.
    bool OnHover(int a, int b, int x, int y) override;
    // The piece, then its shadow while a piece lies on it.
    void Draw() override;
    void Update(float dt) override;

    // next and prev from the values "next" and "prev" (pieces of the view only).
    void LinkStack();
    // Off its stack and into the quest's hand; false when the hand did not take it.
    bool Lift();
    // This (held) piece onto the top piece or base target, back into the view.
    void PutOn(CMiniTower& target);
    // Linked onto target and placed by the layout layers, without the hand.
    void PlaceOn(CMiniTower& target);
    // Glows (fading in) or stops glowing.
    void SetHovered(bool on);

    CHighlight* GetHighlight() const { return highlight.get(); }
    CVisual* GetShadow() const { return shadow.get(); }
    // A base has nothing under it.
    bool IsBase() const { return !prev; }

    TSafePointer<CMiniTower*> next, prev;
    bool hovered = false;
    bool isSelected = false;
    int order = 0;
    TPoint shadowOffset;

private:
    // The picture where this piece lies on target: the layout of the start
    // stack ("_tower" + target order + "_" + order, against "tower" + target
    // order) moved to where target stands; the shadow with it.
    void PositionOn(CMiniTower& target);

    CMiniTowersView* game;
    std::unique_ptr<CVisual> shadow;
    std::unique_ptr<CHighlight> highlight;
};

// The click zone of a stack ("RESPONDER"): with a piece in the hand, a click
// puts it on the top of the stack of its "base".
class CMiniTowerResponder : public CEntity {
public:
    CMiniTowerResponder(TXmlNode& element, IView* owner, CVisual* visual, CMiniTowersView* game);

    bool OnClick(int x, int y) override;
    // The base named by "base" among the view's pieces (null: none).
    void FindBase();

    CMiniTower* GetBase() const { return base.GetRaw(); }

private:
    CMiniTowersView* game;
    TSafePointer<CMiniTower*> base;
};

// The tower stacking puzzle ("MINITOWERSVIEW"): pieces "tower1" (the
// largest) to "tower5" on three bases. The top piece of a stack goes into the
// quest's hand and onto the top of a stack whose top has a lower order; the
// puzzle is solved when the base "dest" carries tower1 .. tower5 in order.
// The stacks are not saved: a rebuilt puzzle starts from the view file. A
// held piece stays in the hand on a right click and when the quest gives
// items back; it returns to its stack when the puzzle closes or is skipped.
class CMiniTowersView : public CMiniGame {
    QM_CLASS(CMiniTowersView, CMiniGame)
public:
    CMiniTowersView(TXmlNode& element, IQuest* quest);
    ~CMiniTowersView() override;

    // ---- view ----
    // The puzzle, then a piece the hand holds.
    void Save(TXmlNode& element) override;
    // TOWER and RESPONDER; other tags make nothing.
    void CreateEntity(TXmlNode& element) override;
    // A held piece goes back onto its stack.
    void OnClose() override;
    // True, and the held piece stays in the hand.
    bool OnRightMouseDown(int x, int y) override;

    // ---- puzzle ----
    // A held piece goes back onto its stack first.
    bool OnSkip() override;
    // The quest's give-back leaves a piece of this puzzle in the hand.
    bool TakeBackFromHand(CBaseEntity& item) override;

    // The rule of a click on a piece: false when it may not be taken or put on.
    bool TryTake(CMiniTower& piece);
    void TakeOrPut(CMiniTower& piece);
    void Select(CMiniTower* piece);
    // Finishes the puzzle when "dest" carries tower1 .. tower5 from the bottom.
    void CheckDest();
    // The top of the stack the piece stands in (itself when nothing lies on it).
    CMiniTower* TopOf(CMiniTower& piece) const;
    // Every base and the pieces on it from the bottom: " tower0:tower1/tower2 buf: ...".
    std::string DescribeStacks() const;

    CMiniTower* GetSelected() const { return selected.GetRaw(); }
    // The piece or base of that id among the view's own (also one in the hand).
    CMiniTower* FindTower(const std::string& id) const;
    // The pieces and bases still alive, in creation order.
    std::vector<CMiniTower*> GetTowers() const;

    static constexpr int kShadowLevel = 9;

private:
    // A held piece back onto the stack it was lifted from, silently and without the win test.
    void ReturnHeldPiece();
    // One line for every base whose order does not lie below every piece's.
    void CheckBaseOrders();
    // A solved puzzle shows tower1 .. tower5 on "dest".
    void StackSolved();

    // Owned by the view's entity list, or by the hand while held.
    std::vector<TSafePointer<CMiniTower*>> towers;
    std::vector<TSafePointer<CMiniTowerResponder*>> responders;
    TSafePointer<CMiniTower*> selected;
};
