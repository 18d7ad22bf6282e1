#pragma once
#include "views/CMiniGame.h"

// The puzzle whose rules live entirely in its view script (kind "MINI"): the
// script's "OnInit" starts it, its "OnSkip" answers the hint button, and the
// script finishes it through OnMiniFinish.
class CMiniSimple : public CMiniGame {
    QM_CLASS(CMiniSimple, CMiniGame)
public:
    // A started puzzle advances 5 s at once, so that it shows its started
    // state; a solved one calls Finish (which starts the burst again when the
    // player's profile has no record of it).
    CMiniSimple(TXmlNode& element, IQuest* quest);

    // The base's start, then the script's "OnInit".
    void Init() override;
    // The script's "OnSkip"; the caller then finishes the puzzle.
    bool OnSkip() override;

    static constexpr float kStartedAdvance = 5.0f;
};
