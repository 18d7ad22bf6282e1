#pragma once
#include "engine/window/TWindow.h"

class CDynamicObject;
class IQuest;
class TLayeredImage;

// The expert mode's penalty for random clicking: a full-screen mesh animation
// ("anim" of "dialogs/punishment/animator.xml") during which the cursor is
// hidden and mouse input is dropped. The game scene's HUD bar owns one, starts
// it and shows it through the window manager; it hides itself (without being
// deleted) when the animation ends, ready for the next penalty.
class CPunishment : public TWindow {
    QM_CLASS(CPunishment, TWindow)
public:
    // quest: the scene whose sound "punish" plays (not owned; may be null).
    explicit CPunishment(IQuest* quest);
    ~CPunishment() override;

    // Plays "punish", starts "default" of "anim" from its first frame, hides
    // the cursor and the mesh objects that the animation reveals. The caller
    // then shows the window.
    void Start();

    void Update(float dt) override;
    // Whatever input still arrives is swallowed.
    bool OnMouseDown(int x, int y) override;
    bool OnMouseMove(int x, int y) override;

    // The model "anim", null when the animator file has none.
    CDynamicObject* GetAnimation();

private:
    IQuest* quest;                  // not owned
    TLayeredImage* image = nullptr; // owned by the asset manager
};
