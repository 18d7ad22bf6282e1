/*
 * Runs a penalty animation with the cursor hidden, then gives the cursor back and hides the
 * window. Start has to come before the window is shown: it rewinds the animation whose end Update
 * waits for. The same object serves again and again, so Start also resets what the last run left
 * behind.
 */
#include "screens/menus/CPunishment.h"

#include "engine/assets/TAssetManager.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/window/TCursorManager.h"
#include "engine/window/TWindowManager.h"
#include "scene/dynamic/CDynamicObject.h"
#include "ui/IQuest.h"

namespace {
// The mesh objects the animation reveals as it plays.
const char* const kRevealedObjects[] = {"fill_purple", "hallo", "fill_pink"};
} // namespace

CPunishment::CPunishment(IQuest* owner) : quest(owner)
{
    SetName("punishment");
    if (AssetManager())
        image = AssetManager()->GetLayers("dialogs/punishment/");
    animator.layeredImage = image;
    animator.Load("dialogs/punishment/animator.xml", false);
    if (!GetAnimation())
        LogError("punishment: dialogs/punishment/animator.xml has no dynamic object \"anim\"");
}

CPunishment::~CPunishment() = default;

CDynamicObject* CPunishment::GetAnimation() { return SafeCast<CDynamicObject>(animator.GetModel("anim")); }

void CPunishment::Start()
{
    if (quest)
        quest->PlaySound("punish");
    CDynamicObject* anim = GetAnimation();
    if (anim) {
        anim->PlayAnimation("default");
        // The last penalty's end leaves a frame step on the timer; the whole
        // animation plays again, its first frame included.
        anim->frameTimer = 0;
    }
    if (CursorManager)
        CursorManager->HideCursor();
    else
        CursorHidden = true;
    // The last run left these objects visible, so they are hidden again at each start.
    if (anim)
        for (const char* object : kRevealedObjects)
            anim->HideObject(object);
    LogEvent("view", "open punishment");
}

void CPunishment::Update(float dt)
{
    animator.UpdateModels(dt);
    animator.UpdateAnimations(dt);
    CDynamicObject* anim = GetAnimation();
    // Without the animation the first update falls through and ends the penalty, so the cursor
    // does not stay hidden.
    if (anim && anim->CheckPlaying())
        return;
    if (CursorManager) {
        CursorManager->UnhideCursor();
        CursorManager->SetCursorMode("default");
    } else {
        CursorHidden = false;
    }
    LogEvent("view", "close punishment");
    // Hidden rather than closed, because the owner starts this same window again.
    if (WindowManager)
        WindowManager->Hide(this);
}

bool CPunishment::OnMouseDown(int, int) { return true; }

bool CPunishment::OnMouseMove(int, int) { return true; }
