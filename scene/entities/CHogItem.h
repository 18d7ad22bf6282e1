#pragma once
#include <string>

#include "engine/util/TSafePointer.h"
#include "scene/entities/CEntity.h"

class TTexture;

// One findable object of a hidden-object scene. It answers script calls only
// while its task ("hog") is the scene's current task and it has not been
// taken ("go"); without a script of its own it gets the default one: a click
// (or, for a tool item, the exact tool applied) starts its "done" animation
// and marks it taken. Found, it draws only its folding picture while an
// effect draws its top parts over the scene; once the fold has played, the
// item starts its flight to the task panel.
class CHogItem : public CEntity {
    QM_CLASS(CHogItem, CEntity)
public:
    // A "HOG" element: "effect" "hide" loads the fold animator
    // "effects/hog.xml"; the view's "click_mode" "full" is taken over; an item
    // without "hog" is made all the same, with a warning.
    CHogItem(TXmlNode& element, IView* owner, CVisual* visual);
    ~CHogItem() override;

    // Filtered: only an item of the current task that is not gone runs its script.
    bool CallScript(const std::string& name, const std::string& first, const std::string& second) override;
    // Found: only the folding picture.
    void Draw() override;
    // The entity's update; then, once "done" has played and the fold has
    // reached state 2, state 3 and the flight starts (once).
    void Update(float dt) override;
    // Without a text the default script is built (a tool item becomes unpickable).
    void SetScript(std::unique_ptr<std::string> text, std::unique_ptr<IScript> holder) override;

    // Found from now on; the done effect joins the quest's effects.
    void MarkFound();
    bool IsFound() const { return found; }
    // The flight's end clears it.
    void SetFound(bool value) { found = value; }
    // The animator's models "part5" and "part4" (the done effect draws them).
    void RenderTopParts();
    // A rectangle of a texture becomes the item's picture, and the item moves to (x, y).
    void ReplaceImage(TSafePointer<TTexture*> texture, int left, int top, int right, int bottom, float x, float y);

    // The default script texts.
    static std::string PickScript(const std::string& id);
    static std::string ToolScript(const std::string& id, const std::string& tool);

private:
    bool found = false;
};
