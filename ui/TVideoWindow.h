#pragma once
#include "engine/window/TWindow.h"

// The window that plays a cut-scene video over the game.
class TVideoWindow : public TWindow {
    QM_CLASS(TVideoWindow, TWindow)
public:
    // Records in the profile where play resumes when the game quits during the video.
    virtual void SaveOnQuit() {}
    // True while the last frames of the video are playing (the stream is ready
    // and has nothing more to decode).
    virtual bool IsPlayingEnd() const { return false; }
    // Stops the video when a stop has not been requested yet.
    virtual void StopVideo() {}
};

// The open video window, or null; set and cleared by the video window itself.
extern TVideoWindow* CurrentVideoWindow;

// The window that shows a text between scenes.
class TStoryWindow : public TWindow {
    QM_CLASS(TStoryWindow, TWindow)
public:
    virtual void SaveOnQuit() {}
};
