#pragma once
#include <vector>

#include "engine/data/NumberRead.h"
#include "engine/util/TMath.h"
#include "scene/entities/CMiniGameEntity.h"
#include "views/CMiniGame.h"
#include "views/TPiece.h"

class Chasha;
class Gira;

// The balance puzzle's view ("WEIGHTER"): the whole puzzle lives in its beam,
// pans and weights, which the view's entity factory makes; the view lets them
// settle before the player sees it. Its scripts decide when the puzzle counts
// as solved (the test tube's value "done").
class CWeighterView : public CMiniGame {
    QM_CLASS(CWeighterView, CMiniGame)
public:
    CWeighterView(TXmlNode& element, IQuest* quest);
    ~CWeighterView() override;

    // Its pieces are made from its description by the view's loader: the
    // beam, the pans and the weights.
    bool IsPiece(const CBaseEntity& entity) const override;

    static constexpr int kSettleUpdates = 500;
};

// The view factory's maker for the tag "WEIGHTER".
CView* CreateWeighterView(TXmlNode& element, IQuest* quest);

// The beam ("WEIGHER"): tilts towards the heavier pan, carries the pans with
// its ends, and when it rests level with something on the left pan marks the
// test tube done and sends every weight flying back to its place.
class Weigher : public CMiniGameEntity {
    QM_CLASS(Weigher, CEntity)
public:
    Weigher(TXmlNode& element, IView* owner, CVisual* visual);

    void Update(float dt) override;
    // The weights on the pans are takeable again in the saved game (the pans start empty).
    void Save(TXmlNode& element) override;

    static constexpr int kSettleUpdates = 200;
    static constexpr float kAnglePerMass = 0.026f;
    static constexpr float kMaxAngle = 0.26f;

    float Imbalance = 0;
    // "chasha1" (left), "chasha2" (right); a pan that has left the view is
    // neither counted nor moved.
    TPiece<Chasha> Pan1, Pan2;
    float Angle = 0;
    float TargetAngle = 0;
    TVec2 LeftEnd, RightEnd;

private:
    // The pans once both are found; false while "chasha1" is not in the view.
    bool FindPans();
    // Turns Angle one step towards TargetAngle and carries the pans along.
    void Tilt(float step);
    void PlacePans();
    // The level beam with weight on the left: the tube is done, every weight flies home.
    void Balance();

    TRereadNumber friction;  // the value "friction", read at every update
};

// A pan ("CHASHA", ids "chasha1" left and "chasha2" right): holds the weights
// dropped on it, sums their mass, swings when something is put on or taken off.
class Chasha : public CMiniGameEntity {
    QM_CLASS(Chasha, CEntity)
public:
    Chasha(TXmlNode& element, IView* owner, CVisual* visual);

    // Drops the held weight (the tube always on "chasha2", a weight always on "chasha1").
    bool OnClick(int x, int y) override;
    void Update(float dt) override;
    // Values stay in the value map; "allow" = "true" re-reads where the pan rests.
    void SetValue(const std::string& key, const std::string& value) override;

    // A new swing of that amplitude, or one more second for a swing under way;
    // lag: a fresh swing starts up to a radian behind.
    void StartSwing(float amplitude, bool lag);
    // The weights still on the pan and in its view, in the order they were put on.
    std::vector<Gira*> GetWeights() const;

    float Mass = 0;
    TVec2 RestPos;
    // Weak: a weight may fly off, be deleted or be taken away while the pan
    // is frozen; one that has left the view no longer weighs on the pan.
    std::vector<TPiece<Gira>> Weights;
    float SwingAmplitude = 0;  // degrees
    float SwingPhase = 0;      // radians
    float SwingHold = 0;       // seconds

private:
    bool DropTube(Gira& tube, int x, int y, bool weightView);
    bool DropWeight(Gira& weight, int x, int y, bool weightView);
    // Stands a dropped weight on its place layer, carried with its pan's tilt,
    // then makes its offset relative to its pan.
    void Place(Gira& weight, const std::string& place, Chasha& pan);
    // The pan of that id in the owner view, null when none.
    Chasha* Pan(const std::string& panId) const;
    // The swing angle applied to the pan and the weights on it.
    void CarryWeights(float swing, int filter);
};

// A weight ("GIR"); one whose id contains "prob" is the test tube.
class Gira : public CMiniGameEntity {
    QM_CLASS(Gira, CEntity)
public:
    Gira(TXmlNode& element, IView* owner, CVisual* visual);

    // Takes a weight off its pan, else its script's "Pick" (or "Apply" with an item held).
    bool OnClick(int x, int y) override;

    bool IsTube() const { return id.find("prob") != std::string::npos; }

    bool OnPan = false;
    float Mass = 0;
    TPoint PanOffset;
};
