/*
 * Runs tutorials as a sequence of named states, each a STATE element with arrows, click areas and
 * a window. Setting the value "state" makes EnterState build them from the entity's own copy of
 * its XML. Update then hands each arrow to the scene entity it points at and passes clicks to the
 * areas' scripts. A change of state first plays "hide" on everything; Switch waits for that,
 * clears the old state and enters the pending one. The window feeds clicks to the tutor, draws the
 * arrows marked overall and offers the skip text, which turns tutorials off in the user's profile.
 */
#include "scene/entities/CTutorEntity.h"

#include <cmath>

#include "animation/CSpriteAnimModel.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "engine/script/TLuaStatePool.h"
#include "engine/script/TMScript.h"
#include "engine/text/CText.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "engine/window/TCursorManager.h"
#include "scene/IView.h"
#include "scene/dynamic/CDynamicObject.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"
#include "ui/IQuest.h"

// Set by the window's constructor and reset by its destructor. While it is null, every tutor reads
// its "state" as empty and no entity counts as blocked.
CTutorWindow* CurrentTutorWindow = nullptr;

namespace {

void SetVectorHandle(CAnimator& animator, const std::string& path, const TVec2& value)
{
    // A path that leads to no vector handle is passed over in silence.
    if (auto* h = SafeCast<CVectorHandle>(animator.GetHandle(path)))
        h->Set(value);
}

bool AnimationFinished(const CAnimator& animator, const char* name)
{
    // True only when the named animation is the current one and has stopped. An animator with no
    // current animation never counts as finished, which is why Switch has a time limit.
    CAnimator::CAnim* current = animator.GetCurrentAnimation();
    return current && current->name == name && !current->IsPlaying();
}

// The bobbing direction of an arrow pointing at that angle.
TVec2 BobbingShift(float angle)
{
    // The shift leads away from the target: an arrow at 90 stands to the left of it and gets (-20,
    // 0), one at 180 stands above it and gets (0, -20). An angle other than these four gets no
    // bobbing.
    for (int right : {90, -90, 180, 0})
        if (angle == static_cast<float>(right))
            return angle == 90 ? TVec2(-20, 0) : angle == -90 ? TVec2(20, 0) : angle == 180 ? TVec2(0, -20) : TVec2(0, 20);
    return TVec2(0, 0);
}

TVec2 BobbingShift(const std::string& angle)
{
    // Compares the spelling, not the number. "90.0" turns the arrow by 90 degrees but gets no
    // bobbing here, and the attaching constructor places it below the target like an angle of "0".
    if (angle == "90")
        return TVec2(-20, 0);
    if (angle == "-90")
        return TVec2(20, 0);
    if (angle == "180")
        return TVec2(0, -20);
    if (angle == "0")
        return TVec2(0, 20);
    return TVec2(0, 0);
}

// The HUD bar's sprite model of that name, null without one.
CSpriteAnimModel* HudModel(const std::string& name)
{
    return CurrentQuest ? CurrentQuest->GetHudModel(name) : nullptr;
}

// Copies an element with its attributes and children under a new child of into.
void CopyElement(TXmlNode& from, TXmlNode& into)
{
    TXmlNode* copy = into.AddChild(from.GetName());
    if (!copy)
        return;
    std::string name, value;
    from.ResetAttributes();
    while (from.NextAttribute(name, value))
        copy->AddAttribute(name, value);
    TXmlNode* child = nullptr;
    // The element keeps the position of the walk itself, so it has to be restarted. The recursion
    // walks the child's own list and leaves this loop's position alone.
    from.RestartChildren();
    while (from.NextChild(&child))
        CopyElement(*child, *copy);
}

} // namespace

bool TutorDisabled()
{
    TProfileStore* store = ProfileStore();
    // The flag belongs to the current user. Without a profile store tutorials stay on.
    return store && store->GetString("disable_tutor", "", store->GetCurrentUser()) == "true";
}

// ---- CTutorArrow ----

void CTutorArrow::Construct(float angleDegrees)
{
    animator.Load(kFile, false);
    if (auto* arrow = SafeCast<CSpriteAnimModel>(animator.GetModel("arrow"))) {
        arrow->angle.Set(angleDegrees * kPi / 180.0f);
        width = static_cast<float>(arrow->GetWidth());
        height = static_cast<float>(arrow->GetHeight());
    }
    // An attaching arrow has its attachId by now, from the initializer list, so PlayAnimation can
    // look up the view it stands in. An arrow with a fixed position has none yet and just starts.
    PlayAnimation("show");
}

