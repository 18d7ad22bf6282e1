#pragma once
#include <memory>
#include <string>

#include "animation/CSpriteAnimModel.h"

class CHogSpriteModel;
class THogSprite;

// Builds the particle system of a fold: a sprite geometry of the model's
// particle texture, an emitter read from its emitter script and a source on
// the folding picture. The scene folder, which has the particle classes,
// installs it (InstallSceneModels); without one a picture folds without particles.
using THogParticleMaker = std::unique_ptr<CAnimModel> (*)(CHogSpriteModel& model);
void SetHogParticleMaker(THogParticleMaker maker);

// The picture of a hidden-object item. Its owner sets "state" to 1 when the
// item is picked; the picture then folds away as "progress" (driven by an
// animation) goes from 0 to 1, while a particle system sprinkles from it.
class CHogSpriteModel : public CSpriteAnimModel {
    QM_CLASS(CHogSpriteModel, CSpriteAnimModel)
public:
    CHogSpriteModel(CAnimator* owner, const std::string& name);
    ~CHogSpriteModel() override;

    void LoadXml(TXmlNode& node) override;
    void Render() override;
    void Update(float dt) override;
    // The particle system holds no particle (true before the fold starts).
    bool IsParticlesDone() const;
    THogSprite* GetHogSprite() const;

    std::string particleTexture;
    std::string emitterScript;
    CFloatHandle state;
    CFloatHandle progress;
    // Not in the animator's list: this model updates and draws it.
    std::unique_ptr<CAnimModel> particles;

private:
    void StartFold();
};
