/*
 * Chooses between a pointer animated by the engine and the system's own, and keeps the two from
 * showing together once a change has settled. SetCursorMode picks the animator and decides whether
 * the engine draws it; MoveCursor, UpdateCursor and RenderCursor then work on that animator.
 * SyncHardwareCursor separately brings the system pointer in line with the mode. The mode, the
 * current animator and the visibility flags are globals, so they outlive the manager, whose
 * destructor empties the animators.
 */
#include "engine/window/TCursorManager.h"

#include <algorithm>
#include <cstring>

#include "animation/CAnimModel.h"
#include "animation/CAnimator.h"
#include "animation/CHandle.h"
#include "animation/CSpriteAnimModel.h"
#include "engine/assets/TTextureRef.h"
#include "engine/data/TProfileStore.h"
#include "engine/util/EventLog.h"
#include "engine/window/TWindowManager.h"

ISystemCursor* SystemCursor = nullptr;
TCursorManager* CursorManager = nullptr;
// Owns the animators; CursorAnimator only points at one of them, so clearing this map must also
// null that pointer.
std::map<std::string, std::unique_ptr<CAnimator>> CursorAnimators;
std::string CursorMode;
CAnimator* CursorAnimator = nullptr;
bool SoftwareCursorVisible = true;
bool CursorHidden = false;

namespace {
const float kItemBox = 65.0f;
// Four units short of the canvas size on each axis, so a pointer at the far edge keeps a visible
// corner.
const int kMaxCursorX = 1276, kMaxCursorY = 764;

bool HardCursorSetting() { return ProfileStore() && ProfileStore()->GetHardCursor(); }

void ShowSystemCursor(bool show)
{
    if (SystemCursor)
        SystemCursor->ShowCursor(show);
}

CAnimator* FindCursor(const std::string& name)
{
    auto it = CursorAnimators.find(name);
    return it == CursorAnimators.end() ? nullptr : it->second.get();
}
} // namespace

TCursorManager::TCursorManager() = default;

TCursorManager::~TCursorManager()
{
    // The current cursor is one of the animators going now: a later mouse
    // move or frame must not reach it.
    CursorAnimator = nullptr;
    CursorAnimators.clear();
}

void TCursorManager::RegisterCursor(const std::string& file, const std::string& name)
{
    auto animator = std::make_unique<CAnimator>();
    animator->Load(file, false);
    animator->SetAnimation("default");
    if (name == "default") {
        // The top-left corner of the default pointer's picture is its hot spot.
        if (auto* model = SafeCast<CSpriteTransformModel>(animator->GetModel("cursor")))
            model->center.Set(TVec2(0, 0));
    }
    // A name already registered keeps its first animator, and the one just loaded is dropped.
    CursorAnimators.emplace(name, std::move(animator));
}

void TCursorManager::SelectSystemCursor(const std::string& mode)
{
    if (!SystemCursor)
        return;
    if (!HardCursorSetting()) {
        // With the engine drawing the pointers, the system cursor stays on one shape whatever the
        // mode.
        if (SystemCursor->GetCursor() != ISystemCursor::kApp)
            SystemCursor->SetCursor(ISystemCursor::kApp);
        return;
    }
    static const std::pair<const char*, ISystemCursor::EShape> kShapes[] = {
        {"default", ISystemCursor::kArrow}, {"", ISystemCursor::kArrow}, {"six", ISystemCursor::kSix},
        {"hand", ISystemCursor::kHand}, {"lupa", ISystemCursor::kLupa}, {"away", ISystemCursor::kAway},
        {"arrow_down", ISystemCursor::kAwayDown}};
    // A mode outside the table leaves the system shape as it was.
    for (const auto& [name, shape] : kShapes)
        if (mode == name)
            SystemCursor->SetCursor(shape);
}

void TCursorManager::SetCursorMode(const std::string& mode)
{
    // Requests made while hidden are dropped, not remembered: UnhideCursor returns to the mode set
    // before.
    if (CursorHidden)
        return;
    LogEvent("cursor", "%s", mode.c_str());
    if (mode == "none") {
        SoftwareCursorVisible = false;
        // CursorAnimator is left alone, so it still follows the mouse while nothing is drawn.
        CursorMode = "none";
        return;
    }
    SelectSystemCursor(mode);
    // An unknown name changes neither CursorMode nor the animator, though the visibility rule at
    // the end still applies.
    if (CAnimator* next = FindCursor(mode)) {
        SoftwareCursorVisible = true;
        // The old animator is looked up before CursorMode is overwritten, and put back to its
        // default animation for its next use.
        if (CAnimator* old = CursorMode.empty() || CursorMode == "none" ? nullptr : FindCursor(CursorMode))
            if (old->GetCurrentAnimationName() != "default")
                old->RunAnimation("default");
        CursorMode = mode;
        CursorAnimator = next;
        if (next->GetCurrentAnimationName() != "default")
            next->SetAnimation("default");
        next->Update(0);
        // Places the new pointer at once; otherwise it would stand at its last position until the
        // mouse moved.
        MoveCursor(MousePos.x, MousePos.y);
        // Must come after CursorAnimator is set, because ApplyHeldItem changes the current
        // animator without testing it for null.
        if (mode == "apply")
            ApplyHeldItem();
        UpdateCursor(0);
    }
    // The default pointer is always the system's; with "hardcursor" on only
    // the held item is drawn by the engine.
    if (mode == "default" || (HardCursorSetting() && mode != "apply"))
        SoftwareCursorVisible = false;
}