CTutorArrow::CTutorArrow(float angle, float x, float y)
{
    Construct(angle);
    SetVectorHandle(animator, "part.shift", BobbingShift(angle));
    Update(0);
    SetVectorHandle(animator, "pos.h", TVec2(x, y));
}

CTutorArrow::CTutorArrow(const std::string& attach, const std::string& angleText, float dx_, float dy_)
    : attachId(attach), dx(dx_), dy(dy_)
{
    Construct(static_cast<float>(ReadNumber("tutor", attach, "arrow angle", angleText, kCoordinateRange)));
    SetVectorHandle(animator, "part.shift", BobbingShift(angleText));
    Update(0);
    // The placing below works with a box of 40 by 40 whatever the size of the sprite, so half of
    // it is 20.
    width = height = 40;
    auto* entity = SafeCast<CEntity>(CurrentQuest ? CurrentQuest->FindEntity(attach) : nullptr);
    CVisual* visual = entity ? entity->GetVisual() : nullptr;
    if (!visual) {
        // EnterArrow tests this flag and throws the arrow away, so the position may stay unset.
        valid = false;
        return;
    }
    TRect box = visual->GetBounds();
    // A dynamic object under "anim" gives its own bounds in place of the visual's.
    if (auto* mesh = SafeCast<CDynamicObject>(visual->GetHandle("anim")))
        box = mesh->GetBounds("", false);
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    // For a box from (100, 200) to (300, 260) the default point is (200, 280), centred below it.
    // The angle "90" gives (80, 230), to the left and at half height. The offsets dx and dy are
    // added at the end.
    TPoint point(box.left + (box.right - box.left) / 2, box.bottom + h / 2);
    if (angleText == "90")
        point = TPoint(box.left - w / 2, box.top + (box.bottom - box.top) / 2);
    else if (angleText == "-90")
        point = TPoint(box.right + w / 2, box.top + (box.bottom - box.top) / 2);
    else if (angleText == "180")
        point = TPoint(box.left + (box.right - box.left) / 2, box.top - h / 2);
    SetVectorHandle(animator, "pos.h", TVec2(static_cast<float>(point.x) + dx, static_cast<float>(point.y) + dy));
}

void CTutorArrow::SetInterface(const std::string& name)
{
    if (name.empty())
        return;
    interfaceModel = HudModel(name);
    // The zero step places the arrow at the model now, without waiting for the next update.
    Update(0);
}

void CTutorArrow::SetPanel(const std::string& name)
{
    if (name.empty())
        return;
    TVec2 point;
    // A place the quest does not know leaves the name empty, so Update then keeps the position the
    // constructor gave.
    panelPlace = CurrentQuest && CurrentQuest->GetPanelPlacePoint(name, point) ? name : std::string();
    Update(0);
}

void CTutorArrow::PlayAnimation(const std::string& name)
{
    // Asking for the animation that is already current does not restart it, so repeated requests
    // to hide let the first one run on.
    if (animator.GetCurrentAnimationName() != name)
        animator.SetAnimation(name);
    // An arrow in a close-up jumps ahead unless the close-up is the open
    // popup and still shows (a popup that has handed its view back is closing).
    CBaseEntity* entity = CurrentQuest && !attachId.empty() ? CurrentQuest->FindEntity(attachId) : nullptr;
    IView* view = entity ? entity->GetOwner() : nullptr;
    if (view && view->GetType() == "child" && (view != CurrentQuest->GetPopupView() || CurrentQuest->IsPopupEmpty()))
        Update(1.0f);
}

void CTutorArrow::AttachTo(CBaseEntity* entity)
{
    attached = true;
    entity->AddEffect(this);
}

bool CTutorArrow::IsHideFinished() const { return AnimationFinished(animator, "hide"); }

TVec2 CTutorArrow::GetPos() const { return const_cast<CAnimator&>(animator).GetVector("pos.h"); }

void CTutorArrow::Draw()
{
    // An overall arrow is drawn by the tutorial window through DrawOverallArrows; drawing it here
    // too would show it twice.
    if (!overall)
        animator.Render();
}

