#pragma once
#include <string>
#include <vector>

#include "scene/entities/CAnimEntity.h"

struct TLayerItem;

// One state of an animated entity: the animation of that name (mesh
// entities), or the cross-fade from its start layer to its finish layer
// (layered entities).
struct AnimStateDef {
    std::string name;
    std::string start_layer;
    std::string finish_layer;
    float speed = 1.0f;  // > 0
    bool loop = false;
};

// The entity of an "ANIM" element: a door that opens, a machine that turns, a
// picture that changes, as a list of named states. Mesh entities (a
// CMaxVisual) play the states as animations of their dynamic object; layered
// entities (a CVisual with the cross-fade animator) cross-fade the sprite
// "entity" showing a state's start layer into the sprite "finish" showing its
// finish layer, and move on to the next state by themselves unless "auto" is
// "false" ("cycle" "true" goes round). Made and owned by the view.
class CComplexAnimEntity : public CAnimEntity {
    QM_CLASS(CComplexAnimEntity, CAnimEntity)
public:
    // Reads the element (ENTRY children are made in the view and attached),
    // then restores the saved play state and the glow.
    CComplexAnimEntity(TXmlNode& element, IView* owner, CVisual* visual);

    // Refuses a call whose first argument names an entity already applied here.
    bool CallScript(const std::string& name, const std::string& first, const std::string& second) override;
    void Update(float dt) override;
    // Between states nothing moves: the visual is updated only while a state
    // plays. At rest also needs no child effect and no glow fading or pulsing.
    bool IsAtRest() override;
    void SetValue(const std::string& key, const std::string& value) override;
    void Save(TXmlNode& element) override;

    bool IsAnimating() override;
    void BeginAnimation() override;
    // An empty name plays the state after the current one.
    void PlayAnimation(const std::string& name) override;
    void StopLoop(bool finish) override;
    void OnAnimationFinished() override;
    void FinishNow() override;
    void ReverseAnimation(const std::string& name) override;
    void LoadLight(TXmlNode& element) override;
    void RestoreAnimation() override;
    bool CanBreak() override;
    void RenderSnapshot(TSafePointer<TTexture*>& texture, TRect& rect, TVec2& centre,
                        const std::string& objectName) override;

    // Mesh entities: shows ("true") or hides the mesh objects of that name and
    // keeps the choice in the value "_" + object.
    void SetObjectVisible(const std::string& object, const std::string& flag);
    // Layered entities: stops the cross-fade where it is and shows the start picture only.
    void ResetFade();
    // Layered entities: times the cross-fade (nothing unless speed > 0).
    void SetFadeSpeed(float speed);
    const AnimStateDef* FindState(const std::string& name) const;
    // Shows a layer of the view's picture in a sprite model of the visual.
    void ShowLayer(const TLayerItem& layer, const std::string& model);

    bool IsDynamic() const { return dynamic; }
    const std::vector<AnimStateDef>& GetStates() const { return states; }

private:
    void ReadEntry(TXmlNode& entry);
    void ReadState(TXmlNode& state, float defaultSpeed, const std::string& defaultLayer);
    // ShowLayer by layer name; false when the view's picture has no such layer.
    bool ShowLayerNamed(const std::string& layerName, const std::string& model);
    // Layered end of a state: the finish picture, "OnComplete", the next state.
    void FinishLayeredState();
    // The view hovers again for the changed picture, unless something covers it.
    void RefreshOwnerHover();

    bool dynamic = false;
    std::vector<AnimStateDef> states;
};
