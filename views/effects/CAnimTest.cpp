/*
 * Loads one animated object over a folder's picture and keeps a chosen animation running: Play
 * records the name, and Update starts it again once the object stops playing.
 */
#include "views/effects/CAnimTest.h"

#include "engine/assets/TAssetManager.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/util/EventLog.h"
#include "scene/dynamic/CDynamicObject.h"

CAnimTest::CAnimTest(const std::string& folder)
{
    TAssetManager* manager = AssetManager();
    picture = std::make_unique<TLayeredImage>(manager ? manager->sharedMap.get() : nullptr);
    picture->Load(folder);
    animator.layeredImage = picture.get();
    animator.Load("effects/anim_test.xml", false);
    if (CDynamicObject* object = GetObject())
        object->SetAnimSpeed(kFrameMs);
}

// The models go before the picture they may draw from.
CAnimTest::~CAnimTest() { animator.Clear(); }

CDynamicObject* CAnimTest::GetObject() { return SafeCast<CDynamicObject>(animator.GetModel("anim")); }

bool CAnimTest::Play(const std::string& name)
{
    CDynamicObject* object = GetObject();
    if (!object || !object->PlayAnimation(name))
        return false;
    // Stored only after a successful start, so an unknown name leaves the earlier animation
    // repeating.
    playing = name;
    LogEvent("effect", "CAnimTest plays %s", name.c_str());
    return true;
}

void CAnimTest::Draw() { animator.Render(); }

void CAnimTest::Update(float dt)
{
    animator.UpdateModels(dt);
    animator.UpdateAnimations(dt);
    CDynamicObject* object = GetObject();
    // Tested after the models advance, so an animation that ends in this update restarts in it; an
    // empty name means nothing has been played yet.
    if (object && !playing.empty() && !object->CheckPlaying())
        object->PlayAnimation(playing);
}
