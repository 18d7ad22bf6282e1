#pragma once
#include <memory>
#include <string>
#include <vector>

#include "animation/CAnimator.h"
#include "engine/util/TMath.h"
#include "ui/IQuest.h"
#include "ui/dialogs/IButton.h"

class CHandle;
class CPunishment;
class CQuest;
class CQuestTalk;
class Diary;
class Professor;
class TLayeredImage;

// The HUD bar at the bottom of the game scene, owned by the scene: the hint
// flask (the hint timer: a hint is only given when it is full, after which it
// empties and refills), the light over the arrow to the previous place, the
// journal book and the buttons "menu", "book" and "hint". It also keeps the
// remark line, the guide, the journal and the miss-click penalty. The scene
// draws its animator in its overlay, updates it and passes it the mouse
// (canvas points); the panels pass theirs too.
class CBottomPanel : public CAnimator, public IHudBar {
public:
    // Models from the layers of folder ("dialogs/panel/") and the animator
    // "effects/panel.xml"; the journal gets the player's saved pages.
    CBottomPanel(CQuest* scene, const std::string& folder);
    // The guide, journal and penalty go too unless a window holds them.
    ~CBottomPanel();
    CBottomPanel(const CBottomPanel&) = delete;
    CBottomPanel& operator=(const CBottomPanel&) = delete;

    // Moves the whole bar ("pos.h") at once.
    void SetPosition(int x, int y);
    // A button bound to the bar's sprite model (empty model or texture: the
    // name); its release runs the scene's OnPanelCommand with the name.
    void AddButton(const std::string& name, const std::string& model, const std::string& texture);
    // The localised text of the key in the text model (nothing without one);
    // with a style, a copy of it boxed to 70 % of the model's layer.
    void SetCaption(const std::string& model, const std::string& key, bool bold, bool italic,
                    const std::string& style);
    // While a puzzle is open: the small flask and the caption "skip".
    void SetMiniGameMode(bool on) override;
    // Both fill values of the flask in use are exactly 1.
    bool IsFlaskFull();
    // A click on the flask in use does what the flask shows: it is full, not
    // emptying after a hint, no puzzle finishes behind the skip flask (its
    // close-up takes no click meanwhile), and neither the guide nor a dialog
    // over the scene takes the click first. The hint command and every part of
    // the ready look (the glow, the stars, the full liquid) go by it.
    bool IsReady();
    // A change of flask, a hint or a dialog that comes or goes over the scene
    // shows in the next frame already: the new animation's first values and
    // the ready look go onto the models now.
    void ShowFlaskNow();
    // After a hint: the sound "hint", the flask empties and refills in 1 s
    // (quick, or the developer player), 60 s (mode "relax") or 120 s.
    void StartRefill(bool quick) override;
    // Where hint sparkles start: the top-left corner of "retort" plus (38, 0).
    TVec2 GetFlaskPoint() override;
    TVec2 GetLightPos();

    // The guide and the remark line.
    void ShowProfessor(const std::string& text1, const std::string& text2, const std::string& text3);
    void AddProfPhrase(const std::string& text);
    bool Say(const std::string& text);

    // Canvas points. True when the bar (or the guide over it) took the press.
    bool OnMouseDown(int x, int y) override;
    // Always true.
    bool OnMouseUp(int x, int y) override;
    // Hover of the buttons and the cursor over the arrow; false (moves pass on).
    bool OnMouseMove(int x, int y) override;
    void Update(float dt);
    // An Update now would change nothing and Draw would draw as last time
    // (the scene's rest, see TWindow::IsAtRest).
    bool IsAtRest() const;
    // Updates run at once for a scene that gets none while covered (ShowProf
    // over a dialog): the bar's animations and the guide's entrance. The
    // guide's talk waits for the scene, so that the player sees the phrase
    // for its whole time instead of the guide coming and going unseen.
    void RunAhead(int steps, float dt);
    // Models, then the remark line.
    void Draw();

