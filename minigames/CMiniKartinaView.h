#pragma once
#include <map>
#include <memory>
#include <string>

#include "minigames/MiniGameUtil.h"
#include "scene/entities/CMiniGameEntity.h"
#include "views/CMiniGame.h"

class CHighlight;
class CMiniKartinaView;

// A piece of the picture rotator ("ROTATOR"): a part of the picture that
// turns half a turn about its centre ("cent_x", "cent_y") when it or a piece
// of a type linked to its "type" is clicked. Standing at its "on_angle" it
// shows its gem (the layer of its id + "_gem"). It starts at "def_angle" and
// is drawn as its layer gives it until its first turn; angles are not saved.
class CMiniKartinaRotatorEntity : public CMiniGameEntity {
    QM_CLASS(CMiniKartinaRotatorEntity, CEntity)
public:
    // Takes both visuals over.
    CMiniKartinaRotatorEntity(TXmlNode& element, IView* owner, CVisual* visual, CMiniKartinaView* game,
                              CVisual* gem);
    ~CMiniKartinaRotatorEntity() override;

    bool OnClick(int x, int y) override;
    bool OnMouseUp(int, int) override { return false; }
    void Draw() override;
    void Update(float dt) override;

    // Half a turn more to go, at that speed.
    void Turn(float turnSpeed);
    // correct := the current angle shows the on angle, in whole degrees
    // (not round the circle: 355 and 2 are 353 apart).
    void TestCorrect();
    // Correct once its turn under way has ended.
    bool EndsCorrect() const;
    void HoverTest(int x, int y);
    void FadeOut();

    // The two types that turn with a piece of that type (none outside 1 to 8).
    static std::pair<int, int> LinkedTypes(int type);

    int type = 0;
    float curAngle = 0;
    float targetAngle = 0;
    float onAngle = 0;
    float speed = 0;
    bool turning = false;
    bool correct = false;
    bool hovered = false;

private:
    // Its puzzle while the piece stands in it, else null.
    CMiniKartinaView* Game() const;
    // The angle shows the on angle (the correct test).
    bool ShowsOnAngle(float angle) const;

    CMiniKartinaView* game;
    std::unique_ptr<CVisual> gemVisual;
    std::unique_ptr<CHighlight> highlight;
};

// The picture-rotator puzzle ("MINIKARTINAVIEW"): a picture cut into pieces
// that turn; a click turns the piece and every piece of the two types linked
// to its type (the ring 1-2-3-5-8-7-6-4-1). When every piece stands correct
// the puzzle finishes. It is ready from its construction; the hint button's
// skip finishes it without arranging it. It has no class id of its own.
class CMiniKartinaView : public CMiniGame {
public:
    CMiniKartinaView(TXmlNode& element, IQuest* quest);
    ~CMiniKartinaView() override;

    // Makes the pieces ("ROTATOR").
    void CreateEntity(TXmlNode& element) override;
    // The base's loading, then every piece's correct test.
    void Load(TXmlNode& element) override;
    bool OnMouseMove(int x, int y) override;
    // The view, then the win test once a piece has been tested again.
    void Update(float dt) override;
    // The base's finish; once done, the glows fade out.
    bool Finish() override;

    // Turns every piece of those types by half a turn.
    void TurnLinked(int clickedType, float turnSpeed);
    // The win test is due: a piece has been tested again.
    void NeedCheck() { checkNeeded = true; }
    // Every piece stands correct (false without pieces); ending: once the
    // turns under way have ended.
    bool AllCorrect(bool ending = false) const;

    // The pieces standing in the view.
    std::map<std::string, CMiniKartinaRotatorEntity*> GetPieces() const { return PresentIn(pieces, *this); }

private:
    std::map<std::string, TPiece<CMiniKartinaRotatorEntity>> pieces;
    bool checkNeeded = false;
};
