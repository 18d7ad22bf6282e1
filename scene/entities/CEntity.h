#pragma once
#include <memory>
#include <string>

#include "scene/entities/CBaseEntity.h"

class CVisual;
class IView;
struct TPoint;

// The ordinary scene object and the base of nearly every entity kind: a
// visual it owns, the view that made it, and the value keys that decide how a
// click is tested ("click_mode", "area"), whether a click picks it up
// ("pick"), and whether it is drawn ("draw").
class CEntity : public CBaseEntity {
    QM_CLASS(CEntity, CBaseEntity)
public:
    // From an entity element: the id, every other attribute as a value (in
    // element order), "cent_x"/"cent_y" as the sprite's pivot without moving
    // the picture. The entity owns the visual; the script comes later (SetScript).
    CEntity(TXmlNode& element, IView* owner, CVisual* visual);
    CEntity(const std::string& id, IView* owner, CVisual* visual);
    // Deletes the visual, the script and its text, then the base part.
    ~CEntity() override;

    bool OnClick(int x, int y) override;
    bool OnMouseUp(int x, int y) override;
    bool OnHover(int a, int b, int x, int y) override;
    bool CallScript(const std::string& name, const std::string& first, const std::string& second) override;
    void Draw() override;
    void Update(float dt) override;
    bool IsAtRest() override;
    int GetLevel() override;
    int GetSubLevel() override;
    void SetValue(const std::string& key, const std::string& value) override;
    void Save(TXmlNode& element) override;
    CVisual* GetVisual() override { return visual.get(); }
    IView* GetOwner() override { return owner; }
    // The sprite's pivot: the visual's "entity.center".
    virtual void SetCenter(float x, float y);
    // The pivot the values give ("cent_x", "cent_y"), whole: the one reading
    // of the constructor and of the pieces that place pictures about it.
    TPoint ReadPivot();
    // Takes ownership of both (either may be null), deleting the ones held.
    virtual void SetScript(std::unique_ptr<std::string> text, std::unique_ptr<IScript> holder);
    // Adds or removes the close-up shine over the entity's area (nothing in game mode "expert").
    virtual void ShowShine(bool show);

    // In the click rectangle when one is set; else the visual's box test with
    // "click_mode" "full", its pixel test otherwise.
    bool HitTest(const TPoint& point);
    // The same with the visual's alpha test.
    bool HitTestAlpha(const TPoint& point, int minAlpha);
    // Shows or hides every child shine effect.
    void UpdateShineEffects(bool show);
    // The owner view changes when the entity moves to another list (null: none).
    void SetOwner(IView* view) { owner = view; }

    // False: the visual is not drawn (child effects still are).
    bool draw = true;

protected:
    std::unique_ptr<CVisual> visual;
    IView* owner;

private:
    void ReadElement(TXmlNode& element);
    // The hit test with the pixel test (minAlpha < 0) or the alpha test.
    bool HitWith(const TPoint& point, int minAlpha);
};
