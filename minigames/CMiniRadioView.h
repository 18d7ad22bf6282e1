#pragma once
#include <memory>
#include <string>

#include "animation/CInsect.h"
#include "minigames/MiniGameUtil.h"
#include "scene/entities/CMiniGameEntity.h"
#include "views/CMiniGame.h"

class CMiniRadioView;

// A switch of the radio ("SWITCHER"): two pictures, the layer of its id and
// the layer of its id + "_v", exchanged by every click, which also adds its
// "move" to the tuning value. A "move" of "min_max" (or none) steps by 0.
class CRadioSwitchEntity : public CMiniGameEntity {
    QM_CLASS(CRadioSwitchEntity, CEntity)
public:
    // Takes both visuals over.
    CRadioSwitchEntity(TXmlNode& element, IView* owner, CVisual* visual, CVisual* other, CMiniRadioView* game);
    ~CRadioSwitchEntity() override;

    // Once started and until solved: a click on the switch's picture flips
    // it, clicks and moves the arrow; while the arrow glides the click is
    // taken and nothing happens.
    bool OnClick(int x, int y) override;

    int move = 0;
    // The picture not shown now.
    std::unique_ptr<CVisual> otherVisual;

private:
    CMiniRadioView* game;
};

// The tuning arrow ("VARROW") over a scale from "min_value" (where it stands
// at first) to "max_value", "max_offset" units to the right. Each step glides
// it in "speed" seconds, lifted and swinging past the end of the scale by 30
// units when the step went beyond it. Resting on "dest_value" lights the
// entity "lamp" and finishes the puzzle.
class CRadioVertArrowEntity : public CMiniGameEntity {
    QM_CLASS(CRadioVertArrowEntity, CEntity)
public:
    CRadioVertArrowEntity(TXmlNode& element, IView* owner, CVisual* visual, CMiniRadioView* game);
    ~CRadioVertArrowEntity() override;

    void Update(float dt) override;

    // Adds the step to the value, clamped to the scale, and starts the glide there.
    void AddValue(int step);
    // Solved: the arrow stands on the destination, the needle is still and
    // the lamp lit, as the winning glide left them.
    void RestOnStation();
    // How far the value lies from the destination: 0 on it, 1 at the far end
    // of the scale. A scale whose far end is the destination itself (or no
    // scale at all) gives 0 on the destination and 1 elsewhere.
    float DistanceRatio() const;

    int maxOffset = 0;
    int minValue = 0;
    int maxValue = 0;
    float duration = 0;
    int destValue = 0;
    float baseX = 0;
    float baseY = 0;
    float currentX = 0;
    int value = 0;
    bool moving = false;
    float glideTime = 0;
    BezierCurve path;

private:
    // Where the value lies along the scale, 0 at its start and 1 at its end.
    float RatioOf(int v) const;

    CMiniRadioView* game;
};

// The swinging needle ("SENSOR") about its centre ("cent_x", "cent_y"): it
// swings between -amplitude and amplitude at "speed" per second; the
// amplitude narrows as the arrow rests nearer the destination.
class CRadioSensorEntity : public CMiniGameEntity {
    QM_CLASS(CRadioSensorEntity, CEntity)
public:
    CRadioSensorEntity(TXmlNode& element, IView* owner, CVisual* visual);
    ~CRadioSensorEntity() override;

    void Update(float dt) override;

    float angle = 0;
    int direction = 1;
    float amplitude = 0;
    float baseAmplitude = 0;
    float speed = 0;
};

// The radio tuning puzzle ("MINIRADIOVIEW"): switches step the tuning value,
// the arrow glides to it and the needle swings less the nearer it is; the
// arrow coming to rest on the destination wins. The hint button's skip
// finishes it at once. Nothing of the tuning is saved: a solved radio is
// built tuned to its station.
class CMiniRadioView : public CMiniGame {
    QM_CLASS(CMiniRadioView, CMiniGame)
public:
    CMiniRadioView(TXmlNode& element, IQuest* quest);
    ~CMiniRadioView() override;

    // Makes the switches ("SWITCHER"), the arrow ("VARROW") and the needle ("SENSOR").
    void CreateEntity(TXmlNode& element) override;
    bool OnMouseMove(int x, int y) override;

    // The last arrow and needle made; null when none.
    // The pieces while they stand in the view, else null.
    CRadioVertArrowEntity* GetArrow() const { return tuningArrow.In(*this); }
    CRadioSensorEntity* GetSensor() const { return sensor.In(*this); }

private:
    // Held weakly: either may leave the view (a script, the hand).
    TPiece<CRadioVertArrowEntity> tuningArrow;
    TPiece<CRadioSensorEntity> sensor;
};
