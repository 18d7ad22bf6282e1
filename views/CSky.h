#pragma once
#include <string>

#include "animation/CAnimator.h"
#include "scene/entities/CBaseEntity.h"

class IView;
class TXmlNode;
struct TLayerItem;

// The sky of a view ("SKY"): the picture "sky" of the folder "sky/" (with its
// right half "sky+") stretched over one layer rectangle of the view, with the
// models of "sky/sky.xml" (drifting clouds and the like) laid over it. The
// rectangle is never taller than the sky picture is wide; a shorter one
// squeezes the picture and the models' heights. Never clicked.
class CSky : public CBaseEntity {
    QM_CLASS(CSky, CBaseEntity)
public:
    // The area is the layer named by the element's "area".
    CSky(TXmlNode& element, IView* view);
    // The area is that layer of the view's picture (a "_@sky" layer).
    CSky(TLayerItem* layer, IView* view);
    ~CSky() override;

    bool OnClick(int, int) override { return false; }
    void Draw() override;
    void Update(float dt) override;
    int GetLevel() override;
    int GetSubLevel() override { return 0; }
    // The id and every value as attributes.
    void Save(TXmlNode& element) override;

    CAnimator& GetAnimator() { return animator; }
    const TLayerItem* GetArea() const { return area; }
    float GetScale() const { return scale; }

private:
    void Build();

    CAnimator animator;
    TLayerItem* area = nullptr;
    float scale = 1;
};
