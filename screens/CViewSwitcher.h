#pragma once
#include <string>

#include "screens/CWindowSwitcher.h"

class CView;
class TVideoWindow;

// Where a zoom into a passage ends: the picture's scale and the centre the
// canvas centre (640, 384) moves to.
struct SZoomStart {
    float scale = 1;
    TVec2 end{640, 384};
};

// The zoom that brings a layer (screen units) to fill the screen, limited to
// 1.3 and kept covering the canvas. screen is the display size (windowed or
// full screen), capped at the canvas.
SZoomStart ComputeZoomStart(const TRect& layer, TVec2 screen);

// The location switch of the game scene: a capture of the scene zooms into the
// passage the player clicked ("start", when the layer is found) or cross-fades
// ("switch"), the scene moves to the target view behind it, is captured again
// and "end" plays. A location that starts a video hands over to the video
// window at once. Started by the quest's OpenView for a location view.
class CViewSwitcher : public CWindowSwitcher<IQuest, IQuest> {
public:
    CViewSwitcher(IQuest* quest, const std::string& targetViewName, const std::string& layerName);
    void Update(float dt) override;

    const std::string& GetTargetViewName() const { return TargetViewName; }
    TVideoWindow* GetVideoTakeover() const { return VideoTakeover; }
    // The zoom computed at construction; false without a zoom target.
    bool HasZoom() const { return hasZoom; }
    const SZoomStart& GetZoom() const { return zoom; }

protected:
    // For the flash switch, which sets its own transition.
    struct STransition {
        const char* effectsFile;
    };
    CViewSwitcher(IQuest* quest, const std::string& targetViewName, STransition transition);
    // The old scene, close-ups included, into "fader1"/"fader2".
    void CaptureScene(bool drawScene);
    // Leaves the current view and loads the target (the whole quest saved, or
    // each unloaded view's state for the flash switch).
    void MoveToTarget(bool saveViewsOnly);
    // The layer to zoom into, in screen units; false when there is none.
    bool FindZoomTarget(const std::string& layerName, TRect& out) const;
    void StartZoom(const TRect& layer);

    std::string TargetViewName;
    TVideoWindow* VideoTakeover = nullptr;   // not owned
    SZoomStart zoom;
    bool hasZoom = false;
    bool moved = false;
};

// The flash switch of the game scene ("effects/shot_switcher.xml"): the
// sound "flash_tree" plays once, then "switch" and "end". Started by the
// quest's OpenViewShot.
class CShotSwitcher : public CViewSwitcher {
public:
    CShotSwitcher(IQuest* quest, const std::string& targetViewName);
    void Update(float dt) override;
};

// Brings the scene to a view: found among the loaded views, else made from its
// definition; it becomes the current view, a child of the scene. Null when the
// scene neither holds nor defines it.
IView* ShowSceneView(IQuest& quest, const std::string& viewName);
