#pragma once
// Animated entities for tests: the cross-fade animators, a mesh door with
// three one-shot animations and a looping one, and a room view over both.
#include <string>

#include "scene/entities/CAnimVisual.h"
#include "scene/entities/CComplexAnimEntity.h"
#include "tests/scene/DynTestSupport.h"
#include "tests/scene/SceneTestSupport.h"

// The cross-fade animators the layered entities load: "first" fades the
// sprite "entity" out, "second" (the one the animation waits for) fades "finish" in.
inline std::string CrossFadeXml(float firstEnd, float secondEnd)
{
    return Format(R"(<ANIMATOR><MODEL type="sprite" id="entity"/><MODEL type="sprite" id="finish" trans="0"/>)"
                  R"(<ANIMATION name="fade" active_func="second">)"
                  R"(<FUNC type="1d" name="first" handle="entity.trans" linear="true"><POINT t="0" val="1"/>)"
                  R"(<POINT t="%g" val="0"/></FUNC>)"
                  R"(<FUNC type="1d" name="second" handle="finish.trans" linear="true"><POINT t="0" val="0"/>)"
                  R"(<POINT t="%g" val="1"/></FUNC></ANIMATION></ANIMATOR>)",
                  static_cast<double>(firstEnd), static_cast<double>(secondEnd));
}

// The door: twelve frames, "A", "B" and "C" four frames each, "spin" looping
// over all; a door panel and a lid.
inline std::string DoorDyn()
{
    return "frames 0 11\nanimation A 0 3 0\nanimation B 4 7 0\nanimation C 8 11 0\nanimation spin 0 11 1\n"
           "material 0 dyn/red.png\n" +
           DynQuad("door", 0, 150, 150, 0, 40, 40, 12, 1) + DynQuad("lid", 0, 150, 100, 1, 20, 5, 12, 0);
}

// The room rig with the cross-fade animators and the door written as assets/dyn/door.dyn.
template <class Scene>
struct TAnimRigOf : TRoomRigOf<Scene> {
    TAnimRigOf()
    {
        this->WriteAsset("effects/cross_fade.xml", CrossFadeXml(0.5f, 1.0f));
        this->WriteAsset("effects/cross_fade_instant.xml", CrossFadeXml(0.05f, 0.1f));
        this->render.WritePng("dyn/red.png", 4, 4, [](int, int) { return 0xFF0000FFu; });
        this->WriteAsset("dyn/door.dyn", DynFileBytes(DoorDyn()));
    }

    // The room with the elements given; the animated entity of that id.
    CComplexAnimEntity* Anim(const std::string& children, const std::string& entityId)
    {
        CView* view = this->LoadRoom(children);
        return SafeCast<CComplexAnimEntity>(view->FindEntity(entityId));
    }

    // Updates the view in steps of dt for the seconds given.
    void Run(float seconds, float dt = 0.05f)
    {
        for (float t = 0; t < seconds; t += dt)
            this->quest->GetCurrentView()->Update(dt);
    }

    std::vector<std::string> Hooks(const std::string& function) const
    {
        std::vector<std::string> out;
        for (const std::string& line : this->log)
            if (line.rfind("hook " + function + " ", 0) == 0)
                out.push_back(line);
        return out;
    }
};

// An ANIM element over the door mesh with the states given.
inline std::string DoorElement(const std::string& attributes, const std::string& children)
{
    return R"(<ANIM id="door" script="assets/dyn/door.dyn" )" + attributes + ">" + children +
           R"(<SCRIPT content="function OnComplete(s) return 'true' end function Pick() return 'true' end"/></ANIM>)";
}
