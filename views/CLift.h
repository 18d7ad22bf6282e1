#pragma once
#include "views/CView.h"

class CStageContainer;

// The view of a lift cabin: a plain view whose entity "stages" holds the
// floors the cabin passes. It keeps the cabin door ("lift_door") from taking
// the mouse while the cabin moves or the door animates, tells the button
// panel view "lift_knopki" which floor has something to do (its property
// "hint"), resets that panel when it opens, and saves the floors before its
// own content.
class CLift : public CView {
    QM_CLASS(CLift, CView)
public:
    CLift(TXmlNode& element, IQuest* quest);
    ~CLift() override;

    bool OnMouseDown(int x, int y) override;
    bool OnMouseMove(int x, int y) override;
    // The floors first (a move completed), then the view; the floors stay in
    // the view afterwards, so a lift that stays loaded keeps working.
    void Save(TXmlNode& element) override;
    // Unless the buttons are blocked ("_clickblok"), every floor button is
    // made pickable again and the panel's floor marks are cleared.
    void OnOpen() override;
    bool ShowPickHint(bool all) override;

    // The container, null when the view has none (or it is no container).
    CStageContainer* GetStages() const;
    // The door is busy: the cabin moves or the door plays an animation.
    bool IsDoorBlocked();

private:
    // The press or hover lands on a busy door.
    bool OnBlockedDoor(int x, int y);

    TSafePointer<CBaseEntity*> Stages;
};
