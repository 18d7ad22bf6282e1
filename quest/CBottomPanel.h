#pragma once

// The HUD bar at the bottom of the game scene. So far only the mouse entry
// points that the panels forward their events to: they take nothing until
// the bar itself (buttons, hint flask, journal) is built on them.
class CBottomPanel {
public:
    // Canvas points; true when the bar took the event.
    bool OnMouseDown(int x, int y);
    bool OnMouseUp(int x, int y);
    bool OnMouseMove(int x, int y);
};
