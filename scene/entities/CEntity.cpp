/*
 * Implements the behaviour that scene objects share: attributes become values, input is tested
 * against a rectangle or the visual, and hits turn into script calls. OnClick goes through HitTest
 * to CallScript, which runs the entity's own script or falls back to the quest's pick-up. Update
 * advances the visual and reports each newly finished animation through the same CallScript. The
 * value keys are the shared state: SetValue mirrors "draw" and "area" into fields that drawing and
 * hit testing read.
 */
#include "scene/entities/CEntity.h"

#include <typeinfo>

#include "engine/assets/TLayeredImage.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "engine/script/IScript.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "scene/IView.h"
#include "scene/effects/CLightenEffect.h"
#include "scene/entities/CTutorEntity.h"
#include "scene/entities/CVisual.h"
#include "ui/IQuest.h"

namespace {
// The player's game mode ("default" when no profile store or no value).
std::string GameMode()
{
    TProfileStore* store = ProfileStore();
    return store ? store->GetString("game_mode_" + store->GetCurrentUser(), "default") : "default";
}
} // namespace

CEntity::CEntity(TXmlNode& element, IView* owner, CVisual* visual) : visual(visual), owner(owner)
{
    kind = "ENTITY";
    // Virtual calls made during this constructor stay in CEntity, so the attributes go through
    // CEntity::SetValue even when a derived class overrides it.
    ReadElement(element);
}

CEntity::CEntity(const std::string& entityId, IView* owner, CVisual* visual) : visual(visual), owner(owner)
{
    id = entityId;
    kind = "ENTITY";
    effects.SetOwnerName(id);
}

CEntity::~CEntity()
{
    visual.reset();
    // The script goes before its text because it may be built from a pointer into that text, as
    // CHogItem does.
    script.reset();
    scriptText.reset();
}

void CEntity::ReadElement(TXmlNode& element)
{
    // Set before the attribute walk, since SetValue names the id when it logs a bad "area".
    id = element.GetAttribute("id");
    effects.SetOwnerName(id);
    std::string key, value;
    element.ResetAttributes();
    while (element.NextAttribute(key, value))
        if (key != "id")
            SetValue(key, value);
    // The factory walks the element's children after the constructor.
    element.RestartChildren();
    element.ResetAttributes();
    if (GetValue("cent_x").empty())
        return;
    const TPoint read = ReadPivot();
    const int cx = read.x, cy = read.y;
    const TVec2 pivot(static_cast<float>(cx), static_cast<float>(cy));
    // A visual read back from a save has the pivot and the shifted position
    // already: shifting again would move the picture on every load.
    const bool placed = visual && visual->HasAttribute("entity.center") && visual->GetVector("entity.center") == pivot;
    SetCenter(pivot.x, pivot.y);
    // The pivot moves from the picture's middle to (cx, cy) from its top-left;
    // the position moves with it so the picture covers the same pixels.
    const TVec2* pos = visual ? visual->GetCachedPos() : nullptr;
    if (!pos || placed)
        return;
    TVec2 size = visual->GetCachedSize() ? *visual->GetCachedSize() : TVec2();
    // With cent_x 10, a position of 100 and a width of 40, the new x is 10 + 100 - 20 = 90: the
    // left edge stays at 80 and the pivot lies 10 to the right of it.
    visual->SetPos(TruncToInt(cx + pos->x - size.x * 0.5f), TruncToInt(cy + pos->y - size.y * 0.5f));
}

// ---- input ----

bool CEntity::HitWith(const TPoint& point, int minAlpha)
{
    // A rectangle of zero width counts as not set. The right and bottom edges are outside: with
    // left 10 and right 20, x = 10 hits and x = 20 misses.
    if (clickRect.right != clickRect.left)
        return clickRect.left <= point.x && point.x < clickRect.right && clickRect.top <= point.y &&
               point.y < clickRect.bottom;
    if (!visual)
        return false;
    if (IsClickFull())
        return visual->HitTestBox(point);
    return minAlpha < 0 ? visual->HitTestPixel(point) : visual->HitTestAlpha(point, minAlpha);
}

bool CEntity::HitTest(const TPoint& point) { return HitWith(point, -1); }

bool CEntity::HitTestAlpha(const TPoint& point, int minAlpha) { return HitWith(point, minAlpha); }

bool CEntity::OnClick(int x, int y)
{
    if (CTutorEntity::IsBlocked(id) || !HitTest({x, y}))
        return false;
    // An item in hand comes before picking, so an entity with "pick" "false" still receives Apply.
    if (CBaseEntity* item = owner ? owner->GetHandItem() : nullptr)
        return CallScript("Apply", item->GetId(), "");
    if (GetValue("pick") != "false")
        return CallScript("Pick", "", "");
    return false;
}

bool CEntity::OnMouseUp(int, int) { return true; }

bool CEntity::OnHover(int, int, int x, int y)
{
    hover = HitTest({x, y});
    UpdateShineEffects(hover);
    return hover;
}

