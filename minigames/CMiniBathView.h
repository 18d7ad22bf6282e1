#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "minigames/MiniGameUtil.h"
#include "scene/entities/CMiniGameEntity.h"
#include "views/CMiniGame.h"

class CHighlight;
class CMiniBathView;
class CParticleSystem;

// A three-way pipe piece ("ROTATOR"), a triangle that turns a third of a full
// turn about its middle at every click. Its openings 0, 1, 2 ("s0" .. "s2":
// "1" is open) face the pieces named by "slot0rot" .. "slot2rot" (or "end",
// or nothing); water spurts where the flow leaves through an open end.
class CMiniBathRotatorEntity : public CMiniGameEntity {
    QM_CLASS(CMiniBathRotatorEntity, CEntity)
public:
    CMiniBathRotatorEntity(TXmlNode& element, IView* owner, CVisual* visual);
    ~CMiniBathRotatorEntity() override;

    void Update(float dt) override;

    // A third of a turn at once: the openings shift (0 ← 1 ← 2 ← 0).
    void Turn();
    // The same turn, animated over a third of a second; the flow is traced at its end.
    void StartTurn();
    // The trace's start: no leaks, open openings unreached, closed ones closed.
    void ResetTrace();
    // The flow comes in through opening k: -1 when k is closed, else 0.
    int Enter(CMiniBathView& view, int k, int depth);
    void SetLeak(int i) { leak[i] = true; }
    // Spurts at the leaking openings, none at the others.
    void ShowLeaks();
    void RenderLeaks();
    // Inside the picture on an opaque pixel.
    bool HitPixel(int x, int y);
    // The glow fades in (over) or out.
    void SetHover(bool over);

    bool IsTurning() const { return turning; }
    int GetTurnCount() const { return turnCount; }
    bool IsOpen(int i) const { return opening[i]; }
    bool IsLeaking(int i) const { return leak[i]; }
    int GetState(int i) const { return state[i]; }
    bool HasLeakSystem(int i) const { return leakSystem[i] != nullptr; }
    int GetType() const { return type; }
    float GetHighlightLevel() const;
    float GetRadius() const { return r; }
    // Where the spurt of an opening comes out.
    TVec2 LeakPoint(int i) const;

    static constexpr float kFullTurn = 6.2831855f;

private:
    void ShiftOpenings();

    bool opening[3] = {};
    std::string neighbour[3];
    int state[3] = {};
    bool leak[3] = {};
    std::unique_ptr<CParticleSystem> leakSystem[3];
    int type = 2;
    float r = 0;
    int turnCount = 0;
    float progress = 0;
    bool turning = false;
    bool hover = false;
    std::unique_ptr<CHighlight> glow;
};

// The bath-pipe puzzle ("MINIBATHVIEW"): pipe pieces must lead the water from
// "tube_9" to "tube_25" without an open end. A click turns a piece a third of
// a turn; after every turn the flow is traced again, water spurts at every
// open end it reaches, and it is solved when the flow reaches "tube_25" with no
// leak anywhere. The orientation of the pieces is not saved: every build
// starts from the description, turned at random "randomize" times.
class CMiniBathView : public CMiniGame {
    QM_CLASS(CMiniBathView, CMiniGame)
public:
    CMiniBathView(TXmlNode& element, IQuest* quest);
    ~CMiniBathView() override;

    // ---- view ----
    void CreateEntity(TXmlNode& element) override;
    // The first still piece under the point turns.
    bool OnMouseDown(int x, int y) override;
    // The first still piece under the point glows, the others fade.
    bool OnMouseMove(int x, int y) override;
    // The view, then the spurts over it.
    void DrawView() override;

    // "randomize" instant turns of pieces drawn at random.
    void Randomise();
    // Follows the water from "tube_9"; finishes when it reaches "tube_25" without a leak.
    void TraceFlow();

    CMiniBathRotatorEntity* FindPiece(const std::string& id) const;
    int GetLeakCount() const { return leakCount; }
    void AddLeak() { ++leakCount; }

    // Deeper than this a trace stops following the flow.
    static constexpr int kMaxTraceDepth = 2000;

private:
    // The trace and its spurts: true when the water reaches "tube_25" without a leak.
    bool Trace();
    // The trace alone (the leaks found, none shown): the same answer.
    bool Flows();

    std::map<std::string, TPiece<CMiniBathRotatorEntity>> pieces;
    // The map's pieces in its order (made again once a piece was added).
    std::vector<const TPiece<CMiniBathRotatorEntity>*> inOrder;
    int leakCount = 0;
    int randomTurns = 0;
};
