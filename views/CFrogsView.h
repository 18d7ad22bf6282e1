#pragma once
#include "views/CMiniGame.h"

class CEntity;

// The frogs puzzle ("FROGS"): five frogs in five flasks, whose rules live in
// the entities' scripts. The view only scrambles the start by playing random
// clicks on frogs and flasks as it is built, and keeps the right button from
// giving the held item back.
class CFrogsView : public CMiniGame {
    QM_CLASS(CFrogsView, CMiniGame)
public:
    CFrogsView(TXmlNode& element, IQuest* quest);
    ~CFrogsView() override;

    // Does nothing: the held frog stays in the hand.
    bool OnRightMouseDown(int x, int y) override;

    static constexpr int kFrogs = 5;
    static constexpr int kScramblePasses = 25;

private:
    // Random clicks on frogs and flasks through the scripts' own rules.
    void Scramble();
    // The frog or flask of that index (0..4), null when missing or no CEntity.
    CEntity* Piece(const char* prefix, int index);
};

// The view factory's maker for the tag "FROGS".
CView* CreateFrogsView(TXmlNode& element, IQuest* quest);