void TCursorManager::ApplyHeldItem()
{
    SHeldItemPicture item;
    // Sizes of zero or less stop here, which also keeps ItemCursorScale from dividing by zero.
    if (!heldItemSource || !heldItemSource(item) || item.width <= 0 || item.height <= 0)
        return;
    if (CHandle* scale = CursorAnimator->GetHandle("item.scale"))
        if (auto* value = SafeCast<CFloatHandle>(scale))
            value->Set(ItemCursorScale(item.width, item.height));
    // The model "item" draws the held item's own picture: its texture and source rectangle.
    auto* model = item.picture ? SafeCast<CSpriteAnimModel>(CursorAnimator->GetModel("item")) : nullptr;
    if (model) {
        model->SetTexture(item.picture->GetTexture());
        const TRect rect = item.picture->GetRect();
        model->SetSourceRect(rect.left, rect.top, rect.right, rect.bottom);
    }
    if (item.noCursor)
        SoftwareCursorVisible = false;
}

std::string TCursorManager::GetCursorMode() const
{
    // In the remaining case the engine draws nothing and the setting is off, so the answer
    // reflects what the system pointer shows.
    if (SoftwareCursorVisible || CursorMode == "apply" || HardCursorSetting())
        return CursorMode;
    return hardwareCursorShown ? "default" : "none";
}

bool TCursorManager::IsCursorMode(const char* mode) const
{
    // Gives the same answer as comparing GetCursorMode with the name, without building a string.
    const bool own = CursorMode == mode;
    if (SoftwareCursorVisible || CursorMode == "apply")
        return own;
    // The setting is read only when the two possible answers differ.
    const bool shown = std::strcmp(mode, hardwareCursorShown ? "default" : "none") == 0;
    if (own == shown)
        return own;
    return HardCursorSetting() ? own : shown;
}

void TCursorManager::MoveCursor(int x, int y)
{
    if (!CursorAnimator)
        return;
    // Cursor animations name their position handle in one of two ways; one with neither is not
    // moved.
    auto* pos = SafeCast<CVectorHandle>(CursorAnimator->GetHandle("pos.h"));
    if (!pos)
        pos = SafeCast<CVectorHandle>(CursorAnimator->GetHandle("cursor.pos"));
    if (!pos)
        return;
    // Only the upper side is limited; negative coordinates pass through.
    pos->Set(TVec2(static_cast<float>(std::min(x, kMaxCursorX)), static_cast<float>(std::min(y, kMaxCursorY))));
    CursorAnimator->UpdateModels(0);
    CursorAnimator->UpdateAnimations(0);
}

void TCursorManager::SyncHardwareCursor()
{
    if (CursorHidden)
        return;
    // The system pointer serves the default mode, and with the setting on every mode except the
    // held item, which the engine draws.
    const bool want = CursorMode == "default" || (HardCursorSetting() && CursorMode != "apply");
    if (want == hardwareCursorShown)
        return;
    // A difference found with no change pending only sets the flag; a later call that still finds
    // one makes the switch. A mode that lasts for a single call therefore need not make the
    // pointer flicker.
    if (!cursorSyncPending) {
        cursorSyncPending = true;
        return;
    }
    cursorSyncPending = false;
    ShowSystemCursor(want);
    hardwareCursorShown = want;
}

void TCursorManager::HideCursor()
{
    // Set apart from SoftwareCursorVisible, so that unhiding restores the engine's pointer as it
    // was.
    CursorHidden = true;
    if (hardwareCursorShown) {
        ShowSystemCursor(false);
        hardwareCursorShown = false;
    }
}

void TCursorManager::UnhideCursor()
{
    CursorHidden = false;
    if ((CursorMode == "default" || HardCursorSetting()) && !hardwareCursorShown) {
        ShowSystemCursor(true);
        hardwareCursorShown = true;
    }
}

void TCursorManager::UpdateCursor(float dt)
{
    if (SoftwareCursorVisible && !CursorHidden && CursorAnimator)
        CursorAnimator->Update(dt);
}

void TCursorManager::RenderCursor()
{
    if (SoftwareCursorVisible && !CursorHidden && CursorAnimator)
        CursorAnimator->Render();
}

void CreateCursorManager()
{
    if (!CursorManager)
        CursorManager = new TCursorManager();
}

void DestroyCursorManager()
{
    // The destructor also nulls CursorAnimator, so later calls that test it do nothing.
    delete CursorManager;
    CursorManager = nullptr;
}

bool IsCursorHidden() { return CursorHidden; }

float ItemCursorScale(int width, int height)
{
    // The tighter side decides: 130 × 65 gives 0.5. A 32 × 32 item would give about 2.03 and is
    // held at 1, so small items are never enlarged.
    const float s = std::min(kItemBox / static_cast<float>(width), kItemBox / static_cast<float>(height));
    return s > 1.0f ? 1.0f : s;
}
