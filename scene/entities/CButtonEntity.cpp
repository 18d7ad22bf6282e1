/*
 * Joins a scene entity to a button object that tracks press and hover. OnClick only notes the
 * press; Update completes it once the mouse button is up, and the button's callback leads on to
 * the script.
 */
#include "scene/entities/CButtonEntity.h"

#include "animation/CSpriteAnimModel.h"
#include "engine/assets/TAssetManager.h"
#include "engine/window/TWindowManager.h"
#include "scene/IView.h"
#include "scene/entities/CVisual.h"
#include "ui/dialogs/IButton.h"

CButtonEntity::CButtonEntity(TXmlNode& element, IView* owner_, CVisual* visual_) : CEntity(element, owner_, visual_)
{
    kind = "BUTTONMAIN";
    // Set after the base constructor has run, so it wins over a "pick" set there.
    SetValue("pick", "false");
    TAssetManager* assets = AssetManager();
    TLayeredImage* layers = assets ? assets->GetLayers("buttons/") : nullptr;
    button = std::make_unique<CBaseButton<CButtonEntity>>(this, layers, "do", GetValue("tex"));
    CAnimator* animator = visual ? visual->GetAnimator() : nullptr;
    if (auto* sprite = animator ? SafeCast<CSpriteAnimModel>(animator->GetModel("entity")) : nullptr)
        button->SetModel(sprite);
    // The call is virtual, so a derived button's own OnButtonClick runs.
    button->SetCallBack([this](const std::string&) { OnButtonClick(); });
}

CButtonEntity::~CButtonEntity() = default;

bool CButtonEntity::OnClick(int x, int y)
{
    // A click the button does not take is still offered to the ordinary entity.
    if (button->OnMouseDown(x, y)) {
        pressed = true;
        return true;
    }
    return CEntity::OnClick(x, y);
}

bool CButtonEntity::OnHover(int, int, int x, int y)
{
    button->OnMouseMove(x, y);
    hover = HitTest(TPoint(x, y));
    UpdateShineEffects(hover);
    return hover;
}

void CButtonEntity::Update(float dt)
{
    CEntity::Update(dt);
    button->Update(dt);
    // Without a window manager the mouse button counts as released, and the press completes on the
    // next update.
    if (!pressed || (WindowManager && WindowManager->IsLeftDown()))
        return;
    // Cleared before OnMouseUp, whose callback can run a script, so that one press is completed
    // once.
    pressed = false;
    // Released anywhere: the press completes at the button's own place, then
    // the picture follows where the mouse really is.
    const TPoint at = visual ? visual->GetPos() : TPoint();
    button->OnMouseUp(at.x, at.y);
    TPoint mouse = MousePos;
    // The mouse is made relative to the view's corner before the view converts it: x 300 in a view
    // whose left is 100 goes in as 200.
    if (owner) {
        mouse.x -= owner->GetRect().left;
        mouse.y -= owner->GetRect().top;
        owner->ScreenToView(mouse);
    }
    button->OnMouseMove(mouse.x, mouse.y);
}

void CButtonEntity::OnButtonClick() { CallScript("OnButtonClick", "", ""); }
