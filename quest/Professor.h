#pragma once
#include <deque>
#include <memory>
#include <string>

#include "animation/CAnimator.h"
#include "engine/window/TWindow.h"

class CCharacterEffect;
class CDynamicObject;
class CQuest;

// The guide character window ("professor", the whole canvas), owned by the HUD
// bar and a child of the scene while on screen. It slides in ("show"), says
// its queued phrases one after another in its speech bubble, slides out
// ("hide") and then tells the current view ("OnProfTalk") and hands over an
// item that came with it. Its figure is the mesh "professor" of
// "effects/professor.xml"; without it the guide still talks.
class Professor : public TWindow {
    QM_CLASS(Professor, TWindow)
public:
    static constexpr float kPhraseSeconds = 5.0f;
    // Where the speech bubble points.
    static constexpr float kBubbleX = 800, kBubbleY = 350;

    // Loads the figure and starts "show" once, so that the figure stands at
    // its start; nothing moves until Show.
    explicit Professor(CQuest* scene);
    ~Professor() override;

    // Starts an appearance, also over one still running: the phrase joins the
    // queue, the item (may be empty) and its text replace earlier ones and
    // are handed over when the guide leaves.
    void Show(const std::string& phrase, const std::string& item, const std::string& itemText);
    void AddPhrase(const std::string& phrase);
    // The scene ends during an appearance: "prof_talk" and the pending item
    // ("show_acquire") wait in the scene's OPENERS queue.
    void FlushEvents();

    void Draw() override;
    // The window tree's update, once a frame while shown: Advance, then the
    // speech bubble, so that a phrase stays for its time in the player's seconds.
    void Update(float dt) override;
    // The figure, its slides and the phrase queue, without the bubble. The HUD
    // bar calls it besides the window tree's Update, so these run twice a frame.
    void Advance(float dt);
    // At a fully shown bubble a click cuts the phrase short; every click is taken.
    bool OnMouseDown(int x, int y) override;
    bool OnMouseMove(int x, int y) override;

    // True while the guide is not on screen.
    bool IsDone() const { return done; }
    // On its way in: shown, its entrance playing or just ended, no phrase said yet.
    bool IsComingIn() const { return !done && stage == "show" && phrase.empty(); }
    const std::deque<std::string>& GetPhrases() const { return phrases; }
    const std::string& GetItem() const { return item; }
    // The phrase in the bubble ("" while the bubble is idle).
    const std::string& GetPhrase() const { return phrase; }
    // "show" or "hide": the animation the guide last started.
    const std::string& GetStage() const { return stage; }
    CAnimator& GetAnimator() { return animator; }
    CCharacterEffect* GetBubble() const { return bubble.get(); }
    // The figure, null when the animator has no mesh "professor".
    CDynamicObject* GetFigure();

private:
    void StartStage(const std::string& name);
    // The stage's animation has ended (at once when the file lacks it).
    bool StageFinished(const std::string& name);
    // Over the views and the windows the scripts opened, under the current panel.
    void KeepOnTop();
    // The body parts that go with the item.
    void DressFor(const std::string& item);
    // The end of "hide": the view hears "OnProfTalk", the item is handed over.
    void Leave();

    CQuest* scene;  // not owned
    CAnimator animator;
    std::unique_ptr<CCharacterEffect> bubble;
    std::deque<std::string> phrases;
    std::string phrase;
    std::string item, itemText;
    std::string stage;
    bool done = true;
};