    // The journal: a new page opens it (open) or makes the book glow; false
    // when the page was there already.
    bool AddDiaryPage(const std::string& name, bool open);
    void OpenDiary();
    // The pages as the player's block "diary".
    void SaveDiary();

    // The expert mode's misses: the fifth in a row starts the penalty.
    void CountMiss() override;
    void StartPenalty();
    void ResetMisses() override { missCount = 0; }

    // The developer player's refills take one second.
    static bool IsDeveloperPlayer();
    // The refill time of the current player when not quick: 60 s in "relax", else 120 s.
    static float RefillSeconds(bool quick);

    const std::string& GetFlaskName() const { return flask; }
    const std::vector<std::unique_ptr<CBaseButton<CQuest>>>& GetButtons() const { return buttons; }
    CBaseButton<CQuest>* FindButton(const std::string& name) const;
    int GetStoredWidth() const { return storedWidth; }
    const TRect& GetArrowRect() const { return arrowRect; }
    int GetMissCount() const { return missCount; }
    Diary* GetDiary() const { return diary.get(); }
    Professor* GetProfessor() const { return guide.get(); }
    CPunishment* GetPenalty() const { return penalty.get(); }
    CQuestTalk* GetTalkPanel() const { return talk.get(); }
    TLayeredImage* GetPicture() const { return picture; }

private:
    // The refill keys of an animation: "fill"'s second key and event "1" at
    // seconds, event "2" half a second later.
    void SetFillTime(const std::string& animation, float seconds);
    // The animation that fills the flask in use.
    std::string FillAnimation() const;
    // The ready look from IsReady: the glow, and the stars only while the
    // fill of a ready flask bursts them.
    void ShowReadyLook();
    void RestoreDiary();
    // The guide is on screen and takes every click of the bar.
    bool GuideShown() const;
    // The inventory strip's left and right edges on the canvas.
    bool StripRange(int& left, int& right) const;
    // The press on the light over the arrow: opens the current view's "arrow".
    bool OpenArrow(int x, int y);
    // The width the bar is laid out for, and the relayout when it changed.
    static int AvailableWidth();
    void LayOutWidth();
    void UpdateArrowRect();
    TRect ArrowRect() const;
    // Where the light over the arrow goes: the strip's offset from where it
    // is shown; false without a strip.
    bool LightShift(TVec2& shift) const;
    // One update of the bar; running ahead, the guide only while it comes in.
    void Advance(float dt, bool runningAhead);
    // The guide's figure and phrase queue (its bubble moves with the window
    // tree), while it is on screen; running ahead, only while it comes in.
    void UpdateGuide(float dt, bool runningAhead = false);
    void SetModelVisible(const std::string& model, bool visible);
    bool DiaryHeldByWindow() const;

    TLayeredImage* picture = nullptr;  // the asset manager's
    CQuest* scene;                     // the owner
    std::vector<std::unique_ptr<CBaseButton<CQuest>>> buttons;
    int storedWidth = 1280;
    std::unique_ptr<CQuestTalk> talk;
    TRect arrowRect;
    std::unique_ptr<Professor> guide;
    std::unique_ptr<Diary> diary;
    std::string flask = "retort";
    std::unique_ptr<CPunishment> penalty;
    int missCount = 0;
    // For the event log's line when the flask has filled.
    bool flaskWasFull = true;
    // The readiness the ready look was last set for.
    bool lookReady = false;
    // The paths of the flask's two fill values ("degree" and "mult" of its
    // fill models), made for the flask named in flaskPaths, and their handles,
    // read every frame.
    std::string flaskPaths, fillPath, transPath;
    CHandleLookup fillHandle, transHandle;
    // The glow's "retort_nice_trans.mult" and the stars' "hint_stars.emission".
    CHandleLookup glowHandle, starsHandle;
    CHandle* lightShift = nullptr;  // "light_pos.shift", owned by the animator
};
