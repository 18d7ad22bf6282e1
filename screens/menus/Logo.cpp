#include "screens/menus/Logo.h"

#include "animation/CSpriteAnimModel.h"
#include "engine/assets/PictureProbe.h"
#include "engine/assets/TAssetManager.h"
#include "engine/assets/TAssetMap.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "engine/window/TWindowManager.h"

Logo::Logo()
{
    SetName("logo");
    if (WindowManager)
        WindowManager->Show(this);
    // The pictures are named by the file; they come from the shared map.
    animator.layeredImage = nullptr;
    animator.Load("effects/logo.xml", false);
}

bool Logo::Next()
{
    ++index;
    const std::string name = "logo/" + IntToString(index) + ".png";
    TAssetManager* assets = AssetManager();
    TSafePointer<TTexture*> picture;
    // The end of the numbers is found by asking whether the next picture
    // exists, so a normal run logs no missing picture.
    if (assets && assets->sharedMap && PictureExists(TAssetMap::TexturePath(name)))
        picture = assets->sharedMap->GetTexture(name);
    if (!picture.GetRaw()) {
        LogEvent("view", "close logo after %d picture%s", index - 1, index == 2 ? "" : "s");
        if (WindowManager)
            WindowManager->Close(this);
        return false;
    }
    if (auto* sprite = SafeCast<CSpriteAnimModel>(animator.GetModel("logo")))
        sprite->SetTexture(picture);
    else
        LogErrorOnce("logo: effects/logo.xml has no sprite model \"logo\"");
    animator.SetAnimation("go");
    animator.UpdateModels(0);
    animator.UpdateAnimations(0);
    LogEvent("view", "logo %d", index);
    return true;
}

void Logo::Update(float dt)
{
    animator.UpdateModels(dt);
    animator.UpdateAnimations(dt);
    // IsPlaying also retires an animation whose active function has ended.
    CAnimator::CAnim* current = animator.GetCurrentAnimation();
    if (!current || !current->IsPlaying())
        Next();
}

bool Logo::OnMouseDown(int, int)
{
    LogEvent("view", "close logo on a click");
    if (WindowManager)
        WindowManager->Close(this);
    return true;
}
