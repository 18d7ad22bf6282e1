#pragma once
#include <memory>
#include <string>

#include "animation/CAnimModel.h"

class TSoundInstance;

// An animator model (type "sound") that plays one sound as its "state" handle
// says: 0 stop, 1 or 4 play, 2 pause; other values leave it as it is. Events
// and keyframe functions on "state" thus play sounds in step with the picture.
class CSoundModel : public CAnimModel {
    QM_CLASS(CSoundModel, CAnimModel)
public:
    CSoundModel(CAnimator* owner, const std::string& name);
    ~CSoundModel() override;

    void LoadBinary(SBinary&) override {}
    // "state" (truncated to an integer) and "file".
    void LoadXml(TXmlNode& node) override;
    void Render() override {}
    void Update(float dt) override;
    std::string GetClassName() const { return "CSoundModel"; }

    // A new instance of the named sound; a name that opens no file gives one that plays nothing.
    void SetFile(const std::string& file);
    void Play() { state.Set(1); }
    void Pause() { state.Set(2); }
    void Stop() { state.Set(0); }
    void PlayAgain() { state.Set(4); }
    void StopIfPlaying()
    {
        if (state.Get() == 1)
            state.Set(0);
    }

    TSoundInstance* GetInstance() const { return instance.get(); }

    CFloatHandle state;

private:
    std::unique_ptr<TSoundInstance> instance;
};
