#pragma once
#include <list>
#include <memory>
#include <string>

#include "animation/CCellSpriteModel.h"

struct TCellPoint;

// One grid point of a fading diagonal, by row and column (a rebuilt grid then
// never leaves it pointing into freed points), and its alpha out of 255.
struct FadePoint {
    int row = 0;
    int column = 0;
    float alpha = 255;
};

// The grid points with one sum of row and column, fading together once started.
struct FadeDiagonal {
    std::unique_ptr<std::list<FadePoint>> points;
    bool active = false;
};

// A cell sprite that fades out diagonal by diagonal from its top-left corner
// (factory type "sprite_fader"). Idle until StartFade; the owner polls
// TakeFadeDone. Owned by its animator.
class CSpriteFader : public CCellSpriteModel {
    QM_CLASS(CSpriteFader, CCellSpriteModel)
public:
    CSpriteFader(CAnimator* owner, const std::string& name);
    ~CSpriteFader() override;

    // The sprite's attributes, the cells when "auto_load" is "true" (no copy
    // is kept for later), "speed_fade" and "speed_move"; then the diagonals.
    void LoadXml(TXmlNode& node) override;
    void Update(float dt) override;

    // Lays out the diagonals of the grid as it stands, all at alpha 255 and
    // inactive; the grid's colours are left as they are.
    void BuildDiagonals();
    // Starts fading; diagonals are laid out first when the cells came later
    // than the description (LoadFromValues).
    void StartFade();
    // Whether a fade has finished since the last call.
    bool TakeFadeDone();
    // The grid point of a fade point, or null when the grid no longer has it.
    TCellPoint* GetPoint(const FadePoint& p) const;

    bool fading = false;
    bool fadeDone = false;
    std::list<FadeDiagonal> diagonals;
    // The next diagonal to start; the end once all have started.
    std::list<FadeDiagonal>::iterator nextDiagonal;
    float speedFade = 0;   // alpha units (of 255) per second
    float speedMove = 0;   // diagonals started per second
    // A diagonal starts on the update after this reaches 1; it then restarts at 0.
    float moveProgress = 0;

private:
    void FadeActiveDiagonals(float dt);
};
