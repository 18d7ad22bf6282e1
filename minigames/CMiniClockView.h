#pragma once
#include <map>
#include <memory>
#include <string>

#include "minigames/MiniGameUtil.h"
#include "scene/entities/CMiniGameEntity.h"
#include "views/CView.h"

class CHighlight;
class CMiniClockView;

// A hand of the clock puzzle ("CLOCKARROW"): dragged about the clock's
// common centre by its hit picture (the layer of its id + "_alpha", not
// drawn), it snaps to one of twelve positions when released. Angles are in
// radians, 0 pointing up, growing clockwise. The view owns it.
class CClockArrowEntity : public CMiniGameEntity {
    QM_CLASS(CClockArrowEntity, CEntity)
public:
    // Takes both visuals over; the hit picture may be null.
    CClockArrowEntity(TXmlNode& element, IView* owner, CVisual* visual, CMiniClockView* clock, CVisual* hitPicture);
    ~CClockArrowEntity() override;

    // The drag start: idle, the clock not done, and the hit picture under the point.
    bool OnClick(int x, int y) override;
    // The release of a drag: the snap, taken over at the next update.
    bool OnMouseUp(int x, int y) override;
    void Update(float dt) override;

    // A move of the mouse over the clock: the dragged hand follows the point,
    // and the glow and the cursor follow the hover.
    void OnMove(int x, int y);

    // The position (0 to 11) a hand released at that angle snaps to: the step
    // of 30 degrees at or below angle + 0.104, counted from 12 o'clock.
    static int SnapIndex(float angle);

    enum { kIdle = 0, kDragged = 1, kReleased = 2 };

    float curAngle = 0;
    float snapAngle = 0;
    int index = 0;
    float commonX = 0, commonY = 0;
    int state = kIdle;
    bool dragging = false;
    bool hovered = false;

private:
    CMiniClockView* clock;
    std::unique_ptr<CVisual> hit;
    std::unique_ptr<CHighlight> glow;
};

// The clock puzzle ("MINICLOCKVIEW"): a face with an hour, a minute and a
// second hand ("strelka_h", "strelka_m", "strelka_s"). Once the quest has
// started it ("is_init"), the player drags the hands; when their positions
// show "dest_hour", "dest_min" and "dest_sec" the view marks itself done and
// tells its script ("OnReady"). A view of its own kind: no completion burst,
// no skip; it keeps its own MINI element. Hands start from their data at
// every build; done, the clock keeps each hand's angle in that data.
class CMiniClockView : public CView {
    QM_CLASS(CMiniClockView, CView)
public:
    CMiniClockView(TXmlNode& element, IQuest* quest);
    ~CMiniClockView() override;

    bool OnMouseUp(int x, int y) override;
    bool OnMouseMove(int x, int y) override;
    // Makes the hands ("CLOCKARROW"); other tags make nothing.
    void CreateEntity(TXmlNode& element) override;
    void Load(TXmlNode& element) override;
    void Save(TXmlNode& element) override;

    // The win test: the hands' positions against the target time, then CheckTime.
    void CompareHands();
    // The completion: only once, and only after the quest started the clock.
    void CheckTime();

    bool IsDone() const { return doneFlag; }
    bool IsStarted() { return GetValue("is_init") == "true"; }
    CClockArrowEntity* FindHand(const std::string& id) const;
    // The hands standing in the view, by id.
    std::map<std::string, CClockArrowEntity*> GetHands() const { return PresentIn(hands, *this); }
    TXmlNode& GetMiniState() { return *miniState; }

private:
    std::map<std::string, TPiece<CClockArrowEntity>> hands;
    int destHour = 0, destMin = 0, destSec = 0;
    bool doneFlag = false;
    std::unique_ptr<TXmlNode> miniState;
};
