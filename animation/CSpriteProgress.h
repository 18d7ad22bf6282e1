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

    // Takes the sprite's present picture as the whole bar; call it once the
    // texture and any source rectangle are set.
    void CaptureFullRect();

    TRect fullRect;
    bool vertical = false;
    CFloatHandle degree;
};