void CTutorArrow::Update(float dt)
{
    // A hiding arrow stays where it is.
    const bool hiding = animator.GetCurrentAnimationName() == "hide";
    TVec2 place;
    if (!hiding && !panelPlace.empty() && CurrentQuest && CurrentQuest->GetPanelPlacePoint(panelPlace, place)) {
        // A panel place wins over a HUD model. The offsets lose their fraction here: a place at
        // (640, 700) with dx 5.8 and dy 0 puts the arrow at (645, 650), 50 above the place. The
        // HUD branch keeps the fraction and goes up by 30.
        SetVectorHandle(animator, "pos.h", TVec2(place.x + static_cast<float>(static_cast<int>(dx)),
                                                 place.y + static_cast<float>(static_cast<int>(dy)) - 50));
    } else if (!hiding && interfaceModel) {
        const TVec2 at = interfaceModel->pos.Get();
        SetVectorHandle(animator, "pos.h", TVec2(at.x + dx, at.y + dy - 30));
    }
    animator.UpdateModels(dt);
    animator.UpdateAnimations(dt);
}

// ---- TTutorArea ----

TTutorArea::TTutorArea() = default;
// Defined here, where TLuaStatePool is a complete type, as the unique_ptr to it needs for the
// deletion.
TTutorArea::~TTutorArea() = default;

// ---- CTutorWindow ----

CTutorWindow::CTutorWindow(CTutorEntity* tutor_, const std::string& label, int x, int y)
    : TDialog(kFolder), tutor(tutor_)
{
    SetName("tutorial");
    SetRect(TRect(0, 0, 1280, 768));
    SetText("_$caption", label, false, false, "diary");
    if (auto* caption = SafeCast<CText>(animator.GetModel("_$caption"))) {
        caption->style.color = kLightGreen;
        // The same text is set again after a change of colour, here as in OnMouseMove.
        caption->SetText(caption->text);
    }
    SetText("_$skip", "skip", false, false, "buttons");
    skipText = SafeCast<CText>(animator.GetModel("_$skip"));
    const TLayerItem* plate = layers ? layers->FindLayer("podlogka") : nullptr;
    const float w = plate ? static_cast<float>(plate->right - plate->left) : 0;
    const float h = plate ? static_cast<float>(plate->bottom - plate->top) : 0;
    // x and y are the top left corner, while "pos.h" takes the centre: (100, 50) with a plate of
    // 400 by 200 gives the centre (300, 150) and the rectangle 100, 50 to 500, 250. Without the
    // plate layer the rectangle is empty and holds no mouse position.
    const TVec2 centre(static_cast<float>(x) + w / 2, static_cast<float>(y) + h / 2);
    plateRect = TRect(TruncToInt(centre.x - w / 2), TruncToInt(centre.y - h / 2), TruncToInt(centre.x + w / 2),
                      TruncToInt(centre.y + h / 2));
    SetVectorHandle(animator, "pos.h", centre);
    // The skip text's position is read just below, so the models are updated for the new centre
    // first.
    Update(0);
    if (skipText) {
        const TVec2 at = skipText->pos.Get(), size = skipText->real.Get();
        skipRect = TRect(TruncToInt(at.x - size.x / 2), TruncToInt(at.y - size.y / 2), TruncToInt(at.x + size.x / 2),
                         TruncToInt(at.y + size.y / 2));
    }
    // A text that could not be laid out (no font) keeps "skip" clickable on its layer.
    const TLayerItem* skipLayer = layers ? layers->FindLayer("_$skip") : nullptr;
    if (skipRect.right <= skipRect.left && skipLayer)
        skipRect = skipLayer->GetRect();
    ShowAnimation("show");
    animator.Update(0);
    animator.Update(0.01f);
    CurrentTutorWindow = this;
    LogEvent("dialog", "tutorial open %s", label.c_str());
}

CTutorWindow::~CTutorWindow()
{
    // Only the window the global names forgets it: a newer one stays current.
    if (CurrentTutorWindow == this)
        CurrentTutorWindow = nullptr;
    LogEvent("dialog", "tutorial closed");
}

void CTutorWindow::Draw()
{
    animator.Render();
    // Drawn after the dialog, so these arrows lie on top of it. The plain pointer to the tutor
    // holds because the tutor's destructor deletes the window through ClearState.
    tutor->DrawOverallArrows();
}

