#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animation/CInsect.h"
#include "engine/util/TSafePointer.h"
#include "scene/entities/CMiniGameEntity.h"
#include "minigames/MiniGameUtil.h"
#include "views/CMiniGame.h"

class CHighlight;
class CMiniRostkiView;

// A jar on the rack ("BANKA"): its own place is ("x", "y"), "y" being its
// shelf row; it glows while it stands there, brighter under the mouse and
// while selected, and glides to another jar's place in half a second.
class CMiniRostkiBankaEntity : public CMiniGameEntity {
    QM_CLASS(CMiniRostkiBankaEntity, CEntity)
public:
    CMiniRostkiBankaEntity(TXmlNode& element, IView* owner, CVisual* visual, CMiniRostkiView* game);
    ~CMiniRostkiBankaEntity() override;

    // The glide, then the visual and the glow.
    void Update(float dt) override;

    bool Hover(const TPoint& point);
    void StartGlide(const TVec2& from, const TVec2& to);
    // On its own place: the glow lights.
    void GlowIfRight();
    // Selected (1) or not (0).
    void Select(bool on);

    bool IsRight() const { return slotX == targetX && slotY == targetY; }
    int GetState() const { return state; }
    CHighlight& GetHighlight() const { return *highlight; }

    int targetX = 0, targetY = 0;
    int slotX = 0, slotY = 0;

    static constexpr float kGlideTime = 0.5f;

private:
    CMiniRostkiView* game;
    std::unique_ptr<CHighlight> highlight;
    BezierCurve path;
    int state = 0;
    float moveTime = 0;
    bool hovered = false;
};

// The sprout-jar shelf puzzle ("MINIGAMEROSTKIVIEW"): the jars start
// shuffled; a click selects a jar, a click on another exchanges their places.
// A complete shelf row makes its sprouts ("ros_<row>_<n>") grow; all jars
// home, the rack slides down and the game finishes. Nothing of the
// arrangement is saved: an unfinished game is shuffled anew at every build.
class CMiniRostkiView : public CMiniGame {
    QM_CLASS(CMiniRostkiView, CMiniGame)
public:
    CMiniRostkiView(TXmlNode& element, IQuest* quest);
    ~CMiniRostkiView() override;

    // ---- view ----
    // BANKA; other tags make nothing here.
    void CreateEntity(TXmlNode& element) override;
    bool OnMouseDown(int x, int y) override;
    bool OnMouseMove(int x, int y) override;
    // The puzzle's opening, then a won shelf with its jars home shows its sprouts.
    void OnOpen() override;
    // The view, then the rack's slide.
    void Update(float dt) override;

    // ---- puzzle ----
    // The rack slides down (at once when fast forwarded); the slide's end finishes the game.
    bool PlayEnding(bool fastForward) override;

    // Fifty random exchanges of two jars' places, seeded from the clock.
    void Shuffle();
    // After every arrival: all home finishes the game, then the sprouts
    // follow their rows.
    void CheckShelves();
    // Every jar is in the view and on its own place.
    bool JarsHome() const;
    // Each row's sprouts grow when the row is complete and wither when it is broken.
    void ShowSprouts();

    // The jars of the view still gliding (one that left the view mid-way is not waited for).
    int GetMovingCount() const;
    bool IsSliding() const { return sliding; }
    CMiniRostkiBankaEntity* GetSelected() const { return selected.In(*this); }
    const std::map<std::string, TPiece<CMiniRostkiBankaEntity>>& GetJars() const { return jars; }

    static constexpr int kRows = 4;
    static constexpr int kSproutsPerRow = 2;
    static std::string SproutId(int row, int n) { return "ros_" + std::to_string(row) + "_" + std::to_string(n); }

private:
    // The entity of that id to the closing slide; one line when it is missing.
    void AddToSlide(const std::string& id);
    void Click(CMiniRostkiBankaEntity& jar);

    // Held weakly: a jar may leave the view (a script, the hand).
    std::map<std::string, TPiece<CMiniRostkiBankaEntity>> jars;
    std::vector<TSafePointer<CBaseEntity*>> slideList;
    TPiece<CMiniRostkiBankaEntity> selected;
    float slideTime = 0;
    bool sliding = false;
};
