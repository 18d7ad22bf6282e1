#pragma once
#include <deque>
#include <string>

#include "engine/window/TWindow.h"

class CQuest;

// The guide character window ("professor", the whole canvas), owned by the HUD
// bar and a child of the scene while on screen. It says its queued phrases one
// after another and leaves after the last, telling the current view
// ("OnProfTalk") and handing over an item that came with it. Until its
// animated figure and speech bubble exist, the phrases go to the event log and
// each stays for its full time.
class Professor : public TWindow {
    QM_CLASS(Professor, TWindow)
public:
    static constexpr float kPhraseSeconds = 5.0f;

    explicit Professor(CQuest* scene);

    // Starts an appearance with a first phrase; the item (may be empty) is
    // handed over when the guide leaves.
    void Show(const std::string& phrase, const std::string& item, const std::string& itemText);
    void AddPhrase(const std::string& phrase);
    // An appearance cut short by the scene's end: the pending item is not lost.
    void FlushEvents();

    void Update(float dt) override;
    // A click cuts the current phrase short; every click is taken.
    bool OnMouseDown(int x, int y) override;
    bool OnMouseMove(int x, int y) override;

    // True while the guide is not on screen.
    bool IsDone() const { return done; }
    const std::string& GetPhrase() const { return phrase; }

private:
    // The guide leaves: the view hears "OnProfTalk", the item is handed over.
    void Leave();

    CQuest* scene;  // not owned
    std::deque<std::string> phrases;
    std::string phrase;
    std::string item, itemText;
    float phraseLeft = 0;
    bool done = true;
};
