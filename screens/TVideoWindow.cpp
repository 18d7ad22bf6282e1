#include "screens/TVideoWindow.h"

#include <algorithm>

#include "engine/app/IGameFlow.h"
#include "engine/app/TDisplay.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/TProfileStore.h"
#include "engine/data/TStringTable.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlSource.h"
#include "engine/render/TRender.h"
#include "engine/text/CText.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/window/TCursorManager.h"
#include "engine/window/TWindowManager.h"
#include "screens/CVideoSwitcher.h"
#include "screens/CViewSwitcher.h"
#include "screens/TViewFader.h"
#include "ui/IQuest.h"
#include "ui/TQuestEvent.h"
#include "ui/video/TVideoStream.h"
#include "ui/video/Video.h"
#include "views/CView.h"

TVideoWindow* CurrentVideoWindow = nullptr;

namespace {
// A press above this line skips the video.
constexpr int kSkipBand = 55;
// The skip label stands this far inside the right edge of the visible area.
constexpr float kSkipMargin = 20;
// The video that ends the game.
const char* const kFinalVideo = "drevo_final";
} // namespace

TVideoWindow::TVideoWindow(IQuest* quest_, const std::string& windowName, const std::string& videoName,
                           const std::string& a4, const std::string& a5)
    : TDialog("dialogs/video_back/")
{
    CurrentVideoWindow = this;
    if (!a5.empty()) {
        targetView = a5;
        followUp = a4;
    } else {
        targetView = a4;
    }
    quest = quest_;
    SetName(windowName);
    CreateVideo(videoName);
    SetText("_$skip", "skip", false, false, "questtalk");
    SetRect(TRect(0, 0, 1280, 768));
    TXmlNode root;
    LoadXmlNode("video/subtitles.xml", root);
    ReadSubtitles(root, videoName, subtitles);
    current = 0;
    subtitleAnimator.layeredImage = nullptr;
    subtitleAnimator.Load("effects/subtitles.xml", false);
    Update(0);
    PlaceSkipLabel(true);
    Update(0);
    LogEvent("film", "window %s plays %s (%zu subtitles)", windowName.c_str(), videoName.c_str(), subtitles.size());
}

TVideoWindow::~TVideoWindow()
{
    // The model's thread is joined before the stream goes (Video's destructor).
    video.reset();
    if (CurrentVideoWindow == this)
        CurrentVideoWindow = nullptr;
}

void TVideoWindow::CreateVideo(const std::string& videoName)
{
    video = std::make_unique<Video>(&animator, "video");
    video->SetVideo(videoName);
}

void TVideoWindow::PlaceSkipLabel(bool force)
{
    // The screen the game draws on now: the mode the setting "fullscreen" switched to.
    const TVec2 display = Display.GetDisplaySize();
    const TCanvasMapping& mapping = Display.GetMapping();
    const TRect& canvas = mapping.viewport;
    TVec2 size(static_cast<float>(canvas.right - canvas.left), static_cast<float>(canvas.bottom - canvas.top));
    if (static_cast<int>(display.x) < canvas.right - canvas.left)
        size = TVec2(static_cast<float>(static_cast<int>(display.x)), static_cast<float>(static_cast<int>(display.y)));
    if (!force && size.x == visible.x && size.y == visible.y)
        return;
    visible = size;
    const TLayerItem* label = layers ? layers->FindLayer("_$skip") : nullptr;
    const int lw = label ? (label->right - label->left) / 2 : 0;
    const int lh = label ? (label->bottom - label->top) / 2 : 0;
    const TVec2 h = animator.GetVector("_$skip_pos.h");
    // The visible part of the canvas in canvas units: the screen's corners
    // taken onto the canvas, kept within it. Black bars and a scale move the
    // screen's edges; only a canvas cut by the screen loses columns.
    const TPoint screenTop = ScreenToCanvas(mapping, 0, 0);
    const TPoint screenRight = ScreenToCanvas(mapping, static_cast<int>(display.x), 0);
    const float right = static_cast<float>(std::min(kCanvasWidth, screenRight.x));
    const float top = static_cast<float>(std::max(0, screenTop.y));
    if (auto* shift = SafeCast<CVectorHandle>(animator.GetHandle("_$skip_pos.shift")))
        shift->Set(TVec2(right - lw - kSkipMargin - h.x, top + lh - h.y));
}

void TVideoWindow::Draw()
{
    if (video)
        video->Render();
    animator.RenderModel("_$skip");
    subtitleAnimator.Render();
}

void TVideoWindow::Update(float dt)
{
    PlaceSkipLabel(false);
    TDialog::Update(dt);
    if (video) {
        video->Update(dt);
        // Not while the window is being drawn into a texture (a switcher's
        // capture updates it): what follows the video starts from a real frame.
        const bool intoTexture = RenderContext && RenderContext->IsRenderingToTexture();
        if (started && !closed && !intoTexture && video->IsFinished())
            OnClosed();
    }
    UpdateSubtitles(dt);
    subtitleAnimator.UpdateModels(dt);
    subtitleAnimator.UpdateAnimations(dt);
    if (CursorManager && CursorManager->GetCursorMode() != "default")
        CursorManager->SetCursorMode("default");
}