void CTutorWindow::Update(float dt)
{
    TDialog::Update(dt);
    // Repeated on each update, so a window opened later does not stay above the tutorial.
    BringToFront();
}

bool CTutorWindow::OnMouseDown(int x, int y)
{
    // Each click goes to the tutor, also one on the skip text, and the method returns false in
    // every case, so the window does not claim it.
    tutor->ReportClick(x, y);
    if (animator.GetCurrentAnimationName() != "hide" && x >= skipRect.left && x < skipRect.right &&
        y >= skipRect.top && y < skipRect.bottom) {
        LogEvent("dialog", "tutorial skip");
        // An empty state starts the take-down with nothing to follow. The profile flag set next
        // makes SetValue refuse later states for this user.
        tutor->SetValue("state", "");
        if (TProfileStore* store = ProfileStore())
            store->SetString("disable_tutor", "true", store->GetCurrentUser());
        LogEvent("value", "profile disable_tutor = true");
        tutor->SetValue("disabled", "true");
    }
    return false;
}

bool CTutorWindow::OnMouseUp(int, int) { return false; }

bool CTutorWindow::OnMouseMove(int x, int y)
{
    const bool inSkip = x >= skipRect.left && x < skipRect.right && y >= skipRect.top && y < skipRect.bottom;
    // The text is set again only when the mouse crosses the edge of the skip rectangle, not on
    // every move.
    if (inSkip != skipHover && skipText) {
        skipHover = inSkip;
        skipText->style.color = inSkip ? kLightGreen : kDarkGreen;
        skipText->SetText(skipText->text);
    }
    skipHover = inSkip;
    const bool onPlate = x >= plateRect.left && x < plateRect.right && y >= plateRect.top && y < plateRect.bottom;
    // The plate claims the mouse until its "hide" animation has ended, so what lies under it gets
    // no hover.
    if (onPlate && !IsHideFinished()) {
        if (CursorManager && CursorManager->GetCursorMode() != "default")
            CursorManager->SetCursorMode("default");
        return true;
    }
    return false;
}

bool CTutorWindow::IsHideFinished() { return AnimationFinished(animator, "hide"); }

void CTutorWindow::ShowAnimation(const std::string& animation)
{
    if (animator.GetCurrentAnimationName() != animation)
        animator.SetAnimation(animation);
}

// ---- CTutorEntity ----

CTutorEntity::CTutorEntity(TXmlNode& element, IView* view)
{
    loading = true;
    id = element.GetAttribute("id");
    kind = "TUTOR";
    effects.SetOwnerName(id);
    // The copy has to exist before the attributes are set: a "state" among them goes through
    // SetValue to EnterState, which walks it.
    definition = std::make_unique<TXmlNode>();
    definition->Assign(element);
    std::string key, value;
    element.ResetAttributes();
    std::vector<std::pair<std::string, std::string>> attributes;
    while (element.NextAttribute(key, value))
        if (key != "id")
            attributes.emplace_back(key, value);
    // Set only after the walk over the attributes has ended, so the states built on the way cannot
    // disturb it.
    for (const auto& [k, v] : attributes)
        SetValue(k, v);
    loading = false;
    std::string text;
    bool found = false;
    TXmlNode* child = nullptr;
    element.RestartChildren();
    while (element.NextChild(&child))
        if (child->IsName("SCRIPT")) {
            text = child->GetContent();
            found = true;
        }
    if (found) {
        // For the id "t1" in the view "room" the script gets myId="t1";myView="room"; in front,
        // unless it sets myId itself. With several SCRIPT children the last one counts.
        if (text.find("myId=") == std::string::npos)
            text = "myId=" + LuaQuoted(id) + ";myView=" + LuaQuoted(view ? view->GetName() : std::string()) + ";" +
                   text;
        // The script object gets a pointer into this string, so the string is a member that lives
        // as long as the script and is not changed afterwards.
        scriptText = std::make_unique<std::string>(text);
        script = std::make_unique<TMScript<IQuest>>(view ? view->GetQuest() : CurrentQuest, scriptText->c_str(), 1);
    }
}

CTutorEntity::~CTutorEntity()
{
    ClearState();
    // The script reads its text: it goes first.
    script.reset();
}

