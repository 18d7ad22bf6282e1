#pragma once
#include <memory>

#include "scene/entities/CEntity.h"

class CBaseEffect;
class CHighlight;

// A scene object that glows under the mouse once its value "active" is
// "true" ("ENLIGHT"); a script call that answers true after an item was
// applied on it also starts a shine mark on it.
class CLightEntity : public CEntity {
    QM_CLASS(CLightEntity, CEntity)
public:
    CLightEntity(TXmlNode& element, IView* owner, CVisual* visual);
    ~CLightEntity() override;

    // The glow of the visual's sprite "entity" (which draws it over its own quad).
    void AttachHighlight();
    void SetValue(const std::string& key, const std::string& value) override;
    bool OnHover(int a, int b, int x, int y) override;
    bool CallScript(const std::string& name, const std::string& first, const std::string& second) override;
    void Update(float dt) override;

    CHighlight* GetHighlight() const { return highlight.get(); }

    bool lit = false;
    bool isActive = false;

private:
    std::unique_ptr<CHighlight> highlight;
};