void TVideoWindow::UpdateSubtitles(float dt)
{
    TVideoStream* stream = video ? video->GetStream() : nullptr;
    if (!started || !stream || stream->IsBusy() || !stream->IsReady())
        return;
    // Subtitle time runs from the moment the sound track starts.
    elapsed += dt;
    if (current >= subtitles.size())
        return;
    CAnimator::CAnim* a = subtitleAnimator.GetCurrentAnimation();
    const TSubtitle& sub = subtitles[current];
    if (sub.start_time < elapsed && (!a || (a->GetName() == "hide" && !a->IsPlaying()))) {
        if (auto* text = SafeCast<CText>(subtitleAnimator.GetModel("text"))) {
            const std::string line = GetString(sub.label);
            text->SetText(line.empty() ? sub.label : line);
        }
        subtitleAnimator.SetAnimation("show");
        LogEvent("film", "subtitle %s at %.2f", sub.label.c_str(), elapsed);
    }
    if (a && sub.end_time < elapsed && a->GetName() == "show" && !a->IsPlaying()) {
        subtitleAnimator.SetAnimation("hide");
        ++current;
    }
}

bool TVideoWindow::OnMouseDown(int x, int y)
{
    if (x >= 0 && x < 1280 && y >= 0 && y < kSkipBand)
        Skip();
    return true;
}

bool TVideoWindow::OnMouseUp(int, int) { return true; }
bool TVideoWindow::OnMouseMove(int, int) { return true; }

void TVideoWindow::Play()
{
    if (!video)
        return;
    video->Start();
    started = true;
    LogEvent("film", "start %s", video->GetVideoName().c_str());
}

void TVideoWindow::Skip()
{
    TVideoStream* stream = video ? video->GetStream() : nullptr;
    if (!stream || (!stream->IsBusy() && stream->IsStopRequested()))
        return;
    video->Stop();
    LogEvent("film", "skip %s", GetName().c_str());
}

bool TVideoWindow::IsPlayingEnd() const
{
    TVideoStream* stream = video ? video->GetStream() : nullptr;
    return stream && stream->IsReady() && !stream->HasMoreFrames();
}

void TVideoWindow::OnClosed()
{
    closed = true;
    LogEvent("film", "finished %s", GetName().c_str());
    if (!followUp.empty()) {
        const std::string text = GetString(GetName());
        if (!text.empty()) {
            auto* story = new TStoryWindow(quest, GetName(), followUp, targetView);
            story->SetText(text);
            new CWindowSwitcher<TVideoWindow, TStoryWindow>(this, story);
        } else {
            auto* next = new TVideoWindow(quest, GetName(), followUp, targetView, "");
            new CVideoSwitcher<TVideoWindow, TVideoWindow>(this, next);
        }
        return;
    }
    if (GetName() == kFinalVideo)
        ReturnToMenu();
    else
        ReturnToGame();
}

void TVideoWindow::ReturnToGame()
{
    if (quest && !targetView.empty()) {
        if (!quest->FindViewDef(targetView) && !quest->FindLoadedView(targetView)) {
            // A film that names a view the quest lacks leaves the player where the film began.
            LogError("film: %s: the quest has no view \"%s\" to go on in; the game stays in its view",
                     GetName().c_str(), targetView.c_str());
        } else {
            if (IView* old = quest->GetCurrentView()) {
                old->OnClose();
                quest->RemoveChild(old);
                quest->SetCurrentView(nullptr);
            }
            // The view's own group, as a walk there builds it: the progress is saved first.
            quest->LoadViewGroup(targetView);
            quest->SetCurrentView(quest->FindLoadedView(targetView));
        }
    }
    new CVideoSwitcher<TVideoWindow, IQuest>(this, quest);
}

void TVideoWindow::ReturnToMenu()
{
    auto* menu = SafeCast<IQuest>(GameFlow ? GameFlow->CreateMenuScene() : nullptr);
    if (!menu) {
        LogError("film: no main menu to end the game in: the program has no game flow");
        return;
    }
    // The game scene saves its progress as it goes, at the next window-manager update.
    if (CurrentQuest && WindowManager)
        WindowManager->Close(CurrentQuest);
    menu->PostEvent(TQuestEvent("credits"), 0);
    menu->PostEvent(TQuestEvent("clear"), 0);
    new CWindowSwitcher<TVideoWindow, IQuest>(this, menu);
}

void TVideoWindow::SaveOnQuit() { SaveVideoResumePoint(quest, GetName(), followUp, targetView); }

void RunCloseVideoStep(const std::string& windowName)
{
    if (!CurrentQuest)
        return;
    LogEvent("film", "OnCloseVideo %s", windowName.c_str());
    CurrentQuest->RunGlobal("OnCloseVideo", windowName, "");
    // Twice: the close-up the player looks at goes, then the one it was opened
    // over; a puzzle's rules go with their close-up.
    for (int i = 0; i < 2; ++i)
        if (TViewFader* fader = FindPopupFader(*CurrentQuest))
            fader->Close();
}
