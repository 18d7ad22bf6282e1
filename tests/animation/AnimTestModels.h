#pragma once
#include <string>
#include <vector>

#include "animation/CAnimModel.h"
#include "animation/CAnimator.h"

// A model that records its updates and draws into a shared log.
class TRecordingModel : public CSpriteTransformModel {
public:
    TRecordingModel(CAnimator* owner, const std::string& name, std::vector<std::string>* log = nullptr)
        : CSpriteTransformModel(owner, name), log(log)
    {
    }
    void LoadXml(TXmlNode&) override {}
    void Render() override
    {
        if (log)
            log->push_back("render " + GetName());
    }
    void Update(float) override
    {
        ++updates;
        if (log)
            log->push_back("update " + GetName());
    }
    int updates = 0;
    std::vector<std::string>* log;
};

// A camera-like node: a plain handle named "camera" with pos, scale and angle.
class TTestCamera : public CHandle {
public:
    TTestCamera() : CHandle("camera"), pos("pos"), scale("scale"), angle("angle")
    {
        pos.AttachTo(*this);
        scale.AttachTo(*this);
        angle.AttachTo(*this);
        pos.Set(TVec2(640, 384));
        scale.Set(1);
    }
    ~TTestCamera() override { ForgetChildren(); }
    CVectorHandle pos;
    CFloatHandle scale;
    CFloatHandle angle;
};

// A 1d function on path with keys (t, v) pairs.
inline CAnimFunction1D* AddLine(CAnimator::CAnim& anim, const std::string& name, const std::string& path,
                                std::initializer_list<std::pair<float, float>> keys, bool cycle = false)
{
    auto* f = static_cast<CAnimFunction1D*>(anim.AddFunction(name, "1d"));
    f->SetHandlePath(path);
    for (auto& k : keys)
        f->spline.AddKey(k.first, k.second);
    f->linear = true;
    f->cycle = cycle;
    return f;
}
