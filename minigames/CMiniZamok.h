#pragma once
#include <string>
#include <vector>

#include "minigames/MiniGameUtil.h"
#include "scene/entities/CButtonEntity.h"
#include "views/CMiniGame.h"

class CMiniZamok;

// An up or down button of the letter lock ("ZAMOKBUTTON"): a scene button
// (pictures from "buttons/") that moves the wheel named by its value "dest",
// up when its value "dir" is "up", else down. Owned by the view's entity list.
class CMiniZamokButton : public CButtonEntity {
public:
    CMiniZamokButton(TXmlNode& element, IView* owner, CVisual* visual, CMiniZamok& view);

    // Moves its wheel once the game has started, also while the wheel still slides.
    void OnButtonClick() override;

private:
    CMiniZamok& view;
};

// A wheel of the letter lock ("ZAMOKLETTER"), shown on the layer named by
// "defModel": a strip of letters that slides by "step" units a step, at most
// two steps either way from its rest. Its value "shift" is the shift that
// opens the lock; "in_move" is "true" while a slide runs.
class CMiniZamokLetter : public CEntity {
public:
    static constexpr int kMaxShift = 2;

    CMiniZamokLetter(TXmlNode& element, IView* owner, CVisual* visual, CMiniZamok& view);

    // Once a slide has ended, the whole row is tested.
    void Update(float dt) override;
    // One step up (negative) or down, sliding from the offset shown now;
    // nothing beyond two steps.
    void Shift(bool up);
    // Stands at the shift that opens the lock.
    bool IsRight();
    // Shows the wheel at its opening shift at once.
    void ShowRight();

    int GetShift() const { return shift; }
    // The shift that opens the lock ("shift") and the height of one step ("step").
    int GetWanted() const { return wanted; }
    int GetStep() const { return step; }
    // The wheel's offset from its rest as shown now.
    TVec2 GetShown();

private:
    CMiniZamok& view;
    int shift = 0;
    int wanted = 0;
    int step = 0;
};

// The letter lock ("MINIZAMOK"): a row of letter wheels, each with an up and
// a down button. When every wheel has come to rest on the shift that opens
// the lock, the game reports completion (after every slide that ends so,
// also once done; the completion burst plays once). An unfinished lock is
// rebuilt with every wheel at rest; a solved one shows its code.
class CMiniZamok : public CMiniGame {
    QM_CLASS(CMiniZamok, CMiniGame)
public:
    CMiniZamok(TXmlNode& element, IQuest* quest);

    // ---- view ----
    // Makes the ZAMOKBUTTON and ZAMOKLETTER elements.
    void CreateEntity(TXmlNode& element) override;

    // ---- puzzle ----
    // Every wheel at its opening shift, at once.
    void Solve() override;

    // The wheel of the button's "dest" moves up or down.
    void PressButton(CMiniZamokButton& button);
    // Finishes the game when every wheel is in the view and stands at its opening shift.
    void CheckLetters();
    // Every wheel is in the view and set (or sliding) to its opening shift.
    bool AllRight() const;

    // The wheels that stand in the view, in element order.
    std::vector<CMiniZamokLetter*> GetLetters() const { return InView(letters, *this); }
    // The wheel of that id in the view, null when none (or gone).
    CMiniZamokLetter* FindLetter(const std::string& letterId) const;

private:
    // Says once what keeps a wheel from ever opening the lock.
    void CheckWheels() const;

    // Held weakly: a wheel may leave the view (a script, the hand).
    std::vector<TPiece<CMiniZamokLetter>> letters;
};
