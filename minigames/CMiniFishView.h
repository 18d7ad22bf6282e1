#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/util/TMath.h"
#include "engine/util/TSafePointer.h"
#include "minigames/MiniGameUtil.h"
#include "scene/entities/CEntity.h"
#include "views/CMiniGame.h"
#include "views/effects/CHintEffect.h"

class CHighlight;

// One picture variant of a fish-mosaic piece ("ENLIGHT"): a plain entity whose
// id names the variant ("riba_3_1"). Owned by its button.
class CFishPart : public CEntity {
    QM_CLASS(CFishPart, CEntity)
public:
    CFishPart(const std::string& id, IView* owner, CVisual* visual);
};

// A button of the fish puzzle ("FISH_PART"): it owns the four variants of its
// mosaic piece, the last one shown on top. A click sends a sparkle to the
// next variant; when the sparkle arrives, the first variant comes on top.
// Made by the view in code, never saved.
class CFishButton : public CEntity {
    QM_CLASS(CFishButton, CEntity)
public:
    CFishButton(const std::string& id, IView* owner, CVisual* visual);
    ~CFishButton() override;

    bool OnClick(int x, int y) override;
    bool OnHover(int a, int b, int x, int y) override;
    void Draw() override;
    void Update(float dt) override;

    void AddPiece(std::unique_ptr<CFishPart> piece);
    // Random exchanges of the variants, then the variant of that id is put on
    // top and shown at once.
    void Shuffle(const std::string& shownId);
    // The first variant goes on top and fades in (a sparkle arrived).
    void Turn();
    // The right variant ("_1") goes on top and fades in.
    void Solve();
    // The shown variant is the right one and has finished fading in.
    bool IsRight();
    // The shown variant's fade in ends at once.
    void ShowAtOnce();

    const std::vector<std::unique_ptr<CFishPart>>& GetPieces() const { return pieces; }
    CFishPart* FindPiece(const std::string& id) const;
    // The button's number (1 .. 6), from its id "button_<k>".
    int GetNumber() const;
    bool IsHovered() const { return hovered; }
    CHighlight* GetHighlight() const { return highlight.get(); }

private:
    // The variant at that place goes to the end of the list (on top) and plays "done".
    void PutOnTop(size_t index);
    bool ViewStarted() const;

    std::vector<std::unique_ptr<CFishPart>> pieces;
    bool hovered = false;
    std::unique_ptr<CHighlight> highlight;
};

// A sparkle's colour, each channel 0 .. 255.
struct SFishColour {
    float red = 0, green = 0, blue = 0;
};

// The coloured sparkle of a button click: the hint sparkle's flight from the
// button to a variant, at one and a half times its pace; when it bursts the
// button turns by one variant (unless the completion burst plays or the
// button is gone).
class CFishEffect : public CHintEffect {
    QM_CLASS(CFishEffect, CHintEffect)
public:
    static constexpr const char* kFile = "effects/fish_effect.xml";

    CFishEffect(CFishButton* button, const SFishColour& colour, const TPoint& start, const TPoint& end);
    // A sparkle deleted before its burst will never turn its button: it no longer counts.
    ~CFishEffect() override;

    void Update(float dt) override;
    // The turn, once (the burst, or the view closing first).
    void OnFinish() override;
    const char* GetLogName() const override { return "CFishEffect"; }

    CFishButton* GetButton() const { return SafeCast<CFishButton>(button.GetRaw()); }
    // Its turn has happened (or never will: it is done with).
    bool HasTurned() const { return turned; }

private:
    TSafePointer<CBaseEntity*> button;
    bool turned = false;
};

// The number of fish sparkles whose turn has not happened yet, shared by all buttons.
extern int FishEffectCount;

// The variant a click aims at while `count` sparkles fly: count mod (pieces + 1),
// where pieces + 1 (one past the last) means the first; the first for a negative count.
int FishTargetIndex(int count, int pieces);

// The sparkle's colour for a variant id: by its last character, the right
// variants of fish and water pieces differing.
SFishColour FishSparkColour(const std::string& pieceId);

// The fish puzzle ("MINIFISHVIEW"): six buttons under a mosaic of three fish
// pieces and three water pieces, each button turning its piece through four
// variants; solved when every button shows its variant "_1". The piece
// "riba_3_1" stays hidden until the script starts the game; before that a
// click only brings the remark "no_fish_kusok". The arrangement is never
// saved: every build shuffles anew (a solved view is built solved).
// It answers the class test as CMiniGame.
class CMiniFishView : public CMiniGame {
public:
    CMiniFishView(TXmlNode& element, IQuest* quest);

    bool OnMouseDown(int x, int y) override;
    // The view's update, then the win test.
    void Update(float dt) override;

    void Init() override;
    bool PlayEnding(bool fastForward) override;
    void Solve() override;
    // Solves, and lets the win test finish the game.
    bool OnSkip() override;

    // The buttons of the entity list, in list order.
    std::vector<CFishButton*> GetButtons() const;
    CFishButton* FindButton(const std::string& id) const;

    static constexpr int kButtons = 6;
    static constexpr int kPieces = 4;

private:
    // Button k with its four variants; null (and the reason in missing) when
    // the picture lacks its layer or a variant's.
    CFishButton* MakeButton(int k, std::string& missing);
    // Every button asked in list order until one is not right; at least one
    // asked, unless the win is decided (then the buttons that left do not count).
    bool AllRight();
    // Every button made still in the view, and each shows its right variant
    // once the sparkles flying to it have turned it.
    bool EndsRight() const;
    void LogArrangement();

    // Every button made, held weakly: until the win is decided, one that has
    // left the view is never right.
    std::vector<TPiece<CFishButton>> made;
};
