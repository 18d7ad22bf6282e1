#pragma once
#include <map>
#include <memory>
#include <string>

#include "minigames/MiniGameUtil.h"
#include "scene/entities/CMiniGameEntity.h"
#include "views/CMiniGame.h"

class CDynamicObject;
class CHighlight;
class CMiniLianOwlView;
class TSoundInstance;

// A vine of the owl-vine puzzle ("LIAN"), owned by the view's entity list: a
// mesh animation (the dynamic object "anim" of its visual) whose animation
// "finish" pulls it aside, a glow while the mouse is over it, and the view's
// vine sound. Its state: idle, playing forward, done (in its end pose) or
// playing back.
class CLianOwlEntity : public CMiniGameEntity {
    QM_CLASS(CLianOwlEntity, CMiniGameEntity)
public:
    enum EState { kIdle = 0, kForward = 1, kDone = 2, kBack = 3 };

    CLianOwlEntity(TXmlNode& element, IView* owner, CVisual* visual, CMiniLianOwlView& view);
    ~CLianOwlEntity() override;

    // The entity, then its mesh once more.
    void Draw() override;
    // The mesh runs at twice the speed of the animator; a finished forward
    // play rests in its end pose, a finished play back stands at its start.
    void Update(float dt) override;

    // Plays "finish" forward, with the vine sound.
    void Play();
    // Plays back to the start (the chain was broken).
    void PlayBack();
    // The vine at once in its end pose (a solved puzzle).
    void ShowDone();
    void SetHovered(bool on);
    bool HitPixel(int x, int y);

    const std::string& GetNext() const { return nextVine; }
    int GetState() const { return state; }
    bool IsHovered() const { return hovered; }
    CDynamicObject* GetMesh() const { return mesh; }
    CHighlight* GetHighlight() const { return highlight.get(); }
    TSoundInstance* GetSound() const { return sound.get(); }

private:
    CMiniLianOwlView& view;
    std::string nextVine;
    CDynamicObject* mesh = nullptr;  // owned by the visual's animator
    std::unique_ptr<CHighlight> highlight;
    std::unique_ptr<TSoundInstance> sound;
    bool hovered = false;
    int state = kIdle;
};

// The owl-vine puzzle ("LIANOWLGAMEVIEW"): vines clicked in the order of their
// chain, from "first_lian" along each vine's "next_lian" to "end". A right
// vine plays aside and stays so; a wrong one plays every moved vine back with
// the reset sound, and the chain starts again once all are back. When the
// chain has reached "end" and every vine has finished, the puzzle is solved.
// Started from its construction; the vines' states are not saved, so an
// unfinished view starts the chain again (a solved one shows every vine aside).
class CMiniLianOwlView : public CMiniGame {
    QM_CLASS(CMiniLianOwlView, CMiniGame)
public:
    CMiniLianOwlView(TXmlNode& element, IQuest* quest);
    ~CMiniLianOwlView() override;

    // ---- view ----
    // The first vine and the vine sound, the entities, then every vine 5 s on.
    void Load(TXmlNode& element) override;
    // Makes the LIAN elements.
    void CreateEntity(TXmlNode& element) override;
    bool OnMouseDown(int x, int y) override;
    bool OnMouseMove(int x, int y) override;
    // The end of a reset, and the finish once the chain has ended and every vine is done.
    void Update(float dt) override;

    // ---- puzzle ----
    // Every vine at once in its end pose.
    void Solve() override;

    const std::string& GetVineSound() const { return vineSound; }
    const std::string& GetExpected() const { return expected; }
    bool IsResetting() const { return resetting; }
    bool HasChainEnded() const { return chainEnded; }
    const std::map<std::string, TPiece<CLianOwlEntity>>& GetVines() const { return vines; }
    TSoundInstance* GetResetSound() const { return resetSound.get(); }

private:
    // The first idle vine under the point, in id order: the next in the chain
    // plays; any other plays every moved vine back.
    void ClickVine(int x, int y);
    // The first vine under the point glows, the others fade.
    void HoverVines(int x, int y);
    // Every vine still in the view is in that state (a vine gone is passed over).
    bool AllIn(int state) const;

    // Held weakly: a vine may leave the view (a script, the hand).
    std::map<std::string, TPiece<CLianOwlEntity>> vines;
    std::string firstVine;
    std::string expected;
    std::string vineSound;
    std::string resetSoundName;
    bool resetting = false;
    bool chainEnded = false;
    std::unique_ptr<TSoundInstance> resetSound;
};
