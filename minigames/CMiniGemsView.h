#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "animation/CInsect.h"
#include "minigames/MiniGameUtil.h"
#include "scene/entities/CMiniGameEntity.h"
#include "views/CMiniGame.h"

class CMiniGemsView;
class CVisual;

// A place of the gem track ("PLACE"): a marked point of the picture (the
// layer of its id) and the places a gem standing on it moves to, in the order
// next, prev, alt.
struct GemPlace {
    std::string id;
    std::string nextId, prevId, altId;
    GemPlace* next = nullptr;
    GemPlace* prev = nullptr;
    GemPlace* alt = nullptr;
    float x = 0, y = 0;
    // A gem stands on it or is on its way there.
    bool occupied = false;
};

// A curved way between two places ("WAY"); run backwards from p2 to p1.
struct GemWay {
    std::string p1, p2;
    TVec2 start, control1, control2, end;
};

// A gem ("MINIGEM"): its shadow ("_t") and glow ("_lighten") go with it; the
// glow shows while it stands on its "dest_place".
class CMiniGemEntity : public CMiniGameEntity {
    QM_CLASS(CMiniGemEntity, CEntity)
public:
    // Takes all three visuals over.
    CMiniGemEntity(TXmlNode& element, IView* owner, CVisual* visual, CVisual* shadow, CVisual* glow);
    ~CMiniGemEntity() override;

    // Its shadow and glow (once the puzzle is started), then the gem.
    void Draw() override;
    // The journey: 0.5 s along its curve, then the destination check.
    void Update(float dt) override;

    // The gem and its shadow and glow at a point.
    void MoveTo(const TVec2& point);
    // Along the curve, now at the place it goes to.
    void StartJourney(const BezierCurve& curve, GemPlace& target);
    // On its destination: the glow and the win test; off it again: the glow goes out.
    void CheckDestination();

    CVisual* GetShadow() const { return shadow.get(); }
    CVisual* GetGlow() const { return glow.get(); }
    bool IsMoving() const { return moving; }
    bool AtDestination() const { return atDestination; }
    // Its place (where its journey under way ends) is its destination.
    bool HeadsForDestination() const { return place && place->id == destPlace; }

    GemPlace* place = nullptr;
    std::string startPlace, destPlace;

    static constexpr float kJourneyTime = 0.5f;

private:
    // The puzzle it stands in; null once it has left the view.
    CMiniGemsView* Game() const;

    std::unique_ptr<CVisual> shadow, glow;
    bool moving = false;
    bool atDestination = false;
    BezierCurve curve;
    float time = 0;
};

// The gem puzzle ("MINIGEMSVIEW"): gems on the places of a small track. A
// click sends a gem along its way to the first free one of its next, prev
// and alt places; the puzzle is solved when every gem stands on its
// destination. The gems' places are not saved: a rebuilt puzzle puts every
// gem on its start place again.
class CMiniGemsView : public CMiniGame {
    QM_CLASS(CMiniGemsView, CMiniGame)
public:
    CMiniGemsView(TXmlNode& element, IQuest* quest);
    ~CMiniGemsView() override;

    // ---- view ----
    // The puzzle's children, then the places linked and the gems put on their start places.
    void Load(TXmlNode& element) override;
    // PLACE, WAY and MINIGEM; other tags make nothing.
    void CreateEntity(TXmlNode& element) override;
    // The click rule; always true.
    bool OnMouseDown(int x, int y) override;

    // ---- puzzle ----
    // The base's start, then every gem is shown.
    void Init() override;

    // The gem of the click, when it may move: starts its journey.
    void ClickGem(CMiniGemEntity& gem);
    // The first free place of next, prev, alt (null: the gem stays).
    static GemPlace* ChooseTarget(const GemPlace& from);
    // The curve from one place to another: their way, else the reverse way
    // run backwards, else a straight line.
    BezierCurve FindCurve(const GemPlace& from, const GemPlace& to) const;
    // Finishes the puzzle when every gem stands on its destination.
    void CheckWin();
    // Every gem in the view and each passes the test (false without gems).
    bool EveryGem(bool (CMiniGemEntity::*test)() const) const;
    // Ends a journey: the view is free again.
    void SetBusy(bool on) { busy = on; }
    bool IsBusy() const { return busy; }

    GemPlace* FindPlace(const std::string& id);
    const std::map<std::string, std::unique_ptr<GemPlace>>& GetPlaces() const { return places; }
    // The gems standing in the view.
    std::map<std::string, CMiniGemEntity*> GetGems() const { return PresentIn(gems, *this); }

private:
    // Neighbours resolved, the gems on their start places (or, for a solved
    // puzzle, on their destinations), the ways' ends at their places.
    void LinkPlaces();

    std::map<std::string, std::unique_ptr<GemPlace>> places;
    std::map<std::pair<std::string, std::string>, std::unique_ptr<GemWay>> ways;
    std::map<std::string, TPiece<CMiniGemEntity>> gems;
    bool busy = false;
};
