#pragma once
#include <string>

#include "engine/window/TWindow.h"

class IQuest;

// The full-screen text between two videos ("effects/story_text.xml"): shown
// just over 12 seconds, then it switches to the follow-up video by itself.
// Shown and closed by the switchers; it takes no input of its own.
class TStoryWindow : public TWindow {
    QM_CLASS(TStoryWindow, TWindow)
public:
    TStoryWindow(IQuest* quest, const std::string& windowName, const std::string& followUp,
                 const std::string& targetView);

    // The animator's text model "text" shows the text.
    void SetText(const std::string& text);
    void Update(float dt) override;
    // As the video window's: resume at the follow-up's OnCloseVideo step.
    virtual void SaveOnQuit();

    float GetTime() const { return time; }
    bool IsSwitched() const { return switched; }
    const std::string& GetFollowUp() const { return followUp; }
    const std::string& GetTargetView() const { return targetView; }

private:
    IQuest* quest = nullptr;   // not owned
    std::string followUp;
    std::string targetView;
    float time = 0;
    bool switched = false;
};

// The resume point of a quit during a cut-scene: the profile value
// "cur_view_force" of the current player becomes the view (targetView, else
// the quest's current view) and that view gets the script text
// "RunGlobal('OnCloseVideo','<name>');" queued (name: followUp, else windowName).
void SaveVideoResumePoint(IQuest* quest, const std::string& windowName, const std::string& followUp,
                          const std::string& targetView);
