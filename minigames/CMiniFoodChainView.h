#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animation/CInsect.h"
#include "engine/util/TMath.h"
#include "engine/util/TSafePointer.h"
#include "scene/entities/CMiniGameEntity.h"
#include "views/CMiniGame.h"

class CHighlight;
class CMiniFoodChainView;

// An animal statue of the food chain ("STATUE"): it stands on a place, eats
// the statues named by eat1..eat3, is selected with a click and changes
// places with a second selected statue in an eased one-second move.
class CMiniFoodChainStatueEntity : public CMiniGameEntity {
    QM_CLASS(CMiniFoodChainStatueEntity, CEntity)
public:
    CMiniFoodChainStatueEntity(TXmlNode& element, IView* owner, CVisual* visual);
    ~CMiniFoodChainStatueEntity() override;

    void Update(float dt) override;

    // In the visual's box, unless the game is done.
    bool IsHit(const TPoint& point);
    // The glow under the mouse (never on the selected statue); true while over it.
    bool OnViewHover(const TPoint& point);
    bool Eats(const std::string& id) const;
    // An eased straight move from `from` to `to` in one second.
    void StartMove(const TVec2& from, const TVec2& to);
    // Between the glide's start and the layout position.
    void SetGlide(float t);
    // Remembers the layout position, then stands on its start place (which records it).
    void PlaceOnStartSlot();
    void Select(bool on);

    TVec2 GetPosition() const;

    enum EState { kResting = 0, kSelected = 1, kMoving = 2 };
    int state = kResting;
    std::string startSlot;
    std::string currentPlace;
    std::string eat1, eat2, eat3;
    TVec2 glideStart, layoutPos;
    bool IsHovered() const { return hovered; }
    CHighlight* GetHighlight() const { return highlight.get(); }

    static constexpr int kLevel = 7;
    static constexpr int kMovingLevel = 9;

private:
    CMiniFoodChainView* View() const;

    std::unique_ptr<CHighlight> highlight;
    bool hovered = false;
    BezierCurve moveCurve;
    float moveTime = 0;
};

// A place a statue stands on ("PLACE"); it records the statue's id.
class CMiniFoodChainPlaceEntity : public CMiniGameEntity {
    QM_CLASS(CMiniFoodChainPlaceEntity, CEntity)
public:
    CMiniFoodChainPlaceEntity(TXmlNode& element, IView* owner, CVisual* visual);

    std::string statue;
    static constexpr int kLevel = 5;
};

// An arrow from the place src to the place dest ("ARROW"): it lights (4 per
// second) when the statue on src eats the one on dest and dims (3 per
// second) otherwise; with "add" it has a second picture (layer id + "_a")
// shown with it until the closing show ends.
class CMiniFoodChainArrowEntity : public CMiniGameEntity {
    QM_CLASS(CMiniFoodChainArrowEntity, CEntity)
public:
    CMiniFoodChainArrowEntity(TXmlNode& element, IView* owner, CVisual* visual, CVisual* second);
    ~CMiniFoodChainArrowEntity() override;

    void Update(float dt) override;
    void Draw() override;

    void Light();
    void Darken();
    void HideExtra() { secondDrawn = false; }

    std::string src, dest;
    float GetBrightness() const { return brightness; }
    bool IsBrightening() const { return brightening; }
    bool IsDimming() const { return dimming; }
    CVisual* GetSecond() const { return second.get(); }
    bool IsSecondDrawn() const { return secondDrawn; }

    static constexpr int kLevel = 4;

private:
    void SetTrans(float trans);

    std::unique_ptr<CVisual> second;
    bool secondDrawn = false;
    float brightness = 0;
    bool brightening = false;
    bool dimming = false;
};

// One entity of the closing slide and where it stood when the view was built.
struct FoodChainSlideRecord {
    TSafePointer<CBaseEntity*> entity;
    float x = 0, y = 0;
};

// The food-chain puzzle ("MINIFOODCHAIN"): statues on places, arrows between
// places. Two statues selected one after the other change places; once they
// arrive the arrows are judged, right ones light. All right: the burst, then
// the closing show (the arrows light along the POINTER timeline, then six
// named pictures slide aside) and the game completes. The arrangement is not
// saved: a rebuilt view stands every statue on its start place again. It
// answers the class test as CMiniGame.
class CMiniFoodChainView : public CMiniGame {
public:
    CMiniFoodChainView(TXmlNode& element, IQuest* quest);

    void CreateEntity(TXmlNode& element) override;
    // The view, then its POINTER elements as it read them.
    void Save(TXmlNode& element) override;
    void Init() override;
    bool OnMouseDown(int x, int y) override;
    bool OnMouseMove(int x, int y) override;
    void Update(float dt) override;
    // The statues glide to their layout positions in one second.
    void Solve() override;
    // Solve; the glide's end finishes the game.
    bool OnSkip() override;
    // The closing show (fastForward: the glide and the show's start at once).
    bool PlayEnding(bool fastForward) override;

    // Lights the right arrows, darkens the others; all right (and at least one): Finish.
    void CheckArrows();
    // The statue on the place src eats the one on the place dest.
    bool IsRightLink(const CMiniFoodChainArrowEntity& arrow) const;
    // Every arrow is in the view and a right link (false without arrows).
    bool AllLinksRight() const;
    void HideArrowExtras();
    // A statue's exchange move ended.
    void OnStatueArrived();

    // The pieces by id, held weakly: a piece may leave the view through the hand.
    const std::map<std::string, TSafePointer<CMiniFoodChainStatueEntity*>>& GetStatues() const { return statues; }
    const std::map<std::string, TSafePointer<CMiniFoodChainPlaceEntity*>>& GetPlaces() const { return places; }
    const std::map<std::string, TSafePointer<CMiniFoodChainArrowEntity*>>& GetArrows() const { return arrows; }
    const std::map<float, std::vector<std::string>>& GetTimeline() const { return timeline; }
    const std::vector<FoodChainSlideRecord>& GetSlideRecords() const { return slideRecords; }
    CMiniFoodChainStatueEntity* GetSelected() const { return selected.GetRaw(); }
    int GetMovingCount() const { return movingCount; }
    bool IsGlideRunning() const { return glideRunning; }
    bool IsClosingRunning() const { return closingRunning; }
    float GetClosingTime() const { return closingTime; }

    // The six pictures of the closing slide, in this order.
    static const char* const kSlideIds[6];
    static constexpr float kSlideX = -50, kSlideY = -60;

private:
    // Clicks and hovering are taken: started, nothing moving or gliding, not done.
    bool Playable() const;
    void Handle(CMiniFoodChainStatueEntity& statue);
    void RunGlide(float dt);
    void RunClosing(float dt);
    void SetLevel(const std::string& id, int level);

    std::map<std::string, TSafePointer<CMiniFoodChainStatueEntity*>> statues;
    std::map<std::string, TSafePointer<CMiniFoodChainPlaceEntity*>> places;
    std::map<std::string, TSafePointer<CMiniFoodChainArrowEntity*>> arrows;
    std::map<float, std::vector<std::string>> timeline;
    // The timeline as read, kept whole while the show uses it up: a view is
    // built again from its save, and without it the rebuilt closing show
    // lights no arrows and leaves the draw levels of its end unset.
    std::map<float, std::vector<std::string>> pointers;
    TSafePointer<CMiniFoodChainStatueEntity*> selected;
    int movingCount = 0;
    bool skipped = false;
    bool glideRunning = false;
    float glideTime = 0;
    bool closingRunning = false;
    float closingTime = 0;
    BezierCurve slideCurve;
    std::vector<FoodChainSlideRecord> slideRecords;
};
