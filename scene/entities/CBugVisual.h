#pragma once
#include <string>
#include <vector>

#include "engine/util/TMath.h"
#include "scene/entities/CVisual.h"

class CEntity;
class IView;
class TXmlNode;
struct TLayerItem;

// The visual of a BUG scenery entity: a crawling creature (the sprite
// "entity") that walks along a path of layers of the view's picture at 100
// units a second times its size, turning its head the way it goes, and that
// stands still, faded out, for 5 to 30 seconds each time it passes its start
// (and, on a path that walks back, its turning point).
class CBugVisual : public CVisual {
    QM_CLASS(CBugVisual, CVisual)
public:
    // After SetLayers and ResetAnimator: the sprite takes the texture and the
    // path is the layers name_0, name_1, ... of the picture (a name with '*'
    // after its first character walks back the same way). False, with one
    // line on standard error, for fewer than two path layers: nothing to walk.
    bool Load(const std::string& name, const std::string& texture);
    void Update(float dt) override;

    TVec2 lastPos;
    float baseScale = 0;
    float pathEndTime = 0;
    float travelled = 0;
    float restartTime = 0;
    float pauseLeft = 0;
    // The time of the turning point; 0 on a plain loop.
    float turnTime = 0;

private:
    // The list of layers walked: the path, its way back, and the closing steps.
    std::vector<const TLayerItem*> WalkedLayers(const std::vector<const TLayerItem*>& path, bool walksBack) const;
    void BuildStart(const std::vector<const TLayerItem*>& walk, const TLayerItem* turningPoint, float firstHeight);
    // Advances the animator until the bug has covered its distance of this update.
    float Crawl(float dt);
};

// The animation file a BUG entity's id asks for: the id up to its first "_"
// when that lies after the first character, else "strekoza", with ".apng".
std::string BugAnimationFile(const std::string& id);

// The view factory's BUG row: a CEntity of kind "BUG" whose bug visual walks
// the view's picture, at the level of the layer "_@bug_" + id. Null, with one
// line on standard error, when its path has fewer than two layers. The
// caller appends it.
CEntity* MakeBugEntity(TXmlNode& element, IView* view, const TLayerItem& bugLayer);
