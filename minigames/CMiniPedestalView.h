#pragma once
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animation/CInsect.h"
#include "engine/util/TMath.h"
#include "minigames/MiniGameUtil.h"
#include "scene/entities/CMiniGameEntity.h"
#include "views/CMiniGame.h"

class CHighlight;
class CMiniPedestalView;
class TSoundInstance;

// A gem on the pedestal ring ("GEM"): its picture turns about a pivot far
// below it, so its angle is its place on the ring. It knows its two ring
// neighbours (p1, p2) and glows while it stands within 0.2 of its own place.
class CPedestalGemEntity : public CMiniGameEntity {
    QM_CLASS(CPedestalGemEntity, CEntity)
public:
    CPedestalGemEntity(TXmlNode& element, IView* owner, CVisual* visual, CMiniPedestalView* game);
    ~CPedestalGemEntity() override;

    // Before the start, once done and while gems travel, it takes every press
    // offered to it; otherwise a press on its picture swaps its neighbours.
    bool OnClick(int x, int y) override;
    // The travel along the ring, then the visual and the glow.
    void Update(float dt) override;

    // Right within 0.2 of its own place: the glow lights, else it fades.
    void CheckRight();
    // Starts the travel to the target's place, the short way round.
    void TurnTo(const CPedestalGemEntity& target);
    // The glow under the mouse (not while gems travel, nor on a right gem).
    bool Hover(const TPoint& point);
    void Unhover();
    // Sets the angle at once (the shuffle).
    void SetAngle(float value);

    float GetAngle() const { return angle; }
    float GetDefAngle() const { return defAngle; }
    bool IsRight() const { return right; }
    // It will stand on its own place once its move has ended (now, when it is still).
    bool EndsRight() const { return std::fabs((moving ? turn.p3.y : angle) - defAngle) < kRightTolerance; }
    bool IsMoving() const { return moving != 0; }
    bool IsHovered() const { return hovered; }
    CHighlight& GetHighlight() const { return *highlight; }

    std::string p1, p2;

    // The pivot of a gem's picture: this far right of and below its top-left corner.
    static constexpr float kPivotX = 58, kPivotY = 220;
    static constexpr float kRightTolerance = 0.2f;

private:
    CMiniPedestalView* game;
    std::unique_ptr<CHighlight> highlight;
    std::unique_ptr<TSoundInstance> sound;
    float angle = 0;
    float defAngle = 0;
    bool right = false;
    bool hovered = false;
    int moving = 0;
    float moveTime = 0;
    BezierCurve turn;
};

// The pedestal gem-ring puzzle ("MINIPEDESTALVIEW"): a click on a gem makes
// its two ring neighbours change places along the ring in a second. When
// every gem stands on its own place, "kamen_on" shows and plays "done" and
// "lightsky" plays "light"; the scripts of those entities finish the game,
// and without "kamen_on" in the view, which nothing else can stand in for,
// the view finishes itself. Every build scrambles the ring with "randomize"
// moves from a clock seed.
class CMiniPedestalView : public CMiniGame {
    QM_CLASS(CMiniPedestalView, CMiniGame)
public:
    CMiniPedestalView(TXmlNode& element, IQuest* quest);
    ~CMiniPedestalView() override;

    // ---- view ----
    // The gems, the scramble, and their glows once started.
    void Load(TXmlNode& element) override;
    // GEM; other tags make nothing here.
    void CreateEntity(TXmlNode& element) override;
    bool OnMouseUp(int x, int y) override;
    // The gems' hover in id order, until one takes it; the rest lose theirs.
    bool OnMouseMove(int x, int y) override;
    // The view, then the completion of a solved ring whose stone has left.
    void Update(float dt) override;

    // ---- puzzle ----
    void Init() override;
    // Completing a finish cut short (or a win decided before this build):
    // the solved scenery shows; the caller then finishes. False in any case.
    bool PlayEnding(bool fastForward) override;
    // Shows the solved scenery without moving a gem; false.
    bool OnSkip() override;

    // The gem of that id in the view, null when none (or gone).
    CPedestalGemEntity* FindGem(const std::string& id) const;
    // The neighbours of the gem change places in a second.
    void StartMove(CPedestalGemEntity& gem);
    // The neighbours of the gem change places at once.
    void ShuffleMove(CPedestalGemEntity& gem);
    // Every gem in the view and right: the solved scenery.
    void CheckWin();

    // The gems of the view still travelling (one that left the view mid-way
    // is not waited for). Asked by every gem a move or a press is offered to,
    // it looks only at the gems that set out (NoteTravel), not at the ring.
    int GetMovingCount() const;
    // A gem of the view sets out (TurnTo).
    void NoteTravel(CPedestalGemEntity& gem);
    const std::string& GetSoundName() const { return soundName; }
    const std::map<std::string, TPiece<CPedestalGemEntity>>& GetGems() const { return gems; }

private:
    // Relinks the ring around the gem: LL, L, gem, R, RR becomes LL, R, gem,
    // L, RR. False (nothing changed, one line) when the ring is broken there.
    bool Relink(CPedestalGemEntity& gem, CPedestalGemEntity*& left, CPedestalGemEntity*& rightGem);
    // The solved scenery: "kamen_on" shown playing "done", "lightsky" playing "light".
    void ShowSolved();
    // The solved scenery shown, but no "kamen_on" in the view to report the
    // completion (it left before or while it played): the view finishes.
    void FinishWithoutStone();

    // Held weakly: a gem may leave the view (a script, the hand).
    std::map<std::string, TPiece<CPedestalGemEntity>> gems;
    // The gems that set out, those arrived dropped at the next setting out.
    std::vector<TSafePointer<CPedestalGemEntity*>> travelling;
    std::string soundName;
    // The solved scenery was shown (a win or a skip).
    bool sceneryShown = false;
};