CTutorWindow* CTutorEntity::GetWindow() const { return static_cast<CTutorWindow*>(windowRef.GetRaw()); }

bool CTutorEntity::IsBlocked(const std::string& entityId)
{
    // A tutor blocks an entity by holding the value "blocked" under that entity's id; only the
    // tutor of the current window is asked.
    return CurrentTutorWindow && CurrentTutorWindow->GetTutor()->GetValue(entityId) == "blocked";
}

void CTutorEntity::ReportClick(int x, int y)
{
    clickX = x;
    clickY = y;
    // A second click before the first is handled replaces it and starts the wait of one update
    // again.
    clickFresh = true;
}

void CTutorEntity::SetValue(const std::string& key, const std::string& value)
{
    if (key == "state") {
        if (!value.empty() && TutorDisabled()) {
            LogEvent("value", "tutor %s state %s refused: disable_tutor", id.c_str(), value.c_str());
        } else if (!GetValue("state").empty()) {
            // A further request during the take-down replaces the pending state and restarts the
            // time limit. The new name is stored below at once, so "state" already reads as the
            // new one while the old arrows are still hiding.
            pendingState = value;
            takeDown = true;
            takeDownTime = 0;
            HideAll();
        } else {
            // With no state showing there is nothing to take down, so the new one is built right
            // away. An empty name builds nothing.
            EnterState(value);
        }
    }
    // A non-empty value under an arrow's id, whatever it says, hides that arrow. EnterArrow tests
    // the same value, so the arrow is not made again while it stands.
    if (!value.empty())
        for (const TSafePointer<CTutorArrow*>& ref : arrows)
            if (CTutorArrow* arrow = ref.GetRaw(); arrow && arrow->arrowId == key) {
                arrow->PlayAnimation("hide");
                // While the attributes are being set, one that follows "state" can hide an arrow
                // the state has just made; the step of a second takes that animation ahead.
                if (loading)
                    arrow->Update(1.0f);
            }
    CBaseEntity::SetValue(key, value);
}

std::string CTutorEntity::GetValue(const std::string& key)
{
    if (key == "state" && !CurrentTutorWindow)
        return std::string();
    return CBaseEntity::GetValue(key);
}

void CTutorEntity::HideAll()
{
    CTutorWindow* window = GetWindow();
    for (const TSafePointer<CTutorArrow*>& arrow : arrows)
        if (arrow)
            arrow.GetRaw()->PlayAnimation("hide");
    if (window)
        window->ShowAnimation("hide");
}

void CTutorEntity::EnterState(const std::string& name)
{
    if (name.empty())
        return;
    LogEvent("value", "tutor %s enters %s", id.c_str(), name.c_str());
    TXmlNode* state = nullptr;
    definition->RestartChildren();
    while (definition->NextChild(&state)) {
        // The loop goes on after a match, so several STATE elements with the same id add up,
        // though only the first WINDOW is made.
        if (!state->IsName("STATE") || state->GetAttribute("id") != name)
            continue;
        TXmlNode* child = nullptr;
        state->RestartChildren();
        while (state->NextChild(&child)) {
            if (child->IsName("ARROW"))
                EnterArrow(*child);
            else if (child->IsName("AREA"))
                EnterArea(*child);
            else if (child->IsName("WINDOW") && !GetWindow()) {
                auto* window = new CTutorWindow(this, child->GetAttribute("label"),
                                                ReadWhole("tutor", id, *child, "x", kCoordinateRange),
                                                ReadWhole("tutor", id, *child, "y", kCoordinateRange));
                windowRef = window;
                if (CurrentQuest)
                    CurrentQuest->AddChild(window);
            }
        }
    }
}