bool CEntity::CallScript(const std::string& name, const std::string& first, const std::string& second)
{
    // Clears what an earlier call left in the probe fields and names this entity as the script's,
    // before any hook can run.
    if (CurrentQuest) {
        CurrentQuest->probeLocation.clear();
        CurrentQuest->probePopup.clear();
        CurrentQuest->probeTaken.clear();
        CurrentQuest->probeCaught.clear();
        CurrentQuest->SetScriptEntity(this);
    }
    IQuest* quest = owner ? owner->GetQuest() : nullptr;
    if (!scriptText) {
        // An object without a script is picked up by a click and by an applied item alike.
        if (name == "Pick" || (name == "Apply" && GetValue("pick") != "false")) {
            // Without a quest nothing is picked up, yet the call still counts as handled.
            if (quest)
                quest->PickObj(id, "", "");
            return true;
        }
        return false;
    }
    if (DefinesFunction(name))
        return RunScriptFunction(name, first, second);
    // An item applied to an object whose script only knows "Pick" picks the
    // object up, unless the script handles items itself through CatchObj.
    bool probing = quest && quest->probeMode;
    if (name == "Apply" && GetValue("pick") != "false" && !probing && FindInScript("CatchObj") < 0 &&
        DefinesFunction("Pick"))
        return RunScriptFunction("Pick", "", "");
    return false;
}

// ---- frame ----

void CEntity::Draw()
{
    if (draw && visual)
        visual->Render();
    effects.Draw();
}

void CEntity::Update(float dt)
{
    if (visual) {
        visual->Update(dt);
        CAnimator::CAnim* anim = visual->GetAnimator() ? visual->GetAnimator()->GetCurrentAnimation() : nullptr;
        if (anim && !anim->IsPlaying() && GetValue("last_completed") != anim->GetName()) {
            const std::string finished = anim->GetName();
            // Stored before the hook runs, so the following frames do not report the same finish
            // again. While the value keeps this name, another finish of that animation stays
            // unreported too.
            SetValue("last_completed", finished);
            // The hook may delete this entity: nothing of it is touched afterwards.
            TSafePointer<CBaseEntity*> self(this);
            CallScript("OnComplete", finished, "");
            if (!self)
                return;
        }
    }
    effects.Update(dt);
}

bool CEntity::IsAtRest()
{
    // The exact class is compared: a derived kind never rests by this test and has to override the
    // method to do so.
    if (typeid(*this) != typeid(CEntity) || !effects.Empty())
        return false;
    if (!visual)
        return true;
    if (!visual->IsAtRest())
        return false;
    // A finished animation not yet reported: the update reports it.
    CAnimator::CAnim* anim = visual->GetAnimator() ? visual->GetAnimator()->GetCurrentAnimation() : nullptr;
    return !anim || anim->IsPlaying() || GetValue("last_completed") == anim->GetName();
}

int CEntity::GetLevel() { return visual ? visual->level : 0; }

int CEntity::GetSubLevel() { return visual ? visual->subLevel : 0; }

void CEntity::SetValue(const std::string& key, const std::string& value)
{
    CBaseEntity::SetValue(key, value);
    if (key == "draw") {
        // Any value other than "true" hides the visual, the empty one included.
        draw = value == "true";
    } else if (key == "area" && owner) {
        if (value == "view") {
            // The rectangle starts at (0, 0) and takes only the view's size, not its position. In
            // the branches below, a name that matches no layer leaves the earlier rectangle in
            // force.
            clickRect = TRect(0, 0, owner->GetRect().Width(), owner->GetRect().Height());
        } else if (const TLayerItem* layer = owner->GetPicture() ? owner->GetPicture()->FindLayer(value) : nullptr) {
            clickRect = layer->GetRect();
        } else {
            LogErrorOnce("entity %s: the area %s is no layer of the view's picture", id.c_str(), value.c_str());
        }
    }
}

void CEntity::SetCenter(float x, float y)
{
    if (visual)
        visual->SetVector("entity.center", x, y);
}

TPoint CEntity::ReadPivot()
{
    const int x = ReadWhole("entity", GetId(), "cent_x", GetValue("cent_x"), kCoordinateRange);
    return TPoint(x, ReadWhole("entity", GetId(), "cent_y", GetValue("cent_y"), kCoordinateRange));
}

void CEntity::SetScript(std::unique_ptr<std::string> text, std::unique_ptr<IScript> holder)
{
    // The old script must go first, because the next assignment destroys the text it was built on.
    script.reset();
    scriptText = std::move(text);
    script = std::move(holder);
}

// ---- saving ----

void CEntity::Save(TXmlNode& element)
{
    SaveWithoutVisual(element);
    if (visual)
        if (TXmlNode* v = element.AddChild("VISUAL"))
            visual->Save(*v);
    element.Flush();
}

// ---- shine ----

void CEntity::UpdateShineEffects(bool show)
{
    for (int i = 0; i < effects.Count(); ++i)
        if (CLightenEffect* shine = SafeCast<CLightenEffect>(effects.At(i))) {
            if (show)
                shine->Show();
            else
                shine->Hide();
        }
}

void CEntity::ShowShine(bool show)
{
    if (GameMode() == "expert")
        return;
    if (!show) {
        effects.DeleteFirst<CLightenEffect>();
        return;
    }
    for (int i = 0; i < effects.Count(); ++i)
        if (CLightenEffect* shine = SafeCast<CLightenEffect>(effects.At(i))) {
            // An existing shine is kept instead of adding a second one. Its area is bound again
            // unless "shine" names the entity itself.
            if (GetValue("shine") != id)
                shine->BindArea();
            return;
        }
    // The name is taken from "area", then "shine", then the id. An entity "lamp" with neither
    // value looks for the layer "shinelamp", and gets no effect if the picture lacks it.
    std::string area = GetValue("area");
    if (area.empty())
        area = GetValue("shine");
    if (area.empty())
        area = id;
    TLayeredImage* picture = owner ? owner->GetPicture() : nullptr;
    if (picture && picture->FindLayer("shine" + area))
        AddEffect(new CLightenEffect(this));
}
