#pragma once
#include <memory>
#include <string>
#include <vector>

#include "screens/TStoryWindow.h"
#include "ui/dialogs/TDialog.h"
#include "ui/video/TSubtitle.h"

class IQuest;
class Video;

// The full-screen window of a cut-scene: the dialog "dialogs/video_back/" with
// one video, a "skip" label in its top band and timed subtitles. When the
// video ends or is skipped it decides what follows (a story text and a
// follow-up video, the follow-up at once, or the game scene, optionally on
// another view; after "drevo_final" the main menu with the credits) and
// switches there. Shown and closed by the switchers; CurrentVideoWindow while it lives.
class TVideoWindow : public TDialog {
    QM_CLASS(TVideoWindow, TDialog)
public:
    // With a5 not empty, a5 is the target view and a4 the follow-up video;
    // else a4 is the target view and there is no follow-up. The window's name
    // names the story text, the "OnCloseVideo" argument and the final test.
    TVideoWindow(IQuest* quest, const std::string& windowName, const std::string& videoName, const std::string& a4,
                 const std::string& a5);
    // Lets CurrentVideoWindow go only when it is this window: a follow-up
    // window may already have taken it.
    ~TVideoWindow() override;

    void Draw() override;
    void Update(float dt) override;
    // A press in the top band skips; every mouse event is consumed.
    bool OnMouseDown(int x, int y) override;
    bool OnMouseUp(int x, int y) override;
    bool OnMouseMove(int x, int y) override;

    // What follows the video: the next window and the switch to it.
    void OnClosed() override;
    // Starts the video.
    void Play();
    // Stops the video unless a stop is already under way.
    void Skip();
    // Records where play resumes when the game quits now: "cur_view_force" of
    // the player and the OnCloseVideo step queued for that view.
    virtual void SaveOnQuit();
    // True while the last frames play (the stream is ready and has nothing more to decode).
    virtual bool IsPlayingEnd() const;
    // The quit routine's stop: Skip.
    virtual void StopVideo() { Skip(); }

    Video* GetVideo() const { return video.get(); }
    bool IsStarted() const { return started; }
    const std::string& GetTargetView() const { return targetView; }
    const std::string& GetFollowUp() const { return followUp; }
    const std::vector<TSubtitle>& GetSubtitles() const { return subtitles; }
    // The index of the next subtitle to handle.
    size_t GetCurrentSubtitle() const { return current; }
    float GetElapsed() const { return elapsed; }
    TVec2 GetVisibleSize() const { return visible; }
    CAnimator& GetSubtitleAnimator() { return subtitleAnimator; }

private:
    void CreateVideo(const std::string& videoName);
    // The part of the screen the canvas covers, and the skip label 20 units
    // inside its right edge; only when the size changed unless forced.
    void PlaceSkipLabel(bool force);
    void UpdateSubtitles(float dt);
    // The game scene takes over: the target view first when there is one.
    void ReturnToGame();
    // The end of the game: the main menu with the credits.
    void ReturnToMenu();

    std::unique_ptr<Video> video;
    IQuest* quest = nullptr;   // not owned
    std::string targetView;
    std::string followUp;
    bool started = false;
    bool closed = false;
    std::vector<TSubtitle> subtitles;
    size_t current = 0;
    CAnimator subtitleAnimator;
    float elapsed = 0;
    TVec2 visible{0, 0};
};

// The open video window, or null; set by the video window's constructor and
// cleared by its destructor while it still points at that window.
extern TVideoWindow* CurrentVideoWindow;
