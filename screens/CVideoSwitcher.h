#pragma once
#include <string>
#include <type_traits>

#include "engine/audio/CMusicPlayer.h"
#include "screens/CWindowSwitcher.h"
#include "screens/TVideoWindow.h"

// Runs the steps of a switch out of a finished video: the quest's
// "OnCloseVideo" with the window name, then up to two open close-ups closed
// (a puzzle's rules leave with its close-up).
void RunCloseVideoStep(const std::string& windowName);

// The switch into, out of and between videos ("effects/video_switcher.xml",
// captures "fader1"/"fader2"): from is closed when it is a video or a story
// window, else (the game scene) hidden with all music stopped. When "start"
// has played, a video's OnCloseVideo step runs and to is captured; when "end"
// has played, to is shown: a video starts, the game scene restores its music
// and runs its queue 0.
template <class From, class To>
class CVideoSwitcher : public CWindowSwitcher<From, To> {
    using Base = CWindowSwitcher<From, To>;
    static constexpr bool kFromVideo = std::is_same_v<From, TVideoWindow>;
    static constexpr bool kClosesFrom = kFromVideo || std::is_same_v<From, TStoryWindow>;

public:
    CVideoSwitcher(From* from, To* to)
    {
        this->SetName("video_switcher");
        this->FromWindow = from;
        this->ToWindow = to;
        CreateSwitcherTextures(this->captures, true);
        this->LoadAnimator("effects/video_switcher.xml", nullptr);
        if (WindowManager)
            WindowManager->Switch(this, from, kClosesFrom);
        this->Capture(from);
        if constexpr (std::is_base_of_v<IQuest, From>)
            if (MusicPlayer())
                MusicPlayer()->StopAll();
        this->animator.SetAnimation("start");
        this->UpdateAnimator(0);
        if constexpr (kFromVideo)
            closeVideoName = from ? from->GetName() : std::string();
        this->UpdateAnimator(0);
        LogEvent("switch", "video start %s -> %s", from ? from->GetName().c_str() : "",
                 to ? to->GetName().c_str() : "");
    }

    void Update(float dt) override
    {
        this->UpdateAnimator(dt);
        if (this->Ended("start")) {
            if (!closeVideoName.empty())
                RunCloseVideoStep(closeVideoName);
            this->Capture(this->ToWindow);
            this->StartSecondHalf();
        } else if (this->Ended("end")) {
            Finish();
        }
    }

private:
    void Finish()
    {
        To* to = this->ToWindow;
        if (WindowManager) {
            WindowManager->Show(to);
            WindowManager->Close(this);
        }
        LogEvent("switch", "video end %s", to ? to->GetName().c_str() : "");
        if constexpr (std::is_same_v<To, TVideoWindow>) {
            if (to)
                to->Play();
        } else {
            if (to) {
                to->RestoreMusic();
                to->ProcessEvents(0);
            }
        }
    }

    std::string closeVideoName;
};
