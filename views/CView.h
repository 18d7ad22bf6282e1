#pragma once
#include <memory>
#include <string>

#include "engine/util/TSafePointer.h"
#include "views/IView.h"

class CEntity;
class CVisual;

// The view read from a VIEW element (or from the element an earlier save
// wrote). So far it reads its name, type, rectangle, properties, picture,
// script, FLAGS and its ENTITY children (through the entity factory, with
// their visuals, scripts and levels), offers presses and moves to its
// entities from the topmost down, and saves its properties, script and
// persistent entities. Links, the background and animator, the other entity
// kinds, the wrong-apply remark, cursors, hints and probes come with the views.
class CView : public IView {
    QM_CLASS(CView, IView)
public:
    CView(TXmlNode& element, CQuest* quest);
    // Tells the quest the view is gone.
    ~CView() override;

    // One press per frame, offered to the entities from the topmost down until one takes it.
    bool OnMouseDown(int x, int y) override;
    // True only for a "base" view: a close-up lets the release pass on.
    bool OnMouseUp(int x, int y) override;
    // The held item follows the mouse; active entities get their hover test, topmost first.
    bool OnMouseMove(int x, int y) override;
    void AddEffect(CBaseEffect* effect, bool local) override;
    // Makes the entity of an element and appends it (unsorted); tags not known yet make nothing.
    void CreateEntity(TXmlNode& element) override;
    void Load(TXmlNode& element) override;
    std::string GetKind() override { return kind; }
    void Save(TXmlNode& element) override;
    CBaseEntity* GetHandItem() override;
    // The script's "OnClose", then every local effect is cut short (OnFinish) and deleted.
    void OnClose() override;

    // Gives a visual the picture, level, position and size of a named layer:
    // "asset!layer" takes the layer from that picture of the quest (the icon
    // sheet when the quest has no such picture).
    void BindLayerVisual(const std::string& layerName, const std::string& modelName, CVisual* visual);
    // "base", "child" or another type.
    const std::string& GetType() const { return type; }
    // The quest is deleting itself: the view no longer reports to it.
    void ForgetQuest() { quest = nullptr; }

protected:
    std::string type;
    std::string kind = "VIEW";
    TSafePointer<CBaseEntity*> hoveredEntity;

private:
    // The visual of an ENTITY-group element (Load's factory).
    std::unique_ptr<CVisual> ReadEntityVisual(TXmlNode& element, const std::string& id);
    void ReadVisualElement(TXmlNode& visualElement, CVisual& visual);
    // The last SCRIPT child's text, prefixed with myId and myView unless it holds
    // "myId=" already, and its one-state holder; nothing without a SCRIPT child.
    void GiveScript(CEntity& entity, TXmlNode& element);
    // What the factory does with every entity it appended: effect, animation, fast forward.
    void FinishEntity(CEntity& entity);
};
