#pragma once
#include <memory>
#include <string>

#include "scene/entities/CEntity.h"

template <class Owner>
class CBaseButton;

// A push button placed in a scene ("BUTTONMAIN"): pictures from the folder
// "buttons/" (the value "tex", else "do", with "_down", "_move" and "_gray"),
// shown on the visual's sprite "entity". A press always completes: the first
// update after the mouse button is released calls "OnButtonClick".
class CButtonEntity : public CEntity {
    QM_CLASS(CButtonEntity, CEntity)
public:
    CButtonEntity(TXmlNode& element, IView* owner, CVisual* visual);
    ~CButtonEntity() override;

    bool OnClick(int x, int y) override;
    bool OnHover(int a, int b, int x, int y) override;
    void Update(float dt) override;
    // The script function "OnButtonClick"; puzzle buttons replace it.
    virtual void OnButtonClick();

    CBaseButton<CButtonEntity>* GetButton() const { return button.get(); }
    bool pressed = false;

private:
    std::unique_ptr<CBaseButton<CButtonEntity>> button;
};
