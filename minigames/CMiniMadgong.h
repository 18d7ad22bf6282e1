#pragma once
#include <string>

#include "engine/util/TSafePointer.h"
#include "minigames/MiniGameUtil.h"
#include "scene/entities/CEntity.h"
#include "views/CMiniGame.h"
#include "scene/effects/CBaseEffect.h"

class CMiniMadgong;

// A gong stone ("STONE"): one of the two stones of a pair, built in code on
// the layer of its id ("buk_<pair>_1" or "buk_<pair>_2"); its value "pair"
// holds the pair number. It is never saved.
class CMadgongStone : public CEntity {
    QM_CLASS(CMadgongStone, CEntity)
public:
    CMadgongStone(const std::string& stoneId, CMiniMadgong* game, CVisual* visual);

    // Once the game has started, a stone that is not falling takes a press on
    // its opaque pixels and hands itself to the game.
    bool OnClick(int x, int y) override;
    void Save(TXmlNode&) override {}

    bool IsFalling();

private:
    CMiniMadgong* game;  // the owner view
};

// The fall of a matched pair: both stones play "fall" and brighten over the
// scene for half a second; when neither animation plays any more, both
// stones leave their view.
class CFallEffect : public CBaseEffect {
public:
    CFallEffect(CBaseEntity* first, CBaseEntity* second);

    void Draw() override;
    void Update(float dt) override;
    void OnFinish() override;
    const char* GetLogName() const override { return "CFallEffect"; }

    float GetTime() const { return time; }

    static constexpr float kBrightenTime = 0.5f;

private:
    TSafePointer<CBaseEntity*> first, second;
    float time = 0;
    bool removed = false;
};

// The gong-stone pairs puzzle ("MINI_MADGONG"): a click on one stone and
// then on its partner drops the pair; "count" pairs dropped finish the game,
// and the finished game makes the view's entity "doska" pickable. The stones
// are made from the picture's layers at every build (none once the game is
// done); nothing of the play is saved.
class CMiniMadgong : public CMiniGame {
    QM_CLASS(CMiniMadgong, CMiniGame)
public:
    CMiniMadgong(TXmlNode& element, IQuest* quest);
    ~CMiniMadgong() override;

    // ---- puzzle ----
    // The base's finish; once it completes the game, "doska" may be picked.
    bool Finish() override;
    // Drops every pair 1 .. count still present, then Finish; false.
    bool OnSkip() override;

    // A stone was clicked: it becomes the selection, or drops with the
    // selection when both are of one pair; the stone selected before drops
    // back when they are not.
    void OnStonePicked(CMadgongStone& stone);

    CMadgongStone* GetSelected() const;
    int GetFound() const { return found; }
    int GetCount() const { return count; }
    // The number of pairs built from the picture.
    int GetPairs() const { return pairs; }

private:
    // Builds the stones of every pair whose layers the picture holds.
    void BuildStones();
    // One stone on the layer of its id, with its glow layer; false (nothing
    // built) without either layer.
    bool BuildStone(const std::string& stoneId, int pair, bool madeFirst);

    // Held weakly and taken only while it stands in the view: a stone may
    // leave it (a skip drops it, a script, the hand).
    TPiece<CBaseEntity> selected;
    int found = 0;
    int count = 0;
    int pairs = 0;
};
