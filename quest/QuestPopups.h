#pragma once

class CView;
class TWindow;

// What the game scene needs of its close-up popups (the view faders of the
// screen changes): the view a popup holds and its own close. Until the view
// fader comes no window is a popup: the first answers null and the second
// does nothing.

// The view a popup window shows; null when the window is no popup or its view has died.
CView* PopupViewOf(TWindow* window);
// Closes the popup through its own close operation (it is deleted later by the window manager).
void ClosePopup(TWindow* window);
