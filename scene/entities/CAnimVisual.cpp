/*
 * Builds mesh models from XML elements and implements the play interface for two kinds of visual.
 * AddDynamicModel describes an element as a MODEL node and has a new CDynamicObject in the
 * animator load it. CMaxVisual passes its play operations through AnyDynamic, whose callback
 * answers true to stop and false to go on to the next object. CPngVisual instead derives its play
 * state from one float of the animator.
 */
#include "scene/entities/CAnimVisual.h"

#include <cmath>

#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/StringUtil.h"
#include "engine/util/TMath.h"
#include "scene/dynamic/CDynamicObject.h"

// A speed from data may be tiny or not a number: the frame time saturates.
int FrameTimeOfSpeed(float speed) { return TruncToInt(33.0f / speed); }

float ReadAnimSpeed(const std::string& id, const std::string& text)
{
    return static_cast<float>(ReadPositive("entity", id, "speed", text, kSpeedRange, 1));
}

void CVisual::AddDynamicModel(TXmlNode& element)
{
    if (!animator)
        NewAnimator();
    auto* object = new CDynamicObject(animator.get(), "anim");
    animator->AddModelBack(object);
    // The model description the object reads: the element's file and timing.
    TXmlNode model("MODEL");
    model.AddAttribute("script", element.GetAttribute("script"));
    // Without a speed the object keeps the pace of its file.
    const std::string speed = element.GetAttribute("speed");
    // The factor becomes whole milliseconds per frame: speed 2 gives 33 / 2 = 16.5, cut to 16, and
    // speed 0.5 gives 66.
    if (!speed.empty())
        model.AddIntAttribute("anim_speed", FrameTimeOfSpeed(ReadAnimSpeed(element.GetAttribute("id"), speed)));
    model.AddAttribute("interpol", element.GetAttribute("interpol") == "true" ? "true" : "false");
    const std::string trans = element.GetAttribute("trans");
    if (!trans.empty())
        model.AddAttribute("trans", trans);
    model.Flush();
    object->LoadXml(model);
    Update(0);
}

// ---- CMaxVisual ----

template <class F>
bool CMaxVisual::AnyDynamic(F f) const
{
    // Without an animator the answer is false, so hit tests miss and IsLooping denies a loop.
    if (!animator)
        return false;
    for (int i = 0; i < animator->GetModelCount(); ++i)
        if (auto* object = SafeCast<CDynamicObject>(animator->GetModelAt(i)))
            if (f(*object))
                return true;
    return false;
}

bool CMaxVisual::HitTestPixel(const TPoint& point)
{
    return AnyDynamic([&point](CDynamicObject& o) { return o.HitTest(point); });
}

bool CMaxVisual::HitTestBox(const TPoint& point)
{
    bool hit = false;
    AnyDynamic([&](CDynamicObject& o) {
        TRect r = o.GetBounds("", true);
        hit = r.left <= point.x && point.x < r.right && r.top <= point.y && point.y < r.bottom;
        return true;  // only the first object counts
    });
    return hit;
}

bool CMaxVisual::IsPlaying()
{
    // Every object is asked: each one at its end re-arms its frame timer.
    bool playing = false;
    AnyDynamic([&playing](CDynamicObject& o) {
        // CheckPlaying stands left of the ||, so it is called even when an earlier object has
        // already answered true.
        playing = o.CheckPlaying() || playing;
        return false;
    });
    return playing;
}

void CMaxVisual::PlayDynAnimation(const std::string& name, bool hold)
{
    // The comma operator drops the result of the call and answers false, so the walk reaches every
    // object.
    AnyDynamic([&](CDynamicObject& o) { return o.StartAnimation(name, hold), false; });
}

void CMaxVisual::FinishAnimation()
{
    AnyDynamic([](CDynamicObject& o) { return o.FinishAnimation(), false; });
}

bool CMaxVisual::IsLooping()
{
    return AnyDynamic([](CDynamicObject& o) {
        const CDynAnimation* a = o.GetCurrentAnimation();
        // A loop that was told to stop no longer counts as looping, so CAnimEntity may replace or
        // finish it like a one-shot animation.
        return a && a->loop && !a->stopLoop;
    });
}

void CMaxVisual::StopLoop()
{
    AnyDynamic([](CDynamicObject& o) {
        const CDynAnimation* a = o.GetCurrentAnimation();
        if (a && a->loop)
            o.StopLoop();
        return false;
    });
}

std::string CMaxVisual::GetAnimationName()
{
    std::string name;
    AnyDynamic([&name](CDynamicObject& o) {
        if (const CDynAnimation* a = o.GetCurrentAnimation())
            name = a->name;
        // Stops at the first object even when it has no current animation; the name is then empty.
        return true;
    });
    return name;
}

// The test is written as !(speed > 0) because a NaN fails every comparison and is turned away
// together with zero and negative speeds.
void CMaxVisual::SetSpeed(float speed)
{
    // A zero speed would make the frame time infinite.
    if (!(speed > 0))
        return;
    const int ms = FrameTimeOfSpeed(speed);
    AnyDynamic([ms](CDynamicObject& o) { return o.SetAnimSpeed(ms), false; });
}

void CMaxVisual::SetReverse(bool flag)
{
    AnyDynamic([flag](CDynamicObject& o) { return o.SetReverse(flag), false; });
}

void CMaxVisual::ShowObject(const std::string& name, bool show)
{
    AnyDynamic([&](CDynamicObject& o) {
        if (show)
            o.ShowObject(name);
        else
            o.HideObject(name);
        return false;
    });
}

CDynamicObject* CMaxVisual::FindDynamic(const std::string& name) const
{
    return animator ? SafeCast<CDynamicObject>(animator->GetModel(name)) : nullptr;
}

// ---- CPngVisual ----

CPngVisual::CPngVisual() { ResetAnimator(); }

bool CPngVisual::IsPlaying()
{
    // The fraction is cut off, so states from 1 up to but not including 2 count as playing: 1.9
    // plays, 0.99 does not.
    return animator && static_cast<int>(std::trunc(animator->GetFloat("entity.state"))) == 1;
}

void CPngVisual::FinishAnimation()
{
    if (!animator)
        return;
    SetFloat("entity.state", 1.0f);
    Update(0);
    // The limit allows 1000 steps of 0.1 s, that is 100 s of animation time, all run within this
    // call.
    for (int i = 0; i < kMaxFinishSteps && IsPlaying(); ++i)
        Update(0.1f);
}
