#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>

#include "animation/CInsect.h"
#include "minigames/MiniGameUtil.h"
#include "scene/entities/CMiniGameEntity.h"
#include "views/CMiniGame.h"

class CMiniMorzeView;
class CVisual;
class TSoundInstance;

// The telegraph key ("MORZEBUTTON"), owned by the view's entity list. A press
// on its picture holds it (the "held" picture shows and its sound loops); the
// release, wherever it comes, classes the time it was held as a dot, a dash
// or neither. The dot's interval is tested first, so it wins where the two overlap.
class CMorzeSwitchEntity : public CMiniGameEntity {
    QM_CLASS(CMorzeSwitchEntity, CMiniGameEntity)
public:
    CMorzeSwitchEntity(TXmlNode& element, IView* owner, CVisual* visual, CVisual* heldVisual, CMiniMorzeView& view);
    ~CMorzeSwitchEntity() override;

    // A press on the key's picture while the game runs: held from now on. Else false.
    bool OnClick(int x, int y) override;
    // The release: the key comes up and the time held is classed. False once
    // the game is done; true without a press.
    bool OnMouseUp(int x, int y) override;
    void Update(float dt) override;

    // Shows the other picture (the held one while pressed).
    void SwapVisuals();
    // Lets the key up without classing the press (the view closes under it).
    void LetGo();

    bool IsPressed() const { return pressed; }
    float GetPressTime() const { return pressTime; }
    TSoundInstance* GetSound() const { return sound.get(); }

private:
    CMiniMorzeView& view;
    std::unique_ptr<CVisual> otherVisual;
    bool pressed = false;
    float pressTime = 0;
    float dotMin = 0, dotMax = 0, lineMin = 0, lineMax = 0;
    std::string soundName;
    std::unique_ptr<TSoundInstance> sound;
};

// A letter of the message ("MORZELETTER"): its signal ("*" a dot, "-" a
// dash), whether a line ends after it, and the id of the letter that follows
// ("end" after the last one).
class CMorzeLetterEntity : public CMiniGameEntity {
    QM_CLASS(CMorzeLetterEntity, CMiniGameEntity)
public:
    CMorzeLetterEntity(TXmlNode& element, IView* owner, CVisual* visual);

    // The letter's picture at that opacity (0.3 once keyed, 1 otherwise).
    void Show(float opacity);
    float GetOpacity() const;

    std::string signal;
    bool endline = false;
    std::string nextId;
};

// The ruler under the line being keyed ("MORZERULER"), drawn above the
// letters: each line break slides it in one second, easing in and out, from
// its place to ("x1", "y1"), then on to ("x2", "y2").
class CMorzeRulerEntity : public CMiniGameEntity {
    QM_CLASS(CMorzeRulerEntity, CMiniGameEntity)
public:
    static constexpr int kLevel = 1000;

    CMorzeRulerEntity(TXmlNode& element, IView* owner, CVisual* visual);

    void NextLine();
    void Update(float dt) override;

    int GetLine() const { return line; }
    bool IsMoving() const { return moving; }

private:
    BezierCurve firstMove, secondMove;
    int line = 0;
    float time = 0;
    bool moving = false;
};

// The Morse-code puzzle ("MINIMORZEVIEW"): the letters are keyed in order,
// each press classed as a dot or a dash that must match the next sign of the
// current letter. A keyed letter dims and the next one follows; the end of a
// line moves the ruler on; a wrong press starts the current line again. The
// letter before "end" completes the game. Nothing of the keying is saved: a
// rebuilt view starts again at "first_letter".
//
// A letter may leave the view (a script, the hand). Once keyed it stays
// keyed and the keying passes over it, also when its line starts again; a
// letter that leaves before it was keyed stops the keying there, so the
// message cannot end without it (a press there starts the line again, and
// a skip still finishes the game).
class CMiniMorzeView : public CMiniGame {
    QM_CLASS(CMiniMorzeView, CMiniGame)
public:
    CMiniMorzeView(TXmlNode& element, IQuest* quest);
    ~CMiniMorzeView() override;

    // ---- view ----
    // Makes the MORZEBUTTON, MORZELETTER and MORZERULER elements.
    void CreateEntity(TXmlNode& element) override;
    // Lets a held key up: its sound must not outlive the close-up.
    void OnClose() override;
    // Once started, the key hears every release, wherever it comes.
    bool OnMouseUp(int x, int y) override;
    bool OnMouseMove(int x, int y) override;

    // The letter of that id in the view, null when none (or gone).
    CMorzeLetterEntity* FindLetter(const std::string& letterId) const;
    // One more sign of the current letter keyed: at its end the letter dims
    // and the next one follows (the ruler moving at the end of a line), or,
    // after the last letter, the game finishes.
    void Advance();
    void OnDot();
    void OnDash();
    // Keying starts again at the first letter of the line (past those keyed
    // before they left), every letter from there on shown at full strength.
    void RestartLine();

    // The pieces while they stand in the view, else null.
    CMorzeSwitchEntity* GetKey() const { return key.In(*this); }
    CMorzeRulerEntity* GetRuler() const { return ruler.In(*this); }
    CMorzeLetterEntity* GetCurrent() const { return current.In(*this); }
    CMorzeLetterEntity* GetLineStart() const { return lineStart.In(*this); }
    int GetSignalPos() const { return signalPos; }
    const std::map<std::string, TPiece<CMorzeLetterEntity>>& GetLetters() const { return letters; }

private:
    // A sign keyed: the next sign of the current letter must be this one.
    void OnSign(char sign);
    // Says once when the chain of letters from the first one breaks or comes
    // back on itself, or a letter has nothing to key: such data never ends.
    void CheckLetters() const;
    // The letter of that id as the view holds it (gone or not); none for a
    // name of no letter.
    TPiece<CMorzeLetterEntity> Named(const std::string& letterId) const;
    // Where the keying goes on from that letter along the chain: letters
    // that left after they were keyed are passed over; one that left before
    // is where it stops (held gone); none at "end" or a name of no letter.
    TPiece<CMorzeLetterEntity> KeyingFrom(std::string letterId) const;
    // The id of the letter after that one, as the letters were made.
    std::string NextOf(const std::string& letterId) const;

    // Held weakly: any piece may leave the view (a script, the hand). A
    // letter gone before it was keyed ends the keying where the chain reaches it.
    TPiece<CMorzeSwitchEntity> key;
    TPiece<CMorzeRulerEntity> ruler;
    std::map<std::string, TPiece<CMorzeLetterEntity>> letters;
    // Each letter's "next_id", kept for the letters that leave the view.
    std::map<std::string, std::string> nextIds;
    // The letters keyed since their line last started.
    std::set<std::string> keyed;
    std::string firstLetter;
    int signalPos = 0;
    TPiece<CMorzeLetterEntity> lineStart;
    TPiece<CMorzeLetterEntity> current;
};