void CTutorEntity::EnterArrow(TXmlNode& node)
{
    const std::string arrowId = node.GetAttribute("id");
    if (!CBaseEntity::GetValue(arrowId).empty())
        return;
    // An arrow at a panel place is shown only while the place holds its item;
    // the panel then slides in.
    const std::string panel = node.GetAttribute("panel");
    if (!panel.empty()) {
        if (!CurrentQuest || !CurrentQuest->GetCurrentItem(panel))
            return;
        CurrentQuest->SlideInCurrentPanel();
    }
    const std::string attach = node.GetAttribute("attach");
    const int x = ReadWhole("tutor", id, node, "x", kCoordinateRange);
    const int y = ReadWhole("tutor", id, node, "y", kCoordinateRange);
    // An arrow at a panel place or a HUD model needs no scene entity to stand by.
    const bool placedByHud = !panel.empty() || !node.GetAttribute("interface").empty();
    // (0, 0) means "place it by the entity", so the entity must exist. An arrow at (500, 300)
    // needs one as well, since Update hands it to that entity, unless a panel or a HUD model
    // places it.
    if (((x == 0 && y == 0) || !placedByHud) && (!CurrentQuest || !CurrentQuest->FindEntity(attach))) {
        LogError("tutor %s: arrow %s: no entity %s to attach to: skipped", id.c_str(), arrowId.c_str(),
                 attach.c_str());
        return;
    }
    std::unique_ptr<CTutorArrow> arrow;
    auto number = [&](const char* key) {
        return static_cast<float>(ReadNumber("tutor", id, node, key, kCoordinateRange));
    };
    if (x == 0 && y == 0)
        arrow = std::make_unique<CTutorArrow>(attach, node.GetAttribute("angle"), number("dx"), number("dy"));
    else
        arrow = std::make_unique<CTutorArrow>(number("angle"), static_cast<float>(x), static_cast<float>(y));
    if (!arrow->valid) {
        LogError("tutor %s: arrow %s: %s is no scene entity with a visual: skipped", id.c_str(), arrowId.c_str(),
                 attach.c_str());
        return;
    }
    arrow->SetPanel(panel);
    arrow->SetInterface(node.GetAttribute("interface"));
    arrow->arrowId = arrowId;
    arrow->attachId = attach;
    arrow->overall = node.GetAttribute("overall") == "true";
    LogEvent("effect", "CTutorArrow %s at %s", arrowId.c_str(), attach.c_str());
    // The list of arrows holds safe pointers only, for hiding and for asking whether they are
    // done. The arrow belongs to the unattached list until Update hands it on.
    arrows.emplace_back(arrow.get());
    unattached.push_back(std::move(arrow));
}

void CTutorEntity::EnterArea(TXmlNode& node)
{
    auto area = std::make_unique<TTutorArea>();
    const std::string interfaceName = node.GetAttribute("interface");
    if (!interfaceName.empty()) {
        area->interfaceModel = HudModel(interfaceName);
    } else {
        area->left = ReadWhole("tutor", id, node, "left", kCoordinateRange);
        area->top = ReadWhole("tutor", id, node, "top", kCoordinateRange);
        area->right = ReadWhole("tutor", id, node, "right", kCoordinateRange);
        area->bottom = ReadWhole("tutor", id, node, "bottom", kCoordinateRange);
    }
    // Each area has a pool of its own, so every area can define its own OnClick.
    area->pool = std::make_unique<TLuaStatePool>(1);
    TXmlNode* script = nullptr;
    node.RestartChildren();
    while (node.NextChild(&script))
        if (script->IsName("SCRIPT"))
            area->pool->SetScript(script->GetContent());
    if (CurrentQuest)
        CurrentQuest->RegisterFunctions(area->pool.get(), CurrentQuest);
    areas.push_back(std::move(area));
}

void CTutorEntity::DrawOverallArrows()
{
    for (const TSafePointer<CTutorArrow*>& arrow : arrows)
        if (arrow && arrow.GetRaw()->overall)
            arrow.GetRaw()->GetAnimator().Render();
}

std::vector<CTutorArrow*> CTutorEntity::GetArrows() const
{
    std::vector<CTutorArrow*> live;
    for (const TSafePointer<CTutorArrow*>& arrow : arrows)
        if (arrow)
            live.push_back(arrow.GetRaw());
    return live;
}

// An arrow that is gone counts as taken down.
bool CTutorEntity::ArrowsTakenDown() const
{
    for (const TSafePointer<CTutorArrow*>& arrow : arrows)
        if (arrow && !arrow.GetRaw()->IsHideFinished())
            return false;
    return true;
}

