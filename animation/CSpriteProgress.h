#pragma once
#include <string>

#include "animation/CSpriteAnimModel.h"
#include "engine/util/TMath.h"

// A sprite model that shows only the fraction "degree" (0 to 1) of its
// picture: horizontal bars grow from the left, vertical ones from the bottom,
// and the shown part stays where it lies in the whole picture. Dialogs make one
// for every layer whose name begins with '!'.
class CSpriteProgress : public CSpriteAnimModel {
    QM_CLASS(CSpriteProgress, CSpriteAnimModel)
public:
    CSpriteProgress(CAnimator* owner, const std::string& name, bool vertical);
    ~CSpriteProgress() override;

    void LoadXml(TXmlNode& node) override;
    void Update(float dt) override;
    bool IsAtRest() const override;

    // Takes the sprite's present picture as the whole bar; call it once the
    // texture and any source rectangle are set.
    void CaptureFullRect();

    TRect fullRect;
    bool vertical = false;
    CFloatHandle degree;

private:
    // What an update depends on and what it left: the handles' versions, the
    // whole bar, the picture, and the sprite's fields as it set them. While
    // all stay, an update would leave the sprite just the same again.
    struct SUpdated {
        unsigned versions[6] = {};
        TRect fullRect, source;
        const TTexture* texture = nullptr;
        int flags = 0;
        uint32_t color = 0;
        float fields[8] = {};
        bool valid = false;
    };
    void ReadState(SUpdated& out) const;
    // Nothing it reads or wrote has changed since the last update: the next one is skipped.
    bool Unchanged() const;
    // The update itself: the plain sprite's copy of the handles, then the bar's part.
    void UpdateBar(float dt);
    SUpdated updated;
};
