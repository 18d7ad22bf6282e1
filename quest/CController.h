#pragma once
#include "engine/util/ICallBack.h"
#include "engine/util/TSafePointer.h"

class CBaseEntity;
class CQuest;

// The animation-event controller: hooked into the 3-D model "anim" of an
// animated entity (AttachController), which owns it and calls it for every
// mesh object it draws. When the object "propusc" is drawn, the guide
// character "_professor" and the second character "_brunkelt" are turned by
// the driving entity "_controller"'s animator floats "degree1" and "degree2"
// and drawn right there, so they sit inside the model's drawing order.
class CController : public ICallBack {
public:
    // The three entities are looked up once, through the scene.
    explicit CController(CQuest* scene);

    // sender: the CDynMeshObject just drawn.
    void OnEvent(void* sender) override;

private:
    CQuest* quest = nullptr;
    TSafePointer<CBaseEntity*> professor;
    TSafePointer<CBaseEntity*> second;
    TSafePointer<CBaseEntity*> driver;
};
