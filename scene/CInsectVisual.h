#pragma once
#include <memory>
#include <string>

class CAnimator;
class TXmlNode;

// The visual of a BUTTERFLY or DRAGONFLY scenery entity: an animator of its
// own holding the entity's insects ("butter" or "dragon"), which it updates,
// draws and deletes. The entity forwards clicks to Click.
class CInsectVisual {
public:
    // kind is "butterfly" or "dragonfly" (any other kind makes no insects);
    // the rectangle is the flight area, the layer named by "defModel".
    CInsectVisual(TXmlNode& element, const std::string& kind, int left, int top, int right, int bottom);
    ~CInsectVisual();
    CInsectVisual(const CInsectVisual&) = delete;
    CInsectVisual& operator=(const CInsectVisual&) = delete;

    // A resting spot for every insect of the visual.
    void AddIdleRect(int x0, int y0, int x1, int y1);
    // Scares the first insect when the point lies on its picture; true when it
    // does (the click is handled), also when the insect was flying and ignores it.
    bool Click(int x, int y);
    void Update(float dt);
    void Render();

    CAnimator& GetAnimator() { return *animator; }
    // The model name of this visual's insects: "butter", "dragon", or "" for another kind.
    const std::string& GetInsectName() const { return insectName; }

private:
    std::unique_ptr<CAnimator> animator;
    std::string insectName;
};

// The click test of the insect entities: the first model of that name in the
// animator, hit inside its unscaled picture centred on its sprite's position.
// A hit scares it and answers true; no such insect answers false.
bool ClickInsect(CAnimator& animator, const std::string& modelName, int x, int y);