void CTutorEntity::Update(float dt)
{
    if (clickX != 0 && clickY != 0) {
        // After a click at (500, 300) the first update only clears the flag, and the second one
        // tests the areas.
        if (clickFresh) {
            // The click is handled on the next update; nothing else happens in this one.
            clickFresh = false;
            return;
        }
        const TPoint at(clickX, clickY);
        // Cleared before the scripts run, so a click is handled once. Zero stands for no click
        // waiting.
        clickX = clickY = 0;
        for (size_t i = 0; i < areas.size(); ++i) {
            TTutorArea& area = *areas[i];
            const bool hit = area.interfaceModel ? area.interfaceModel->HitTest(at, true)
                                                 : at.x >= area.left && at.x < area.right && at.y >= area.top &&
                                                       at.y < area.bottom;
            // An area whose scripts define no OnClick only takes the click.
            if (hit && area.pool->HasFunction("OnClick")) {
                // The loop does not stop at the first hit: where areas overlap, each one with an
                // OnClick is called.
                LogEvent("hook", "OnClick tutor area %d", static_cast<int>(i));
                area.pool->Call("OnClick", false);
                // The script may have moved the tutor on: the areas may be gone.
                if (i >= areas.size() || areas[i].get() != &area)
                    break;
            }
        }
    }
    if (dt > 0)
        for (size_t i = 0; i < unattached.size();) {
            // Tried again on each update with a positive step, so an arrow can wait for an entity
            // that is not there yet.
            CBaseEntity* target = CurrentQuest ? CurrentQuest->FindEntity(unattached[i]->attachId) : nullptr;
            if (!target) {
                ++i;
                continue;
            }
            // The unique_ptr lets go before the entity takes the arrow as an effect; two owners
            // would delete it twice. The erase moves the next arrow to index i, so i stays.
            CTutorArrow* arrow = unattached[i].release();
            unattached.erase(unattached.begin() + static_cast<long>(i));
            arrow->AttachTo(target);
        }
    // These are the arrows without an entity so far; the attached ones are left to the entity that
    // took them.
    for (auto& arrow : unattached)
        arrow->Update(dt);
    Switch(dt);
}

void CTutorEntity::Switch(float dt)
{
    CTutorWindow* window = GetWindow();
    if (!takeDown && !(window && TutorDisabled()))
        return;
    // Tutorials turned off in the profile by other means than the skip text start the take-down
    // here.
    if (window && TutorDisabled() && !takeDown) {
        takeDown = true;
        takeDownTime = 0;
        HideAll();
    }
    takeDownTime += dt;
    const bool waiting = (window && !window->IsHideFinished()) || !ArrowsTakenDown();
    if (waiting && takeDownTime < kMaxTakeDown)
        return;
    if (waiting)
        LogError("tutor %s: the take-down waited %.0f s for hide animations: cleared anyway", id.c_str(),
                 static_cast<double>(kMaxTakeDown));
    // Has to come before ClearState, which forgets the pointers: the attached arrows belong to
    // their entities and are only marked as done, while the unattached ones are deleted there.
    for (const TSafePointer<CTutorArrow*>& arrow : arrows)
        if (arrow)
            arrow.GetRaw()->SetDone();
    ClearState();
    // The next state waits, taken down, while the journal is open.
    if (CurrentQuest && CurrentQuest->FindChild("diary"))
        return;
    takeDown = false;
    // Copied and cleared first, so the name is used once. EnterState is called directly because
    // SetValue has already stored the value.
    const std::string next = pendingState;
    pendingState.clear();
    EnterState(next);
}

void CTutorEntity::ClearState()
{
    // An arrow hidden with "hide" can be made again in the next state. One whose value is
    // something else, say "done", keeps it and is skipped from then on.
    for (auto& [key, value] : values)
        if (value == "hide")
            value.clear();
    arrows.clear();
    unattached.clear();
    areas.clear();
    if (CTutorWindow* window = GetWindow()) {
        // The reference is dropped and the parent lets go of the window before the deletion, so
        // neither is left with a dead pointer.
        windowRef = nullptr;
        if (TWindow* parent = window->GetParent())
            parent->RemoveChild(window);
        delete window;
    }
}

void CTutorEntity::Save(TXmlNode& element)
{
    // Written apart from the values, as the constructor does not store "id" as one of them.
    // Arrows, areas and the window are not saved: the constructor builds them again from the
    // "state" attribute and the copied children.
    element.AddAttribute("id", id);
    for (const auto& [key, value] : values)
        element.AddAttribute(key, value);
    TXmlNode* child = nullptr;
    definition->RestartChildren();
    while (definition->NextChild(&child))
        CopyElement(*child, element);
}
